#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
const char* const kPlacing = "kvPlacing";
// Set once a window being placed is on the screen: the window manager has framed and mapped it.
const char* const kMapped = "kvPlacingMapped";
// How long after a window first shows on the screen the window manager's placement is still awaited.
constexpr int kPlacingMs = 1500;

bool isPlacedWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default: // pop-ups, tool tips, the desktop
        return false;
    }
}

// The frame around the window: its own once mapped, else that of another window of ours, which
// the window manager decorates alike.
QMargins frameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        if (other == window || !other->isVisible() || !isPlacedWindow(other) || !other->windowHandle())
            continue;
        const QMargins margins = other->windowHandle()->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    // None shown yet: a title bar and thin borders, as most window managers draw them.
    const int border = 4;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, border + title, border, border};
}

// While the window manager frames a window it moves it about (openbox first puts it into a frame at
// the screen's corner), and a position Qt reads then is none the window keeps. Once the window is
// mapped, framing is done.
bool isMapped(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed();
}

// The widget a window of the window system belongs to: events such as Expose go to that window.
QWidget* widgetOf(QObject* object)
{
    auto* handle = qobject_cast<QWindow*>(object);
    if (!handle)
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->windowHandle() == handle)
            return window;
    return nullptr;
}

const QScreen* screenOf(const QWidget* window)
{
    if (const QScreen* at = QGuiApplication::screenAt(window->frameGeometry().center()))
        return at;
    return window->screen();
}
} // namespace

QRect WindowPlacement::fitted(const QRect& frame, const QRect& available)
{
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

QSize WindowPlacement::room(const QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return {};
    return screen->availableGeometry().size().shrunkBy(frameMargins(window)).expandedTo(QSize(1, 1));
}

void WindowPlacement::fitToScreen(QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QSize room = WindowPlacement::room(window);

    // A window larger than the screen gives way, even below its minimum size.
    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize size = window->size().boundedTo(room);
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }

    // Before the window manager placed a window it has no position of its own to keep.
    const bool placed = window->testAttribute(Qt::WA_Moved) || window->property(kPlacing).toBool();
    if (!placed)
        return;
    // Until the window manager reports the frame, Qt takes a window's position for its inside,
    // and the frame grows around it. A hidden window keeps the frame it last had in its position.
    const bool framed = window->frameGeometry() != window->geometry();
    const QPoint inner = framed ? QPoint() : QPoint(margins.left(), margins.top());
    const QRect frame(window->pos() - inner, window->size().grownBy(margins));
    const QRect inside = fitted(frame, available);
    if (inside.topLeft() != frame.topLeft())
        window->move(inside.topLeft() + inner);
}

void WindowPlacement::install(QObject* application)
{
    application->installEventFilter(new WindowPlacement(application));
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Expose)
        return false;
    QWidget* window = type == QEvent::Expose ? widgetOf(watched) : qobject_cast<QWidget*>(watched);
    if (!window || !isPlacedWindow(window))
        return false;
    if (type == QEvent::Show) {
        // Sent before the window is mapped: its size still reaches the window manager in time.
        window->setProperty(kPlacing, 0);
        fitToScreen(window);
        window->setProperty(kPlacing, ++m_round);
        window->setProperty(kMapped, false);
    } else if (!window->property(kPlacing).toBool() || !window->isVisible() || !isMapped(window)) {
        return false;
    } else if (type == QEvent::Expose) {
        if (window->property(kMapped).toBool())
            return false;
        // Mapped: the window manager has framed and placed the window, keep it inside the screen.
        window->setProperty(kMapped, true);
        fitToScreen(window);
        // Some window managers report the frame only after placing the window: look once more. A
        // window hidden and shown again meanwhile is being placed anew and keeps its own round.
        QTimer::singleShot(kPlacingMs, window, [window, round = window->property(kPlacing)] {
            if (window->property(kPlacing) != round)
                return;
            if (window->isVisible() && isMapped(window))
                fitToScreen(window);
            window->setProperty(kPlacing, 0);
        });
    } else if (event->spontaneous()) {
        // The window manager moved or framed the window: keep it inside the screen.
        fitToScreen(window);
    }
    return false;
}

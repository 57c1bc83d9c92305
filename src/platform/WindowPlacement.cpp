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
// How long after showing a window the window manager's placement is still awaited.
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
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !isPlacedWindow(window))
        return false;
    if (type == QEvent::Show) {
        // Sent before the window is mapped: its size still reaches the window manager in time.
        window->setProperty(kPlacing, false);
        fitToScreen(window);
        window->setProperty(kPlacing, true);
        // Some window managers report the frame only after placing the window: look once more.
        QTimer::singleShot(kPlacingMs, window, [window] {
            if (window->isVisible())
                fitToScreen(window);
            window->setProperty(kPlacing, false);
        });
    } else if (event->spontaneous() && window->property(kPlacing).toBool() && window->isVisible()) {
        // The window manager placed or framed the window: keep it inside the screen.
        fitToScreen(window);
    }
    return false;
}

#include "WaitMessagesWindow.h"
#include "ui_WaitMessagesWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <utility>

namespace {
QPointer<WaitMessagesWindow> g_instance;

// The wait window never takes the keyboard. Made modal, it would: Qt hands a blocked window's
// activation on to its modal window, and under a window manager that leaves the X focus where it
// was (matchbox) Qt's keyboard stays with the wait window once it is hidden, so no key reached the
// window below until the teacher switched programs. It keeps input away from that window itself.
constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus;

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

WaitMessagesWindow::WaitMessagesWindow(QWidget* parent)
    : QDialog(parent, kFlags), m_ui(new Ui::WaitMessagesWindow) {
    m_ui->setupUi(this);
    setFixedSize(size());
    setAttribute(Qt::WA_ShowWithoutActivating);
}

WaitMessagesWindow::~WaitMessagesWindow() {
    delete m_ui;
}

WaitMessagesWindow* WaitMessagesWindow::instance(QWidget* parent) {
    QWidget* over = parent ? parent->window() : nullptr;
    if (!g_instance) {
        g_instance = new WaitMessagesWindow(over);
    } else if (over && g_instance->parentWidget() != over) {
        const bool visible = g_instance->isVisible();
        g_instance->setParent(over, kFlags);
        if (visible)
            g_instance->show();
    }
    return g_instance;
}

QLabel* WaitMessagesWindow::MessageText() const {
    return m_ui->MessageText;
}

void WaitMessagesWindow::setMessageText(const QString& text) {
    m_ui->MessageText->setText(text);
}

void WaitMessagesWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close command must not end the wait early.
    event->ignore();
}

void WaitMessagesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_blocked = parentWidget() ? parentWidget()->window() : nullptr;
    m_returnFocus = QApplication::focusWidget();
    qApp->installEventFilter(this);
}

void WaitMessagesWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    qApp->removeEventFilter(this);
    m_blocked = nullptr;
    // The control that had the keyboard has it again, whatever the work did meanwhile.
    QWidget* focus = std::exchange(m_returnFocus, nullptr);
    if (focus && !QApplication::focusWidget() && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

// While it is shown, the window below gets no input and is not closed: it is half-built.
bool WaitMessagesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!m_blocked || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_blocked)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    // Only an accepted override keeps the window's menu shortcuts from firing; the key itself
    // then arrives as a key press and is swallowed below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return isUserInput(event->type()) || QDialog::eventFilter(watched, event);
}

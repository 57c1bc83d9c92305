#include "TransferButton.h"

#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

TransferButton::TransferButton(QWidget* parent) : QToolButton(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransferButton::onTimer);
    // A click by code (accessibility, tests) transfers as a mouse click does. The mouse path below
    // never reaches QAbstractButton's own handling, so clicked() never fires twice for one click.
    connect(this, &QAbstractButton::clicked, this, &TransferButton::transferRequested);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TransferButton::~TransferButton() {
    watchWindow(false);
}

void TransferButton::setDragStarter(DragStarter starter) {
    m_dragStarter = std::move(starter);
}

void TransferButton::setTimings(int pressMs, int blinkOffMs, int holdMs) {
    m_pressMs = pressMs;
    m_blinkOffMs = blinkOffMs;
    m_holdMs = holdMs;
}

void TransferButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_state != State::Idle)
        return;
    m_state = State::Pressed;
    m_pressPos = event->position().toPoint();
    m_pressCancelled = false;
    m_releasedWhilePreparing = false;
    setDown(true);
    watchWindow(true);
    m_timer.start(m_pressMs);
}

void TransferButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint pos = event->position().toPoint();
    switch (m_state) {
    case State::Pressed:
    case State::BlinkOff:
    case State::BlinkOn:
        endPress();
        // Released over the button before the drag: a click.
        if (rect().contains(pos))
            emit transferRequested();
        break;
    case State::Dragging:
        // The drag has not started yet (its text is still being computed): the press ends as a
        // click. Once the drag runs, its own end decides.
        if (!m_dragRunning) {
            m_releasedWhilePreparing = true;
            m_releasePos = pos;
        }
        break;
    case State::Idle:
        // A release left over after a drag has ended; it must not transfer a second time.
        break;
    }
}

void TransferButton::mouseMoveEvent(QMouseEvent* event) {
    // The button keeps its pressed look wherever the mouse goes; only the release point counts.
    event->accept();
}

void TransferButton::hideEvent(QHideEvent* event) {
    cancelPress();
    QToolButton::hideEvent(event);
}

void TransferButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelPress();
    QToolButton::changeEvent(event);
}

bool TransferButton::eventFilter(QObject* watched, QEvent* event) {
    // A modal window (e.g. a message shown while the text is computed) or another window taking
    // over takes the mouse with it: the release would never reach us, so the press ends here.
    if (watched == m_watchedWindow &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate))
        cancelPress();
    return QToolButton::eventFilter(watched, event);
}

void TransferButton::onTimer() {
    switch (m_state) {
    case State::Pressed:
        // Still held: blink once, released look first, painted at once so it is seen.
        m_state = State::BlinkOff;
        setDown(false);
        repaint();
        m_timer.start(m_blinkOffMs);
        break;
    case State::BlinkOff:
        m_state = State::BlinkOn;
        setDown(true);
        repaint();
        m_timer.start(m_holdMs);
        break;
    case State::BlinkOn:
        startDrag();
        break;
    case State::Idle:
    case State::Dragging:
        break;
    }
}

void TransferButton::startDrag() {
    m_state = State::Dragging;
    m_dragRunning = false;
    QPointer<TransferButton> self(this);

    const QString text = m_textProvider ? m_textProvider() : QString();
    if (!self)
        return;
    if (m_pressCancelled) {
        endPress();
        return;
    }
    if (m_releasedWhilePreparing) {
        const QPoint pos = m_releasePos;
        endPress();
        if (rect().contains(pos))
            emit transferRequested();
        return;
    }

    watchWindow(false);
    m_dragRunning = true;
    const QPoint releasePos = m_dragStarter ? m_dragStarter(this, text) : runSystemDrag(text);
    if (!self)
        return;
    endPress();
    // A drag released over the button itself counts as a click; anywhere else, the drop target
    // has the text and nothing is transferred.
    if (rect().contains(releasePos))
        emit transferRequested();
}

QDrag* TransferButton::createDrag(const QString& text) {
    auto* mime = new QMimeData;
    mime->setText(text);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    drag->setHotSpot(m_pressPos);
    if (!m_dragCursor.isNull())
        for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction})
            drag->setDragCursor(m_dragCursor, action);
    return drag;
}

QPoint TransferButton::runSystemDrag(const QString& text) {
    QPointer<TransferButton> self(this);
    // Qt deletes the drag and its data once the drop has been served. On X11 another program asks
    // for the dropped text only after exec() has returned, so deleting it here would drop nothing.
    createDrag(text)->exec(Qt::CopyAction);
    if (!self)
        return {-1, -1};
    // The drag swallowed the release; where the pointer is now is where it was released.
    return mapFromGlobal(QCursor::pos());
}

void TransferButton::cancelPress() {
    switch (m_state) {
    case State::Pressed:
    case State::BlinkOff:
    case State::BlinkOn:
        endPress();
        break;
    case State::Dragging:
        if (!m_dragRunning)
            m_pressCancelled = true;
        break;
    case State::Idle:
        break;
    }
}

void TransferButton::endPress() {
    m_timer.stop();
    m_state = State::Idle;
    m_dragRunning = false;
    setDown(false);
    watchWindow(false);
}

void TransferButton::watchWindow(bool on) {
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        disconnect(m_watchedWindow, &QObject::destroyed, this, nullptr);
        m_watchedWindow = nullptr;
    }
    if (on) {
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
        connect(m_watchedWindow, &QObject::destroyed, this, [this] { m_watchedWindow = nullptr; });
    }
}

/*
 * Lays a child widget over a scroll area that paints a one-pixel border in place of the area's own
 * frame. The constructor drops that frame and filters events of the area and of the area's direct
 * children at that moment. A resize or show of the area refits the frame to the area's rect, and
 * focus changes repaint it. A z-order change of any child queues follow() to raise the frame
 * again.
 */
#include "EdgeFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

EdgeFrame* EdgeFrame::install(QAbstractScrollArea* area)
{
    return new EdgeFrame(area);
}

EdgeFrame::EdgeFrame(QAbstractScrollArea* area) : QWidget(area)
{
    setObjectName(QStringLiteral("EdgeFrame"));
    // Clicks and wheel turns go through to the text and scroll bars beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->installEventFilter(this);
    // The area raises its scroll bars whenever it lays them out: stay on top of them.
    const auto parts = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* part : parts)
        if (part != this)
            part->installEventFilter(this);
    follow();
}

bool EdgeFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && (type == QEvent::Resize || type == QEvent::Show))
        setGeometry(parentWidget()->rect());
    if (watched == parentWidget() && (type == QEvent::FocusIn || type == QEvent::FocusOut))
        update();
    // Queued, so the raise runs after the area has finished handling this event, in which it may
    // raise its scroll bars.
    if ((watched == parentWidget() && (type == QEvent::Resize || type == QEvent::Show)) ||
        (watched != parentWidget() && type == QEvent::ZOrderChange))
        QMetaObject::invokeMethod(this, &EdgeFrame::follow, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void EdgeFrame::follow()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
}

void EdgeFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The focused field shows it in its frame, as the style's frame would.
    const bool focused = parentWidget() && parentWidget()->hasFocus();
    const QColor colour = focused ? palette().color(QPalette::Active, QPalette::Highlight)
                                  : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    const qreal w = width();
    const qreal h = height();
    painter.fillRect(QRectF(0, 0, w, 1), colour);
    painter.fillRect(QRectF(0, h - 1, w, 1), colour);
    painter.fillRect(QRectF(0, 0, 1, h), colour);
    painter.fillRect(QRectF(w - 1, 0, 1, h), colour);
}

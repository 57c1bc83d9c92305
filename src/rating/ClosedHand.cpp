#include "ClosedHand.h"

#include <QDrag>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

QPixmap closedHandCursor()
{
    // Drawn on a 16 x 16 grid, shown at a common cursor size.
    constexpr int kLogicalSize = 20;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int side = qRound(kLogicalSize * ratio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);

    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    // Four bent fingers, the palm below them, the thumb folded across on the left.
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(4.0 + 2.5 * i, 4.0, 2.5, 5.0), 1.25, 1.25);
    hand.addRoundedRect(QRectF(4.0, 6.0, 10.0, 7.5), 2.5, 2.5);
    hand.addRoundedRect(QRectF(2.5, 7.5, 3.5, 4.0), 1.75, 1.75);
    hand = hand.simplified();

    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(kLogicalSize / 16.0, kLogicalSize / 16.0);
    g.setPen(QPen(Qt::black, 1.0));
    g.setBrush(Qt::white);
    g.drawPath(hand);
    // The gaps between the fingers.
    for (int i = 1; i < 4; ++i)
        g.drawLine(QPointF(4.0 + 2.5 * i, 5.0), QPointF(4.0 + 2.5 * i, 7.5));
    return pixmap;
}

void setClosedHandCursor(QDrag* drag)
{
    const QPixmap hand = closedHandCursor();
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction})
        drag->setDragCursor(hand, action);
}

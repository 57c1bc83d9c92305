#include "RatingCell.h"

#include "CellLabel.h"
#include "Schueler.h"

#include <QPainter>
#include <QStringList>

RatingCell::RatingCell(int r, const QString& mainCat, const QString& subCat, const QString& sgn, Schueler* notify,
                       CustomCellListbox* list)
    : rating(r), pMainCat(mainCat), pSubCat(subCat), pSGN(sgn), pNotifyThis(notify), pOwnerListBox(list)
{}

int RatingCell::segmentWidthFor(int cellWidth)
{
    return int((cellWidth - 9) / 6.0);
}

QString RatingCell::label(int r)
{
    static const QStringList labels{QString(), "--", "-", "o", "+", "++"};
    return (r >= 0 && r < labels.size()) ? labels.at(r) : QString();
}

void RatingCell::setCellSize(const QSize& size)
{
    pSegmentWidth = segmentWidthFor(size.width());
}

int RatingCell::minimumHeight(const QFont& listFont) const
{
    return celllabel::rowHeight(listFont);
}

bool RatingCell::cellClick(int x, int y)
{
    Q_UNUSED(y);
    // Before the cell was laid out (or in a column too narrow for segments) a click means nothing.
    if (pSegmentWidth <= 0)
        return true;
    setRating((x - 3) / pSegmentWidth);
    return true;
}

namespace {
// A one-pixel pen draws one pixel past a rectangle's right and bottom: keep it inside.
QRect outline(const QRect& r)
{
    return r.adjusted(0, 0, -1, -1);
}

// One segment's frame: a light outline one pixel right and below, then the dark one.
void frameSegment(QPainter& g, int left, int s, int h)
{
    g.setBrush(Qt::NoBrush);
    g.setPen(QColor(221, 221, 221));
    g.drawRoundedRect(outline(QRect(left + 1, 4, s, h - 6)), 2.5, 2.5);
    g.setPen(QColor(136, 136, 136));
    g.drawRoundedRect(outline(QRect(left, 3, s, h - 6)), 2.5, 2.5);
}

// A label centred in its segment on the baseline y; the left edge cut to whole pixels.
void drawLabel(QPainter& g, const QString& text, double left, int s, int y, const QColor& colour)
{
    const double w = g.fontMetrics().horizontalAdvance(text);
    g.setPen(colour);
    g.drawText(QPoint(int(left + (s - w) / 2.0), y), text);
}
} // namespace

void RatingCell::cellPaint(QPainter& g, const QSize& size, int row)
{
    Q_UNUSED(row);
    const int h = size.height();
    const int s = segmentWidthFor(size.width());
    pSegmentWidth = s;
    if (s <= 0)
        return;
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setFont(celllabel::font(g.font()));
    const int y = celllabel::baseline(g.fontMetrics(), h);
    const QColor grey(136, 136, 136);

    // Segment 0: unrated, no label.
    g.fillRect(QRect(3, 3, s, h - 6), QColor(204, 204, 204));
    frameSegment(g, 3, s, h);

    for (int i = 1; rating > 0 && i <= rating; ++i) {
        g.fillRect(QRect(3 + i * s, 4, s, h - 8), QColor(0, 255, 0));
        frameSegment(g, 3 + i * s, s, h);
        drawLabel(g, label(i), 3 + i * s, s, y, Qt::white);
    }
    if (rating > 0)
        drawLabel(g, label(int(rating)), int(rating) * s + 3.0, s, y, QColor(51, 51, 51));
    for (int i = int(rating + 1.0); rating < 5 && i <= 5; ++i) {
        g.fillRect(QRect(3 + i * s, 3, s, h - 6), QColor(223, 255, 223));
        frameSegment(g, 3 + i * s, s, h);
        drawLabel(g, label(i), 3 + i * s, s, y, grey);
    }
    g.setPen(grey);
}

void RatingCell::setRating(double r)
{
    if (r > 5)
        r = 5;
    if (r < 0)
        r = 0;
    rating = r;
    if (pNotifyThis)
        pNotifyThis->setRating(pMainCat, pSubCat, pSGN, r);
}

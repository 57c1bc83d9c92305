/*
 * Draws the result bar of a category header row: a green fill whose width is value's share of max,
 * spread over max segments, then a grey frame and a right-aligned label for each segment. The
 * constructor raises max to at least 1, so the share never divides by zero.
 */
#include "RatingResultCell.h"

#include "CellLabel.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

RatingResultCell::RatingResultCell(double v, int m, const QString& mainCat, const QString& subCat,
                                   CustomCellListbox* list)
    : value(v), max(m < 1 ? 1 : m), pMainCat(mainCat), pSubCat(subCat), pOwnerListBox(list)
{}

int RatingResultCell::minimumHeight(const QFont& listFont) const
{
    return celllabel::rowHeight(listFont);
}

void RatingResultCell::cellPaint(QPainter& g, const QSize& size, int row)
{
    Q_UNUSED(row);
    const int h = size.height();
    const int s = int((size.width() - 9) / 4.0);
    pSegmentWidth = s;
    if (s <= 0)
        return;
    g.setRenderHint(QPainter::Antialiasing, false);
    // Capped at 100 so the fill never runs past the last segment. Example: value 2, max 4, width
    // 109 gives s 25, p 50, filled 50 pixels, two segments.
    const int p = std::min(100, int(value * 100.0 / max));
    const int filled = int((p * s * max) / 100.0);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 255, 0));
    // A zero or negative value draws no fill at all.
    if (filled > 0)
        g.drawRoundedRect(QRect(3, 3, filled, h - 6), 2.0, 2.0);
    g.setBrush(Qt::NoBrush);
    g.setFont(celllabel::font(g.font()));
    const int y = celllabel::baseline(g.fontMetrics(), h);
    static const QStringList labels{"ubf", "bfr", "gut", "sgt"};
    for (int i = 0; i < max; ++i) {
        g.setPen(QColor(136, 136, 136));
        // A one-pixel pen draws one pixel past the right and bottom: keep the frame inside.
        g.drawRoundedRect(QRect(3 + i * s, 3, s - 1, h - 7), 2.0, 2.0);
        // Right-aligned, ending 3 pixels inside the segment; segments past the fourth have no label.
        const QString text = i < labels.size() ? labels.at(i) : QString();
        const double w = g.fontMetrics().horizontalAdvance(text);
        g.setPen(QColor(51, 51, 51));
        g.drawText(QPoint(int((3 + i * s) + (s - w) - 3.0), y), text);
    }
}

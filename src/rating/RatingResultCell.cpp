#include "RatingResultCell.h"

#include "LegacyText.h"

#include <QPainter>

RatingResultCell::RatingResultCell(double v, int m, const QString& mainCat, const QString& subCat,
                                   CustomCellListbox* list)
    : value(v), max(m < 1 ? 1 : m), pMainCat(mainCat), pSubCat(subCat), pOwnerListBox(list)
{}

void RatingResultCell::cellPaint(QPainter& g, const QSize& size, int row)
{
    Q_UNUSED(row);
    pSegmentWidth = int((size.width() - 9) / 4.0);
    // Shown as a number until the bar is drawn.
    g.drawText(QRect(QPoint(3, 0), QSize(size.width() - 6, size.height())), Qt::AlignLeft | Qt::AlignVCenter,
               legacy::Format(value, QStringLiteral("#.##")));
}

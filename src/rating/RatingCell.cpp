#include "RatingCell.h"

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

bool RatingCell::cellClick(int x, int y)
{
    Q_UNUSED(y);
    // Before the cell was laid out (or in a column too narrow for segments) a click means nothing.
    if (pSegmentWidth <= 0)
        return true;
    setRating((x - 3) / pSegmentWidth);
    return true;
}

void RatingCell::cellPaint(QPainter& g, const QSize& size, int row)
{
    Q_UNUSED(row);
    pSegmentWidth = segmentWidthFor(size.width());
    // Shown as its label until the selector is drawn segment by segment.
    g.drawText(QRect(QPoint(3, 0), QSize(size.width() - 6, size.height())), Qt::AlignLeft | Qt::AlignVCenter,
               label(int(rating)));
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

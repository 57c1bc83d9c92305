#pragma once
#include "CustomListboxCell.h"

#include <QString>

class Schueler;

// The rating selector of a criterion row: segment 0 for unrated, then "--", "-", "o", "+", "++"
// for the ratings 1 to 5. Every new rating is passed to the pupil record.
class RatingCell final : public CustomListboxCell
{
public:
    RatingCell(int rating, const QString& mainCat, const QString& subCat, const QString& sgn, Schueler* notify,
               CustomCellListbox* list);

    double rating = 0.0;
    CustomCellListbox* ownerList = nullptr;
    // Width of one segment as last laid out; 0 until then.
    int pSegmentWidth = 0;
    QString pNextLevels;
    QString pMainCat;
    QString pSubCat;
    QString pSGN;
    Schueler* pNotifyThis = nullptr;
    CustomCellListbox* pOwnerListBox = nullptr;

    bool cellClick(int x, int y) override;
    int compareValue() const override { return int(rating); }
    void setOwner(CustomCellListbox*) override {}
    void cellPaint(QPainter& g, const QSize& size, int row) override;
    void setCellSize(const QSize& size) override;
    int minimumHeight(const QFont& listFont) const override;
    // Stores the rating, limited to 0..5, and tells the record.
    void setRating(double r);
    double getRating() const { return rating; }

    // The segment width for a cell of that width.
    static int segmentWidthFor(int cellWidth);
    // The label of rating 1..5; empty for 0.
    static QString label(int rating);
};

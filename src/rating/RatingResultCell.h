#pragma once
#include "CustomListboxCell.h"

#include <QString>

// The result bar of a category header row: four segments "ubf", "bfr", "gut", "sgt" filled in
// proportion to the category's result.
class RatingResultCell final : public CustomListboxCell
{
public:
    RatingResultCell(double value, int max, const QString& mainCat, const QString& subCat, CustomCellListbox* list);

    double value = 0.0;
    int max = 4;
    int pSegmentWidth = 0;
    QString pMainCat;
    QString pSubCat; // empty on a main-category row
    QString pNextLevels;
    CustomCellListbox* pOwnerListBox = nullptr;

    // The bar takes every click and changes nothing.
    bool cellClick(int, int) override { return true; }
    int compareValue() const override { return int(value); }
    void setOwner(CustomCellListbox*) override {}
    void cellPaint(QPainter& g, const QSize& size, int row) override;
    int minimumHeight(const QFont& listFont) const override;
    void setValue(double v) { value = v; }
};

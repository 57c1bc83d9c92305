/*
 * Locates rows by the keys of the custom cell in column 3, a RatingResultCell on category rows and
 * a RatingCell on criterion rows, and greys only the criterion rows. Keys reach the window's
 * handler first; cell clicks only beep.
 */
#include "KopfnotenListBox.h"

#include "PlatformServices.h"
#include "RatingCell.h"
#include "RatingResultCell.h"

#include <QKeyEvent>

KopfnotenListBox::KopfnotenListBox(QWidget* parent) : CustomCellListbox(parent) {}

// Scans the shown rows in display order and returns the first match; an empty sgn looks at
// category rows only, a non-empty one at criterion rows only.
QTreeWidgetItem* KopfnotenListBox::findItem(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    const QList<QTreeWidgetItem*> rows = rowsInOrder();
    for (QTreeWidgetItem* row : rows) {
        CustomListboxCell* cell = cellAt(row, kCellColumn);
        if (sgn.isEmpty()) {
            if (const auto* r = dynamic_cast<RatingResultCell*>(cell);
                r && r->pMainCat == mainCat && r->pSubCat == subCat)
                return row;
        } else if (const auto* r = dynamic_cast<RatingCell*>(cell);
                   r && r->pMainCat == mainCat && r->pSubCat == subCat && r->pSGN == sgn) {
            return row;
        }
    }
    return nullptr;
}

int KopfnotenListBox::findrow(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    QTreeWidgetItem* row = findItem(mainCat, subCat, sgn);
    // A second scan gives the position; -1 when findItem found nothing.
    return row ? int(rowsInOrder().indexOf(row)) : -1;
}

bool KopfnotenListBox::CellClick(CustomListboxCell*)
{
    PlatformServices::current().beep();
    return false;
}

bool KopfnotenListBox::greyRow(const QTreeWidgetItem* row) const
{
    return dynamic_cast<RatingCell*>(cellAt(row, kCellColumn)) != nullptr;
}

void KopfnotenListBox::keyPressEvent(QKeyEvent* event)
{
    if (m_keyHandler && m_keyHandler(event)) {
        event->accept();
        return;
    }
    CustomCellListbox::keyPressEvent(event);
}

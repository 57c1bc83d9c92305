#pragma once

class CustomCellListbox;
class QFont;
class QPainter;
class QSize;

// An object that lives in one cell of a CustomCellListbox, paints that cell and takes its clicks.
// The list owns it; it goes with its row.
class CustomListboxCell
{
public:
    virtual ~CustomListboxCell() = default;
    // A click at (x, y) from the cell's top-left corner; true when the cell took it.
    virtual bool cellClick(int x, int y) = 0;
    // Paints the cell; the painter's origin is the cell's top-left corner.
    virtual void cellPaint(QPainter& g, const QSize& size, int row) = 0;
    // The number rows are ordered by on this column.
    virtual int compareValue() const = 0;
    // The list that holds the cell.
    virtual void setOwner(CustomCellListbox* list) = 0;
    // The cell's size as laid out now, given just before a click so the click maps with it.
    virtual void setCellSize(const QSize&) {}
    // The least height of the row whose list paints in that font, so what the cell paints stays whole.
    virtual int minimumHeight(const QFont&) const { return 0; }
};

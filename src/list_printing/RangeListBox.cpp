/*
 * Shows the ranges as a flat multi-select list with fixed header sections and sets column widths
 * from shares. Its selection filter stops a click or key press from leaving nothing selected once
 * any row is selected.
 */
#include "RangeListBox.h"

#include <QHeaderView>

RangeListBox::RangeListBox(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(true);
}

void RangeListBox::setColumnShares(const QList<double>& shares)
{
    const int width = viewport()->width();
    // The last share is skipped, and the stretched last section takes the rest: a width of 400
    // with shares {0.15, 0.10, 0.30, 0.45} gives 60, 40 and 120.
    for (int column = 0; column + 1 < shares.size(); ++column)
        setColumnWidth(column, int(width * shares.at(column)));
}

QItemSelectionModel::SelectionFlags RangeListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
    // Ctrl+click on the only selected row, or a click beside the rows, would leave none selected.
    if (!selectionModel()->hasSelection())
        return command;
    if (!index.isValid() && (command & (QItemSelectionModel::Clear | QItemSelectionModel::Deselect)))
        return QItemSelectionModel::NoUpdate;
    const bool takesAway = command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle);
    // A plain click on another row carries Clear and Select, not Deselect or Toggle, so it still
    // passes.
    if (takesAway && selectionModel()->selectedRows().size() == 1 &&
        selectionModel()->isRowSelected(index.row(), index.parent()))
        return QItemSelectionModel::NoUpdate;
    return command;
}

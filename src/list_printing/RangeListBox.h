#pragma once
#include <QTreeWidget>

// The sentence-list printer's range list: several rows can be selected, and once one is, a click
// can't take the last selection away (only "Nichts" does).
class RangeListBox final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RangeListBox)
public:
    explicit RangeListBox(QWidget* parent = nullptr);

    // Column widths as shares of the list's width (the last column takes the rest).
    void setColumnShares(const QList<double>& shares);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

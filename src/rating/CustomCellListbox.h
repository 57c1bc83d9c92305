#pragma once
#include <QList>
#include <QTreeWidget>
#include <functional>
#include <memory>

class CustomListboxCell;

// A hierarchical list whose cells may hold a cell object that paints the cell and takes its
// clicks. Rows exist only below open folders: closing a folder deletes its rows and their cell
// objects, and opening it asks for them again (itemExpanded). Editing goes cell by cell through an
// edit policy; the edited text is handed on when editing ends, never written by the list itself.
class CustomCellListbox : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CustomCellListbox(QWidget* parent = nullptr);
    ~CustomCellListbox() override;

    // A folder row (it shows its opener before it has children) or a plain row, appended under
    // parent, or at the top level for a null parent.
    QTreeWidgetItem* addFolderRow(QTreeWidgetItem* parent, const QString& text);
    QTreeWidgetItem* addPlainRow(QTreeWidgetItem* parent, const QString& text);
    bool isFolderRow(const QTreeWidgetItem* row) const;

    // Puts a cell object into (row, column); the row owns it from now on.
    void customCell(QTreeWidgetItem* row, int column, std::unique_ptr<CustomListboxCell> cell);
    CustomListboxCell* cellAt(const QTreeWidgetItem* row, int column) const;

    // The rows as shown, top to bottom.
    QList<QTreeWidgetItem*> rowsInOrder() const;
    int rowCount() const { return int(rowsInOrder().size()); }
    QTreeWidgetItem* rowAt(int index) const;
    QTreeWidgetItem* rowOf(const QModelIndex& index) const { return itemFromIndex(index); }

    // Which cells the teacher may edit.
    using EditPolicy = std::function<bool(const QTreeWidgetItem* row, int column)>;
    void setEditPolicy(EditPolicy policy) { m_editPolicy = std::move(policy); }
    bool mayEdit(const QTreeWidgetItem* row, int column) const;

    // Column widths in per cent of the list's width.
    void setRelativeColumnWidths(const QList<int>& percents);

    // A click on a cell object, at pos from the cell's top-left corner; true when it was taken.
    bool routeCellClick(QTreeWidgetItem* row, int column, const QPoint& pos);

signals:
    // A cell object took a click.
    void CustomCellClick(CustomListboxCell* cell);
    // Editing of (row, column) ended with text.
    void cellTextEdited(QTreeWidgetItem* row, int column, const QString& text);

protected:
    // A cell object declined a click; true when handled.
    virtual bool CellClick(CustomListboxCell* cell);
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnWidths();
    EditPolicy m_editPolicy;
    QList<int> m_percents;
};

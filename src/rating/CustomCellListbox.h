#pragma once
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>
#include <memory>

class CustomListboxCell;
class QDrag;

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

    // The selection's gradient over a surface of that size: blue-grey while the window is in
    // front and the list enabled, grey otherwise.
    void gradient(QPainter& g, const QSize& size) const;

    // Dragging a row out: the handler fills the drag (its data, its cursor) for that row (index as
    // shown) and says whether the drag goes ahead.
    using RowDragHandler = std::function<bool(QDrag* drag, int row)>;
    void setRowDragHandler(RowDragHandler handler) { m_rowDragHandler = std::move(handler); }
    // Replaces the system drag (tests: QDrag::exec would wait for a real drop); it gets the drag
    // as it would have run.
    using DragStarter = std::function<void(const QDrag* drag)>;
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }
    // Drags that row alone, whatever else is selected.
    void startRowDrag(QTreeWidgetItem* row);

signals:
    // A cell object took a click.
    void CustomCellClick(CustomListboxCell* cell);
    // Editing of (row, column) ended with text.
    void cellTextEdited(QTreeWidgetItem* row, int column, const QString& text);

protected:
    // A cell object declined a click; true when handled.
    virtual bool CellClick(CustomListboxCell* cell);
    // Whether an unselected row is painted light grey.
    virtual bool greyRow(const QTreeWidgetItem* row) const;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The rows' options carry a palette without the style's highlight: the list paints its
    // selection itself.
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    // Presses, releases and double clicks on a cell object are the cell's, never the selection's.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void applyColumnWidths();
    bool takeCellPress(QMouseEvent* event);
    EditPolicy m_editPolicy;
    QList<int> m_percents;
    QPersistentModelIndex m_cellPress;  // a press on a cell object, waiting for its release
    QPersistentModelIndex m_pressIndex; // the row a drag would start from
    RowDragHandler m_rowDragHandler;
    DragStarter m_dragStarter;
};

/*
 * A single-selection table whose rows the teacher reorders by dragging, and whose cells report
 * each edit as it is typed. Its delegate passes each cell's background to an optional painter
 * callback and hands every new cell editor back to the table. The table tracks the one open
 * editor, emits cellTextChange on each edit and emits cellLostFocus when that editor closes. A
 * drag carries its source row number under a MIME type of the table's own; the drop reads that
 * number back, and moveRow takes out the row's items and inserts them at the target. Column widths
 * follow stored percentages of the viewport width whenever the table is resized.
 */
#include "OrientingListBox.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

// Paints a cell's background through the table's painter hook and reports the edits of the
// cell editor to the table.
class OrientingCellDelegate final : public QStyledItemDelegate
{
public:
    explicit OrientingCellDelegate(OrientingListBox* table) : QStyledItemDelegate(table), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The background goes first so that the default painting, with its text and selection,
        // lies over it.
        m_table->paintCellBackground(*painter, option.rect, index.row(), index.column());
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a real editor is reported, so a null from the base delegate leaves the tracked edit
        // state unchanged.
        if (editor)
            m_table->editorCreated(editor, index);
        return editor;
    }

private:
    OrientingListBox* m_table;
};

OrientingListBox::OrientingListBox(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new OrientingCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A typed key sets the level of the selected row; editing the cell takes a double click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
}

OrientingListBox::~OrientingListBox() = default;

QString OrientingListBox::rowMimeType()
{
    return QStringLiteral("application/x-kvsatzpult-orienting-row");
}

void OrientingListBox::setCellBackgroundPainter(BackgroundPainter painter)
{
    m_backgroundPainter = std::move(painter);
    // Repaints at once so the new painter shows without waiting for another change.
    viewport()->update();
}

void OrientingListBox::paintCellBackground(QPainter& painter, const QRect& rect, int row, int column) const
{
    if (!m_backgroundPainter)
        return;
    painter.save();
    // The callback sees the cell as starting at (0,0) and cannot paint outside it; restore undoes
    // the shift and the clip before the next cell.
    painter.translate(rect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), rect.size()));
    m_backgroundPainter(painter, rect.size(), row, column);
    painter.restore();
}

void OrientingListBox::setColumnWidthPercents(const QList<int>& percents)
{
    m_columnPercents = percents;
    applyColumnPercents();
}

void OrientingListBox::applyColumnPercents()
{
    const int width = viewport()->width();
    // Columns beyond the list of percentages keep their width. Integer division rounds down, so 40
    // percent of 503 pixels gives 201.
    for (int column = 0; column < m_columnPercents.size() && column < columnCount(); ++column)
        setColumnWidth(column, width * m_columnPercents.at(column) / 100);
}

void OrientingListBox::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Runs after the base resize so that viewport()->width() is already the new width.
    applyColumnPercents();
}

void OrientingListBox::keyPressEvent(QKeyEvent* event)
{
    // While a cell is being edited, every key goes to the editor and keyDown is not emitted.
    if (state() == QAbstractItemView::EditingState) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // keyDown is emitted for every key outside editing, even for keys with empty text such as the
    // arrows.
    emit keyDown(text);
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && !command) {
        // A typed character is a level or nothing: it must neither start an edit nor jump to
        // a row by its first letter.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void OrientingListBox::editorCreated(QWidget* editor, const QModelIndex& index)
{
    // Kept so that editorTextEdited knows which cell is being edited and closeEditor knows which
    // editor is open.
    m_editIndex = index;
    m_editor = editor;
    // textEdited, not textChanged: only the teacher's typing and pasting count as changes.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::textEdited, this,
                [this, line](const QString& text) { editorTextEdited(line, text); });
}

void OrientingListBox::editorTextEdited(QLineEdit* editor, const QString& text)
{
    // Once closeEditor has cleared the index, a late edit signal does nothing.
    if (!m_editIndex.isValid())
        return;
    const int row = m_editIndex.row();
    const int column = m_editIndex.column();
    QTableWidgetItem* cell = item(row, column);
    // A cell without an item gets one, so the text is stored before cellTextChange is emitted and
    // its handlers read the new text.
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    emit cellTextChange(row, column);
    // When the handler replaced the text, the next key should replace it in turn.
    if (editor->text() != text)
        editor->selectAll();
}

QModelIndex OrientingListBox::editedIndex() const
{
    // Outside the editing state the remembered index may be stale, so an invalid index is
    // returned.
    return state() == QAbstractItemView::EditingState ? QModelIndex(m_editIndex) : QModelIndex();
}

void OrientingListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Compare pointers only: a stale one must not be touched.
    if (!m_editor || m_editor.data() != editor)
        return;
    // The state is cleared before the base call so that re-entrant calls during it find no tracked
    // editor.
    const QPersistentModelIndex edited = m_editIndex;
    m_editIndex = QPersistentModelIndex();
    m_editor = nullptr;
    QTableWidget::closeEditor(editor, hint);
    if (edited.isValid())
        emit cellLostFocus(edited.row(), edited.column());
}

void OrientingListBox::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    const int row = currentRow();
    if (row < 0)
        return;
    // The model's own format lets the view draw its drop indicator; our row number does the move.
    QModelIndexList indexes;
    for (int column = 0; column < columnCount(); ++column)
        indexes << model()->index(row, column);
    // If the model gives no data, an empty QMimeData still carries the row number.
    QMimeData* mime = model()->mimeData(indexes);
    if (!mime)
        mime = new QMimeData;
    mime->setData(rowMimeType(), QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The move happens in dropEvent; the view must not remove the source row afterwards.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

int OrientingListBox::dropTargetRow(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return pos.y() < 0 ? 0 : rowCount();
    // The upper half of a row inserts before it and the lower half after it: in a row spanning y
    // 20 to 39 the centre is 29, so y 30 gives row + 1.
    return pos.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void OrientingListBox::dropEvent(QDropEvent* event)
{
    // The base drop handling is skipped, so auto-scroll and the drag state are ended here, and the
    // repaint removes the drop indicator.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    // Data that is not a row of this format is ignored, and the drag source sees no move.
    if (!dropRow(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool OrientingListBox::dropRow(const QMimeData* mime, const QPoint& pos)
{
    if (!mime || !mime->hasFormat(rowMimeType()))
        return false;
    bool ok = false;
    const int from = mime->data(rowMimeType()).toInt(&ok);
    // A number that does not parse, or that names no row of this table, is rejected.
    if (!ok || from < 0 || from >= rowCount())
        return false;
    moveRow(from, dropTargetRow(pos));
    return true;
}

void OrientingListBox::moveRow(int from, int to)
{
    if (from < 0 || from >= rowCount() || to < 0 || to > rowCount())
        return;
    // A target just before or just after the row itself leaves the order unchanged and only
    // selects the row.
    if (to == from || to == from + 1) {
        selectRow(from);
        return;
    }
    QList<QTableWidgetItem*> cells;
    for (int column = 0; column < columnCount(); ++column)
        cells << takeItem(from, column);
    removeRow(from);
    // Removing the row shifts later positions up by one, so moving row 1 to position 4 of five
    // rows puts it at index 3.
    const int target = to > from ? to - 1 : to;
    insertRow(target);
    for (int column = 0; column < cells.size(); ++column)
        if (cells.at(column))
            setItem(target, column, cells.at(column));
    // The current cell keeps its column, or uses column 0 when no column was current.
    setCurrentCell(target, qMax(0, currentColumn()));
    selectRow(target);
}

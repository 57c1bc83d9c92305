#include "CustomCellListbox.h"

#include "CustomListboxCell.h"
#include "ExtendedEditField.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <map>

namespace {

constexpr int kCellRowType = QTreeWidgetItem::UserType + 1;

// A row that owns the cell objects of its cells.
class CellRow final : public QTreeWidgetItem
{
public:
    CellRow() : QTreeWidgetItem(kCellRowType) {}
    std::map<int, std::unique_ptr<CustomListboxCell>> cells;
    bool folder = false;
};

CellRow* cellRow(QTreeWidgetItem* row)
{
    return row && row->type() == kCellRowType ? static_cast<CellRow*>(row) : nullptr;
}

const CellRow* cellRow(const QTreeWidgetItem* row)
{
    return row && row->type() == kCellRowType ? static_cast<const CellRow*>(row) : nullptr;
}

// Paints cell objects over the plain cell, hands clicks to them and edits cell by cell.
class CellDelegate final : public QStyledItemDelegate
{
public:
    explicit CellDelegate(CustomCellListbox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A column narrower than its text is a sliver of it, not an ellipsis.
        QStyleOptionViewItem plain(option);
        plain.textElideMode = m_list->header()->sectionSize(index.column()) < option.fontMetrics.averageCharWidth() * 4
                                  ? Qt::ElideNone
                                  : option.textElideMode;
        QStyledItemDelegate::paint(painter, plain, index);
        QTreeWidgetItem* row = m_list->rowOf(index);
        CustomListboxCell* cell = m_list->cellAt(row, index.column());
        if (!cell)
            return;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        cell->cellPaint(*painter, option.rect.size(), m_list->rowsInOrder().indexOf(row));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!m_list->mayEdit(m_list->rowOf(index), index.column()))
            return nullptr;
        // Our edit field: it leaves Ctrl+U to the menu bar like every other field.
        auto* editor = new ExtendedEditField(parent);
        editor->setFrame(false);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (field)
            emit m_list->cellTextEdited(m_list->rowOf(index), index.column(), field->text());
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* row = m_list->rowOf(index);
            if (mouse->button() == Qt::LeftButton && m_list->cellAt(row, index.column()) &&
                m_list->routeCellClick(row, index.column(), mouse->position().toPoint() - option.rect.topLeft()))
                return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    CustomCellListbox* m_list;
};

} // namespace

CustomCellListbox::CustomCellListbox(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new CellDelegate(this));
    setAnimated(false);
    setSortingEnabled(false);
    setExpandsOnDoubleClick(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // The narrow columns are narrower than the style's least section width.
    header()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows below a closed folder go with their cell objects, so hidden rows are never selected
    // or handled; opening the folder builds them afresh.
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* row) { qDeleteAll(row->takeChildren()); });
}

CustomCellListbox::~CustomCellListbox() = default;

QTreeWidgetItem* CustomCellListbox::addFolderRow(QTreeWidgetItem* parent, const QString& text)
{
    QTreeWidgetItem* row = addPlainRow(parent, text);
    cellRow(row)->folder = true;
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return row;
}

QTreeWidgetItem* CustomCellListbox::addPlainRow(QTreeWidgetItem* parent, const QString& text)
{
    auto* row = new CellRow;
    row->setText(0, text);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (parent)
        parent->addChild(row);
    else
        addTopLevelItem(row);
    return row;
}

bool CustomCellListbox::isFolderRow(const QTreeWidgetItem* row) const
{
    const CellRow* r = cellRow(row);
    return r && r->folder;
}

void CustomCellListbox::customCell(QTreeWidgetItem* row, int column, std::unique_ptr<CustomListboxCell> cell)
{
    CellRow* r = cellRow(row);
    if (!r || !cell)
        return;
    CustomListboxCell* raw = cell.get();
    r->cells[column] = std::move(cell);
    raw->setOwner(this);
}

CustomListboxCell* CustomCellListbox::cellAt(const QTreeWidgetItem* row, int column) const
{
    const CellRow* r = cellRow(row);
    if (!r)
        return nullptr;
    const auto it = r->cells.find(column);
    return it == r->cells.end() ? nullptr : it->second.get();
}

QList<QTreeWidgetItem*> CustomCellListbox::rowsInOrder() const
{
    QList<QTreeWidgetItem*> rows;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* row) {
        rows.append(row);
        for (int i = 0; i < row->childCount(); ++i)
            walk(row->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return rows;
}

QTreeWidgetItem* CustomCellListbox::rowAt(int index) const
{
    const QList<QTreeWidgetItem*> rows = rowsInOrder();
    return index >= 0 && index < rows.size() ? rows.at(index) : nullptr;
}

bool CustomCellListbox::mayEdit(const QTreeWidgetItem* row, int column) const
{
    return row && m_editPolicy && m_editPolicy(row, column);
}

void CustomCellListbox::setRelativeColumnWidths(const QList<int>& percents)
{
    m_percents = percents;
    applyColumnWidths();
}

bool CustomCellListbox::routeCellClick(QTreeWidgetItem* row, int column, const QPoint& pos)
{
    CustomListboxCell* cell = cellAt(row, column);
    if (!cell)
        return false;
    if (cell->cellClick(pos.x(), pos.y())) {
        emit CustomCellClick(cell);
        viewport()->update(visualItemRect(row));
        return true;
    }
    return CellClick(cell);
}

bool CustomCellListbox::CellClick(CustomListboxCell*)
{
    return false;
}

void CustomCellListbox::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    applyColumnWidths();
}

void CustomCellListbox::applyColumnWidths()
{
    const int width = viewport()->width();
    for (int i = 0; i < m_percents.size() && i < columnCount(); ++i)
        header()->resizeSection(i, width * m_percents.at(i) / 100);
}

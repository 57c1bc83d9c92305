#include "CustomCellListbox.h"

#include "CustomListboxCell.h"
#include "ExtendedEditField.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>
#include <optional>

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
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        // A column too narrow to show even a short number (the 1 % column that holds each row's
        // sub-category) keeps its text as data only; a sliver of letters would read like a stray mark.
        if (m_list->header()->sectionSize(index.column()) < option.fontMetrics.averageCharWidth() * 2)
            plain.text.clear();
        // The list paints the selection itself (drawRow); the style's own would cover it.
        // Selected rows speak in bold white, the others in plain black.
        const bool selected = option.state & QStyle::State_Selected;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        plain.font.setBold(selected);
        plain.fontMetrics = QFontMetrics(plain.font);
        plain.palette.setColor(QPalette::Text, selected ? Qt::white : Qt::black);
        const QWidget* widget = plain.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        // The style ticks its box in the text colour: white on the light box would look disabled.
        if (selected && (plain.features & QStyleOptionViewItem::HasCheckIndicator))
            drawDarkCheck(plain, painter, style);
        QTreeWidgetItem* row = m_list->rowOf(index);
        CustomListboxCell* cell = m_list->cellAt(row, index.column());
        if (!cell)
            return;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        painter->setFont(option.font);
        cell->cellPaint(*painter, option.rect.size(), int(m_list->rowsInOrder().indexOf(row)));
        painter->restore();
    }

    // Rows fit their font as the other lists' rows do, and are as tall as their cell objects need.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.lineSpacing() + 3));
        if (const CustomListboxCell* cell = m_list->cellAt(m_list->rowOf(index), index.column()))
            size.setHeight(std::max(size.height(), cell->minimumHeight(option.font)));
        return size;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!m_list->mayEdit(m_list->rowOf(index), index.column()))
            return nullptr;
        // Our edit field: it leaves Ctrl+U to the menu bar like every other field. It keeps the
        // list's palette, so its selected text shows in the standard highlight.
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

private:
    // The check box of the item once more, over the first one, with a black tick.
    static void drawDarkCheck(const QStyleOptionViewItem& item, QPainter* painter, QStyle* style)
    {
        QStyleOptionViewItem check(item);
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget);
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        switch (item.checkState) {
        case Qt::Unchecked:
            check.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            check.state |= QStyle::State_NoChange;
            break;
        case Qt::Checked:
            check.state |= QStyle::State_On;
            break;
        }
        for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            check.palette.setColor(role, Qt::black);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, item.widget);
    }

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
    // Rows are dragged out one at a time (startDrag); nothing is dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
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
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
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
    // The segments follow the cell's width now, whatever was painted last.
    const QModelIndex index = indexFromItem(row, column);
    cell->setCellSize(visualRect(index).size());
    if (cell->cellClick(pos.x(), pos.y())) {
        emit CustomCellClick(cell);
        viewport()->update(visualRect(index));
        return true;
    }
    return CellClick(cell);
}

bool CustomCellListbox::CellClick(CustomListboxCell*)
{
    return false;
}

bool CustomCellListbox::greyRow(const QTreeWidgetItem*) const
{
    return false;
}

void CustomCellListbox::gradient(QPainter& g, const QSize& size) const
{
    const bool active = isActiveWindow() && isEnabled();
    const QColor start = active ? QColor(190, 191, 203) : QColor(168, 168, 168);
    const QColor end = active ? QColor(120, 150, 170) : QColor(121, 121, 121);
    const QColor line = active ? QColor(150, 151, 160) : QColor(145, 145, 145);
    const int w = size.width();
    const int h = size.height();
    // Cut to whole numbers; a row without height shows the start colour.
    const auto mix = [h](int from, int to, int y) {
        return h <= 0 ? from : int(to * (double(y) / h) + from * (double(h - y) / h));
    };
    for (int y = 0; y <= h; ++y) {
        g.setPen(QColor(mix(start.red(), end.red(), y), mix(start.green(), end.green(), y),
                        mix(start.blue(), end.blue(), y)));
        g.drawLine(0, y, w, y);
    }
    g.setPen(line);
    g.drawLine(0, 0, w, 0);
}

void CustomCellListbox::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The whole width, the indentation included; drawRow only runs for rows that exist, so the
    // empty area below the list stays plain.
    const QRect rowRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    if (selectionModel() && selectionModel()->isSelected(index)) {
        painter->save();
        painter->setClipRect(rowRect);
        painter->translate(rowRect.topLeft());
        gradient(*painter, rowRect.size());
        painter->restore();
    } else if (greyRow(itemFromIndex(index))) {
        painter->fillRect(rowRect, QColor(240, 240, 240));
    }
    QTreeWidget::drawRow(painter, option, index);
}

// The style keeps the pixmaps it paints under the palette's key for the whole run, and every
// palette changed on its own (a list's, a row option's) gets a key of its own: one shared rows'
// palette per list palette, so a closed window leaves no pixmaps behind and painting adds none.
void CustomCellListbox::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTreeWidget::initViewItemOption(option);
    static std::optional<QPalette> source;
    static QPalette rows;
    if (!source || option->palette != *source) {
        source = option->palette;
        rows = *source;
        // The style's highlight shows nowhere, not even beside the indented rows.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            rows.setColor(group, QPalette::Highlight, Qt::transparent);
    }
    option->palette = rows;
}

void CustomCellListbox::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // The gradient turns grey in the background and blue-grey in front.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        viewport()->update();
}

void CustomCellListbox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    // The gradient spans the viewport's full width, beyond the columns Qt repaints on its own.
    viewport()->update();
}

bool CustomCellListbox::takeCellPress(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !cellAt(itemFromIndex(index), index.column()))
        return false;
    m_cellPress = index;
    event->accept();
    return true;
}

void CustomCellListbox::mousePressEvent(QMouseEvent* event)
{
    m_cellPress = QPersistentModelIndex();
    m_pressIndex = indexAt(event->position().toPoint());
    if (takeCellPress(event))
        return;
    QTreeWidget::mousePressEvent(event);
}

void CustomCellListbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: a click of its own on the cell, and no folder toggles.
    m_cellPress = QPersistentModelIndex();
    if (takeCellPress(event))
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CustomCellListbox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_cellPress.isValid()) {
        const QModelIndex pressed = m_cellPress;
        m_cellPress = QPersistentModelIndex();
        event->accept();
        // Released on the cell it was pressed on: a click there.
        const QPoint pos = event->position().toPoint();
        if (indexAt(pos) == pressed)
            routeCellClick(itemFromIndex(pressed), pressed.column(), pos - visualRect(pressed).topLeft());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CustomCellListbox::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* row = itemFromIndex(m_pressIndex);
    startRowDrag(row ? row : currentItem());
}

void CustomCellListbox::startRowDrag(QTreeWidgetItem* row)
{
    const int index = int(rowsInOrder().indexOf(row));
    if (index < 0 || !m_rowDragHandler)
        return;
    // Qt deletes the drag and its data once the drop has been served; on X11 the receiver asks
    // for the text after exec() has returned.
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->setPixmap(viewport()->grab(visualItemRect(row)));
    if (!m_rowDragHandler(drag, index)) {
        delete drag;
        return;
    }
    if (m_dragStarter) {
        m_dragStarter(drag);
        delete drag;
        return;
    }
    drag->exec(Qt::CopyAction);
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

#include "KVListBox.h"

#include "EdgeFrame.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <utility>

// Rows a little taller than the bare text, so underscores and descenders are never cut off.
QSize KVListBox::RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), KVListBox::rowHeight(option.fontMetrics)));
    return size;
}

KVListBox::KVListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setDragEnabled(false);
    setItemDelegate(new RowDelegate(this));
    // Its frame survives fractional scaling.
    EdgeFrame::install(this);
    setViewportMargins(1, 1, 1, 1);
}

void KVListBox::setDragTextProvider(DragTextProvider provider) {
    m_dragText = std::move(provider);
    setDragEnabled(bool(m_dragText));
    setDragDropMode(m_dragText ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

int KVListBox::rowHeight(const QFontMetrics& metrics)
{
    return metrics.lineSpacing() + 3;
}

// A click selects on press, or on release when it lands on a row already selected; either way the
// selection's change handler runs inside and can ask which modifiers that click carried.
void KVListBox::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressedSelectedRow =
        event->button() == Qt::LeftButton && pressed.isValid() && selectionModel()->isSelected(pressed) ? pressed.row()
                                                                                                        : -1;
    m_clickModifiers = event->modifiers();
    const auto reset = qScopeGuard([this] { m_clickModifiers.reset(); });
    QListWidget::mousePressEvent(event);
}

void KVListBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_clickModifiers = event->modifiers();
    const auto reset = qScopeGuard([this] { m_clickModifiers.reset(); });
    const int pressedSelected = std::exchange(m_pressedSelectedRow, -1);
    QListWidget::mouseReleaseEvent(event);
    if (pressedSelected >= 0 && event->button() == Qt::LeftButton &&
        indexAt(event->position().toPoint()).row() == pressedSelected && selectedRow() == pressedSelected)
        emit selectedRowClicked(pressedSelected);
}

int KVListBox::selectedRow() const {
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void KVListBox::setRowColours(const QColor& even, const QColor& odd) {
    QPalette p = palette();
    p.setColor(QPalette::Base, even);
    p.setColor(QPalette::AlternateBase, odd);
    setPalette(p);
    setAlternatingRowColors(true);
}

QMimeData* KVListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    if (!m_dragText || items.isEmpty())
        return QListWidget::mimeData(items);
    auto* data = new QMimeData;
    data->setText(m_dragText(row(items.first())));
    return data;
}

QItemSelectionModel::SelectionFlags KVListBox::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // A Ctrl+click on the selected row and a click beside the rows would both clear it.
    if (m_keepSelection && ((command & QItemSelectionModel::Deselect) || !index.isValid()) &&
        !selectedItems().isEmpty())
        return QItemSelectionModel::NoUpdate;
    return command;
}

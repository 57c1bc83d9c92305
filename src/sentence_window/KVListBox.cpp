#include "KVListBox.h"

#include "EdgeFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>
#include <utility>

namespace {
bool isNoticeIndex(const QModelIndex& index)
{
    return index.isValid() && !(index.flags() & Qt::ItemIsSelectable);
}

const QStyle* styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The blank left and right of a row's text, as the style leaves it.
int textMargin(const QStyleOptionViewItem& option)
{
    return styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

// A notice row is as wide as the list shows, whatever the other rows' widths.
int noticeRowWidth(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? view->viewport()->width() : option.rect.width();
}

// Lays a notice out in lines of that width; a word longer than a line (a file's path) is broken
// rather than cut off. Returns the height of its lines.
qreal layOutNotice(QTextLayout& layout, int width)
{
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}
} // namespace

// Rows a little taller than the bare text, so underscores and descenders are never cut off.
QSize KVListBox::RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isNoticeIndex(index)) {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const int width = noticeRowWidth(item);
        QTextLayout layout(item.text, item.font);
        const int textHeight = int(std::ceil(layOutNotice(layout, width - 2 * textMargin(item))));
        const int rowHeight = KVListBox::rowHeight(item.fontMetrics);
        return {width, std::max(rowHeight, textHeight + rowHeight - item.fontMetrics.lineSpacing())};
    }
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), KVListBox::rowHeight(option.fontMetrics)));
    return size;
}

// A notice row: the row as the style draws it, then its text in lines, never cut off with "…".
void KVListBox::RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (!isNoticeIndex(index))
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    styleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const int margin = textMargin(item);
    QTextLayout layout(text, item.font);
    const qreal height = layOutNotice(layout, noticeRowWidth(item) - 2 * margin);
    painter->save();
    painter->setPen(
        item.palette.color(item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    layout.draw(painter, QPointF(item.rect.left() + margin, item.rect.top() + (item.rect.height() - height) / 2));
    painter->restore();
}

KVListBox::KVListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setDragEnabled(false);
    setItemDelegate(new RowDelegate(this));
    m_rowsScrollMode = verticalScrollMode();
    // Its frame survives fractional scaling.
    EdgeFrame::install(this);
    setViewportMargins(1, 1, 1, 1);
}

void KVListBox::setDragTextProvider(DragTextProvider provider)
{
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

bool KVListBox::isNoticeRow(const QListWidgetItem* item)
{
    return item && !(item->flags() & Qt::ItemIsSelectable);
}

void KVListBox::markNoticeRow(int row)
{
    if (QListWidgetItem* notice = item(row)) {
        notice->setFlags(Qt::ItemIsEnabled);
        // A row whose text changed keeps its height until the rows are laid out again.
        scheduleDelayedItemsLayout();
    }
}

bool KVListBox::hasNoticeRow() const
{
    for (int row = 0; row < count(); ++row)
        if (isNoticeRow(item(row)))
            return true;
    return false;
}

// The rows share one height unless a notice runs over several lines; such a notice may be taller
// than the list, so the list scrolls through it by pixels rather than from row to row.
void KVListBox::doItemsLayout()
{
    const bool notice = hasNoticeRow();
    setUniformItemSizes(!notice);
    const ScrollMode mode = notice ? ScrollPerPixel : m_rowsScrollMode;
    if (verticalScrollMode() != mode)
        setVerticalScrollMode(mode);
    QListWidget::doItemsLayout();
}

// The scroll bar's arrows go through a notice line by line, not a whole row at once. A page (and
// the wheel, which goes no further) is the whole lines the list shows less one, so a line cut off
// at the bottom stands whole after it.
void KVListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    if (verticalScrollMode() != ScrollPerPixel)
        return;
    const int line = fontMetrics().lineSpacing();
    verticalScrollBar()->setSingleStep(line);
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / line - 1) * line);
}

// The keys that would move to no row a teacher can choose (a notice can't be) scroll a notice as
// the scroll bar does, so its later lines can be read without a mouse.
void KVListBox::keyPressEvent(QKeyEvent* event)
{
    if (verticalScrollMode() == ScrollPerPixel && hasNoticeRow()) {
        const auto scroll = [&]() -> std::optional<std::pair<CursorAction, QAbstractSlider::SliderAction>> {
            switch (event->key()) {
            case Qt::Key_Down:
                return std::pair(MoveDown, QAbstractSlider::SliderSingleStepAdd);
            case Qt::Key_Up:
                return std::pair(MoveUp, QAbstractSlider::SliderSingleStepSub);
            case Qt::Key_PageDown:
                return std::pair(MovePageDown, QAbstractSlider::SliderPageStepAdd);
            case Qt::Key_PageUp:
                return std::pair(MovePageUp, QAbstractSlider::SliderPageStepSub);
            case Qt::Key_End:
                return std::pair(MoveEnd, QAbstractSlider::SliderToMaximum);
            case Qt::Key_Home:
                return std::pair(MoveHome, QAbstractSlider::SliderToMinimum);
            default:
                return std::nullopt;
            }
        }();
        if (scroll) {
            const QModelIndex target = moveCursor(scroll->first, event->modifiers());
            if (!target.isValid() || target == currentIndex() || isNoticeIndex(target)) {
                verticalScrollBar()->triggerAction(scroll->second);
                event->accept();
                return;
            }
        }
    }
    QListWidget::keyPressEvent(event);
}

// A notice wraps anew when the rows' width changes: the list's, or a scroll bar that came or went.
bool KVListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width() && hasNoticeRow())
            scheduleDelayedItemsLayout();
    }
    return QListWidget::viewportEvent(event);
}

int KVListBox::selectedRow() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void KVListBox::setRowColours(const QColor& even, const QColor& odd)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, even);
    p.setColor(QPalette::AlternateBase, odd);
    setPalette(p);
    setAlternatingRowColors(true);
}

QMimeData* KVListBox::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (!m_dragText || items.isEmpty())
        return QListWidget::mimeData(items);
    auto* data = new QMimeData;
    data->setText(m_dragText(row(items.first())));
    return data;
}

QItemSelectionModel::SelectionFlags KVListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // A Ctrl+click on the selected row and a click beside the rows would both clear it.
    if (m_keepSelection && ((command & QItemSelectionModel::Deselect) || !index.isValid()) &&
        !selectedItems().isEmpty())
        return QItemSelectionModel::NoUpdate;
    return command;
}

#pragma once
#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

// A one-column list box of the sentence window. It can keep its selection against the teacher
// (the category lists) and can hand out a text of our own for a dragged row (the sentence lists
// drag the formed sentence, not the stored template).
class KVListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVListBox)
public:
    explicit KVListBox(QWidget* parent = nullptr);

    // The text a dragged row carries; rows can be dragged out once a provider is set.
    using DragTextProvider = std::function<QString(int row)>;
    void setDragTextProvider(DragTextProvider provider);

    // A selected row can't be removed by a click (Ctrl+click, or beside the rows) once there is one.
    void setKeepSelection(bool keep) { m_keepSelection = keep; }

    // The selected row, -1 when none.
    int selectedRow() const;

    // A notice (why the list can't show its rows) stands in the list as a row that can't be chosen,
    // dragged, edited or handed on; it wraps over as many lines as its text needs.
    void markNoticeRow(int row);
    static bool isNoticeRow(const QListWidgetItem* item);

    // The keyboard modifiers of the mouse click that is changing the selection right now; none
    // when the change comes from the keyboard or the program.
    std::optional<Qt::KeyboardModifiers> clickModifiers() const { return m_clickModifiers; }

signals:
    // A click (pressed and released on it, no drag) on the row that was selected already: the
    // selection does not change, so itemSelectionChanged says nothing about it.
    void selectedRowClicked(int row);

public:
    // Row height for a font: its line height and a little room, so "_" never touches the next row.
    static int rowHeight(const QFontMetrics& metrics);

    // The rows' delegate: at least rowHeight() high, a notice row in the list's width and as high as
    // its lines. A delegate set in its place derives from it.
    class RowDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    };

    // Paints rows alternately in the two row colours of the sentence lists.
    void setRowColours(const QColor& even, const QColor& odd);

    void doItemsLayout() override;

protected:
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool hasNoticeRow() const;

    DragTextProvider m_dragText;
    bool m_keepSelection = false;
    std::optional<Qt::KeyboardModifiers> m_clickModifiers;
    int m_pressedSelectedRow = -1;               // the selected row the mouse went down on, -1 for any other
    ScrollMode m_rowsScrollMode = ScrollPerItem; // the style's, for rows without a notice
};

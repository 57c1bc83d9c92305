#pragma once
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableWidget>
#include <functional>

class QLineEdit;
class QMimeData;

// The table of the orienting draft. On top of a plain table it reports the events the window's
// handlers need: a key typed while no cell is edited, every change of the edited cell's text,
// the end of an edit and the painting of a cell's background. Rows are reordered by dragging
// them within the table; the row keeps its cells (and so its level).
class OrientingListBox final : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrientingListBox)
public:
    explicit OrientingListBox(QWidget* parent = nullptr);
    ~OrientingListBox() override;

    // Fills a cell's background before its text is drawn; the painter's origin is the cell's
    // top left corner and size is the cell's size.
    using BackgroundPainter = std::function<bool(QPainter& painter, const QSize& size, int row, int column)>;
    void setCellBackgroundPainter(BackgroundPainter painter);
    void paintCellBackground(QPainter& painter, const QRect& rect, int row, int column) const;

    // Column widths in percent of the table's width, kept on every resize.
    void setColumnWidthPercents(const QList<int>& percents);

    // Moves row `from` so that it stands before the row now at `to` (rowCount() moves it to the
    // end). This is what dropping a dragged row does.
    void moveRow(int from, int to);

    // The row a drop at pos (viewport coordinates) puts the dragged row before.
    int dropTargetRow(const QPoint& pos) const;
    // Moves the row a drag of this table carries to the drop position; false for other data.
    bool dropRow(const QMimeData* mime, const QPoint& pos);

    // The cell being edited, or an invalid index.
    QModelIndex editedIndex() const;

    // Mime type that carries the dragged row's number inside the table.
    static QString rowMimeType();

signals:
    // A key typed while the table has the focus and no cell is being edited; text is the
    // key's character(s), empty for keys without one. The table handles the key afterwards.
    void keyDown(const QString& text);
    // The text of the edited cell changed; the cell already holds the new text.
    void cellTextChange(int row, int column);
    // The editing of a cell ended.
    void cellLostFocus(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class OrientingCellDelegate;
    void editorCreated(QWidget* editor, const QModelIndex& index);
    void editorTextEdited(QLineEdit* editor, const QString& text);
    void applyColumnPercents();

    BackgroundPainter m_backgroundPainter;
    QList<int> m_columnPercents;
    QPersistentModelIndex m_editIndex;
    // The open editor. The delegate closes an editor through a queued call that carries a bare
    // pointer; it may arrive after that editor is gone (rows removed while events ran), and
    // then it must be dropped, not followed.
    QPointer<QWidget> m_editor;
};

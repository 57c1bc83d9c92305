#pragma once
#include <QListWidget>
#include <functional>

// A one-column list box of the sentence window. It can keep its selection against the teacher
// (the category lists) and can hand out a text of our own for a dragged row (the sentence lists
// drag the formed sentence, not the stored template).
class KVListBox final : public QListWidget {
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

    // Paints rows alternately in the two row colours of the sentence lists.
    void setRowColours(const QColor& even, const QColor& odd);

  protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

  private:
    DragTextProvider m_dragText;
    bool m_keepSelection = false;
};

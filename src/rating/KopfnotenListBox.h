#pragma once
#include "CustomCellListbox.h"

#include <QString>
#include <functional>

class QKeyEvent;

// The rating window's list: category header rows carry a RatingResultCell and criterion rows a
// RatingCell in column 3, whose keys name the row.
class KopfnotenListBox final : public CustomCellListbox
{
    Q_OBJECT
public:
    static constexpr int kCellColumn = 3;

    explicit KopfnotenListBox(QWidget* parent = nullptr);

    // The row that shows a category (sgn empty; sub empty for a main category) or a criterion;
    // -1 (null) when it is not in the list, e.g. under a closed folder.
    int findrow(const QString& mainCat, const QString& subCat, const QString& sgn) const;
    QTreeWidgetItem* findItem(const QString& mainCat, const QString& subCat, const QString& sgn) const;

    // The window's key handler; true when it dealt with the key, which then goes no further.
    using KeyHandler = std::function<bool(QKeyEvent*)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }

protected:
    bool CellClick(CustomListboxCell* cell) override;
    // Criterion rows are grey when not selected; category rows keep the plain background.
    bool greyRow(const QTreeWidgetItem* row) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KeyHandler m_keyHandler;
};

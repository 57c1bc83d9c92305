// The rating window's criteria list: main categories, their sub-categories and criteria.
#include "HeadRatingWindow.h"

#include "App.h"
#include "LegacyText.h"
#include "RatingCell.h"
#include "RatingResultCell.h"
#include "Schueler.h"
#include "ui_HeadRatingWindow.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <cmath>

namespace {
// Column 3 holds each row's custom cell and must stay equal to KopfnotenListBox::kCellColumn,
// which findItem and the transfer code read.
enum Column { TextColumn = 0, SubCatsColumn = 1, WeightColumn = 2, RatingColumn = 3, TransferColumn = 4 };

// Null on a category row, whose cell is a RatingResultCell: the cast is what tells criterion rows
// from category rows.
RatingCell* ratingCellOf(const KopfnotenListBox* list, const QTreeWidgetItem* row)
{
    return dynamic_cast<RatingCell*>(list->cellAt(row, RatingColumn));
}

RatingResultCell* resultCellOf(const KopfnotenListBox* list, const QTreeWidgetItem* row)
{
    return dynamic_cast<RatingResultCell*>(list->cellAt(row, RatingColumn));
}
} // namespace

// Whole weights show without decimals, others through the legacy one-decimal pattern: 3.0 gives
// tenths 30, and 30 / 10 = 3 equals the weight, so "3"; 2.5 gives tenths 25, and the integer
// division gives 2, which differs, so the pattern formats it.
QString HeadRatingWindow::weightText(double weight)
{
    const qint64 tenths = qint64(weight * 10.0);
    if (double(tenths / 10) == weight)
        return QString::number(tenths / 10);
    return legacy::Format(weight, QStringLiteral("##.#"));
}

// On false *weight is left untouched. "2,5" passes the pattern, becomes "2.5" and parses in the C
// locale to 2.5 whatever the system locale is; "-1" and "1e3" fail the pattern.
bool HeadRatingWindow::parseWeight(const QString& text, double* weight)
{
    // Digits with one decimal comma (or point); no sign, no thousands separator, no exponent.
    static const QRegularExpression number(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double value = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return false;
    *weight = value;
    return true;
}

// The relative widths add up to 100; column 1, which holds the sub-category names that initListBox
// joins, gets 1 of them.
void HeadRatingWindow::KatListBox_Open()
{
    KopfnotenListBox* list = m_ui->KatListBox;
    list->setColumnCount(5);
    list->setHeaderLabels({QStringLiteral("Kriterium"), QString(), QStringLiteral("W"), QStringLiteral("Bewertung"),
                           QStringLiteral("Ü")});
    list->setRelativeColumnWidths({50, 1, 5, 38, 6});
}

// Only the main-category rows are built here; their sub-category and criterion rows are made by
// KatListBox_ExpandRow as the folders open. Without an App, a record or main categories the list
// is left as it was.
void HeadRatingWindow::initListBox()
{
    App* app = App::instance();
    if (!app || !s)
        return;
    const QString mainCats = app->GetKopfnotenMainCats();
    if (mainCats.isEmpty())
        return;
    KopfnotenListBox* list = m_ui->KatListBox;
    QList<QTreeWidgetItem*> folders;
    {
        // While this is set KatListBox_CellAction writes no check state into the record; the
        // rollback clears it when the block ends, before the folders are opened.
        const QScopedValueRollback building(m_buildingList, true);
        list->clear();
        for (const QString& mainCat : mainCats.split(legacy::EndOfLine())) {
            QTreeWidgetItem* row = list->addFolderRow(nullptr, mainCat);
            list->customCell(row, RatingColumn,
                             std::make_unique<RatingResultCell>(s->getRating(mainCat, QString(), QString()), 4, mainCat,
                                                                QString(), list));
            const QString subCats = app->GetKopfnotenSubCats(mainCat);
            // The main row also keeps its sub-category names, comma-joined, in column 1.
            if (!subCats.isEmpty())
                row->setText(SubCatsColumn, subCats.split(legacy::EndOfLine()).join(u','));
            folders.append(row);
        }
    }
    // Bottom up, as each opening inserts rows below its folder.
    for (qsizetype i = folders.size() - 1; i >= 0; --i)
        folders.at(i)->setExpanded(true);
}

// Fills a folder on its first opening: a row that already has children or has no RatingResultCell
// is left alone, so reopening adds no duplicates. A main-category row gets one folder per
// sub-category, a sub-category row one criterion row per '|'-separated sentence number.
void HeadRatingWindow::KatListBox_ExpandRow(QTreeWidgetItem* row)
{
    KopfnotenListBox* list = m_ui->KatListBox;
    const RatingResultCell* header = resultCellOf(list, row);
    if (!header || !s || row->childCount() > 0)
        return;
    // Setting the check state below must not reach setUebernahme through KatListBox_CellAction.
    const QScopedValueRollback building(m_buildingList, true);
    const QString mainCat = header->pMainCat;
    const QString subCat = header->pSubCat;
    if (subCat.isEmpty()) {
        for (const QString& sub : s->getSubCats2MainCat(mainCat).split(u'|', Qt::SkipEmptyParts)) {
            QTreeWidgetItem* child = list->addFolderRow(row, sub);
            list->customCell(
                child, RatingColumn,
                std::make_unique<RatingResultCell>(s->getRating(mainCat, sub, QString()), 4, mainCat, sub, list));
        }
        return;
    }
    for (const QString& sgn : s->getSGNs2Cat(mainCat, subCat).split(u'|', Qt::SkipEmptyParts)) {
        QTreeWidgetItem* child = list->addPlainRow(row, s->getSatz2SGN(sgn));
        // Which cells may be edited is the delegate's decision, column by column.
        child->setFlags(child->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        child->setCheckState(TransferColumn, s->getUebernahme(mainCat, subCat, sgn) ? Qt::Checked : Qt::Unchecked);
        child->setText(WeightColumn, weightText(s->getGewicht(mainCat, subCat, sgn)));
        // The cell keeps the raw record pointer; init clears the list before it replaces the
        // record, so no cell is left pointing at the old one.
        list->customCell(
            child, RatingColumn,
            std::make_unique<RatingCell>(int(s->getRating(mainCat, subCat, sgn)), mainCat, subCat, sgn, s.get(), list));
    }
}

// Updates a category row's shown result and repaints that row only; a category that is not in the
// list, such as one under a closed folder, is skipped.
void HeadRatingWindow::refreshListCellRating(const QString& mainCat, const QString& subCat, double value)
{
    KopfnotenListBox* list = m_ui->KatListBox;
    QTreeWidgetItem* row = list->findItem(mainCat, subCat, QString());
    RatingResultCell* cell = resultCellOf(list, row);
    if (!cell)
        return;
    cell->setValue(value);
    list->viewport()->update(list->visualItemRect(row));
}

// Only criterion rows are editable: the weight always, the sentence text when the record allows
// it, the rating and transfer columns never as text.
bool HeadRatingWindow::mayEditCell(const QTreeWidgetItem* row, int column) const
{
    const RatingCell* cell = ratingCellOf(m_ui->KatListBox, row);
    if (!cell || !s)
        return false;
    if (column == WeightColumn)
        return true;
    if (column == TextColumn)
        return s->getSatzAenderbar(cell->pMainCat, cell->pSubCat, cell->pSGN);
    return false;
}

// The record is written only when the value changed, and the cell is then refilled from the
// record: entering "3,0" stores 3.0 and shows "3" through weightText.
void HeadRatingWindow::KatListBox_CellTextChange(QTreeWidgetItem* row, int column, const QString& text)
{
    const RatingCell* cell = ratingCellOf(m_ui->KatListBox, row);
    if (!cell || !s || !mayEditCell(row, column))
        return;
    const QScopedValueRollback building(m_buildingList, true);
    if (column == WeightColumn) {
        double weight = 0;
        // Anything but a number >= 0 keeps the old weight, in the list, the record and the database.
        if (!parseWeight(text, &weight))
            return;
        if (weight != s->getGewicht(cell->pMainCat, cell->pSubCat, cell->pSGN))
            s->setGewicht(cell->pMainCat, cell->pSubCat, cell->pSGN, weight);
        // A weight the library refused stays at the stored one.
        row->setText(WeightColumn, weightText(s->getGewicht(cell->pMainCat, cell->pSubCat, cell->pSGN)));
    } else if (column == TextColumn) {
        if (text != s->getSatz2SGN(cell->pSGN))
            s->setSatz(cell->pMainCat, cell->pSubCat, cell->pSGN, text);
        row->setText(TextColumn, s->getSatz2SGN(cell->pSGN));
    }
}

// Only the transfer column's check box writes to the record; changes made while the list is being
// built are ignored.
void HeadRatingWindow::KatListBox_CellAction(QTreeWidgetItem* row, int column)
{
    if (m_buildingList || column != TransferColumn || !s)
        return;
    if (const RatingCell* cell = ratingCellOf(m_ui->KatListBox, row))
        s->setUebernahme(cell->pMainCat, cell->pSubCat, cell->pSGN, row->checkState(TransferColumn) == Qt::Checked);
}

// Selected rows in the list's display order, so ratings and transfers run from top to bottom.
QList<QTreeWidgetItem*> HeadRatingWindow::selectedRowsInOrder() const
{
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItem* row : m_ui->KatListBox->rowsInOrder())
        if (row->isSelected())
            rows.append(row);
    return rows;
}

bool HeadRatingWindow::KatListBox_KeyDown(QKeyEvent* event)
{
    KopfnotenListBox* list = m_ui->KatListBox;
    const QString key = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Shift is not excluded; with Ctrl, Alt or Meta held the key goes to the list's own handling.
    if (plain && key.size() == 1 && QStringLiteral("012345").contains(key)) {
        // A school grade: 1 is the best rating (5), 5 the worst (1), 0 clears.
        const int d = key.at(0).unicode() - u'0';
        // Grade 2 gives rating 4 and grade 5 rating 1; selected category rows have no RatingCell
        // and keep their values.
        const int rating = d == 0 ? 0 : 6 - d;
        for (QTreeWidgetItem* row : selectedRowsInOrder())
            if (RatingCell* cell = ratingCellOf(list, row))
                cell->setRating(rating);
        list->viewport()->update();
        return true;
    }
    if (event->key() == Qt::Key_Right) {
        const QList<QTreeWidgetItem*> rows = selectedRowsInOrder();
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            if (list->isFolderRow(rows.at(i)))
                rows.at(i)->setExpanded(true);
        return true;
    }
    if (event->key() == Qt::Key_Left) {
        // Closing a folder deletes the rows below it: look the rows up afresh each pass.
        for (int i = 0; i < list->rowCount(); ++i) {
            QTreeWidgetItem* row = list->rowAt(i);
            if (row->isSelected() && list->isFolderRow(row) && row->isExpanded())
                row->setExpanded(false);
        }
        return true;
    }
    return false;
}

// Toggles only the first selected row, and only when it is a folder; a double click on a criterion
// row does nothing here.
void HeadRatingWindow::KatListBox_DoubleClick()
{
    const QList<QTreeWidgetItem*> rows = selectedRowsInOrder();
    if (rows.isEmpty() || !m_ui->KatListBox->isFolderRow(rows.first()))
        return;
    rows.first()->setExpanded(!rows.first()->isExpanded());
}

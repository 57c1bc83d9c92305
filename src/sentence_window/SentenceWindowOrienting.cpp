// The orienting draft ("Orientierungsentwurf"): one row per criterion of the class, a level typed
// per row, and a draft of one random variant per rated row.
#include "SentenceWindow.h"

#include "App.h"
#include "LegacyText.h"
#include "OrientingListBox.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "WaitMessagesWindow.h"
#include "ui_SentenceWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>

namespace {

enum Column { SuperCategoryColumn = 0, CriterionColumn = 1, LevelColumn = 2, FromColumn = 3, ToColumn = 4 };

const QString kNoLevel = QStringLiteral("-");
constexpr qint64 kYieldIntervalMs = 16;
const QString kCriterionSeparator = QStringLiteral(" : ");

QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* cell = table->item(row, column);
    return cell ? cell->text() : QString();
}

void setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = table->item(row, column))
        cell->setText(text);
}

// Levels are compared as texts, with the old platform's indifference to letter case.
bool levelInRange(const QString& level, const QString& from, const QString& to)
{
    return QString::compare(level, from, Qt::CaseInsensitive) >= 0 &&
           QString::compare(level, to, Qt::CaseInsensitive) <= 0;
}

QTableWidgetItem* newCell(const QString& text, bool editable)
{
    auto* cell = new QTableWidgetItem(text);
    // No drop-enabled flag: a dragged row lands between rows, never on one.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (editable) {
        flags |= Qt::ItemIsEditable;
        cell->setTextAlignment(Qt::AlignCenter);
    }
    cell->setFlags(flags);
    return cell;
}

int selectedRowOf(const QTableWidget* table)
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

void SentenceWindow::connectOrienting()
{
    OrientingListBox* table = m_ui->OrientingListBox;
    table->setColumnWidthPercents({20, 52, 15, 6, 6});
    table->setCellBackgroundPainter([this](QPainter& g, const QSize& size, int row, int column) {
        return OrientingListBox_CellBackgroundPaint(g, size, row, column);
    });
    connect(table, &OrientingListBox::keyDown, this, &SentenceWindow::OrientingListBox_KeyDown);
    connect(table, &OrientingListBox::cellTextChange, this, &SentenceWindow::OrientingListBox_CellTextChange);
    connect(table, &OrientingListBox::cellLostFocus, this, &SentenceWindow::OrientingListBox_CellLostFocus);
}

void SentenceWindow::InitOrientingListBox()
{
    // The build lets pending events run, and one of them may load another class and ask for a
    // build again: that request waits and runs once, on the lists as they are then.
    if (m_orientingBuildRunning) {
        m_orientingBuildPending = true;
        return;
    }
    m_orientingBuildRunning = true;
    do {
        m_orientingBuildPending = false;
        if (!buildOrientingListBox())
            return; // the window is gone; touch nothing of it
    } while (m_orientingBuildPending);
    m_orientingBuildRunning = false;
}

bool SentenceWindow::buildOrientingListBox()
{
    QPointer<SentenceWindow> alive(this);
    QElapsedTimer sinceEvents;
    auto letEventsRun = [&alive, &sinceEvents] {
        QCoreApplication::processEvents();
        sinceEvents.start();
        return !alive.isNull();
    };

    if (!letEventsRun() || !letEventsRun())
        return false;
    // While it is shown the teacher can't reach the half-built table, and the keyboard stays put.
    WaitMessagesWindow* wait = WaitMessagesWindow::instance(this);
    wait->setMessageText(QStringLiteral("Die Liste wird aufgebaut..."));
    wait->show();
    if (!letEventsRun() || !letEventsRun())
        return false;

    OrientingListBox* table = m_ui->OrientingListBox;
    table->setRowCount(0);

    // The lists and the class as they are now; a class loaded while events run asks for its
    // own build.
    App* app = App::instance();
    const QString criteria = app ? app->pKVCategories : QString();
    const QString superCategories = app ? app->pKVCategoriesSuperCat : QString();
    const QString classText = getClass();
    const QString& eol = legacy::EndOfLine();
    const QStringList criterionLines = criteria.isEmpty() ? QStringList() : criteria.split(eol);
    const QStringList superCategoryLines = superCategories.split(eol);
    // Every criterion's levels from one pass over the library, not one pass per row.
    const auto sections = app ? app->store().classSections(classText) : std::nullopt;
    if (app && !sections) {
        // Rows without their levels could not be rated: the table says why it is empty, and the
        // next showing of the page tries again.
        const QString notice = readFailureNotice();
        table->insertRow(0);
        table->setItem(0, SuperCategoryColumn, newCell(notice, false));
        table->item(0, SuperCategoryColumn)->setToolTip(notice);
        table->setItem(0, CriterionColumn, newCell(QString(), false));
        table->setItem(0, LevelColumn, newCell(kNoLevel, false));
        table->setItem(0, FromColumn, newCell(QString(), false));
        table->setItem(0, ToColumn, newCell(QString(), false));
        table->setSpan(0, SuperCategoryColumn, 1, table->columnCount());
        // The notice is no criterion: it is neither chosen nor dragged.
        for (int column = 0; column < table->columnCount(); ++column)
            table->item(0, column)->setFlags(Qt::ItemIsEnabled);
        pOrientingListBoxNeedsUpdate = true;
        m_orientingBuiltFrom.clear();
        wait->hide();
        return true;
    }

    for (int i = 1; i <= criterionLines.size(); ++i) {
        // Input and painting get their turn about once a frame: painting the growing table more
        // often was half the build's time. Calls queued to the window (a class loaded meanwhile)
        // cost next to nothing and run between rows.
        if (sinceEvents.elapsed() >= kYieldIntervalMs) {
            if (!letEventsRun())
                return false;
        } else {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            if (alive.isNull())
                return false;
        }
        const QString& line = criterionLines.at(i - 1);
        if (line.isEmpty())
            continue;
        const QString superCategory = i <= superCategoryLines.size() ? superCategoryLines.at(i - 1) : QString();
        const QString category = legacy::NthField(line, kCriterionSeparator, 1);
        const QString subCategory = legacy::NthField(line, kCriterionSeparator, 2);
        const QString levels = sections ? sections->value({superCategory, category, subCategory}) : QString();
        const QStringList levelLines = levels.split(eol);

        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, SuperCategoryColumn, newCell(superCategory, false));
        table->setItem(row, CriterionColumn, newCell(line, false));
        table->setItem(row, LevelColumn, newCell(kNoLevel, true));
        table->setItem(row, FromColumn, newCell(levelLines.first(), false));
        table->setItem(row, ToColumn, newCell(levelLines.last(), false));
    }

    if (table->rowCount() > 0) {
        table->setCurrentCell(0, SuperCategoryColumn);
        table->selectRow(0);
    }
    // Events that ran during the build may have loaded other lists without asking for a
    // build (the page was not shown): then the table stays marked as stale.
    pOrientingListBoxNeedsUpdate = app && (app->pKVCategories != criteria ||
                                           app->pKVCategoriesSuperCat != superCategories ||
                                           getClass() != classText);
    m_orientingBuiltFrom = pOrientingListBoxNeedsUpdate ? QString() : orientingSourceKey();
    wait->hide();
    return true;
}

// What a build of the table is made from: the criteria, the class and the library.
QString SentenceWindow::orientingSourceKey() const
{
    App* app = App::instance();
    if (!app)
        return QString();
    const QString library = app->pSentenceDB ? app->pSentenceDB->databaseFile() : QString();
    return QStringList{app->pKVCategories, app->pKVCategoriesSuperCat, getClass(), library}.join(QChar(0x1f));
}

// A table built from what App holds now keeps the teacher's levels and row order.
bool SentenceWindow::orientingTableCurrent() const
{
    return !pOrientingListBoxNeedsUpdate && !m_orientingBuiltFrom.isEmpty() &&
           m_orientingBuiltFrom == orientingSourceKey();
}

QString SentenceWindow::doOrientingListSentences()
{
    QString result;
    const OrientingListBox* table = m_ui->OrientingListBox;
    if (table->rowCount() == 0) {
        PlatformServices::current().messageBox(QStringLiteral("Die Liste ist leer!"));
        return result;
    }
    App* app = App::instance();
    const int classNo = legacy::Val(getClass());
    // Rows in the order the table shows them: the teacher may have dragged them around.
    QList<SentenceStore::RatedCriterion> rated;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString level = cellText(table, row, LevelColumn);
        if (level == kNoLevel)
            continue;
        const QString criterion = cellText(table, row, CriterionColumn);
        rated.append({{cellText(table, row, SuperCategoryColumn), legacy::NthField(criterion, kCriterionSeparator, 1),
                       legacy::NthField(criterion, kCriterionSeparator, 2)},
                      level});
    }
    const bool useDu = app && app->pPrefs && app->pPrefs->pUseDuSentences;
    const auto variants = app ? app->store().randomVariants(rated, classNo, useDu) : std::nullopt;
    if (app && !variants) {
        // Blanks in place of the variants would pass for a draft.
        PlatformServices::current().messageBox(readFailureNotice());
        return result;
    }
    for (qsizetype i = 0; i < rated.size(); ++i) {
        result += QLatin1Char(' ');
        if (variants)
            result += variants->at(i);
    }
    return result;
}

bool SentenceWindow::OrientingListBox_KeyDown(const QString& key)
{
    const OrientingListBox* table = m_ui->OrientingListBox;
    const int row = selectedRowOf(table);
    // No row to rate, or a key without a character of its own (arrows, function keys).
    if (row < 0 || key.size() != 1)
        return false;
    if (levelInRange(key, cellText(table, row, FromColumn), cellText(table, row, ToColumn)))
        setCellText(m_ui->OrientingListBox, row, LevelColumn, key);
    return false;
}

bool SentenceWindow::OrientingListBox_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column)
{
    Q_UNUSED(column)
    const QColor colour = row % 2 == 0 ? QColor(250, 250, 230) : QColor(230, 250, 230);
    g.fillRect(QRect(QPoint(0, 0), size), colour);
    return false;
}

void SentenceWindow::OrientingListBox_CellTextChange(int row, int column)
{
    validateOrientingLevel(row, column);
}

void SentenceWindow::OrientingListBox_CellLostFocus(int row, int column)
{
    validateOrientingLevel(row, column);
}

// A level is one character between the row's "von" and "bis"; anything else goes back to "-".
void SentenceWindow::validateOrientingLevel(int row, int column)
{
    OrientingListBox* table = m_ui->OrientingListBox;
    if (row < 0 || row >= table->rowCount())
        return;
    const QString text = cellText(table, row, column);
    const bool valid =
        text.size() == 1 && levelInRange(text, cellText(table, row, FromColumn), cellText(table, row, ToColumn));
    if (!valid) {
        PlatformServices::current().beep();
        setCellText(table, row, column, kNoLevel);
    }
}

// The orienting draft: building the table from the class's criteria, typing and editing levels,
// reordering rows by dragging, the draft with a scripted random source, and a build that is asked
// for again while it runs.
#include "App.h"
#include "FakePlatformServices.h"
#include "OrientingListBox.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceStore.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"
#include "WaitMessagesWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString kEmptyList = QStringLiteral("Die Liste ist leer!");

// The rows of class 3, in the order of their block numbers.
const QStringList kClass3Criteria = {
    QStringLiteral("Mitarbeit : Beteiligung"),   QStringLiteral("Sorgfalt : Heftführung"),
    QStringLiteral("Pünktlichkeit : Anwesenheit"), QStringLiteral("Regeln : Pausen : Hof"),
    QStringLiteral("K1 : U1"), QStringLiteral("K2 : U2"), QStringLiteral("K3 : U3"), QStringLiteral("K4 : U4"),
    QStringLiteral("K5 : U5"), QStringLiteral("K6 : U6"), QStringLiteral("K7 : U7"), QStringLiteral("K8 : U8")};

enum Row { Beteiligung = 0, Heftfuehrung = 1, Anwesenheit = 2, Regeln = 3 };

} // namespace

class SentenceWindowOrientingTest : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void buildFillsOneRowPerCriterion();
    void typedKeyBecomesLevelWithinRange_data();
    void typedKeyBecomesLevelWithinRange();
    void arrowKeyMovesSelectionAndSetsNoLevel();
    void keyOnEmptyTableIsIgnored();
    void selectedRowIsKept();
    void editedLevelIsCheckedAtEveryChange();
    void pastedLevelIsCheckedLikeTyping_data();
    void pastedLevelIsCheckedLikeTyping();
    void editorClosedAfterItsRowsWereRemoved();
    void rowsAlternateColours();
    void draftJoinsOneVariantPerRatedRowInTableOrder();
    void draftFollowsRowsMovedByDragging();
    void rowDraggedWithTheMouse();
    void draftWithoutRowsOrRatings();
    void draftTakesDuFormFromSettings();
    void buildRequestedWhileRunningRunsOnceAfterwards();
    void buildKeepsTableStaleWhenListsChangedMeanwhile();

private:
    OrientingListBox* table() const { return control<OrientingListBox>("OrientingListBox"); }
    void chooseClass(int classNo) { control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(classNo - 1); }
    void showOrientingPage() { control<QTabWidget>("TabPanel1")->setCurrentIndex(3); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << cell(row, column);
        return texts;
    }
    void selectRow(int row)
    {
        table()->setCurrentCell(row, 0);
        table()->selectRow(row);
    }
    QLineEdit* openLevelEditor(int row);
    int boxesShown(const QString& text) const;

    QList<int> m_drawSizes;
    int m_pick = 1;
};

void SentenceWindowOrientingTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", "du m1"));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 2, 1, 4, 2, "m2 eins\nm2 zwei\nm2 drei",
                           "du m2 eins\ndu m2 zwei\ndu m2 drei"));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 3, "m3", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 1, 1, 4, 4, "h1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 4, 1, 4, 5, "h4 eins\nh4 zwei", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 1, 1, 4, 6, "p1", ""));
    // A sub-category holding " : ": only its first part counts, and that criterion has no levels.
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Regeln", "Pausen : Hof", 0, 1, 4, 7, "r0", ""));
    for (int i = 1; i <= 8; ++i)
        QVERIFY(in.InsertDBRec("Extra", QStringLiteral("K%1").arg(i), QStringLiteral("U%1").arg(i), 1, 1, 4, 10 + i,
                               QStringLiteral("e%1").arg(i), ""));
    // Class 5 has two criteria of its own; class 9 has none.
    QVERIFY(in.InsertDBRec("Deutsch", "Lesen", "Flüssig", 1, 5, 8, 50, "l1", ""));
    QVERIFY(in.InsertDBRec("Deutsch", "Schreiben", "Schrift", 1, 5, 8, 51, "s1", ""));

    m_app->store().setRandomSource([this](int n) {
        m_drawSizes << n;
        return std::min(m_pick, n);
    });
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void SentenceWindowOrientingTest::cleanupTestCase()
{
    stopApp();
}

// Every test starts on a freshly built table of class 3.
void SentenceWindowOrientingTest::init()
{
    if (table()->editedIndex().isValid()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!table()->editedIndex().isValid());
    }
    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    chooseClass(3);
    showOrientingPage();
    window()->InitOrientingListBox(); // rows in store order, every level "-"
    m_app->pPrefs->pUseDuSentences = false;
    m_services->shown.clear();
    m_services->beeps = 0;
    m_drawSizes.clear();
    m_pick = 1;
    table()->scrollToTop();
    table()->setFocus();
}

QLineEdit* SentenceWindowOrientingTest::openLevelEditor(int row)
{
    selectRow(row);
    table()->editItem(table()->item(row, 2));
    auto* editor = table()->viewport()->findChild<QLineEdit*>();
    if (editor)
        editor->setFocus();
    return editor;
}

int SentenceWindowOrientingTest::boxesShown(const QString& text) const
{
    int n = 0;
    for (const FakePlatformServices::Shown& s : m_services->shown)
        n += s.kind == QLatin1String("box") && s.text == text;
    return n;
}

void SentenceWindowOrientingTest::buildFillsOneRowPerCriterion()
{
    QCOMPARE(column(1), kClass3Criteria);
    QCOMPARE(cell(Beteiligung, 0), QStringLiteral("Arbeitsverhalten"));
    QCOMPARE(cell(Anwesenheit, 0), QStringLiteral("Sozialverhalten"));
    QCOMPARE(column(2), QStringList(kClass3Criteria.size(), QStringLiteral("-")));
    // Lowest and highest level of the criterion for the class; none for a criterion without levels.
    QCOMPARE(QStringList({cell(Beteiligung, 3), cell(Beteiligung, 4)}), QStringList({"1", "3"}));
    QCOMPARE(QStringList({cell(Heftfuehrung, 3), cell(Heftfuehrung, 4)}), QStringList({"1", "4"}));
    QCOMPARE(QStringList({cell(Anwesenheit, 3), cell(Anwesenheit, 4)}), QStringList({"1", "1"}));
    QCOMPARE(QStringList({cell(Regeln, 3), cell(Regeln, 4)}), QStringList({"", ""}));
    QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 0);
    // Only the level is editable, and it is centred.
    QVERIFY(table()->item(0, 2)->flags() & Qt::ItemIsEditable);
    QCOMPARE(table()->item(0, 2)->textAlignment(), int(Qt::AlignCenter));
    for (int c : {0, 1, 3, 4})
        QVERIFY(!(table()->item(0, c)->flags() & Qt::ItemIsEditable));
    QVERIFY(!window()->pOrientingListBoxNeedsUpdate);
    QVERIFY(!WaitMessagesWindow::instance()->isVisible());

    // A class change while the page is shown rebuilds at once and forgets the levels.
    QTest::keyClick(table(), Qt::Key_2);
    QCOMPARE(cell(0, 2), QStringLiteral("2"));
    chooseClass(5);
    QCOMPARE(column(1), QStringList({"Lesen : Flüssig", "Schreiben : Schrift"}));
    QCOMPARE(column(2), QStringList({"-", "-"}));
    // On another page the table is only marked; entering the page rebuilds it.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    chooseClass(3);
    QVERIFY(window()->pOrientingListBoxNeedsUpdate);
    QCOMPARE(table()->rowCount(), 2);
    showOrientingPage();
    QCOMPARE(column(1), kClass3Criteria);
}

void SentenceWindowOrientingTest::typedKeyBecomesLevelWithinRange_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("level");

    // "von" 1, "bis" 3
    QTest::newRow("1-3 lowest") << int(Beteiligung) << "1" << "1";
    QTest::newRow("1-3 inside") << int(Beteiligung) << "2" << "2";
    QTest::newRow("1-3 highest") << int(Beteiligung) << "3" << "3";
    QTest::newRow("1-3 below") << int(Beteiligung) << "0" << "-";
    QTest::newRow("1-3 above") << int(Beteiligung) << "4" << "-";
    QTest::newRow("1-3 letter") << int(Beteiligung) << "x" << "-";
    QTest::newRow("1-3 capital") << int(Beteiligung) << "X" << "-";
    QTest::newRow("1-3 hyphen") << int(Beteiligung) << "-" << "-";
    QTest::newRow("1-3 blank") << int(Beteiligung) << " " << "-";
    // "von" and "bis" equal
    QTest::newRow("1-1 the one level") << int(Anwesenheit) << "1" << "1";
    QTest::newRow("1-1 other") << int(Anwesenheit) << "2" << "-";
    // no levels at all
    QTest::newRow("none digit") << int(Regeln) << "0" << "-";
    QTest::newRow("none letter") << int(Regeln) << "a" << "-";
}

void SentenceWindowOrientingTest::typedKeyBecomesLevelWithinRange()
{
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(QString, level);

    selectRow(row);
    QTest::keyClick(table(), key.at(0).toLatin1());
    QCOMPARE(cell(row, 2), level);
    // Silently: no beep and no message; the selection stays where it was.
    QCOMPARE(m_services->beeps, 0);
    QVERIFY(m_services->shown.isEmpty());
    QCOMPARE(table()->currentRow(), row);
    QVERIFY(!table()->editedIndex().isValid());
    for (int other = 0; other < table()->rowCount(); ++other)
        if (other != row)
            QCOMPARE(cell(other, 2), QStringLiteral("-"));
}

void SentenceWindowOrientingTest::arrowKeyMovesSelectionAndSetsNoLevel()
{
    selectRow(Beteiligung);
    QTest::keyClick(table(), Qt::Key_3);
    QTest::keyClick(table(), Qt::Key_Down);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), int(Heftfuehrung));
    QTest::keyClick(table(), Qt::Key_4);
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Up);
    for (auto key : {Qt::Key_Return, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape})
        QTest::keyClick(table(), key);
    QCOMPARE(column(2).mid(0, 3), QStringList({"3", "4", "-"}));
    QCOMPARE(m_services->beeps, 0);
}

void SentenceWindowOrientingTest::keyOnEmptyTableIsIgnored()
{
    chooseClass(9);
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(!window()->pOrientingListBoxNeedsUpdate);
    QTest::keyClick(table(), Qt::Key_1);
    QTest::keyClick(table(), Qt::Key_Down);
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(m_services->beeps, 0);
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowOrientingTest::selectedRowIsKept()
{
    chooseClass(5);
    QCOMPARE(table()->rowCount(), 2);
    const QRect second = table()->visualRect(table()->model()->index(1, 1));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 1);
    // Neither a click beside the rows nor a Ctrl+click on the row takes the selection away.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(second.center().x(), second.bottom() + 20));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 1);
    QTest::keyClick(table(), Qt::Key_1);
    QCOMPARE(cell(1, 2), QStringLiteral("1"));
}

void SentenceWindowOrientingTest::editedLevelIsCheckedAtEveryChange()
{
    QLineEdit* editor = openLevelEditor(Heftfuehrung); // "von" 1, "bis" 4
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("-"));

    QTest::keyClick(editor, Qt::Key_4); // replaces the selected "-"
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("4"));
    QCOMPARE(m_services->beeps, 0);

    // A second character: beep and "-", which the next key replaces.
    QTest::keyClick(editor, Qt::Key_2);
    QCOMPARE(m_services->beeps, 1);
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("-"));
    QCOMPARE(editor->text(), QStringLiteral("-"));
    QTest::keyClick(editor, Qt::Key_2);
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("2"));

    // Out of range, then emptied: beep and "-" each time.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(m_services->beeps, 2);
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("-"));
    QTest::keyClick(editor, Qt::Key_5);
    QCOMPARE(m_services->beeps, 3);
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("-"));

    // Ending the edit on a valid level keeps it without a beep.
    QTest::keyClick(editor, Qt::Key_3);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!table()->editedIndex().isValid()); // the view closes its editor by a queued call
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("3"));
    QCOMPARE(m_services->beeps, 3);

    // Ending an edit that still shows "-" beeps, and the cell stays "-".
    editor = openLevelEditor(Beteiligung);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!table()->editedIndex().isValid());
    QCOMPARE(m_services->beeps, 4);
    QCOMPARE(cell(Beteiligung, 2), QStringLiteral("-"));
    QCOMPARE(cell(Heftfuehrung, 2), QStringLiteral("3"));
}

void SentenceWindowOrientingTest::pastedLevelIsCheckedLikeTyping_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("beeps");

    QTest::newRow("one digit in range") << "2" << "2" << 0;
    QTest::newRow("two digits") << "12" << "-" << 1;
    QTest::newRow("digit out of range") << "7" << "-" << 1;
    QTest::newRow("word") << "gut" << "-" << 1;
    QTest::newRow("umlaut") << "ä" << "-" << 1;
}

void SentenceWindowOrientingTest::pastedLevelIsCheckedLikeTyping()
{
    QFETCH(QString, pasted);
    QFETCH(QString, level);
    QFETCH(int, beeps);

    QApplication::clipboard()->setText(pasted);
    if (QApplication::clipboard()->text() != pasted)
        QSKIP("no clipboard on this platform");
    QLineEdit* editor = openLevelEditor(Beteiligung);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cell(Beteiligung, 2), level);
    QCOMPARE(m_services->beeps, beeps);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!table()->editedIndex().isValid());
}

// Enter closes the editor by a queued call; a rebuild that runs events may remove the rows and
// the editor before that call arrives.
void SentenceWindowOrientingTest::editorClosedAfterItsRowsWereRemoved()
{
    QLineEdit* editor = openLevelEditor(Beteiligung);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_2);
    QTest::keyClick(editor, Qt::Key_Return);
    const QPointer<QLineEdit> gone(editor);
    table()->setRowCount(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
    QCoreApplication::processEvents();
    QVERIFY(!table()->editedIndex().isValid());
    window()->InitOrientingListBox();
    QCOMPARE(column(1), kClass3Criteria);
    QCOMPARE(m_services->beeps, 0);
}

void SentenceWindowOrientingTest::rowsAlternateColours()
{
    selectRow(0);
    table()->clearFocus();
    const QImage image = table()->viewport()->grab().toImage();
    // A point in the "bis" column away from its text: the cell's own background.
    const auto background = [&](int row) {
        const QRect r = table()->visualRect(table()->model()->index(row, 4));
        return QColor(image.pixel(r.right() - 2, r.center().y()));
    };
    for (int row = 1; row < 5; ++row)
        QCOMPARE(background(row), row % 2 == 0 ? QColor(250, 250, 230) : QColor(230, 250, 230));
}

void SentenceWindowOrientingTest::draftJoinsOneVariantPerRatedRowInTableOrder()
{
    selectRow(Beteiligung);
    QTest::keyClick(table(), Qt::Key_2);
    selectRow(Heftfuehrung);
    QTest::keyClick(table(), Qt::Key_4);
    selectRow(Anwesenheit);
    QTest::keyClick(table(), Qt::Key_1);

    m_pick = 2;
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m2 zwei h4 zwei p1"));
    QCOMPARE(m_drawSizes, QList<int>({3, 2, 1}));
    m_pick = 3;
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m2 drei h4 zwei p1"));

    // A level within the range that the criterion lacks: an empty sentence after its blank.
    QLineEdit* editor = openLevelEditor(Heftfuehrung);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_3);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!table()->editedIndex().isValid());
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m2 drei  p1"));
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowOrientingTest::draftFollowsRowsMovedByDragging()
{
    selectRow(Beteiligung);
    QTest::keyClick(table(), Qt::Key_1);
    selectRow(Anwesenheit);
    QTest::keyClick(table(), Qt::Key_1);
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m1 p1"));

    // Drop row 2 on the upper half of row 0: it moves to the top with its level.
    const auto dropOn = [this](int from, int row, bool upperHalf) {
        QMimeData mime;
        mime.setData(OrientingListBox::rowMimeType(), QByteArray::number(from));
        const QRect r = table()->visualRect(table()->model()->index(row, 1));
        const QPoint pos(r.center().x(), upperHalf ? r.top() + 2 : r.bottom() - 2);
        return table()->dropRow(&mime, pos);
    };
    QVERIFY(dropOn(Anwesenheit, 0, true));
    QCOMPARE(column(1).mid(0, 3), QStringList({"Pünktlichkeit : Anwesenheit", "Mitarbeit : Beteiligung",
                                               "Sorgfalt : Heftführung"}));
    QCOMPARE(column(2).mid(0, 3), QStringList({"1", "1", "-"}));
    QCOMPARE(cell(0, 3) + cell(0, 4), QStringLiteral("11"));
    QCOMPARE(table()->currentRow(), 0);
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" p1 m1"));

    // Down again, onto the lower half of row 1: it lands after that row.
    QVERIFY(dropOn(0, 1, false));
    QCOMPARE(column(1).mid(0, 2), QStringList({"Mitarbeit : Beteiligung", "Pünktlichkeit : Anwesenheit"}));
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m1 p1"));

    // A drop that carries no row of this table changes nothing.
    QMimeData foreign;
    foreign.setText(QStringLiteral("1"));
    QVERIFY(!table()->dropRow(&foreign, QPoint(5, 5)));
    foreign.setData(OrientingListBox::rowMimeType(), "99");
    QVERIFY(!table()->dropRow(&foreign, QPoint(5, 5)));
    QCOMPARE(table()->rowCount(), kClass3Criteria.size());
    QCOMPARE(column(1).mid(0, 2), QStringList({"Mitarbeit : Beteiligung", "Pünktlichkeit : Anwesenheit"}));
}

// The whole way of a drag: press, move, drop on another row. Needs a platform with drag and
// drop (run with QT_QPA_PLATFORM=xcb on an X server); offscreen ends every drag at once.
void SentenceWindowOrientingTest::rowDraggedWithTheMouse()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform has no drag and drop");
    selectRow(Anwesenheit);
    QTest::keyClick(table(), Qt::Key_1);
    QWidget* viewport = table()->viewport();
    const QRect from = table()->visualRect(table()->model()->index(Anwesenheit, 1));
    const QRect to = table()->visualRect(table()->model()->index(0, 1));
    const QPoint target(to.center().x(), to.top() + 2);
    bool released = false;
    // The drag runs its own loop; the rest of the gesture arrives while it waits.
    QTimer::singleShot(200, this, [&] {
        QTest::mouseMove(viewport, target - QPoint(0, -4));
        QTest::mouseMove(viewport, target);
        QTimer::singleShot(200, this, [&] {
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, target);
            released = true;
        });
    });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
    // The first move arms the drag, the next one starts it.
    QTest::mouseMove(viewport, from.center() - QPoint(0, 1));
    QTest::mouseMove(viewport, from.center() - QPoint(0, 3 * QApplication::startDragDistance()));
    QTRY_VERIFY(released);
    QTRY_COMPARE(cell(0, 1), QStringLiteral("Pünktlichkeit : Anwesenheit"));
    QCOMPARE(cell(0, 2), QStringLiteral("1"));
    QCOMPARE(table()->rowCount(), kClass3Criteria.size());
    QCOMPARE(column(1).mid(1, 3),
             QStringList({"Mitarbeit : Beteiligung", "Sorgfalt : Heftführung", "Regeln : Pausen : Hof"}));
}

void SentenceWindowOrientingTest::draftWithoutRowsOrRatings()
{
    QCOMPARE(window()->doOrientingListSentences(), QString());
    QVERIFY(m_services->shown.isEmpty());
    QVERIFY(m_drawSizes.isEmpty());

    chooseClass(9);
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(window()->doOrientingListSentences(), QString());
    QCOMPARE(boxesShown(kEmptyList), 1);
}

void SentenceWindowOrientingTest::draftTakesDuFormFromSettings()
{
    selectRow(Beteiligung);
    QTest::keyClick(table(), Qt::Key_2);
    m_app->pPrefs->pUseDuSentences = true;
    m_pick = 1;
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" du m2 eins"));
    m_app->pPrefs->pUseDuSentences = false;
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m2 eins"));
}

// Events run during the build. A class change among them asks for a build while one runs: it
// must wait and run once afterwards, not mix two classes' rows in one table.
void SentenceWindowOrientingTest::buildRequestedWhileRunningRunsOnceAfterwards()
{
    bool changed = false;
    bool waitShownModal = false;
    QString waitText;
    QMetaObject::Connection trigger =
        connect(table()->model(), &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first) {
            // Halfway through class 3's rows: the teacher's class change reaches the window.
            if (first != 5 || changed)
                return;
            changed = true;
            QTimer::singleShot(0, this, [&] {
                WaitMessagesWindow* wait = WaitMessagesWindow::instance();
                // The wait is shown over the window, which takes no key meanwhile.
                auto* prename = control<QLineEdit>("PrenameEditField");
                const QString name = prename->text();
                QTest::keyClick(prename, Qt::Key_X);
                waitShownModal = wait->isVisible() && wait->parentWidget() == window() && prename->text() == name;
                waitText = wait->MessageText()->text();
                chooseClass(5);
                window()->InitOrientingListBox();
            });
        });

    chooseClass(4); // the same criteria as class 3
    disconnect(trigger);

    QVERIFY(changed);
    QVERIFY(waitShownModal);
    QCOMPARE(waitText, QStringLiteral("Die Liste wird aufgebaut..."));
    QCOMPARE(column(1), QStringList({"Lesen : Flüssig", "Schreiben : Schrift"}));
    QCOMPARE(column(2), QStringList({"-", "-"}));
    QCOMPARE(table()->currentRow(), 0);
    QVERIFY(!window()->pOrientingListBoxNeedsUpdate);
    QVERIFY(!WaitMessagesWindow::instance()->isVisible());

    // The guard is released: the next build runs at once.
    chooseClass(3);
    QCOMPARE(column(1), kClass3Criteria);
}

// A class loaded while the build runs, on a path that asks for no build, leaves the table marked.
void SentenceWindowOrientingTest::buildKeepsTableStaleWhenListsChangedMeanwhile()
{
    bool changed = false;
    QMetaObject::Connection trigger =
        connect(table()->model(), &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first) {
            if (first != 2 || changed)
                return;
            changed = true;
            QTimer::singleShot(0, this, [this] { m_app->GetCategories(QStringLiteral("5")); });
        });
    window()->InitOrientingListBox();
    disconnect(trigger);
    QVERIFY(changed);
    QCOMPARE(column(1), kClass3Criteria);
    QVERIFY(window()->pOrientingListBoxNeedsUpdate);
    m_app->GetCategories(QStringLiteral("3"));
}

QTEST_MAIN(SentenceWindowOrientingTest)
#include "tst_sentencewindow_orienting.moc"

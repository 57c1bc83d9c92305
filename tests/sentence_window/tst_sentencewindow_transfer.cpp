// The sentence window's transfer: the text of each page, the "Übernehmen" button (click, hold and
// drag, release point), the menu item with Ctrl+U and the link-lock button. What App::TransferSentence
// received is read back from the scripted target link.
#include "App.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "Menu.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceStore.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"
#include "TransferButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The sheet text for an empty orienting draft. countShown matches it against either the header or
// the text.
const QString kEmptyList = QStringLiteral("Die Liste ist leer!");

// Rendering at a fixed 16x16 lets two icons be compared pixel by pixel.
QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

// True when the button shows the closed lock picture for locked, or the open one otherwise.
bool showsLock(const QAbstractButton* button, bool locked) {
    return iconImage(button->icon()) ==
           iconImage(QIcon(locked ? Pictures::closeLock() : Pictures::openlock()));
}

} // namespace

class SentenceWindowTransferTest : public SentenceWindowTestBase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void transferTextByPage_data();
    void transferTextByPage();
    void emptyOrientingDraftComplainsOncePerClick();
    void clickDrawsTheOrientingDraftOnce();
    void holdDragsThePageTextAndTransfersNothing();
    void dragReleasedOverButtonTransfersTextComputedAnew();
    void ctrlUTransfersFromAnyField_data();
    void ctrlUTransfersFromAnyField();
    void lockButtonShowsAndTogglesTheStoredLock();
    void selectAllServesEveryEditField_data();
    void selectAllServesEveryEditField();

  private:
    void showPage(int page) { control<QTabWidget>("TabPanel1")->setCurrentIndex(page); }
    // Rates one criterion of the orienting draft with a level.
    void rateCriterion(const QString& criterion, const QString& level);
    int countShown(const QString& text) const;

    // The number of times the random source installed in initTestCase was called; init resets it
    // to 0 before each test.
    int m_draws = 0;
    // The value the random source returns, capped at the count passed in. With 1 the first variant
    // of a block is taken and with 2 the second, as the expected texts show.
    int m_pick = 1;
};

// Each record's variants are separated by newlines, and its Nr serves as the block number on the
// number pages. For example, "1-2" picks "_ meldet sich oft." from block 1.
void SentenceWindowTransferTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startWithEmptyDatabase(Bridge::Scripted, 3));
    useSelectionTarget();
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 10, 1,
                           "#Er/Sie# arbeitet gut mit.\n_ meldet sich oft.", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 2, 1, 10, 2,
                           "#Er/Sie# arbeitet manchmal mit.", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 1, 1, 10, 3, "_s Heft ist sauber.",
                           ""));
    // A span that opens in one variant and closes in the next: only forming the joined text
    // as a whole gets it right.
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 1, 1, 10, 4,
                           "Heute #war er\n/war sie# da.", ""));
    // category, Katnr, Satznr, Appendixnr, sentence
    QVERIFY(in.InsertStdDBRec("Zeugnis", 1, 1, 0, "_ wird versetzt"));
    QVERIFY(in.InsertStdDBRec("Zeugnis", 1, 1, 1, "weil #er/sie# fleißig war"));
    // std::min keeps the returned value within the count it was given.
    m_app->store().setRandomSource([this](int n) {
        ++m_draws;
        return std::min(m_pick, n);
    });

    // Lets App reach this window through SentenceWindowLink when it transfers.
    App::setSentenceWindowAccessor(
        [] { return static_cast<SentenceWindowLink*>(SentenceWindow::instance()); });
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void SentenceWindowTransferTest::cleanupTestCase() {
    stopApp();
}

// The drag starter is reset in every init because the hold tests install lambdas that capture
// their own local variables by reference. Those lambdas must not outlive the test that set them.
void SentenceWindowTransferTest::init() {
    showPage(0);
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Anna"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1); // "w"
    m_bridge->calls.clear();
    m_services->shown.clear();
    m_draws = 0;
    m_pick = 1;
    auto* button = control<TransferButton>("TransferNumListButton");
    button->setTimings(5, 5, 20);
    button->setDragStarter({});
}

int SentenceWindowTransferTest::countShown(const QString& text) const {
    int n = 0;
    for (const FakePlatformServices::Shown& s : m_services->shown)
        n += s.text == text || s.header == text;
    return n;
}

// Finds the row whose column 1 holds the criterion and writes the level into column 2. If no row
// matches, QFAIL records the failure and returns from this helper only.
void SentenceWindowTransferTest::rateCriterion(const QString& criterion, const QString& level) {
    auto* table = control<QTableWidget>("OrientingListBox");
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* item = table->item(row, 1);
        if (item && item->text() == criterion) {
            table->item(row, 2)->setText(level);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("criterion not in the draft: ") + criterion));
}

// "1-2, 3-1" takes block 1 variant 2 and block 3 variant 1, each after a space: " Anna meldet sich
// oft. Annas Heft ist sauber.". "4-1,4-2" joins "Heute #war er" and "/war sie# da." before
// forming, so the span becomes "war sie". The orienting row draws with m_pick 2, so
// "Beteiligung=1" yields the second variant.
void SentenceWindowTransferTest::transferTextByPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // The transfer field goes out as it stands: marks the teacher typed are not formed.
    QTest::newRow("0 Satzliste, unformed") << 0 << "_ hilft #ihm/ihr#."
                                           << "_ hilft #ihm/ihr#.";
    QTest::newRow("1 Nummerneingabe, formed") << 1 << "#Er/Sie# arbeitet gut mit, _."
                                              << "Sie arbeitet gut mit, Anna.";
    QTest::newRow("2 Nummernliste") << 2 << "1-2, 3-1"
                                    << " Anna meldet sich oft. Annas Heft ist sauber.";
    QTest::newRow("2 Nummernliste, formed as a whole") << 2 << "4-1,4-2"
                                                       << " Heute war sie da.";
    QTest::newRow("2 Nummernliste, blank") << 2 << " "
                                           << "";
    QTest::newRow("3 Orientierungsentwurf") << 3 << "Mitarbeit : Beteiligung=1|Sorgfalt : Heftführung=1"
                                            << " Anna meldet sich oft. Annas Heft ist sauber.";
    // Formed when the field was filled; not formed a second time.
    QTest::newRow("4 Standardisierte Form") << 4 << "_ wird versetzt."
                                            << "_ wird versetzt.";
}

void SentenceWindowTransferTest::transferTextByPage() {
    QFETCH(int, page);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    showPage(page);
    switch (page) {
    case 0:
        control<QPlainTextEdit>("SentenceFromListField")->setPlainText(input);
        break;
    case 1:
        control<QPlainTextEdit>("SentenceEditField")->setPlainText(input);
        break;
    case 2:
        control<QPlainTextEdit>("NumListEditField")->setPlainText(input);
        break;
    // Every criterion is first reset to "-" so that only the listed ratings count.
    case 3: {
        auto* table = control<QTableWidget>("OrientingListBox");
        QVERIFY(table->rowCount() > 0);
        for (int row = 0; row < table->rowCount(); ++row)
            table->item(row, 2)->setText(QStringLiteral("-"));
        for (const QString& rating : input.split(QLatin1Char('|'))) {
            const QStringList parts = rating.split(QLatin1Char('='));
            rateCriterion(parts.at(0), parts.at(1));
        }
        m_pick = 2; // the second variant of a block with two
        break;
    }
    case 4:
        control<QPlainTextEdit>("CompleteStdSentenceEditField")->setPlainText(input);
        break;
    }

    // The button: exactly one transfer per click.
    QTest::mouseClick(control<TransferButton>("TransferNumListButton"), Qt::LeftButton);
    QCOMPARE(transferred(), QStringList{expected});

    // The menu item takes the same road.
    m_bridge->calls.clear();
    // The menu command returns false here and still transfers the same text once more.
    QVERIFY(!window()->handleMenuCommand(QStringLiteral("TransferMenuItem")));
    QCOMPARE(transferred(), QStringList{expected});
    QCOMPARE(countShown(kEmptyList), 0);
}

// A draft with zero rows shows the sheet exactly once per click.
void SentenceWindowTransferTest::emptyOrientingDraftComplainsOncePerClick() {
    showPage(3);
    control<QTableWidget>("OrientingListBox")->setRowCount(0);
    QTest::mouseClick(control<TransferButton>("TransferNumListButton"), Qt::LeftButton);
    QCOMPARE(countShown(kEmptyList), 1);
    // The empty text is handed on like any other.
    QCOMPARE(transferred(), QStringList{QString()});
    window()->pOrientingListBoxNeedsUpdate = true; // let the next visit rebuild the table
}

// With m_pick 1 the first variant, " Sie arbeitet gut mit.", is transferred. m_draws of 1 shows
// the click computes the draft only once.
void SentenceWindowTransferTest::clickDrawsTheOrientingDraftOnce() {
    showPage(3);
    auto* table = control<QTableWidget>("OrientingListBox");
    for (int row = 0; row < table->rowCount(); ++row)
        table->item(row, 2)->setText(QStringLiteral("-"));
    rateCriterion(QStringLiteral("Mitarbeit : Beteiligung"), QStringLiteral("1"));
    QTest::mouseClick(control<TransferButton>("TransferNumListButton"), Qt::LeftButton);
    QCOMPARE(transferred(), QStringList{QStringLiteral(" Sie arbeitet gut mit.")});
    QCOMPARE(m_draws, 1);
}

// Holding the button starts a drag carrying the formed page text. The starter returns a drop point
// 40 pixels to the right of the button, so nothing is transferred.
void SentenceWindowTransferTest::holdDragsThePageTextAndTransfersNothing() {
    showPage(1);
    control<QPlainTextEdit>("SentenceEditField")->setPlainText(QStringLiteral("_ liest gern."));
    auto* button = control<TransferButton>("TransferNumListButton");
    QStringList dragged;
    button->setDragStarter([&](TransferButton*, const QString& text) {
        dragged << text;
        return QPoint(button->width() + 40, 5); // dropped beside the button, into another program
    });
    QTest::mousePress(button, Qt::LeftButton);
    // QTRY waits until the hold time has passed and the drag has started.
    QTRY_COMPARE(dragged.size(), 1);
    QTRY_VERIFY(!button->isPressActive());
    QCOMPARE(dragged.first(), QStringLiteral("Anna liest gern."));
    QVERIFY(transferred().isEmpty());
}

void SentenceWindowTransferTest::dragReleasedOverButtonTransfersTextComputedAnew() {
    showPage(1);
    auto* edit = control<QPlainTextEdit>("SentenceEditField");
    edit->setPlainText(QStringLiteral("_ liest gern."));
    auto* button = control<TransferButton>("TransferNumListButton");
    QStringList dragged;
    button->setDragStarter([&](TransferButton*, const QString& text) {
        dragged << text;
        // The page changes while the drag runs; the transfer takes the text as it is then.
        edit->setPlainText(QStringLiteral("_ rechnet gern."));
        // A point inside the button counts as a release over it, so the transfer runs with the
        // text formed again.
        return QPoint(3, 3);
    });
    QTest::mousePress(button, Qt::LeftButton);
    QTRY_VERIFY(!button->isPressActive());
    QCOMPARE(dragged, QStringList{QStringLiteral("Anna liest gern.")});
    QCOMPARE(transferred(), QStringList{QStringLiteral("Anna rechnet gern.")});
}

void SentenceWindowTransferTest::ctrlUTransfersFromAnyField_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("first name") << "PrenameEditField";
    QTest::newRow("transfer field") << "SentenceFromListField";
}

void SentenceWindowTransferTest::ctrlUTransfersFromAnyField() {
    QFETCH(QString, field);
    QAction* item = Menu::instance().item(QStringLiteral("TransferMenuItem"));
    QVERIFY(item);
    // The shortcut on the menu item, not a key handler in the field, is what makes Ctrl+U work
    // from both field kinds.
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));

    control<QPlainTextEdit>("SentenceFromListField")->setPlainText(QStringLiteral("Anna liest gern."));
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QWidget* focus = window()->findChild<QWidget*>(field);
    QVERIFY(focus);
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());

    QTest::keyClick(focus, Qt::Key_U, Qt::ControlModifier);

    QCOMPARE(transferred(), QStringList{QStringLiteral("Anna liest gern.")});
    // The field keeps its line: the command key belongs to the menu item.
    QCOMPARE(control<QLineEdit>("PrenameEditField")->text(), QStringLiteral("Anna"));
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(),
             QStringLiteral("Anna liest gern."));
}

void SentenceWindowTransferTest::lockButtonShowsAndTogglesTheStoredLock() {
    // The icon is compared with the stored preference after each click, so the button and the
    // setting must change together.
    auto* lock = control<QToolButton>("LockBevelButton");
    // The window opened with the stored (default: open) lock.
    QCOMPARE(m_app->pPrefs->GetLinkLocked(), false);
    QVERIFY(showsLock(lock, false));

    QTest::mouseClick(lock, Qt::LeftButton);
    QCOMPARE(m_app->pPrefs->GetLinkLocked(), true);
    QVERIFY(showsLock(lock, true));

    QTest::mouseClick(lock, Qt::LeftButton);
    QCOMPARE(m_app->pPrefs->GetLinkLocked(), false);
    QVERIFY(showsLock(lock, false));
    QVERIFY(transferred().isEmpty());

    // A window opened with the lock stored on shows the closed lock.
    delete SentenceWindow::instance();
    // The lock is stored only after the old window is deleted, so the closed icon must come from
    // the window built on the next access, which reads the stored value.
    m_app->pPrefs->SetLinkLocked(true);
    QVERIFY(showsLock(control<QToolButton>("LockBevelButton"), true));
    // The open lock is restored and a shown window is left in place for the tests that follow.
    delete SentenceWindow::instance();
    m_app->pPrefs->SetLinkLocked(false);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

// The seven fields lie on pages 0, 1, 2 and 4; each row switches to its field's page first.
void SentenceWindowTransferTest::selectAllServesEveryEditField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("page");
    QTest::newRow("first name") << "PrenameEditField" << 0;
    QTest::newRow("transfer field") << "SentenceFromListField" << 0;
    QTest::newRow("block number") << "CatNoEditField" << 1;
    QTest::newRow("variant number") << "SubNoEditField" << 1;
    QTest::newRow("number sentence") << "SentenceEditField" << 1;
    QTest::newRow("number list") << "NumListEditField" << 2;
    QTest::newRow("complete standard sentence") << "CompleteStdSentenceEditField" << 4;
}

// "Alles auswählen" is offered and works in each of the window's seven edit fields, the
// multi-line ones included.
void SentenceWindowTransferTest::selectAllServesEveryEditField() {
    QFETCH(QString, field);
    QFETCH(int, page);
    control<QTabWidget>("TabPanel1")->setCurrentIndex(page);
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QWidget* focus = window()->findChild<QWidget*>(field);
    QVERIFY(focus);
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* multi = qobject_cast<QPlainTextEdit*>(focus);
    // Every field must be a one-line or a multi-line edit; the selection is read differently for
    // each.
    QVERIFY(line || multi);
    {
        // No lookups or sheets: only the selection is looked at here.
        const QSignalBlocker blocker(focus);
        if (line)
            line->setText(QStringLiteral("12"));
        else
            multi->setPlainText(QStringLiteral("Zeile eins\nZeile zwei"));
    }
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());

    // Enabling is refreshed after the focus has moved, so the item's state reflects the focused
    // field.
    Menu::instance().updateEnabling();
    QAction* item = Menu::instance().item(QStringLiteral("EditSelectAll"));
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    // QTextCursor::selectedText returns line breaks as U+2029, hence the separator between the two
    // lines.
    if (line)
        QCOMPARE(line->selectedText(), QStringLiteral("12"));
    else
        QCOMPARE(multi->textCursor().selectedText(), QStringLiteral("Zeile eins") + QChar(0x2029) + "Zeile zwei");
    // Going back to page 0 keeps the next data row from starting on another page.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
}

QTEST_MAIN(SentenceWindowTransferTest)
#include "tst_sentencewindow_transfer.moc"

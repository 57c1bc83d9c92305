// The sentence window's frame, pupil fields, category cascade, sentence list and hidden pop-ups,
// on a real sentence database file.
#include "App.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "KVListBox.h"
#include "LayoutScale.h"
#include "Menu.h"
#include "PreferencesClass.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// The one row the sentence list shows when the Du form is set and the chosen block has no Du
// variants; duFormShowsNoticeForBlockWithoutDuVariants compares the list against it.
const QString kNotice =
    QStringLiteral("*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den "
                   "Voreinstellungen die Du-Form eingestellt! ***");

// A small library shaped like the sample: classes 1-4 and 5-8 have criteria, 9 and 10 none.
void fillLibrary(App& app) {
    // super, category, sub-category, level, first class, last class, Nr, variants, Du variants
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1,
                    "_ arbeitet #gut/gut# mit.\n#Er/Sie# meldet sich oft.\n\nLetzte Variante",
                    "Du arbeitest gut mit.");
    // Same criterion as Nr 1 at level 3, so "Beteiligung" offers the two levels "1" and "3" that
    // the level list must show on opening.
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "Stufe drei", "");
    // "Ausdauer" has no Du variants, so with the Du form on it brings up kNotice instead of
    // sentences.
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Ausdauer", 1, 1, 4, 3, "Ausdauer eins", "");
    // The only sub-category under "Sorgfalt": choosing that main category leaves the single row
    // "Hefte" selected below.
    app.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Hefte", 1, 1, 4, 4, "Hefte eins", "Deine Hefte");
    app.InsertDBRec("Sozialverhalten", "Regeln", "Pünktlichkeit", 1, 1, 4, 5, "Pünktlich", "");
    // Both variant texts are empty: a valid block with no sentences, used to show that the rows of
    // the previous block never stay on screen.
    app.InsertDBRec("Sozialverhalten", "Regeln", "Leer", 1, 1, 4, 6, "", "");
    // Classes 5 to 8 only, so class 5 shows "Deutsch" alone, and classes 9 and 10, covered by no
    // record, leave every list empty.
    app.InsertDBRec("Deutsch", "Lesen", "Flüssig", 1, 5, 8, 7, "_ liest flüssig.", "");
    // A second level for "Flüssig", so class 5's level list reads "1", "2".
    app.InsertDBRec("Deutsch", "Lesen", "Flüssig", 2, 5, 8, 8, "Lesen zwei", "");
}

} // namespace

// Each test starts a fresh app on a new database in init() and opens the window itself, so
// preferences a test sets before openWindow() are in force when the window first loads its lists;
// answers to questions are queued on m_services and calls to the target program are recorded on
// m_bridge.
class SentenceWindowCascadeTest : public SentenceWindowTestBase {
    Q_OBJECT

  private slots:
    // Turns on QStandardPaths test mode once, before any test starts the app.
    void initTestCase();
    void init();
    void cleanup();

    void opensOnStoredClassWithFirstBlock();
    void frameMatchesTheForm();
    void choosingACategoryRefillsBelow();
    void clickFormsIntoTransferField_data();
    void clickFormsIntoTransferField();
    void reformingNeverCollects_data();
    void reformingNeverCollects();
    void doubleClickTransfersFormedVariant();
    void draggedRowCarriesFormedText();
    void firstNameAndSexReform_data();
    void firstNameAndSexReform();
    void transferFieldFollowsThePupil_data();
    void transferFieldFollowsThePupil();
    void textChangedByHandIsAskedAboutWhenTheNameIsDone_data();
    void textChangedByHandIsAskedAboutWhenTheNameIsDone();
    void sexChangeIsAskedAboutLikeTheFirstName_data();
    void sexChangeIsAskedAboutLikeTheFirstName();
    void keptTextIsAskedAboutAgainForAnotherPupil();
    void ownTextWithCollectedRowIsNotAskedAbout();
    void classChangeReloadsEveryList();
    void storedClassIsClamped_data();
    void storedClassIsClamped();
    void classWithoutCriteriaLeavesEmptyLists();
    void emptyTablesLeaveWindowUsable();
    void emptyBlockNeverShowsOldRows();
    void duFormShowsNoticeForBlockWithoutDuVariants();
    void closeHidesOrQuits();
    void sampleLibraryEveryClassLoads();
    void laidOutAtTheScreensSize();
    void resizingFollowsTheLocks();
    void screenshot();

  private:
    // Waits only until the window is exposed; tests that type keys or leave fields with Tab open
    // it with Wait::Active instead, so the window holds the keyboard.
    SentenceWindow* openWindow() { return SentenceWindowTestBase::openWindow(Wait::Exposed); }
    // Clicks the row whose text matches exactly; fails the test if no row does.
    void choose(KVListBox* list, const QString& text);
    // Row 0 picked for Mia (w), then " Gut so." added to the transfer field by hand.
    void fieldChangedByHandForMia();
    // Counts the shown messages when every one of them is the question about text changed by hand
    // with its two buttons; any other entry makes it -1, so a comparison with a count fails.
    int questionsAboutTextChangedByHand() const;
    // Leaves the edited field by "tab", "click" (into the text) or "transfer" with the answer
    // queued: asked once, the field shows what was decided and, on transfer, that went out.
    void leaveAndAnswerOnce(QWidget* edited, const QString& end, int answer, const QString& expected);

    // Exit code handed to the app's exit function; -1 means no exit was asked for since init()
    // reset it.
    int m_exitCode = -1;
};

void SentenceWindowCascadeTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before every test: the scripted bridge records what would go to the target program instead
// of sending it.
void SentenceWindowCascadeTest::init() {
    QVERIFY(startApp(Bridge::Scripted));
    m_exitCode = -1;
    // Closing the last window calls this instead of ending the test process, so closeHidesOrQuits
    // can read the code.
    m_app->setExitFunction([this](int code) { m_exitCode = code; });
    // The name TargetProcNameField shows and the bridge calls carry;
    // opensOnStoredClassWithFirstBlock and doubleClickTransfersFormedVariant compare against it.
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("zielprogramm"));
    // The database lives in this test's own directory, so no test sees another's records.
    const QString path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    // Only the sample test uses the shipped library, copied from the build directory; every other
    // test builds its own.
    if (test == QLatin1String("sampleLibraryEveryClassLoads")) {
        QVERIFY(QFile::copy(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"), path));
    } else {
        QVERIFY(m_app->CreateDB(path, true, true, true, true));
        // emptyTablesLeaveWindowUsable keeps the newly created tables empty; all the rest get the
        // small library.
        if (test != QLatin1String("emptyTablesLeaveWindowUsable"))
            fillLibrary(*m_app);
    }
    // The database is open before any test opens the window, so the window finds its records on
    // first loading.
    QVERIFY(m_app->OpenSentenceDBwithName(path));
}

// Stops the app after every test, so the next init() starts from nothing.
void SentenceWindowCascadeTest::cleanup() {
    stopApp();
}

// A failing QVERIFY2 here returns from this helper only; the test is marked failed, but the caller
// goes on with its next step.
void SentenceWindowCascadeTest::choose(KVListBox* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // Clicks the first exact match, through clickRow, as a user would.
    clickRow(list, list->row(found.first()));
}

void SentenceWindowCascadeTest::opensOnStoredClassWithFirstBlock() {
    // Stored before opening, so the class pop-up and every list start on class 3.
    m_app->pPrefs->SetLastClass(3);
    QVERIFY(openWindow());
    QCOMPARE(control<QComboBox>("ClassesPopupMenu")->currentText(), QStringLiteral("3"));
    QCOMPARE(m_window->getClass(), QStringLiteral("3"));

    auto* super = control<KVListBox>("SuperCatListBox");
    auto* main = control<KVListBox>("MainCatListBox");
    auto* sub = control<KVListBox>("SubCatListBox");
    auto* level = control<KVListBox>("SubCatSectionListBox");
    auto* sentences = control<KVListBox>("SentenceListBox");
    // Class 3 lies in the range 1-4, so the two super categories of those records show and
    // "Deutsch" (classes 5-8) does not.
    QCOMPARE(rows(super), QStringList({"Arbeitsverhalten", "Sozialverhalten"}));
    QCOMPARE(rows(main), QStringList({"Mitarbeit", "Sorgfalt"}));
    QCOMPARE(rows(sub), QStringList({"Beteiligung", "Ausdauer"}));
    QCOMPARE(rows(level), QStringList({"1", "3"}));
    // Each category list has its first row selected on opening, which picks the block whose
    // variants fill the sentence list.
    for (KVListBox* list : {super, main, sub, level})
        QCOMPARE(list->selectedRow(), 0);
    // The variants of Nr 1 as stored, one row per line, the empty line kept as an empty row and
    // the #...# marks still unformed.
    QCOMPARE(rows(sentences), withEmptyRows({"_ arbeitet #gut/gut# mit.", "#Er/Sie# meldet sich oft.", "",
                                             "Letzte Variante"}));
    // No sentence row is selected on opening, so nothing is formed into the transfer field yet.
    QCOMPARE(sentences->selectedRow(), -1);

    // The current category joins category and sub-category with " : ", the same form as the
    // entries of CategoriesPopupMenu.
    QCOMPARE(m_window->pCurrCategory, QStringLiteral("Mitarbeit : Beteiligung"));
    QCOMPARE(m_window->pCurrCatSection, QStringLiteral("1"));
    QCOMPARE(m_window->pCurrClass, 3);
    QCOMPARE(m_window->pCurrUseDu, false);
    const auto& block = m_window->shownBlock();
    QVERIFY(block.valid);
    QCOMPARE(QStringList({block.superCategory, block.category, block.subCategory, block.level}),
             QStringList({"Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1"}));
    QCOMPARE(block.classNo, 3);
    QVERIFY(m_window->pOrientingListBoxNeedsUpdate);
    // Opening writes the class shown back into the preferences.
    QCOMPARE(m_app->pPrefs->GetLastClass(), 3);
    // The hidden pop-ups were filled and never shown.
    QCOMPARE(items(control<QComboBox>("CategoriesPopupMenu")),
             QStringList({"Mitarbeit : Beteiligung", "Mitarbeit : Ausdauer", "Sorgfalt : Hefte",
                          "Regeln : Pünktlichkeit", "Regeln : Leer"}));
    QCOMPARE(m_window->getSection(), QStringLiteral("1"));
    QVERIFY(!control<QComboBox>("CategoriesPopupMenu")->isVisible());
    QVERIFY(!control<QComboBox>("CatSectionPopupMenu")->isVisible());
    QVERIFY(!control<QLabel>("StaticText5")->isVisible());
    QCOMPARE(control<QLabel>("TargetProcNameField")->text(), QStringLiteral("zielprogramm"));
    // No message may show while the window opens; on failure the texts of whatever was shown are
    // printed.
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

void SentenceWindowCascadeTest::frameMatchesTheForm() {
    QVERIFY(openWindow());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvenal - Satzbausteine"));
    auto* tabs = control<QTabWidget>("TabPanel1");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    // The five page captions in their order, with the sentence list page first and current.
    QCOMPARE(captions, QStringList({"Satzliste", "Nummerneingabe", "Nummernliste", "Orientierungsentwurf",
                                    "Standardisierte Form"}));
    QCOMPARE(tabs->currentIndex(), 0);
    // The window has its own menu bar, and the transfer item is its to enable.
    QVERIFY(m_window->menuBar()->actions().size() >= 4);
    m_window->enableMenuItems();
    QVERIFY(Menu::instance().item(QStringLiteral("TransferMenuItem"))->isEnabled());
    // handleMenuCommand answers false for kFileMenuClose.
    QVERIFY(!m_window->handleMenuCommand(QStringLiteral("kFileMenuClose")));
    QCOMPARE(items(control<QComboBox>("SexPopupMenu")), QStringList({"m", "w"}));
    QCOMPARE(m_window->getSex(), QStringLiteral("m"));
    // One entry for each class from 1 to 10.
    QCOMPARE(control<QComboBox>("ClassesPopupMenu")->count(), 10);
    QCOMPARE(control<KVListBox>("SuperCatListBox")->toolTip(), QStringLiteral("Kategorie hier auswählen"));
    QCOMPARE(control<QComboBox>("ClassesPopupMenu")->toolTip(),
             QStringLiteral("Menü zur Auswahl der Klassenstufe"));
    QVERIFY(control<KVListBox>("SentenceListBox")->toolTip().contains(QStringLiteral("(\"Sammelbox\")")));
    // The number list field starts out holding a single blank.
    QCOMPARE(control<QPlainTextEdit>("NumListEditField")->toPlainText(), QStringLiteral(" "));
    QVERIFY(control<QPlainTextEdit>("CompleteStdSentenceEditField")->isReadOnly());
    QVERIFY(control<QLabel>("TargetProcNameField")->font().bold());
    // The timer exists under its name and is not running after opening.
    QVERIFY(m_window->findChild<QTimer*>(QStringLiteral("ClipReadyTimer")));
    QVERIFY(!m_window->findChild<QTimer*>(QStringLiteral("ClipReadyTimer"))->isActive());
    // Every control of the form exists under its name.
    for (const char* name : {"TabPanel1",
                             "PrenameEditField",
                             "StaticText1",
                             "StaticText2",
                             "StaticText3",
                             "StaticText4",
                             "StaticText6",
                             "StaticText7",
                             "StaticText8",
                             "StaticText9",
                             "StaticText10",
                             "StaticText11",
                             "SentenceEditField",
                             "Line1",
                             "OrientingListBox",
                             "LockBevelButton",
                             "TransferNumListButton",
                             "SentenceFromListField",
                             "StdCategoriesPopupMenu",
                             "StandardSentencesListBox",
                             "StandardAppendicesListBox",
                             "ActionsButton",
                             "LittleArrows1"})
        QVERIFY2(m_window->findChild<QWidget*>(QLatin1String(name)), name);
}

// Choosing in one category list refills every list below it with its first rows selected, and the
// transfer field text stays untouched throughout.
void SentenceWindowCascadeTest::choosingACategoryRefillsBelow() {
    QVERIFY(openWindow());
    auto* super = control<KVListBox>("SuperCatListBox");
    auto* main = control<KVListBox>("MainCatListBox");
    auto* sub = control<KVListBox>("SubCatListBox");
    auto* level = control<KVListBox>("SubCatSectionListBox");
    auto* sentences = control<KVListBox>("SentenceListBox");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    // Text put in before any change must still be there at the end, checked after the level
    // change.
    field->setPlainText(QStringLiteral("bleibt"));

    // Choosing a main category keeps the super category's row and refills sub-category, level and
    // sentences from the first entries below it.
    choose(main, QStringLiteral("Sorgfalt"));
    QCOMPARE(super->selectedRow(), 0);
    QCOMPARE(rows(sub), QStringList({"Hefte"}));
    QCOMPARE(sub->selectedRow(), 0);
    QCOMPARE(rows(level), QStringList({"1"}));
    QCOMPARE(rows(sentences), withEmptyRows({"Hefte eins"}));
    QCOMPARE(m_window->shownBlock().category, QStringLiteral("Sorgfalt"));

    // Another super category refills the main list with "Regeln" and the sub-category list with
    // both of its sub-categories.
    choose(super, QStringLiteral("Sozialverhalten"));
    QCOMPARE(rows(main), QStringList({"Regeln"}));
    QCOMPARE(rows(sub), QStringList({"Pünktlichkeit", "Leer"}));
    QCOMPARE(rows(sentences), withEmptyRows({"Pünktlich"}));

    // Back on "Arbeitsverhalten", level "3" is the second row (index 1) of the level list, and its
    // one variant is shown.
    choose(super, QStringLiteral("Arbeitsverhalten"));
    choose(level, QStringLiteral("3"));
    QCOMPARE(rows(sentences), withEmptyRows({"Stufe drei"}));
    QCOMPARE(m_window->pCurrCatSection, QStringLiteral("3"));
    QCOMPARE(field->toPlainText(), QStringLiteral("bleibt"));

    // A category list keeps its selection against a Ctrl+click.
    QTest::mouseClick(level->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      level->visualItemRect(level->item(1)).center());
    // The Ctrl+click on the already selected row leaves it selected instead of deselecting it.
    QCOMPARE(level->selectedRow(), 1);
    QCOMPARE(rows(sentences), withEmptyRows({"Stufe drei"}));

    // ... and against a click beside its rows, which would otherwise empty every list below.
    QTest::mouseClick(super->viewport(), Qt::LeftButton, {}, QPoint(5, super->viewport()->height() - 3));
    // Some super category row is still selected, and the blocks below are unchanged.
    QVERIFY(super->selectedRow() >= 0);
    QCOMPARE(level->selectedRow(), 1);
    QCOMPARE(rows(sentences), withEmptyRows({"Stufe drei"}));
}

void SentenceWindowCascadeTest::clickFormsIntoTransferField_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    // Modifiers go through the data table as int and are cast back to Qt::KeyboardModifiers in the
    // test.
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    // Row 0 formed for Anna with the sex at index 1: "_" becomes the name and "#gut/gut#" becomes
    // "gut"; a plain click replaces what was there.
    QTest::newRow("click replaces") << "alt" << QList<int>{0} << none << "Anna arbeitet gut mit.";
    // The second click replaces the first; row 1's "#Er/Sie#" becomes "Sie" because the sex is the
    // second entry, "w".
    QTest::newRow("second click replaces") << "" << QList<int>{0, 1} << none << "Sie meldet sich oft.";
    // Appending joins with one blank: "alt" + " " + the formed sentence.
    QTest::newRow("alt click appends") << "alt" << QList<int>{0} << alt << "alt Anna arbeitet gut mit.";
    QTest::newRow("shift click appends") << "alt" << QList<int>{0} << shift << "alt Anna arbeitet gut mit.";
    // From an empty field each append still adds its joining blank, so the result starts with a
    // blank: "" + " Anna ..." + " Sie ...".
    QTest::newRow("two alt clicks from empty")
        << "" << QList<int>{0, 1} << alt << " Anna arbeitet gut mit. Sie meldet sich oft.";
    // Control is not one of the option keys, so the click replaces like a plain one.
    QTest::newRow("control click is no option click")
        << "alt" << QList<int>{1} << int(Qt::ControlModifier) << "Sie meldet sich oft.";
    // Row 5 lies past the four variant lines; picking it empties the field, while with Alt it adds
    // only the joining blank ("alt" becomes "alt ").
    QTest::newRow("empty row empties") << "alt" << QList<int>{5} << none << "";
    QTest::newRow("alt on empty row adds a blank") << "alt" << QList<int>{5} << alt << "alt ";
}

// The Option state of a collecting click is the click's own modifiers (Alt or Shift).
void SentenceWindowCascadeTest::clickFormsIntoTransferField() {
    QFETCH(QString, before);
    QFETCH(QList<int>, clicks);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    // The window is opened only after the row's data is fetched, so every row starts from the same
    // freshly opened window.
    QVERIFY(openWindow());
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Anna"));
    // Index 1 of the sex pop-up is "w", so "#Er/Sie#" forms as "Sie".
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    field->setPlainText(before);
    auto* list = control<KVListBox>("SentenceListBox");
    // Each click hits the centre of its row with the row's modifiers, as a real mouse click would.
    for (int row : clicks)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                          list->visualItemRect(list->item(row)).center());
    QCOMPARE(field->toPlainText(), expected);
}

// Re-forming for the first name or the sex replaces the transfer text in place, whatever keys
// are down meanwhile: a capital typed last must not collect the sentence a second time.
void SentenceWindowCascadeTest::reformingNeverCollects_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    // The Shift+A typed after "Ann" gives "AnnA"; the held Shift must not append the sentence a
    // second time.
    QTest::newRow("typing a capital") << "name"
                                      << "AnnA arbeitet gut mit.";
    // Row 0 has no sex mark, so the sex change leaves the text as it was, but again only once.
    QTest::newRow("sex change") << "sex"
                                << "Ann arbeitet gut mit.";
}

void SentenceWindowCascadeTest::reformingNeverCollects()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QVERIFY(openWindow());
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    prename->setText(QStringLiteral("Ann"));
    // A plain click picks row 0 and forms it for "Ann" before either change.
    clickRow(control<KVListBox>("SentenceListBox"), 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("Ann arbeitet gut mit."));

    // Shift (our Option) is held while a capital is typed.
    if (change == QLatin1String("name")) {
        prename->setFocus();
        // Puts the cursor at the end without selecting, so the typed key adds to the name instead
        // of replacing it.
        prename->end(false);
        QTest::sendKeyEvent(QTest::Click, prename, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
    } else {
        control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    }
    QCOMPARE(field->toPlainText(), expected);
}

void SentenceWindowCascadeTest::doubleClickTransfersFormedVariant() {
    QVERIFY(openWindow());
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Ben"));
    auto* sentences = control<KVListBox>("SentenceListBox");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    // Both clicks below hit the centre of row 1, "#Er/Sie# meldet sich oft.".
    const QPoint centre = sentences->visualItemRect(sentences->item(1)).center();
    // The single click first selects the row, as the first half of a real double click would.
    QTest::mouseClick(sentences->viewport(), Qt::LeftButton, {}, centre);
    // Overwrites the field, so the checks below show that the double click sends the formed row
    // and leaves the field alone.
    field->setPlainText(QStringLiteral("vom Lehrer geändert"));
    // Forgets the calls made so far, so only those of the double click are checked.
    m_bridge->calls.clear();
    QTest::mouseDClick(sentences->viewport(), Qt::LeftButton, {}, centre);

    // Row 1 formed for Ben with the default sex "m": "Er meldet sich oft." goes to the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Er meldet sich oft."));
    // Exactly one call, a paste, to the target program named in init().
    QCOMPARE(m_bridge->kinds(), QStringList({"paste"}));
    QCOMPARE(m_bridge->calls.first().name, QStringLiteral("zielprogramm"));
    QCOMPARE(field->toPlainText(), QStringLiteral("vom Lehrer geändert"));

    // Without a selected row a double click sends nothing.
    m_bridge->calls.clear();
    // Calls the slot directly with no row selected; nothing may go to the bridge.
    sentences->clearSelection();
    m_window->sentenceDoubleClick();
    QVERIFY(m_bridge->calls.isEmpty());
}

void SentenceWindowCascadeTest::draggedRowCarriesFormedText() {
    QVERIFY(openWindow());
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Jonas"));
    auto* sentences = control<KVListBox>("SentenceListBox");
    clickRow(sentences, 1);
    // Index of row 0, not of the selected row 1; the data the model gives for a drag of it carries
    // that row's text formed for Jonas.
    const QModelIndex third = sentences->model()->index(0, 0);
    std::unique_ptr<QMimeData> data(sentences->model()->mimeData({third}));
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("Jonas arbeitet gut mit."));
    QVERIFY(sentences->dragEnabled());
}

void SentenceWindowCascadeTest::firstNameAndSexReform_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // An empty first name leaves the "_" mark in place, and getName answers "_" for it.
    QTest::newRow("empty keeps the placeholder") << ""
                                                 << "_ arbeitet gut mit.";
    QTest::newRow("apostrophe") << "D'Angelo"
                                << "D'Angelo arbeitet gut mit.";
    // "#" and "/" in the name are taken as they stand and are not read as marks of a variant.
    QTest::newRow("hash and slash") << "A#b/c"
                                    << "A#b/c arbeitet gut mit.";
    QTest::newRow("underscore") << "_"
                                << "_ arbeitet gut mit.";
    // Blanks around the name are kept: the name's trailing blank plus the joining one give two
    // blanks before "arbeitet".
    QTest::newRow("umlauts and blanks") << "  Jürgen Öz "
                                        << "  Jürgen Öz  arbeitet gut mit.";
    // A 200-character name is put in whole.
    QTest::newRow("200 characters") << QString(200, QLatin1Char('x'))
                                    << QString(200, QLatin1Char('x')) + " arbeitet gut mit.";
}

void SentenceWindowCascadeTest::firstNameAndSexReform() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVERIFY(openWindow());
    auto* sentences = control<KVListBox>("SentenceListBox");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* prename = control<QLineEdit>("PrenameEditField");
    // A name before the row is picked, so the change to the row's name below must re-form the
    // field already formed.
    prename->setText(QStringLiteral("vorher"));
    clickRow(sentences, 0);
    prename->setText(name);
    QCOMPARE(field->toPlainText(), expected);
    // The getter maps an empty field to "_", matching the mark left in the sentence.
    QCOMPARE(m_window->getName(), name.isEmpty() ? QStringLiteral("_") : name);

    // The sex re-forms the field's sentence, with or without a selected row.
    clickRow(sentences, 1);
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    QCOMPARE(field->toPlainText(), QStringLiteral("Sie meldet sich oft."));
    // With the selection cleared the field still re-forms from the variant its sentence came from.
    sentences->clearSelection();
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(0);
    QCOMPARE(field->toPlainText(), QStringLiteral("Er meldet sich oft."));
    QVERIFY(m_services->shown.isEmpty());
}

// The transfer field is formed again for the pupil now shown, from the variants its sentences
// came from, whether or not their row is still selected. Text changed by hand is replaced only
// when the teacher says so, and asked about once.
void SentenceWindowCascadeTest::transferFieldFollowsThePupil_data()
{
    QTest::addColumn<bool>("paragraph"); // a second row collected with Shift+click
    QTest::addColumn<bool>("otherBlock"); // another sub-category chosen afterwards: no row selected
    QTest::addColumn<QString>("byHand");  // "", "added", "emptied"
    QTest::addColumn<int>("answer");      // to the question about text changed by hand: 0 "Neu bilden"
    QTest::addColumn<bool>("nameToo");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("questions");
    // Mia (w) becomes Ben (m); row 0 has no sex mark, so only the name changes, and nothing is
    // asked.
    QTest::newRow("row still selected") << false << false << "" << -1 << true << "Ben arbeitet gut mit." << 0;
    // Choosing another sub-category clears the sentence selection, yet the field is still
    // re-formed from row 0's variant.
    QTest::newRow("no row selected") << false << true << "" << -1 << true << "Ben arbeitet gut mit." << 0;
    // Row 1 collected with Shift re-forms for the male pupil as "Er", joined with one blank.
    QTest::newRow("paragraph, no row selected")
        << true << true << "" << -1 << true << "Ben arbeitet gut mit. Er meldet sich oft." << 0;
    // Only the sex changes, so the name stays "Mia" while "Sie" becomes "Er".
    QTest::newRow("paragraph, sex alone")
        << true << false << "" << -1 << false << "Mia arbeitet gut mit. Er meldet sich oft." << 0;
    // Answer 1, "Behalten": the text changed by hand stays as it was, after one question.
    QTest::newRow("added by hand, kept") << false << true << "added" << 1 << true << "Mia arbeitet gut mit. Gut so."
                                         << 1;
    // Esc or the close box: never the answer that loses the teacher's words.
    QTest::newRow("added by hand, question closed")
        << false << true << "added" << FakePlatformServices::dismissed << true << "Mia arbeitet gut mit. Gut so." << 1;
    // Answer 0, "Neu bilden": the field is formed again for Ben and " Gut so." is dropped.
    QTest::newRow("added by hand, formed again")
        << false << true << "added" << 0 << true << "Ben arbeitet gut mit." << 1;
    // The teacher's own sentence comes first and row 1 is collected onto it; forming again leaves
    // only the formed row, so "Eigener Satz." is dropped.
    QTest::newRow("typed before a collected row, formed again")
        << true << true << "typed first" << 0 << true << "Er meldet sich oft." << 1;
    // An emptied field stays empty and asks nothing; the queued answer is never used.
    QTest::newRow("emptied by hand") << false << true << "emptied" << -1 << true << "" << 0;
}

void SentenceWindowCascadeTest::transferFieldFollowsThePupil()
{
    QFETCH(bool, paragraph);
    QFETCH(bool, otherBlock);
    QFETCH(QString, byHand);
    QFETCH(int, answer);
    QFETCH(bool, nameToo);
    QFETCH(QString, expected);
    QFETCH(int, questions);
    QVERIFY(openWindow());
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* sentences = control<KVListBox>("SentenceListBox");
    // Mia with the sex "w" is the pupil the field is first formed for.
    prename->setText(QStringLiteral("Mia"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    // In the "typed first" row the field gets the teacher's own sentence instead of row 0.
    if (byHand == QLatin1String("typed first"))
        field->setPlainText(QStringLiteral("Eigener Satz."));
    else
        clickRow(sentences, 0);
    if (paragraph)
        QTest::mouseClick(sentences->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          sentences->visualItemRect(sentences->item(1)).center());
    // Choosing "Ausdauer" leaves no sentence row selected, the case the otherBlock column names.
    if (otherBlock)
        choose(control<KVListBox>("SubCatListBox"), QStringLiteral("Ausdauer"));
    if (byHand == QLatin1String("added"))
        field->setPlainText(field->toPlainText() + QStringLiteral(" Gut so."));
    else if (byHand == QLatin1String("emptied"))
        field->clear();
    // The answer is queued before the pupil changes; the questions column checks how many
    // questions were really shown.
    m_services->messageAnswers.enqueue(answer);

    // The new name is typed key by key, so every keystroke goes through the field as a teacher's
    // would.
    if (nameToo) {
        prename->clear();
        QTest::keyClicks(prename, QStringLiteral("Ben"));
    }
    // Index 0 is "m"; with the name this makes the change of pupil complete.
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(0);

    QCOMPARE(field->toPlainText(), expected);
    QCOMPARE(m_services->shown.size(), questions);
    if (questions > 0)
        QCOMPARE(m_services->shown.first().captions, QStringList({"Behalten", "Neu bilden", ""}));
    // What "Übernehmen" hands on is what the field shows.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    QCOMPARE(m_window->GetTransferSentence(), expected);
}

void SentenceWindowCascadeTest::fieldChangedByHandForMia()
{
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Mia"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    clickRow(control<KVListBox>("SentenceListBox"), 0);
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    QCOMPARE(field->toPlainText(), QStringLiteral("Mia arbeitet gut mit."));
    // Adds to the formed text by hand, which the later questions are about.
    field->setPlainText(field->toPlainText() + QStringLiteral(" Gut so."));
    // Forgets anything shown so far, so every count starts at zero.
    m_services->shown.clear();
}

int SentenceWindowCascadeTest::questionsAboutTextChangedByHand() const
{
    int n = 0;
    for (const FakePlatformServices::Shown& shown : m_services->shown) {
        // Each shown entry must be a message with exactly this header and these button captions;
        // one that differs ends the count at -1.
        if (shown.kind != QLatin1String("message") ||
            shown.header != QStringLiteral("Der Text unter der Satzliste wurde von Hand geändert.") ||
            shown.captions != QStringList({"Behalten", "Neu bilden", ""}))
            return -1; // anything else, or the question with other buttons, fails the count
        ++n;
    }
    return n;
}

void SentenceWindowCascadeTest::leaveAndAnswerOnce(QWidget* edited, const QString& end, int answer,
                                                   const QString& expected)
{
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    // The answer is queued before leaving, since the question comes as the field is left.
    m_services->messageAnswers.enqueue(answer);
    if (end == QLatin1String("tab"))
        QTest::keyClick(edited, Qt::Key_Tab);
    else if (end == QLatin1String("click"))
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); // to go on with the text
    else
        QTest::mouseClick(control<QWidget>("TransferNumListButton"), Qt::LeftButton);
    // Waits, since the question may come only once the events the leaving caused have been
    // handled.
    QTRY_COMPARE(questionsAboutTextChangedByHand(), 1);
    QCOMPARE(field->toPlainText(), expected);
    if (end == QLatin1String("transfer")) {
        // What goes out is what the teacher decided on, not the text as it stood.
        QCOMPARE(m_bridge->kinds(), QStringList({"paste"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }
    // Waits a little more and checks that no second question followed.
    QTest::qWait(50);
    QCOMPARE(questionsAboutTextChangedByHand(), 1);
}

// Typing the first name asks nothing, so every key reaches the field; the question about text
// changed by hand comes once the teacher leaves the field or transfers, "Behalten" first.
void SentenceWindowCascadeTest::textChangedByHandIsAskedAboutWhenTheNameIsDone_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("answer"); // 1 "Behalten", 0 "Neu bilden"
    QTest::addColumn<QString>("expected");
    // Tab away, "Behalten": Mia's text with the teacher's words stays although the name is now
    // Ben.
    QTest::newRow("tab, kept") << "tab" << 1 << "Mia arbeitet gut mit. Gut so.";
    // Tab away, "Neu bilden": the sentence is formed for Ben and " Gut so." is gone.
    QTest::newRow("tab, formed again") << "tab" << 0 << "Ben arbeitet gut mit.";
    QTest::newRow("click into the text, kept") << "click" << 1 << "Mia arbeitet gut mit. Gut so.";
    QTest::newRow("click into the text, formed again") << "click" << 0 << "Ben arbeitet gut mit.";
    QTest::newRow("transfer, kept") << "transfer" << 1 << "Mia arbeitet gut mit. Gut so.";
    QTest::newRow("transfer, formed again") << "transfer" << 0 << "Ben arbeitet gut mit.";
}

void SentenceWindowCascadeTest::textChangedByHandIsAskedAboutWhenTheNameIsDone()
{
    QFETCH(QString, end);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    // Wait::Active gives the window the keyboard, needed for typed keys and Tab to arrive.
    QVERIFY(SentenceWindowTestBase::openWindow(Wait::Active));
    fieldChangedByHandForMia();
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    prename->setFocus();
    QTRY_VERIFY(prename->hasFocus());
    // Selects all of "Mia", so typing "Ben" replaces it.
    prename->selectAll();
    QTest::keyClicks(prename, QStringLiteral("Ben"));
    // Handles pending events, so a question that would come late would be counted now.
    QCoreApplication::processEvents();
    QCOMPARE(prename->text(), QStringLiteral("Ben"));
    // The typed name alone asked nothing and changed nothing in the field.
    QCOMPARE(questionsAboutTextChangedByHand(), 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("Mia arbeitet gut mit. Gut so."));

    // Forgets earlier calls, so the transfer row sees only its own paste.
    m_bridge->calls.clear();
    leaveAndAnswerOnce(prename, end, answer, expected);
}

// A sex typed into "Geschlecht" asks nothing on the key, so the keys after it (Return here) reach
// the field; the question comes once the field is left or the text transferred, "Behalten" first.
// A sex chosen with the mouse from the open list is a finished choice: asked at once.
void SentenceWindowCascadeTest::sexChangeIsAskedAboutLikeTheFirstName_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("answer"); // 1 "Behalten", 0 "Neu bilden", or the question closed
    QTest::addColumn<QString>("expected");
    // The sex "w" with the teacher's added words, the text "Behalten" keeps.
    const QString kept = QStringLiteral("Sie meldet sich oft. Gut so.");
    // The row formed again for "m", without the added words.
    const QString formed = QStringLiteral("Er meldet sich oft.");
    QTest::newRow("tab, kept") << "tab" << 1 << kept;
    QTest::newRow("tab, formed again") << "tab" << 0 << formed;
    // A closed question keeps the text, like "Behalten".
    QTest::newRow("tab, question closed") << "tab" << FakePlatformServices::dismissed << kept;
    QTest::newRow("click into the text, kept") << "click" << 1 << kept;
    QTest::newRow("click into the text, formed again") << "click" << 0 << formed;
    QTest::newRow("transfer, kept") << "transfer" << 1 << kept;
    QTest::newRow("transfer, formed again") << "transfer" << 0 << formed;
    // With the mouse the question comes at the click in the open list, not when the field is left.
    QTest::newRow("chosen with the mouse, kept") << "mouse" << 1 << kept;
    QTest::newRow("chosen with the mouse, formed again") << "mouse" << 0 << formed;
}

void SentenceWindowCascadeTest::sexChangeIsAskedAboutLikeTheFirstName()
{
    QFETCH(QString, end);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QVERIFY(SentenceWindowTestBase::openWindow(Wait::Active));
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Mia"));
    auto* sex = control<QComboBox>("SexPopupMenu");
    // Starts with the sex "w", so row 1 forms as "Sie".
    sex->setCurrentIndex(1);
    clickRow(control<KVListBox>("SentenceListBox"), 1);
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    QCOMPARE(field->toPlainText(), QStringLiteral("Sie meldet sich oft."));
    field->setPlainText(field->toPlainText() + QStringLiteral(" Gut so."));
    m_services->shown.clear();
    m_bridge->calls.clear();

    sex->setFocus();
    QTRY_VERIFY(sex->hasFocus());
    if (end == QLatin1String("mouse")) {
        // Queued before the list opens, since the click in it asks at once.
        m_services->messageAnswers.enqueue(answer);
        sex->showPopup();
        QAbstractItemView* list = sex->view();
        QTRY_VERIFY(list->isVisible());
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the list takes no click sooner
        // Clicks the first entry of the open list, "m".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(sex->currentText(), QStringLiteral("m"));
        // Asked exactly once, already at the click.
        QCOMPARE(questionsAboutTextChangedByHand(), 1);
        QCOMPARE(field->toPlainText(), expected);
        // Leaving the field afterwards asks nothing more.
        QTest::keyClick(sex, Qt::Key_Tab);
        QTest::qWait(50);
        QCOMPARE(questionsAboutTextChangedByHand(), 1);
        QCOMPARE(m_window->GetTransferSentence(), expected);
        return;
    }

    // Typing "m" into the focused pop-up chooses the "m" entry by keyboard.
    QTest::keyClicks(sex, QStringLiteral("m"));
    QCOMPARE(sex->currentText(), QStringLiteral("m"));
    // Return after the typed choice must reach the pop-up, and still nothing is asked.
    QTest::keyClick(sex, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(questionsAboutTextChangedByHand(), 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("Sie meldet sich oft. Gut so."));
    // Focus stays in the pop-up, so the question is asked only when leaving.
    QVERIFY(sex->hasFocus());

    leaveAndAnswerOnce(sex, end, answer, expected);
}

// "Behalten" keeps the text for the pupil shown; once the pupil changes again it is asked about
// again, so text formed for one pupil never goes out silently for another.
void SentenceWindowCascadeTest::keptTextIsAskedAboutAgainForAnotherPupil()
{
    QVERIFY(SentenceWindowTestBase::openWindow(Wait::Active));
    fieldChangedByHandForMia();
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    const QString kept = QStringLiteral("Mia arbeitet gut mit. Gut so.");
    prename->setFocus();
    QTRY_VERIFY(prename->hasFocus());
    prename->selectAll();
    QTest::keyClicks(prename, QStringLiteral("Ben"));
    // "Behalten" is queued for the question that leaving the field brings.
    m_services->messageAnswers.enqueue(1);
    // Leaving the field after typing "Ben" asks the first question.
    QTest::keyClick(prename, Qt::Key_Tab);
    QTRY_COMPARE(questionsAboutTextChangedByHand(), 1);

    // Still Ben: leaving the field again or transferring asks nothing more.
    prename->setFocus();
    QTRY_VERIFY(prename->hasFocus());
    // Leaving again with the name unchanged asks nothing; the kept text is what transfers.
    QTest::keyClick(prename, Qt::Key_Tab);
    QTest::qWait(50);
    QCOMPARE(m_window->GetTransferSentence(), kept);
    QCOMPARE(questionsAboutTextChangedByHand(), 1);

    // Another first name: asked again once the field is left, not on the key.
    prename->setFocus();
    QTRY_VERIFY(prename->hasFocus());
    // Cursor to the end, so the typed "a" makes "Bena".
    prename->end(false);
    QTest::keyClicks(prename, QStringLiteral("a"));
    QCoreApplication::processEvents();
    // The key alone asks nothing; the count is still one.
    QCOMPARE(questionsAboutTextChangedByHand(), 1);
    m_services->messageAnswers.enqueue(1);
    QTest::keyClick(prename, Qt::Key_Tab);
    // Leaving the field with the new name asks the second question.
    QTRY_COMPARE(questionsAboutTextChangedByHand(), 2);
    QCOMPARE(field->toPlainText(), kept);

    // Another sex is another pupil too: asked at once, and "Neu bilden" forms the text for him.
    m_services->messageAnswers.enqueue(0);
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(0);
    QCOMPARE(questionsAboutTextChangedByHand(), 3);
    // Formed again for the male pupil named "Bena"; row 0 has no sex mark, so only the name
    // differs from the kept text.
    QCOMPARE(field->toPlainText(), QStringLiteral("Bena arbeitet gut mit."));
    QCOMPARE(m_window->GetTransferSentence(), QStringLiteral("Bena arbeitet gut mit."));
    // Reading the transfer text asks nothing more.
    QCOMPARE(questionsAboutTextChangedByHand(), 3);
}

// The teacher's own text with a row collected onto it stands for the pupil it was written for:
// leaving the unchanged first name or transferring asks nothing.
void SentenceWindowCascadeTest::ownTextWithCollectedRowIsNotAskedAbout()
{
    QVERIFY(SentenceWindowTestBase::openWindow(Wait::Active));
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* sentences = control<KVListBox>("SentenceListBox");
    prename->setText(QStringLiteral("Mia"));
    // The teacher's own sentence comes before any row is picked.
    control<QPlainTextEdit>("SentenceFromListField")->setPlainText(QStringLiteral("Eigener Satz."));
    // Shift+click collects row 0 onto the own sentence, joined with one blank.
    QTest::mouseClick(sentences->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      sentences->visualItemRect(sentences->item(0)).center());
    const QString collected = QStringLiteral("Eigener Satz. Mia arbeitet gut mit.");
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(), collected);
    prename->setFocus();
    QTRY_VERIFY(prename->hasFocus());
    // Leaving the unchanged name field, then reading the transfer text, must show no message at
    // all.
    QTest::keyClick(prename, Qt::Key_Tab);
    QTest::qWait(50);
    QCOMPARE(m_window->GetTransferSentence(), collected);
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

void SentenceWindowCascadeTest::classChangeReloadsEveryList() {
    QVERIFY(openWindow());
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    // Index 4 is class 5, which is stored as the last class straight away.
    classes->setCurrentIndex(4); // class 5
    QCOMPARE(m_app->pPrefs->GetLastClass(), 5);
    // Only the "Deutsch" records cover class 5, so every list holds its one entry except the two
    // levels.
    QCOMPARE(rows(control<KVListBox>("SuperCatListBox")), QStringList({"Deutsch"}));
    QCOMPARE(rows(control<KVListBox>("MainCatListBox")), QStringList({"Lesen"}));
    QCOMPARE(rows(control<KVListBox>("SubCatListBox")), QStringList({"Flüssig"}));
    QCOMPARE(rows(control<KVListBox>("SubCatSectionListBox")), QStringList({"1", "2"}));
    QCOMPARE(rows(control<KVListBox>("SentenceListBox")), withEmptyRows({"_ liest flüssig."}));
    QCOMPARE(items(control<QComboBox>("CategoriesPopupMenu")), QStringList({"Lesen : Flüssig"}));
    QCOMPARE(m_window->pCurrClass, 5);
    QCOMPARE(m_window->shownBlock().classNo, 5);

    // While the program starts up the class pop-up loads nothing.
    m_app->pIsStartingUp = true;
    classes->setCurrentIndex(0);
    m_app->pIsStartingUp = false;
    QCOMPARE(m_app->pPrefs->GetLastClass(), 5);
    QCOMPARE(rows(control<KVListBox>("SuperCatListBox")), QStringList({"Deutsch"}));
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowCascadeTest::storedClassIsClamped_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // 0 is below the classes offered and is shown as 1.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
    QTest::newRow("7") << 7 << 7;
    // 11 is above them and is shown as 10.
    QTest::newRow("11") << 11 << 10;
    // The largest int is shown as 10 too.
    QTest::newRow("huge") << 2147483647 << 10;
}

void SentenceWindowCascadeTest::storedClassIsClamped() {
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_app->pPrefs->SetLastClass(stored);
    QVERIFY(openWindow());
    QCOMPARE(control<QComboBox>("ClassesPopupMenu")->currentText(), QString::number(shown));
    // The clamped class is also written back to the preferences.
    QCOMPARE(m_app->pPrefs->GetLastClass(), shown);
    // Classes 9 and 10 have no criteria in the small library, so their super category list is
    // empty; 1 and 7 have rows.
    QCOMPARE(rows(control<KVListBox>("SuperCatListBox")).isEmpty(), shown > 8);
    if (shown == 7)
        QCOMPARE(m_window->shownBlock().classNo, 7);
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowCascadeTest::classWithoutCriteriaLeavesEmptyLists() {
    QVERIFY(openWindow());
    // Index 8 is class 9, for which no record exists.
    control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(8); // class 9
    for (const char* name :
         {"SuperCatListBox", "MainCatListBox", "SubCatListBox", "SubCatSectionListBox", "SentenceListBox"})
        QVERIFY2(control<KVListBox>(name)->count() == 0, name);
    QCOMPARE(control<QComboBox>("CategoriesPopupMenu")->count(), 0);
    // With no criteria there is no valid block and no super category, and no message is shown for
    // it.
    QVERIFY(!m_window->shownBlock().valid);
    QVERIFY(m_app->pKVMainCategories.isEmpty());
    QCOMPARE(m_window->getCurrSuperCategory(), QString());
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));

    // Back to a class with criteria: everything is there again.
    control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(0);
    QCOMPARE(control<KVListBox>("SuperCatListBox")->count(), 2);
    // Back at class 1 the first block shows again with its nine rows, empty rows included.
    QCOMPARE(control<KVListBox>("SentenceListBox")->count(), 9);
}

void SentenceWindowCascadeTest::emptyTablesLeaveWindowUsable() {
    QVERIFY(openWindow());
    // With empty tables both lists start empty, and the class, name, sex and page changes below
    // must show no message and leave the field empty.
    QCOMPARE(control<KVListBox>("SuperCatListBox")->count(), 0);
    QCOMPARE(control<KVListBox>("SentenceListBox")->count(), 0);
    control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(2);
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("O'Neil"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    // Opens the orienting page, then goes back to the sentence list page.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(3);
    control<QTabWidget>("TabPanel1")->setCurrentIndex(0);
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(), QString());
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

void SentenceWindowCascadeTest::emptyBlockNeverShowsOldRows() {
    QVERIFY(openWindow());
    choose(control<KVListBox>("SuperCatListBox"), QStringLiteral("Sozialverhalten"));
    // The block of "Pünktlichkeit" is on show first, so its row could be left behind.
    QCOMPARE(rows(control<KVListBox>("SentenceListBox")), withEmptyRows({"Pünktlich"}));
    choose(control<KVListBox>("SubCatListBox"), QStringLiteral("Leer"));
    // The empty block "Leer" shows only empty rows, none from the block before it.
    QCOMPARE(rows(control<KVListBox>("SentenceListBox")), withEmptyRows({}));
    const auto& block = m_window->shownBlock();
    QVERIFY(block.valid);
    QCOMPARE(block.subCategory, QStringLiteral("Leer"));
    QCOMPARE(m_window->pCurrCategory, QStringLiteral("Regeln : Leer"));
}

void SentenceWindowCascadeTest::duFormShowsNoticeForBlockWithoutDuVariants() {
    // The Du form is set before opening, so the first block shows its Du variant.
    m_app->pPrefs->SetUseDu(true);
    QVERIFY(openWindow());
    QCOMPARE(rows(control<KVListBox>("SentenceListBox")), withEmptyRows({"Du arbeitest gut mit."}));
    QVERIFY(m_window->pCurrUseDu);
    QVERIFY(m_window->shownBlock().useDu);

    // "Ausdauer" has no Du variant, so the notice takes its place.
    choose(control<KVListBox>("SubCatListBox"), QStringLiteral("Ausdauer"));
    QCOMPARE(rows(control<KVListBox>("SentenceListBox")), withEmptyRows({kNotice}));
    // The notice is no sentence: the list names no block that could be written to, and the row is
    // neither picked, collected nor handed on.
    QVERIFY(!m_window->shownBlock().valid);
    auto* sentences = control<KVListBox>("SentenceListBox");
    QVERIFY(KVListBox::isNoticeRow(sentences->item(0)));
    const QPoint notice = sentences->visualItemRect(sentences->item(0)).center();
    m_bridge->calls.clear();
    // Plain click, Shift+click and double click on the notice: none selects it, fills the field or
    // reaches the bridge.
    clickRow(sentences, 0);
    QTest::mouseClick(sentences->viewport(), Qt::LeftButton, Qt::ShiftModifier, notice);
    QTest::mouseDClick(sentences->viewport(), Qt::LeftButton, {}, notice);
    QCOMPARE(sentences->selectedRow(), -1);
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(), QString());
    QVERIFY(m_bridge->calls.isEmpty());
}

void SentenceWindowCascadeTest::closeHidesOrQuits() {
    QVERIFY(openWindow());
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Lena"));
    // Another visible top-level window, so closing the sentence window must only hide it.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    m_window->close();
    QVERIFY(!m_window->isVisible());
    // The window object still exists after the close.
    QVERIFY(m_window);
    // Handles pending events, so a quit sent later would already have set the exit code.
    QCoreApplication::processEvents();
    QCOMPARE(m_exitCode, -1);

    m_window->show();
    // Shown again with the name still in it: the same window, only hidden.
    QCOMPARE(control<QLineEdit>("PrenameEditField")->text(), QStringLiteral("Lena"));
    other.hide();
    // Alone on screen, closing quits through the application's quit.
    m_window->close();
    // Waits, since the quit reaches the exit function only after events are handled.
    QTRY_COMPARE(m_exitCode, 0);
}

// The shipped sample library: every class loads, and the rows on show are always those of the
// block the four lists select.
void SentenceWindowCascadeTest::sampleLibraryEveryClassLoads()
{
    QVERIFY(openWindow());
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    auto* super = control<KVListBox>("SuperCatListBox");
    auto* sentences = control<KVListBox>("SentenceListBox");
    int blocksSeen = 0;
    // Goes through all ten classes of the pop-up; index 0 is class 1.
    for (int index = 0; index < 10; ++index) {
        classes->setCurrentIndex(index);
        QCOMPARE(m_app->pPrefs->GetLastClass(), index + 1);
        for (int row = 0; row < super->count(); ++row) {
            // Clicking a super category selects the first rows below it, which picks the block to
            // compare.
            clickRow(super, row);
            const auto& block = m_window->shownBlock();
            // A super category without a valid block must show no sentence rows.
            if (!block.valid) {
                QCOMPARE(sentences->count(), 0);
                continue;
            }
            QCOMPARE(block.superCategory, m_window->getCurrSuperCategory());
            QCOMPARE(block.classNo, index + 1);
            // Reads the block's variants from the database with both flags false; its lines, or
            // none for empty text, are the rows the list must show.
            const QString text = m_app->GetSentences2Category(block.superCategory, block.category, block.subCategory,
                                                              block.level, block.classNo, false, false);
            QStringList expected = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            QCOMPARE(rows(sentences), withEmptyRows(expected));
            ++blocksSeen;
        }
    }
    // At least one block was compared, so the loop did not pass by checking nothing.
    QVERIFY(blocksSeen > 0);
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

// The window has its designed size in points at the screen's DPI, its lists' rows fit their
// font, and the orienting table uses rows like theirs, not the style's tall default.
void SentenceWindowCascadeTest::laidOutAtTheScreensSize()
{
    QVERIFY(openWindow());
    const double factor = layoutscale::factorFor(m_window);
    // The factor is at least the screen's pixels per point; at 96 DPI that is 96 / 72 ≈ 1.33.
    QVERIFY(factor >= m_window->logicalDpiY() / 72.0);
    QCOMPARE(m_window->centralWidget()->size(),
             QSize(layoutscale::scaled(543, factor), layoutscale::scaled(327, factor)));
    auto* sentences = control<KVListBox>("SentenceListBox");
    // The list font is 10 points scaled by the factor and given back in points: at 96 DPI and
    // factor 1.33, 10 × 1.33 × 72 / 96 = 10.
    QCOMPARE(sentences->font().pointSizeF(), 10.0 * factor * 72.0 / m_window->logicalDpiY());
    // A list row is taller than one line of its font.
    QVERIFY(sentences->visualItemRect(sentences->item(0)).height() > sentences->fontMetrics().lineSpacing());

    // The orienting page is shown first; the table may fill only once it is current, hence the
    // wait below.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(3);
    auto* orienting = control<QTableWidget>("OrientingListBox");
    QTRY_VERIFY(orienting->rowCount() > 0);
    const int rowHeight = orienting->rowHeight(0);
    QVERIFY(rowHeight > orienting->fontMetrics().height());
    // The table's rows are taller than its font, but no taller than a row of the sentence list; on
    // failure the row height is printed.
    QVERIFY2(rowHeight <= sentences->visualItemRect(sentences->item(0)).height(),
             qPrintable(QString::number(rowHeight)));
}

void SentenceWindowCascadeTest::resizingFollowsTheLocks() {
    QVERIFY(openWindow());
    auto* list = control<KVListBox>("SentenceListBox");
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* actions = control<QToolButton>("ActionsButton");
    auto* transfer = m_window->findChild<QWidget*>(QStringLiteral("TransferNumListButton"));
    auto* super = control<KVListBox>("SuperCatListBox");
    // The window cannot be made smaller than 520 by 250.
    QVERIFY(m_window->minimumWidth() >= 520 && m_window->minimumHeight() >= 250);
    const QRect listBefore = list->geometry();
    const QRect fieldBefore = field->geometry();
    // Gaps of the action button to the right edge and of the transfer button to the bottom edge,
    // which must stay the same.
    const int actionsRightGap = m_window->width() - actions->geometry().right();
    const int transferBottomGap = m_window->height() - transfer->geometry().bottom();
    const QRect superBefore = super->geometry();

    // Grows the window by 120 wide and 80 high; the list takes all of both.
    m_window->resize(m_window->width() + 120, m_window->height() + 80);
    // Waits, since the new geometry is laid out only once the resize is handled.
    QTRY_COMPARE(list->width(), listBefore.width() + 120);
    QCOMPARE(list->height(), listBefore.height() + 80);
    // The field grows in width only and moves down the full 80 under the grown list.
    QCOMPARE(field->width(), fieldBefore.width() + 120);
    QCOMPARE(field->height(), fieldBefore.height());
    QCOMPARE(field->y(), fieldBefore.y() + 80);
    QCOMPARE(m_window->width() - actions->geometry().right(), actionsRightGap);
    QCOMPARE(m_window->height() - transfer->geometry().bottom(), transferBottomGap);
    // The super category list keeps its size and place.
    QCOMPARE(super->geometry(), superBefore);
    // The list's own parts follow it: its viewport grows with it.
    QCOMPARE(list->viewport()->width() > listBefore.width(), true);
}

void SentenceWindowCascadeTest::screenshot() {
    // A desktop font of this many pixels (the layout grows with it).
    const int fontPixels = qEnvironmentVariableIntValue("KV_SCREENSHOT_FONT_PX");
    const QFont before = QApplication::font();
    if (fontPixels > 0) {
        QFont font = before;
        font.setPixelSize(fontPixels);
        QApplication::setFont(font);
    }
    // Puts the font back when the test ends by any path, a skip or a failure included.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QVERIFY(openWindow());
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Jürgen"));
    clickRow(control<KVListBox>("SentenceListBox"), 0);
    const QString out = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // Skips only after opening and picking a row, so those steps run even without a directory for
    // the pictures.
    if (out.isEmpty())
        QSKIP("set KV_SCREENSHOT_DIR to keep the pictures");
    // One picture per page, named by its index, for example "<dir>/sentencewindow-2.png" for the
    // third page.
    for (int page = 0; page < 5; ++page) {
        control<QTabWidget>("TabPanel1")->setCurrentIndex(page);
        QVERIFY(m_window->grab().save(QStringLiteral("%1/sentencewindow-%2.png").arg(out).arg(page)));
    }
}

// Creates the application object and runs the private slots above in the order declared.
QTEST_MAIN(SentenceWindowCascadeTest)
#include "tst_sentencewindow_cascade.moc"

// Editing the sentence list in place, saving it back to the database, and the actions menu, on
// real sentence database files.
#include "App.h"
#include "FakePlatformServices.h"
#include "ForeignLock.h"
#include "KVListBox.h"
#include "PreferencesClass.h"
#include "PrefsDialog.h"
#include "SentenceDatabase.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

const QString kNotice =
    QStringLiteral("*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den "
                   "Voreinstellungen die Du-Form eingestellt! ***");
const QString kSaveFailed = QStringLiteral("Speichern nicht möglich!");
const QString kUnread = QStringLiteral("*** Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden! ");

void fillLibrary(App& app) {
    // super, category, sub-category, level, first class, last class, Nr, variants, Du variants
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "a\nb\nc", "");
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "drei", "du drei");
    app.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Ausdauer", 1, 1, 4, 3, "aus", "");
    // Two blocks of one criterion whose class ranges overlap in class 3 and 4.
    app.InsertDBRec("Sozialverhalten", "Regeln", "Doppelt", 1, 1, 4, 4, "erste", "");
    app.InsertDBRec("Sozialverhalten", "Regeln", "Doppelt", 1, 3, 6, 5, "zweite", "");
}

// The column as the file holds it, read over a connection of its own.
QByteArray storedBytes(const QString& path, const QString& column, int nr) {
    QByteArray out;
    const QString name = QStringLiteral("editing-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select ") + column + QStringLiteral(" from Saetze where Nr = ?"));
            q.addBindValue(nr);
            if (q.exec() && q.next()) {
                const QVariant v = q.value(0);
                out = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QByteArray asStored(const QString& text) {
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char('\r')).toUtf8();
}

// Another program saves a block of the library, over a connection of its own.
bool writeBlock(const QString& path, const QString& column, int nr, const QString& text)
{
    SentenceDatabase other;
    other.setDatabaseFile(path);
    return other.Connect() &&
           other.SQLExecute(QStringLiteral("UPDATE Saetze SET ") + column + QStringLiteral(" = ? WHERE Nr = ?"),
                            {asStored(text), nr}) &&
           other.rowsAffected() == 1;
}

} // namespace

class SentenceWindowEditingTest : public SentenceWindowTestBase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsMenuSwitchesEditMode();
    void leavingTheListPageEndsEditMode();
    void preferencesItemKeepsTheModeMarked();
    void editModeIsMarkedWhileItLasts_data();
    void editModeIsMarkedWhileItLasts();
    void editRoundTrip_data();
    void editRoundTrip();
    void umlautsTypedRoundTrip();
    void emptiedRowsAndClearedList();
    void focusLossCompletesTheEdit();
    void escapeAndUnchangedCellWriteNothing();
    void pendingEditLandsInItsOwnBlock_data();
    void pendingEditLandsInItsOwnBlock();
    void leavingEditModeSavesThePendingEdit();
    void readOnlyDatabaseIsReported();
    void ambiguousBlockIsReported();
    void duNoticeIsNeverSaved();
    void editBegunOnAnotherDatabaseIsNotWritten();
    void otherProgramSavedTheBlockMeanwhile_data();
    void otherProgramSavedTheBlockMeanwhile();
    void rowFilledInEditModeIsFormed_data();
    void rowFilledInEditModeIsFormed();
    void pickedSentenceStaysThePicked_data();
    void pickedSentenceStaysThePicked();
    void duSwitchKeepsWhatWasPicked_data();
    void duSwitchKeepsWhatWasPicked();
    void sampleDatabaseRoundTrip();
    void lockedLibraryNeverLosesTheBlock();
    void lockedLibraryWhileChoosing();

  private:
    SentenceWindow* openWindow() { return SentenceWindowTestBase::openWindow(Wait::Active); }
    KVListBox* list() { return control<KVListBox>("SentenceListBox"); }
    QAction* menuItem(const QString& text) const { return actionsMenuItem(text); }
    void chooseMenuItem(const QString& text) { menuItem(text)->trigger(); }
    QLineEdit* startEdit(int row);
    void complete(QLineEdit* editor);
    QLineEdit* typeInto(int row, const QString& typed);
    bool editRow(int row, const QString& typed);
    bool useReadOnlyDatabase();
    // "Du-Form" ticked or cleared in the settings window, then "Sichern".
    void switchDuFormInSettings();
    void reload();
    int failures() const;

    QString m_path;
};

void SentenceWindowEditingTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void SentenceWindowEditingTest::init() {
    QVERIFY(startApp(Bridge::None));
    m_app->setExitFunction([](int) {});
    m_path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
    QVERIFY(m_app->CreateDB(m_path, true, true, true, true));
    fillLibrary(*m_app);
    QVERIFY(m_app->OpenSentenceDBwithName(m_path));
}

void SentenceWindowEditingTest::cleanup() {
    App::setSentenceWindowAccessor({});
    stopApp();
}

// Starts editing a row the way the teacher does: select it, then F2 (the text comes selected);
// End puts the cursor behind it.
QLineEdit* SentenceWindowEditingTest::startEdit(int row) {
    KVListBox* sentences = list();
    sentences->setFocus();
    sentences->setCurrentRow(row);
    QTest::keyClick(sentences, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor)
        QTest::keyClick(editor, Qt::Key_End);
    return editor;
}

// Return completes the edit; the view commits it from the event loop.
void SentenceWindowEditingTest::complete(QLineEdit* editor) {
    QPointer<QLineEdit> guard(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
}

// Starts editing a row and types behind its text; the edit stays open.
QLineEdit* SentenceWindowEditingTest::typeInto(int row, const QString& typed) {
    QLineEdit* editor = startEdit(row);
    if (editor)
        QTest::keyClicks(editor, typed);
    return editor;
}

// Types into a row and completes the edit; false when no editor opened or it stayed open.
bool SentenceWindowEditingTest::editRow(int row, const QString& typed) {
    QLineEdit* editor = typeInto(row, typed);
    if (!editor)
        return false;
    complete(editor);
    return !QTest::currentTestFailed();
}

// Puts a read-only connection to the same file in place of the App's database.
bool SentenceWindowEditingTest::useReadOnlyDatabase() {
    auto readOnly = std::make_unique<SentenceDatabase>();
    readOnly->setDatabaseFile(m_path);
    if (!readOnly->Connect(true))
        return false;
    m_app->pSentenceDB = std::move(readOnly);
    return true;
}

void SentenceWindowEditingTest::switchDuFormInSettings()
{
    App::setSentenceWindowAccessor([] { return static_cast<SentenceWindowLink*>(SentenceWindow::instance()); });
    const bool wasDu = m_app->pPrefs->GetUseDu();
    QPointer<PrefsDialog> dialog = new PrefsDialog({QStringLiteral("DejaVu Sans")});
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("UseDuCheckBox")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
    QCOMPARE(m_app->pPrefs->GetUseDu(), !wasDu);
    QTRY_VERIFY(dialog.isNull());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Opens the file anew and shows the first block of class 1 again, as after a restart.
void SentenceWindowEditingTest::reload() {
    QVERIFY(m_app->OpenSentenceDBwithName(m_path));
    m_window->getContent(1);
}

int SentenceWindowEditingTest::failures() const {
    int n = 0;
    for (const auto& shown : m_services->shown)
        if (shown.header == kSaveFailed)
            ++n;
    return n;
}

void SentenceWindowEditingTest::actionsMenuSwitchesEditMode() {
    QVERIFY(openWindow());
    auto* tabs = control<QTabWidget>("TabPanel1");
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    const auto popupsEnabled = [&] {
        return QList<bool>{classes->isEnabled(), control<QComboBox>("CategoriesPopupMenu")->isEnabled(),
                           control<QComboBox>("CatSectionPopupMenu")->isEnabled()};
    };
    QMenu* menu = control<QToolButton>("ActionsButton")->menu();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, QStringList({"Liste änderbar", "Liste nicht änderbar", "-", "Voreinstellungen..."}));
    QVERIFY(!m_window->IsSentenceListEditable());
    QVERIFY(!menuItem("Liste änderbar")->isChecked());
    QVERIFY(menuItem("Liste nicht änderbar")->isChecked());
    // Not editable: F2 opens no editor.
    QVERIFY(!startEdit(0));

    tabs->setCurrentIndex(2);
    chooseMenuItem("Liste änderbar");
    QVERIFY(m_window->IsSentenceListEditable());
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(popupsEnabled(), QList<bool>({false, false, false}));
    QVERIFY(menuItem("Liste änderbar")->isChecked());
    QVERIFY(!menuItem("Liste nicht änderbar")->isChecked());
    // Chosen again in edit mode it changes nothing.
    chooseMenuItem("Liste änderbar");
    QVERIFY(m_window->IsSentenceListEditable());
    // A double click edits in edit mode and transfers nothing.
    const QRect rect = list()->visualItemRect(list()->item(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));

    chooseMenuItem("Liste nicht änderbar");
    QVERIFY(!m_window->IsSentenceListEditable());
    QCOMPARE(popupsEnabled(), QList<bool>({true, true, true}));
    QVERIFY(menuItem("Liste nicht änderbar")->isChecked());
    QVERIFY(!m_window->focusWidget() || !m_window->focusWidget()->hasFocus());
    // Chosen in normal mode it enables the pop-ups again and clears the focus.
    classes->setEnabled(false);
    control<QWidget>("PrenameEditField")->setFocus();
    chooseMenuItem("Liste nicht änderbar");
    QVERIFY(classes->isEnabled());
    QVERIFY(!control<QWidget>("PrenameEditField")->hasFocus());
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::leavingTheListPageEndsEditMode() {
    QVERIFY(openWindow());
    auto* tabs = control<QTabWidget>("TabPanel1");
    chooseMenuItem("Liste änderbar");
    tabs->setCurrentIndex(1);
    QVERIFY(!m_window->IsSentenceListEditable());
    QVERIFY(menuItem("Liste nicht änderbar")->isChecked());
    QVERIFY(control<QComboBox>("ClassesPopupMenu")->isEnabled());
    // A fill of the list (another level) ends it too.
    tabs->setCurrentIndex(0);
    chooseMenuItem("Liste änderbar");
    control<KVListBox>("SubCatSectionListBox")->setCurrentRow(1);
    QVERIFY(!m_window->IsSentenceListEditable());
    QCOMPARE(rows(list()), withEmptyRows({"drei"}));
}

void SentenceWindowEditingTest::preferencesItemKeepsTheModeMarked() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, "X");
    QVERIFY(editor);
    // The settings may replace the database: the open edit is saved before they show.
    chooseMenuItem("Voreinstellungen...");
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("aX\nb\nc"));
    QVERIFY(m_window->IsSentenceListEditable());
    QVERIFY(menuItem("Liste änderbar")->isChecked());
    QVERIFY(!menuItem("Voreinstellungen...")->isChecked());

    chooseMenuItem("Liste nicht änderbar");
    chooseMenuItem("Voreinstellungen...");
    QVERIFY(menuItem("Liste nicht änderbar")->isChecked());
    QVERIFY(m_services->shown.isEmpty());
}

// The list looks editable, and a note beside it says so, exactly while edit mode lasts: a click
// on another category ends it without a word, and the next double click transfers.
void SentenceWindowEditingTest::editModeIsMarkedWhileItLasts_data() {
    QTest::addColumn<QString>("endedBy");
    QTest::newRow("menu item") << "menu";
    QTest::newRow("another category clicked") << "category";
    QTest::newRow("another page") << "page";
}

void SentenceWindowEditingTest::editModeIsMarkedWhileItLasts() {
    QFETCH(QString, endedBy);
    QVERIFY(openWindow());
    auto* note = control<QLabel>("EditModeNote");
    const QColor plain = list()->palette().color(QPalette::Base);
    QVERIFY(!note->isVisible());

    chooseMenuItem("Liste änderbar");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Liste änderbar"));
    QVERIFY(list()->palette().color(QPalette::Base) != plain);
    QVERIFY(list()->palette().color(QPalette::AlternateBase) != plain);

    if (endedBy == QLatin1String("menu"))
        chooseMenuItem("Liste nicht änderbar");
    else if (endedBy == QLatin1String("category"))
        clickRow(control<KVListBox>("SubCatListBox"), 1);
    else
        control<QTabWidget>("TabPanel1")->setCurrentIndex(2);
    QVERIFY(!m_window->IsSentenceListEditable());
    QVERIFY(!note->isVisible());
    QCOMPARE(list()->palette().color(QPalette::Base), plain);
}

void SentenceWindowEditingTest::editRoundTrip_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("apostrophes") << 0 << "Er's 'gut'); DROP TABLE Saetze; --"
                                 << QStringList({"Er's 'gut'); DROP TABLE Saetze; --", "b", "c"});
    QTest::newRow("form spans") << 1 << "#Er/Sie# arbeitet #gut/gut# mit, _."
                                << QStringList({"a", "#Er/Sie# arbeitet #gut/gut# mit, _.", "c"});
    QTest::newRow("first empty row adds a variant") << 3 << "neu" << QStringList({"a", "b", "c", "neu"});
    QTest::newRow("empty row below the empty rows")
        << 5 << "weit unten" << QStringList({"a", "b", "c", "", "", "weit unten"});
    QTest::newRow("decimal stays text") << 2 << "1.50" << QStringList({"a", "b", "1.50"});
    QTest::newRow("10000 chars") << 0
                                 << QString(10000, QLatin1Char('x')).replace(5000, 3, QStringLiteral("äö#"))
                                 << QStringList();
}

void SentenceWindowEditingTest::editRoundTrip() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    if (expected.isEmpty())
        expected = QStringList({typed, "b", "c"});

    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = startEdit(row);
    QVERIFY(editor);
    editor->selectAll();
    // Typed (ASCII) or pasted: both are the teacher's changes.
    if (typed.size() < 100)
        QTest::keyClicks(editor, typed);
    else
        editor->insert(typed);
    complete(editor);

    const QString text = expected.join(QLatin1Char('\n'));
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored(text));
    QCOMPARE(rows(list()).mid(0, expected.size()), expected);
    QVERIFY(m_services->shown.isEmpty());

    reload();
    QCOMPARE(rows(list()), withEmptyRows(expected));
    QCOMPARE(
        m_app->GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 1, false, false),
        text);
}

void SentenceWindowEditingTest::umlautsTypedRoundTrip() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = startEdit(1);
    QVERIFY(editor);
    editor->selectAll();
    const QString typed = QStringLiteral("Größe: Äpfel, Übung, ß");
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(editor->text(), typed);
    complete(editor);
    reload();
    QCOMPARE(rows(list()), withEmptyRows({"a", typed, "c"}));
}

void SentenceWindowEditingTest::emptiedRowsAndClearedList() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    // An emptied row between variants stays as an empty line.
    QLineEdit* editor = startEdit(1);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    complete(editor);
    QCOMPARE(storedBytes(m_path, "Sentences", 1), QByteArray("a\r\rc"));
    reload();
    QCOMPARE(rows(list()), withEmptyRows({"a", "", "c"}));

    // Emptying the other rows too writes the empty text.
    chooseMenuItem("Liste änderbar");
    for (int row : {0, 2}) {
        editor = startEdit(row);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        complete(editor);
    }
    QCOMPARE(storedBytes(m_path, "Sentences", 1), QByteArray());
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::focusLossCompletesTheEdit() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, "1");
    QVERIFY(editor);
    control<QWidget>("PrenameEditField")->setFocus();
    QTRY_COMPARE(storedBytes(m_path, "Sentences", 1), asStored("a1\nb\nc"));

    // So does clicking another row of the list.
    editor = typeInto(1, "2");
    QVERIFY(editor);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(list()->item(2)).center());
    QTRY_COMPARE(storedBytes(m_path, "Sentences", 1), asStored("a1\nb2\nc"));
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::escapeAndUnchangedCellWriteNothing() {
    QVERIFY(openWindow());
    // Read-only: any write attempt would be reported, so silence shows that nothing was written.
    QVERIFY(useReadOnlyDatabase());

    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = startEdit(0);
    QVERIFY(editor);
    complete(editor);
    editor = typeInto(1, "verworfen");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->pHasDirtyCell);
    chooseMenuItem("Liste nicht änderbar");
    QCOMPARE(rows(list()), withEmptyRows({"a", "b", "c"}));
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

void SentenceWindowEditingTest::pendingEditLandsInItsOwnBlock_data() {
    QTest::addColumn<bool>("byClick");
    QTest::newRow("teacher clicks another level") << true;
    QTest::newRow("program selects another level") << false;
}

void SentenceWindowEditingTest::pendingEditLandsInItsOwnBlock() {
    QFETCH(bool, byClick);
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(3, "vier");
    QVERIFY(editor);
    auto* levels = control<KVListBox>("SubCatSectionListBox");
    if (byClick)
        QTest::mouseClick(levels->viewport(), Qt::LeftButton, {},
                          levels->visualItemRect(levels->item(1)).center());
    else
        levels->setCurrentRow(1);

    QTRY_COMPARE(levels->selectedRow(), 1);
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc\nvier"));
    QCOMPARE(storedBytes(m_path, "Sentences", 2), QByteArray("drei"));
    QCOMPARE(rows(list()), withEmptyRows({"drei"}));
    QVERIFY(!m_window->IsSentenceListEditable());
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::leavingEditModeSavesThePendingEdit() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, "Z");
    QVERIFY(editor);
    // The menu button takes no focus: the edit is still open when the item runs.
    chooseMenuItem("Liste nicht änderbar");
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("aZ\nb\nc"));

    chooseMenuItem("Liste änderbar");
    editor = typeInto(1, "Y");
    QVERIFY(editor);
    control<QTabWidget>("TabPanel1")->setCurrentIndex(2);
    QTRY_COMPARE(storedBytes(m_path, "Sentences", 1), asStored("aZ\nbY\nc"));
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::readOnlyDatabaseIsReported() {
    QVERIFY(openWindow());
    QVERIFY(useReadOnlyDatabase());

    chooseMenuItem("Liste änderbar");
    QVERIFY(editRow(1, "nicht gespeichert"));
    QTRY_COMPARE(failures(), 1);
    QVERIFY(m_services->shown.last().text.contains(QStringLiteral("schreibgeschützt")));
    QCOMPARE(m_services->shown.last().kind, QStringLiteral("oksheet"));
    // What was typed is not lost with the refill: the message holds it, to be copied.
    QVERIFY2(m_services->shown.last().text.endsWith(
                 QStringLiteral("Stand.\n\nNicht gespeichert wurde:\na\nbnicht gespeichert\nc")),
             qPrintable(m_services->shown.last().text));
    // The list shows what the database holds, and stays editable.
    QCOMPARE(rows(list()), withEmptyRows({"a", "b", "c"}));
    QVERIFY(m_window->IsSentenceListEditable());
    QVERIFY(startEdit(0));

    // Neither the refill nor what follows saves again.
    chooseMenuItem("Liste nicht änderbar");
    control<KVListBox>("SubCatSectionListBox")->setCurrentRow(1);
    control<KVListBox>("SubCatSectionListBox")->setCurrentRow(0);
    QCOMPARE(failures(), 1);
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));

    // An edit still open when another level is chosen: told once, and the new level shows.
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, "offen");
    QVERIFY(editor);
    control<KVListBox>("SubCatSectionListBox")->setCurrentRow(1);
    QCOMPARE(failures(), 2);
    QCOMPARE(rows(list()), withEmptyRows({"drei"}));
    QVERIFY(!m_window->IsSentenceListEditable());
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));
}

void SentenceWindowEditingTest::ambiguousBlockIsReported() {
    m_app->pPrefs->SetLastClass(3);
    QVERIFY(openWindow());
    auto* supers = control<KVListBox>("SuperCatListBox");
    supers->setCurrentRow(supers->row(supers->findItems("Sozialverhalten", Qt::MatchExactly).first()));
    QCOMPARE(rows(list()), withEmptyRows({"erste"}));
    chooseMenuItem("Liste änderbar");
    QVERIFY(editRow(0, "!"));
    QTRY_COMPARE(failures(), 1);
    QVERIFY(m_services->shown.last().text.contains(QStringLiteral("nicht genau einmal")));
    QCOMPARE(rows(list()), withEmptyRows({"erste"}));
    QCOMPARE(storedBytes(m_path, "Sentences", 4), QByteArray("erste"));
    QCOMPARE(storedBytes(m_path, "Sentences", 5), QByteArray("zweite"));
}

void SentenceWindowEditingTest::duNoticeIsNeverSaved() {
    m_app->pPrefs->SetUseDu(true);
    QVERIFY(openWindow());
    QCOMPARE(rows(list()), withEmptyRows({kNotice}));
    chooseMenuItem("Liste änderbar");
    QVERIFY(editRow(1, "Du arbeitest mit."));
    QCOMPARE(storedBytes(m_path, "DuSentences", 1), QByteArray("Du arbeitest mit."));
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));
    // The notice row stays on show; the next completed edit still leaves it out.
    QVERIFY(editRow(2, "Du hilfst."));
    QCOMPARE(storedBytes(m_path, "DuSentences", 1), asStored("Du arbeitest mit.\nDu hilfst."));

    reload();
    QCOMPARE(rows(list()), withEmptyRows({"Du arbeitest mit.", "Du hilfst."}));
    QVERIFY(m_services->shown.isEmpty());
}

void SentenceWindowEditingTest::editBegunOnAnotherDatabaseIsNotWritten() {
    QVERIFY(openWindow());
    const QString other = m_dir->filePath(QStringLiteral("Andere.vqd"));
    QVERIFY(QFile::copy(m_path, other));
    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, "falsch");
    QVERIFY(editor);
    // Another database replaces this one while the edit is open; the reload ends edit mode.
    QVERIFY(m_app->OpenSentenceDBwithName(other));
    m_window->getContent(1);
    QCOMPARE(failures(), 1);
    QCOMPARE(storedBytes(other, "Sentences", 1), asStored("a\nb\nc"));
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));
    QCOMPARE(rows(list()), withEmptyRows({"a", "b", "c"}));
}

// Two programs on one library show the same block, and the other one saves its change first. The
// later save of this window must not take that change away: nothing is written, the message says
// why and keeps what was typed, the list shows the block as stored, and a save from there goes.
void SentenceWindowEditingTest::otherProgramSavedTheBlockMeanwhile_data()
{
    QTest::addColumn<bool>("du");
    QTest::newRow("normal form") << false;
    QTest::newRow("Du form") << true;
}

void SentenceWindowEditingTest::otherProgramSavedTheBlockMeanwhile()
{
    QFETCH(bool, du);
    m_app->pPrefs->SetUseDu(du);
    const QString column = du ? QStringLiteral("DuSentences") : QStringLiteral("Sentences");
    const QString shown = du ? QStringLiteral("du drei") : QStringLiteral("drei");
    QVERIFY(openWindow());
    control<KVListBox>("SubCatSectionListBox")->setCurrentRow(1);
    QCOMPARE(rows(list()), withEmptyRows({shown}));
    chooseMenuItem("Liste änderbar");

    const QString theirs = shown + QStringLiteral("\nvom anderen Programm");
    QVERIFY(writeBlock(m_path, column, 2, theirs));

    QVERIFY(editRow(0, " hier"));
    QTRY_COMPARE(failures(), 1);
    const QString message = m_services->shown.last().text;
    QVERIFY2(message.contains(QStringLiteral("Ein anderes Programm hat diesen Satzbaustein inzwischen geändert")),
             qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Stand.\n\nNicht gespeichert wurde:\n") + shown + " hier"),
             qPrintable(message));
    QCOMPARE(storedBytes(m_path, column, 2), asStored(theirs));
    QCOMPARE(rows(list()), withEmptyRows(theirs.split(u'\n')));
    QVERIFY(m_window->IsSentenceListEditable());

    // From the block as stored, the window's saves go through again and keep the other's line.
    QVERIFY(editRow(0, " hier"));
    QVERIFY(editRow(2, "und noch einer"));
    QCOMPARE(storedBytes(m_path, column, 2), asStored(shown + " hier\nvom anderen Programm\nund noch einer"));
    QCOMPARE(failures(), 1);
    QCOMPARE(storedBytes(m_path, du ? "Sentences" : "DuSentences", 2), du ? QByteArray("drei") : QByteArray("du drei"));
}

// An empty row clicked, filled in edit mode and left selected is the row a name or sex change
// forms and a click on it takes, though its selection never changed.
void SentenceWindowEditingTest::rowFilledInEditModeIsFormed_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("first name typed") << "name";
    QTest::newRow("sex changed") << "sex";
    QTest::newRow("click on the row") << "click";
}

void SentenceWindowEditingTest::rowFilledInEditModeIsFormed()
{
    QFETCH(QString, then);
    QVERIFY(openWindow());
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* prename = control<QLineEdit>("PrenameEditField");
    if (then != QLatin1String("name"))
        prename->setText(QStringLiteral("Sören"));
    const int row = 5; // the third of the empty rows below "a", "b", "c"
    chooseMenuItem("Liste änderbar");
    clickRow(list(), row);
    QCOMPARE(field->toPlainText(), QString());
    doubleClickRow(list(), row);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->insert(QStringLiteral("_ malt gern.")); // pasted
    complete(editor);
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc\n\n\n_ malt gern."));
    // The field held only what the program formed of the empty row: it shows the row at once.
    QCOMPARE(field->toPlainText(), m_window->formForPupil(QStringLiteral("_ malt gern.")));
    chooseMenuItem("Liste nicht änderbar");
    QCOMPARE(list()->selectedRow(), row);

    if (then == QLatin1String("name")) {
        prename->setFocus();
        QTest::keyClicks(prename, QStringLiteral("S"));
        QTest::sendKeyEvent(QTest::Click, prename, Qt::Key_Odiaeresis, QStringLiteral("ö"), Qt::NoModifier);
        QTest::keyClicks(prename, QStringLiteral("ren"));
        QCOMPARE(prename->text(), QStringLiteral("Sören"));
    } else if (then == QLatin1String("sex")) {
        control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    } else {
        clickRow(list(), row);
    }
    const QString expected = QStringLiteral("Sören malt gern.");
    QCOMPARE(field->toPlainText(), expected);
    QCOMPARE(list()->selectedRow(), row);
    // "Übernehmen" hands on what the field shows.
    QCOMPARE(m_window->GetTransferSentence(), expected);
    QVERIFY(m_services->shown.isEmpty());
}

// The sentences collected into the transfer field are the ones the teacher picked, formed for
// every pupil typed afterwards. A colleague's copy of the library, or a row another program added
// at the top of the block, shows other sentences at those row numbers: they never replace what was
// picked. An edit here of a row changes the sentences picked from that very row: not those of the
// same row number in another library, nor those that stood there before the block moved down.
void SentenceWindowEditingTest::pickedSentenceStaysThePicked_data()
{
    QTest::addColumn<QString>("meanwhile"); // "", "other library" (", Du form"), "row added at the top"
    // "name": Ben typed; "sex": m chosen; "edit": row 1 collected, rewritten here, then Ben typed
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("expected");
    const QString none;
    const QString other = QStringLiteral("other library");
    const QString otherDu = QStringLiteral("other library, Du form");
    const QString added = QStringLiteral("row added at the top");
    const QString name = QStringLiteral("name");
    const QString sex = QStringLiteral("sex");
    const QString edit = QStringLiteral("edit");
    const QString forBen = QStringLiteral("Sie singt. Ben turnt.");
    const QString male = QStringLiteral("Er singt. Anna turnt.");
    const QString rewritten = QStringLiteral("Sie singt. Ben turnt. Sie singt laut.");
    QTest::newRow("picked row rewritten here") << none << edit << "Sie singt laut. Ben turnt. Sie singt laut.";
    QTest::newRow("other library, name typed") << other << name << forBen;
    QTest::newRow("other library, sex changed") << other << sex << male;
    QTest::newRow("other library, its row rewritten") << other << edit << rewritten;
    // The Du form chosen with it: the colleague's Du rows are no counterparts of what was picked.
    QTest::newRow("other library in the Du form, name typed") << otherDu << name << forBen;
    QTest::newRow("row added at the top, name typed") << added << name << forBen;
    QTest::newRow("row added at the top, sex changed") << added << sex << male;
    QTest::newRow("row added at the top, new row 1 rewritten") << added << edit << rewritten;
}

void SentenceWindowEditingTest::pickedSentenceStaysThePicked()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, then);
    QFETCH(QString, expected);
    const QString picked = QStringLiteral("_ malt gern.\n#Er/Sie# singt.\n_ turnt.");
    // A colleague's copy: the same category names, row 1 alike, the other rows not.
    const QString colleague = m_dir->filePath(QStringLiteral("Kollegin.vqd"));
    QVERIFY(QFile::copy(m_path, colleague));
    QVERIFY(writeBlock(colleague, "Sentences", 1, QStringLiteral("_ liest.\n#Er/Sie# singt.\n_ schreibt.")));
    QVERIFY(writeBlock(colleague, "DuSentences", 1, QStringLiteral("Du liest.\nDu singst.\nDu schreibst.")));
    QVERIFY(writeBlock(m_path, "Sentences", 1, picked));
    QVERIFY(openWindow());
    QCOMPARE(rows(list()), withEmptyRows(picked.split(u'\n')));
    auto* field = control<QPlainTextEdit>("SentenceFromListField");
    auto* prename = control<QLineEdit>("PrenameEditField");
    auto* sex = control<QComboBox>("SexPopupMenu");
    const auto collect = [this](int row) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list()->visualItemRect(list()->item(row)).center());
    };
    prename->setText(QStringLiteral("Anna"));
    sex->setCurrentIndex(1);
    clickRow(list(), 1);
    collect(2);
    const QString formed = QStringLiteral("Sie singt. Anna turnt.");
    QCOMPARE(field->toPlainText(), formed);

    if (meanwhile.startsWith(QLatin1String("other library"))) {
        const bool du = meanwhile.endsWith(QLatin1String("Du form"));
        m_app->pPrefs->SetUseDu(du);
        QVERIFY(m_app->OpenSentenceDBwithName(colleague));
        m_window->getContent(1);
        QCOMPARE(rows(list()).mid(0, 3), du ? QStringList({"Du liest.", "Du singst.", "Du schreibst."})
                                            : QStringList({"_ liest.", "#Er/Sie# singt.", "_ schreibt."}));
    } else if (meanwhile == QLatin1String("row added at the top")) {
        QVERIFY(writeBlock(m_path, "Sentences", 1, QStringLiteral("_ zeichnet.\n") + picked));
        auto* levels = control<KVListBox>("SubCatSectionListBox");
        levels->setCurrentRow(1);
        levels->setCurrentRow(0);
        QCOMPARE(rows(list()).mid(0, 3), QStringList({"_ zeichnet.", "_ malt gern.", "#Er/Sie# singt."}));
    }
    QCOMPARE(field->toPlainText(), formed);

    if (then == QLatin1String("sex")) {
        sex->setCurrentIndex(0);
    } else {
        if (then == QLatin1String("edit")) {
            // Row 1 as shown now is collected too, then rewritten with F2 (its selection stays).
            chooseMenuItem("Liste änderbar");
            collect(1);
            QCOMPARE(field->toPlainText(), formed + QLatin1Char(' ') + m_window->formForPupil(list()->item(1)->text()));
            QLineEdit* editor = startEdit(1);
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("#Er/Sie# singt laut."));
            complete(editor);
            chooseMenuItem("Liste nicht änderbar");
            QCOMPARE(list()->item(1)->text(), QStringLiteral("#Er/Sie# singt laut."));
        }
        prename->setFocus();
        prename->clear();
        QTest::keyClicks(prename, QStringLiteral("Ben"));
    }
    QCOMPARE(field->toPlainText(), expected);
    QCOMPARE(m_window->GetTransferSentence(), expected);
    QVERIFY2(m_services->shown.isEmpty(), qPrintable(m_services->texts().join(" | ")));
}

// "Du-Form" switched in the settings and back: a sentence keeps what was picked. It turns into its
// counterpart only while the row it was picked from still holds it (same file, block and row), and
// the way back gives the picked sentence again. Notices are no rows: never picked, nor counted.
void SentenceWindowEditingTest::duSwitchKeepsWhatWasPicked_data()
{
    QTest::addColumn<bool>("pickedInDu");
    QTest::addColumn<QString>("change");
    // The field after the change, after the Du form was switched, and after it was switched back.
    QTest::addColumn<QStringList>("field");
    // How often the teacher is asked about text changed by hand.
    QTest::addColumn<int>("asked");
    const QString anna = QStringLiteral("Anna arbeitet mit.");
    const QString du = QStringLiteral("Du arbeitest mit.");
    const QStringList annaStays{anna, anna, anna};
    const QStringList duStays{du, du, du};
    QTest::newRow("nothing changed") << false << "" << QStringList{anna, du, anna} << 0;
    QTest::newRow("nothing changed, picked in the Du form") << true << "" << QStringList{du, anna, du} << 0;
    QTest::newRow("row above removed by another program") << false << "row above removed" << annaStays << 0;
    QTest::newRow("Du row above removed by another program") << true << "row above removed" << duStays << 0;
    QTest::newRow("picked row rewritten by another program") << false << "picked row rewritten" << annaStays << 0;
    QTest::newRow("counterpart rewritten by another program")
        << false << "counterpart rewritten" << QStringList{anna, "Du arbeitest eifrig mit.", anna} << 0;
    QTest::newRow("library file replaced at the same path") << false << "file replaced" << annaStays << 0;
    QTest::newRow("notice row clicked") << true << "notice clicked" << QStringList{"", "", ""} << 0;
    QTest::newRow("rows added below the notice") << true << "rows below the notice" << QStringList{du, anna, du} << 0;
    QTest::newRow("picked row edited here")
        << false << "picked row edited" << QStringList{"Anna arbeitet gut mit.", du, "Anna arbeitet gut mit."} << 0;
    QTest::newRow("picked Du row edited here")
        << true << "picked row edited" << QStringList{"Du arbeitest gut mit.", anna, "Du arbeitest gut mit."} << 0;
    QTest::newRow("counterpart edited here")
        << false << "counterpart edited" << QStringList{"Du arbeitest gut mit.", anna, "Du arbeitest gut mit."} << 0;
    const QString byHand = anna + QStringLiteral(" Sehr schön.");
    QTest::newRow("picked row edited here, field changed by hand")
        << false << "picked row edited by hand" << QStringList{byHand, byHand, byHand} << 1;
}

void SentenceWindowEditingTest::duSwitchKeepsWhatWasPicked()
{
    QFETCH(bool, pickedInDu);
    QFETCH(QString, change);
    QFETCH(QStringList, field);
    QFETCH(int, asked);
    const QString sentences = QStringLiteral("_ hört zu.\n_ arbeitet mit.\n#Er/Sie# hilft gern.");
    const QString duSentences = QStringLiteral("Du hörst zu.\nDu arbeitest mit.\nDu hilfst gern.");
    const bool noDuRows = change.startsWith(QLatin1String("notice")) || change.startsWith(QLatin1String("rows below"));
    QVERIFY(writeBlock(m_path, "Sentences", 1, sentences));
    QVERIFY(writeBlock(m_path, "DuSentences", 1, noDuRows ? QString() : duSentences));
    m_app->pPrefs->SetUseDu(pickedInDu);
    m_app->pPrefs->SetSentencesDBName(m_path);
    QVERIFY(openWindow());
    auto* transferField = control<QPlainTextEdit>("SentenceFromListField");
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Anna"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    const QString pickedColumn = pickedInDu ? QStringLiteral("DuSentences") : QStringLiteral("Sentences");
    const QString pickedText = pickedInDu ? duSentences : sentences;
    const auto rewriteRow1 = [this](QLineEdit* editor, const QString& text) {
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        complete(editor);
    };

    if (change == QLatin1String("notice clicked")) {
        QCOMPARE(rows(list()), withEmptyRows({kNotice}));
        clickRow(list(), 0);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list()->visualItemRect(list()->item(0)).center());
    } else if (change == QLatin1String("rows below the notice")) {
        // The block's first Du sentences typed below the notice: list row 2 is row 1 as stored.
        chooseMenuItem("Liste änderbar");
        QVERIFY(editRow(1, "Du malst gern."));
        QVERIFY(editRow(2, "Du arbeitest mit."));
        chooseMenuItem("Liste nicht änderbar");
        QCOMPARE(storedBytes(m_path, "DuSentences", 1), asStored("Du malst gern.\nDu arbeitest mit."));
        clickRow(list(), 2);
    } else {
        clickRow(list(), 1);
    }

    if (change == QLatin1String("row above removed")) {
        QVERIFY(writeBlock(m_path, pickedColumn, 1, pickedText.section(u'\n', 1)));
    } else if (change == QLatin1String("picked row rewritten")) {
        QVERIFY(writeBlock(m_path, pickedColumn, 1, QString(pickedText).replace(" mit.", " gut mit.")));
    } else if (change == QLatin1String("counterpart rewritten")) {
        QVERIFY(writeBlock(m_path, "DuSentences", 1, QString(duSentences).replace(" mit.", " eifrig mit.")));
    } else if (change == QLatin1String("file replaced")) {
        // A colleague's copy put in its place, as a sync tool does: other rows at the same numbers.
        const QString copy = m_dir->filePath(QStringLiteral("Kopie.vqd"));
        QVERIFY(QFile::copy(m_path, copy));
        QVERIFY(writeBlock(copy, "Sentences", 1, QStringLiteral("_ liest vor.\n_ rechnet.")));
        QVERIFY(writeBlock(copy, "DuSentences", 1, QStringLiteral("Du liest vor.\nDu rechnest.")));
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_path).constData()), 0);
    } else if (change.startsWith(QLatin1String("picked row edited"))) {
        if (change.endsWith(QLatin1String("by hand"))) {
            transferField->moveCursor(QTextCursor::End);
            transferField->insertPlainText(QStringLiteral(" Sehr schön.")); // pasted
        }
        chooseMenuItem("Liste änderbar");
        rewriteRow1(startEdit(1),
                    pickedInDu ? QStringLiteral("Du arbeitest gut mit.") : QStringLiteral("_ arbeitet gut mit."));
        chooseMenuItem("Liste nicht änderbar");
    } else if (change == QLatin1String("counterpart edited")) {
        switchDuFormInSettings();
        QCOMPARE(transferField->toPlainText(), QStringLiteral("Du arbeitest mit."));
        chooseMenuItem("Liste änderbar");
        rewriteRow1(startEdit(1), QStringLiteral("Du arbeitest gut mit."));
        chooseMenuItem("Liste nicht änderbar");
    }
    QCOMPARE(transferField->toPlainText(), field.at(0));
    // "Übernehmen" hands on what the field shows.
    QCOMPARE(m_window->GetTransferSentence(), field.at(0));

    switchDuFormInSettings();
    QCOMPARE(transferField->toPlainText(), field.at(1));
    switchDuFormInSettings();
    QCOMPARE(transferField->toPlainText(), field.at(2));

    QStringList others;
    int questions = 0;
    for (const FakePlatformServices::Shown& shown : m_services->shown) {
        if (shown.header == QStringLiteral("Der Text unter der Satzliste wurde von Hand geändert."))
            ++questions;
        else if (shown.header != QStringLiteral("ACHTUNG!")) // the warning that comes with ticking "Du-Form"
            others << shown.text;
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(" | ")));
    QCOMPARE(questions, asked);
}

void SentenceWindowEditingTest::sampleDatabaseRoundTrip() {
    const QString sample = QStringLiteral(KV_BINARY_DIR) + QStringLiteral("/Formulierungshilfen.vqd");
    if (!QFile::exists(sample))
        QSKIP("the sample database is not built");
    m_path = m_dir->filePath(QStringLiteral("Kopie.vqd"));
    QVERIFY(QFile::copy(sample, m_path));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(m_app->OpenSentenceDBwithName(m_path));
    QVERIFY(openWindow());
    const QStringList before = rows(list());
    QVERIFY(!before.first().isEmpty());

    chooseMenuItem("Liste änderbar");
    QLineEdit* editor = typeInto(0, " (ergaenzt)");
    QVERIFY(editor);
    const QString changed = editor->text();
    complete(editor);
    QVERIFY(m_services->shown.isEmpty());

    reload();
    QStringList expected = before;
    expected[0] = changed;
    QCOMPARE(rows(list()), expected);
}

// Another program locks the library while the teacher edits: the save fails and names the lock,
// the reload fails on the same lock and says so, and once the lock has ended nothing typed into
// that list can replace the stored block.
void SentenceWindowEditingTest::lockedLibraryNeverLosesTheBlock() {
    QVERIFY(openWindow());
    chooseMenuItem("Liste änderbar");
    auto lock = std::make_unique<ForeignLock>(m_path);
    QVERIFY(lock->isLocked());
    QVERIFY(editRow(1, "X"));
    QTRY_COMPARE(failures(), 1);
    const QString message = m_services->shown.last().text;
    QVERIFY2(message.contains(QStringLiteral("anderes Programm")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("Auch der gespeicherte Stand kann gerade nicht gelesen werden")));
    QVERIFY2(message.endsWith(QStringLiteral("aus.\n\nNicht gespeichert wurde:\na\nbX\nc")), qPrintable(message));
    QVERIFY(rows(list()).first().startsWith(kUnread));
    QVERIFY(rows(list()).first().contains(QStringLiteral("anderes Programm")));
    // The notice runs over the lines it needs, at the list's width as it was and narrowed, and the
    // empty rows after it start below it.
    const QSize listSize = list()->size();
    for (const int width : {listSize.width(), listSize.width() / 2}) {
        list()->resize(width, listSize.height());
        const QRect notice = list()->visualItemRect(list()->item(0));
        QVERIFY2(notice.height() > 2 * list()->fontMetrics().lineSpacing(), qPrintable(QString::number(width)));
        QVERIFY2(list()->visualItemRect(list()->item(1)).top() > notice.bottom(), qPrintable(QString::number(width)));
    }
    list()->resize(listSize);

    lock->release();
    QVERIFY(editRow(1, "Ein neuer Satz."));
    QTRY_COMPARE(failures(), 2);
    QVERIFY(m_services->shown.last().text.contains(QStringLiteral("keinem Satzbaustein")));
    QVERIFY2(m_services->shown.last().text.endsWith(QStringLiteral("\n\nNicht gespeichert wurde:\nEin neuer Satz.")),
             qPrintable(m_services->shown.last().text));
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));
    QVERIFY(rows(list()).first().startsWith(kUnread));

    // Chosen anew, the level shows the stored block again, and it can be edited.
    auto* levels = control<KVListBox>("SubCatSectionListBox");
    levels->setCurrentRow(1);
    levels->setCurrentRow(0);
    QCOMPARE(rows(list()), withEmptyRows({"a", "b", "c"}));
    chooseMenuItem("Liste änderbar");
    QVERIFY(editRow(1, "Y"));
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nbY\nc"));
    QCOMPARE(failures(), 2);
}

// The same on the way through the lists: a level read while the library is locked says so and
// names no block, a failed category read leaves the lists as they were, and so does a class change.
void SentenceWindowEditingTest::lockedLibraryWhileChoosing() {
    QVERIFY(openWindow());
    auto* levels = control<KVListBox>("SubCatSectionListBox");
    auto* subs = control<KVListBox>("SubCatListBox");
    auto* supers = control<KVListBox>("SuperCatListBox");
    const QStringList levelRows = rows(levels);
    const QStringList subRows = rows(subs);
    const QStringList superRows = rows(supers);
    QCOMPARE(subRows, QStringList({"Beteiligung", "Ausdauer"}));

    ForeignLock lock(m_path);
    QVERIFY(lock.isLocked());
    levels->setCurrentRow(1);
    QCOMPARE(rows(list()).size(), 1);
    QVERIFY(rows(list()).first().startsWith(kUnread));
    subs->setCurrentRow(1);
    QCOMPARE(rows(levels), levelRows);
    QVERIFY(!m_window->getContent(2));
    QCOMPARE(rows(supers), superRows);
    QCOMPARE(rows(subs), subRows);
    QVERIFY(rows(list()).first().startsWith(kUnread));
    QVERIFY(m_services->shown.isEmpty());

    lock.release();
    chooseMenuItem("Liste änderbar");
    // The notice row takes no edit at all.
    QVERIFY(!startEdit(0));
    QCOMPARE(failures(), 0);
    QCOMPARE(storedBytes(m_path, "Sentences", 1), asStored("a\nb\nc"));
    QCOMPARE(storedBytes(m_path, "Sentences", 2), QByteArray("drei"));
    QCOMPARE(storedBytes(m_path, "Sentences", 3), QByteArray("aus"));
}

QTEST_MAIN(SentenceWindowEditingTest)
#include "tst_sentencewindow_editing.moc"

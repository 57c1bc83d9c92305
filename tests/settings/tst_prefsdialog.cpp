// The settings window: opening from the settings, the save sequence with its one or two writes of
// the preferences file, the database reopen (and its failures), and what "Abbrechen" keeps.
#include "App.h"
#include "FakePlatformServices.h"
#include "FormScale.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "PrefsDialog.h"
#include "SafeSave.h"
#include "SentenceDatabase.h"
#include "SentenceWindow.h"
#include "SentenceWindowLink.h"
#include "SmallDisk.h"
#include "StoreFixture.h"
#include "TargetNameView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

const QStringList kFonts{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};

// Built anew at each call from the folder and current file name, so it follows HOME or
// XDG_CONFIG_HOME while MovedHome or ConfigHome is alive; fullDiskKeepsTheWindowOpen checks that
// the path moved onto the small disk.
QString prefsPath()
{
    return QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName());
}

// The preferences file as key -> value; empty when there is none.
QMap<QString, QString> prefsFile()
{
    // Stays empty if the file can't be opened, so a missing file reads as no keys at all rather
    // than as a failure.
    QMap<QString, QString> values;
    QFile file(prefsPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    // Blank lines are skipped. Each key is the text before the first '=' and the value is all that
    // follows, so "A=b=c" gives key "A", value "b=c". A line without '=' becomes a key with an
    // empty value, and a repeated key keeps its later value, because QMap::insert replaces.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return values;
}

// QIcon has no equality operator, so both icons are rendered at 16x16 and the images compared
// pixel by pixel; true only when the button shows exactly the lock picture chosen by locked.
bool showsLock(const QAbstractButton* button, bool locked)
{
    const QIcon expected(locked ? Pictures::closeLock() : Pictures::openlock());
    return button->icon().pixmap(QSize(16, 16)).toImage() == expected.pixmap(QSize(16, 16)).toImage();
}

// The sentence window as the settings window sees it: a log of the calls, the preferences file as
// it stood at the list-font refresh (after the first write) and at the reload (after the second).
class FakeSentenceWindow final : public SentenceWindowLink
{
public:
    // The lock button is a child of the member window, so it is deleted with the fake; the object
    // name lets code search for it by name.
    FakeSentenceWindow()
    {
        lock = new QToolButton(&window);
        lock->setObjectName(QStringLiteral("LockBevelButton"));
    }
    QWidget* widget() override { return &window; }
    // Logs the class number, which init sets to 3, so saveSequence expects "getContent 3". It also
    // keeps the preferences file as it stands at the reload.
    bool getContent(int classNo) override
    {
        calls << QStringLiteral("getContent %1").arg(classNo);
        fileAtReload = prefsFile();
        // The settings window is out of the way before the class reloads.
        settingsShownAtReload = false;
        // Any visible PrefsDialog among the top-level widgets sets the flag; saveSequence requires
        // it false, so the dialog must be hidden before the class reloads.
        for (QWidget* w : QApplication::topLevelWidgets())
            settingsShownAtReload |= qobject_cast<PrefsDialog*>(w) && w->isVisible();
        return true;
    }
    void ShowTargetProcessName() override { calls << QStringLiteral("ShowTargetProcessName"); }
    void ShowBusyGettingTargetName() override {}
    // The file snapshot taken here is what saveSequence checks as the first write; the hook then
    // runs, which lets fullDiskKeepsTheWindowOpen fill the disk so only the second write fails.
    void UpdateListFont() override
    {
        calls << QStringLiteral("UpdateListFont");
        fileAfterFirstWrite = prefsFile();
        if (afterFirstWrite)
            afterFirstWrite();
    }
    void updateSentence2Number() override { calls << QStringLiteral("updateSentence2Number"); }
    // Records the database connected at this moment, or an empty string when none is connected;
    // saveSequence expects the old library, so the pending edit is saved before the connection is
    // swapped.
    void savePendingSentenceEdit() override
    {
        const App* app = App::instance();
        // The edit must still reach the database it was begun on.
        editSavedInto =
            app->pSentenceDB && app->pSentenceDB->isConnected() ? app->pSentenceDB->databaseFile() : QString();
        calls << QStringLiteral("savePendingSentenceEdit");
    }

    QWidget window;
    QToolButton* lock = nullptr;
    QStringList calls;
    QString editSavedInto;
    // Starts true, so only a getContent call that finds no visible settings window clears it.
    bool settingsShownAtReload = true;
    // Snapshot from UpdateListFont, i.e. after the first write of a save.
    QMap<QString, QString> fileAfterFirstWrite;
    QMap<QString, QString> fileAtReload;
    // Runs between the two writes of a save.
    std::function<void()> afterFirstWrite;
};

// HOME, and with it the test-mode preferences folder, points elsewhere while this lives.
class MovedHome
{
public:
    // Keeps the old HOME and makes the new folder before pointing HOME at it; the destructor puts
    // the old value back. Copying is deleted so the restore runs once.
    explicit MovedHome(const QString& home) : m_old(qgetenv("HOME"))
    {
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
    }
    ~MovedHome() { qputenv("HOME", m_old); }
    MovedHome(const MovedHome&) = delete;
    MovedHome& operator=(const MovedHome&) = delete;

private:
    QByteArray m_old;
};

// The settings folder as a real start finds it, through XDG_CONFIG_HOME instead of the test folder.
class ConfigHome
{
public:
    // Test mode is switched off so QStandardPaths reads XDG_CONFIG_HOME as a normal start would;
    // the destructor unsets the variable if it was unset before, and turns test mode back on as
    // initTestCase left it.
    explicit ConfigHome(const QString& folder) : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigHome()
    {
        if (m_old.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_old);
        QStandardPaths::setTestModeEnabled(true);
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    QByteArray m_old;
};

// A rating window as the shell finds it: a top-level window with a lock button.
class FakeRatingWindow final : public QWidget, public TargetNameView
{
public:
    // The lock button is a child widget, so it dies with the window; lockButton hands it out for
    // the App to set its icon.
    FakeRatingWindow() { lock = new QToolButton(this); }
    void ShowTargetProcessName() override {}
    QAbstractButton* lockButton() override { return lock; }
    QToolButton* lock = nullptr;
};

} // namespace

// QTest runs each private slot as a test, calling init before and cleanup after each one and once
// per row of the matching _data slot; every test therefore starts with a fresh App, temporary
// folder and library, and no preferences file.
class TestPrefsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingShowsTheSettings_data();
    void openingShowsTheSettings();
    void fontRows_data();
    void fontRows();
    void sizeFromThePreferencesFile_data();
    void sizeFromThePreferencesFile();
    void saveSequence_data();
    void saveSequence();
    void fullDiskKeepsTheWindowOpen_data();
    void fullDiskKeepsTheWindowOpen();
    void folderThatCannotBeMadeKeepsTheWindowOpen();
    void failedReopenKeepsTheOpenDatabase_data();
    void failedReopenKeepsTheOpenDatabase();
    void readOnlyDatabaseWarnsAndOpens();
    void cancelKeepsOnlyTheChosenTarget_data();
    void cancelKeepsOnlyTheChosenTarget();
    void duWarningOnlyOnTheTeachersClick();
    void accessorBuildsTheWindowAnew();
    void sentenceWindowReloadsTheNewLibrary();
    void laidOutAtThePhysicalSize();
    void libraryPathKeepsTheFileName_data();
    void libraryPathKeepsTheFileName();
    void connectionTypesDescribeTheClipboard_data();
    void connectionTypesDescribeTheClipboard();

private:
    PrefsDialog* open(const QStringList& fonts = kFonts);
    // Looks a control up by object name anywhere under the dialog; a missing name aborts the whole
    // run with qFatal instead of going on with a null pointer.
    template <typename T> T* control(const char* name) const
    {
        T* c = m_dialog->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("control %s missing", name);
        return c;
    }
    // A library with one super category of its own, so the reload can be told apart.
    QString otherLibrary(const QString& fileName);
    // A real mouse click on "Sichern", so the button's click handling runs as for the teacher.
    void save() { QTest::mouseClick(control<QPushButton>("SaveButton"), Qt::LeftButton); }
    // Return is "Sichern", wherever the focus is.
    void saveByReturn() { QTest::keyClick(control<QComboBox>("FSizePopupMenu"), Qt::Key_Return); }
    // Lets a closed window be deleted; true when it is gone.
    bool dialogGone()
    {
        // A dialog closed with deleteLater is only destroyed when deferred deletes are delivered;
        // the QPointer then becomes null. Without this call a closed dialog would still count as
        // present.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_dialog.isNull();
    }

    // Each member is reset in cleanup in a set order: dialog, windows, App, services, then the
    // temporary folder holding the library.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<App> m_app;
    std::unique_ptr<FakeSentenceWindow> m_sentence;
    std::unique_ptr<FakeRatingWindow> m_rating;
    // A QPointer, so the test sees when the dialog deletes itself and cleanup's delete is harmless
    // on null.
    QPointer<PrefsDialog> m_dialog;
    QString m_library; // the open library, outside the program's folder
};

void TestPrefsDialog::initTestCase()
{
    // With test mode on, the preferences folder lies under the test-mode locations rather than the
    // user's own settings.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPrefsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A preferences file left by an earlier test would leak into this one;
    // cancelKeepsOnlyTheChosenTarget checks that no file exists after a cancel.
    QFile::remove(prefsPath());
    m_services = std::make_unique<FakePlatformServices>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();
    m_library = m_dir->filePath(QStringLiteral("bisher.vqd"));
    // The library is built inside the temporary folder, so it lies outside the program's folder
    // and the dialog keeps its full path.
    QVERIFY(buildStoreFixture(m_library));
    m_app->pPrefs->SetSentencesDBName(m_library);
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("writer"));
    m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("wrtr"));
    // Class 3 is what the save's reload is expected to ask for ("getContent 3").
    m_app->pPrefs->SetLastClass(3);
    QVERIFY(m_app->OpenSentenceDBwithName(m_library));
    m_sentence = std::make_unique<FakeSentenceWindow>();
    m_rating = std::make_unique<FakeRatingWindow>();
    // The App reaches the sentence window only through this accessor; the lambda hands back the
    // fake, so every call the dialog makes on the sentence window lands in its log.
    App::setSentenceWindowAccessor([this]() -> SentenceWindowLink* { return m_sentence.get(); });
    // Both lock buttons are handed to the App, so the lock checks after a save or a target choice
    // can look at the sentence window's button and the rating window's button.
    m_app->SetLinkLock(m_sentence->lock, false);
    m_app->SetLinkLock(m_rating->lock, false);
}

void TestPrefsDialog::cleanup()
{
    // Deleting through a null QPointer does nothing, so tests whose dialog is already gone need no
    // special case.
    delete m_dialog;
    if (SentenceWindow::exists())
        delete SentenceWindow::instance();
    // Cleared before m_sentence is reset, so no accessor is left returning a deleted window.
    App::setSentenceWindowAccessor({});
    m_rating.reset();
    m_sentence.reset();
    m_app.reset();
    m_services.reset();
    // The temporary folder, and with it the library file, goes last, after the App that had it
    // open.
    m_dir.reset();
}

PrefsDialog* TestPrefsDialog::open(const QStringList& fonts)
{
    // Built with the given font list; qWaitForWindowExposed returns false if the window never
    // maps, and open then returns nullptr so QVERIFY(open()) fails the test.
    m_dialog = new PrefsDialog(fonts);
    m_dialog->show();
    return QTest::qWaitForWindowExposed(m_dialog) ? m_dialog.data() : nullptr;
}

QString TestPrefsDialog::otherLibrary(const QString& fileName)
{
    // A second library in the temporary folder with exactly one super category, "Neue
    // Oberkategorie", which sentenceWindowReloadsTheNewLibrary uses to tell the reload apart from
    // the fixture.
    const QString path = m_dir->filePath(fileName);
    auto db =
        SentenceSchema::createDatabase(path, true, true, true, true, [](const QString& e) { QFAIL(qPrintable(e)); });
    // An empty path means creation failed; callers check for it, as saveSequence does.
    if (!db)
        return {};
    SentenceImport(*db, [](const QString&) {}).InsertDBRec("Neue Oberkategorie", "K", "S", 1, 1, 10, 1, "neu", "");
    return path;
}

void TestPrefsDialog::openingShowsTheSettings_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("generic");
    QTest::addColumn<bool>("du");
    // Each row names the radio button that should be checked; a value the dialog doesn't know
    // leaves both unchecked.
    QTest::newRow("application-specific") << "ConectCustom" << true << false << false;
    QTest::newRow("general, Du form") << "ConnectGeneric" << false << true << true;
    QTest::newRow("unknown value") << "Sonstwas" << false << false << false;
}

void TestPrefsDialog::openingShowsTheSettings()
{
    QFETCH(QString, connection);
    QFETCH(bool, custom);
    QFETCH(bool, generic);
    QFETCH(bool, du);
    PreferencesClass& prefs = *m_app->pPrefs;
    prefs.SetConnectionType(connection);
    prefs.SetUseDu(du);
    prefs.SetLinkLocked(true);
    // A bare file name, which the label is expected to show unchanged.
    prefs.SetSentencesDBName(QStringLiteral("Formulierungshilfen.vqd"));
    QVERIFY(open());

    QCOMPARE(control<QRadioButton>("CustomTransferRadioButton")->isChecked(), custom);
    QCOMPARE(control<QRadioButton>("GenericTransferRadioButton")->isChecked(), generic);
    QCOMPARE(control<QCheckBox>("UseDuCheckBox")->isChecked(), du);
    QCOMPARE(control<QLabel>("TargetProcessName")->text(), QStringLiteral("writer"));
    QCOMPARE(control<QLabel>("SentencesDBNameStaticText")->text(), QStringLiteral("Formulierungshilfen.vqd"));
    // The dialog holds its own copies of target, creator and lock, loaded from the preferences at
    // construction.
    QCOMPARE(m_dialog->pProcName, QStringLiteral("writer"));
    QCOMPARE(m_dialog->pProcCreator, QStringLiteral("wrtr"));
    QVERIFY(m_dialog->pLinkLocked);
    // Nothing has been chosen yet, so the library counts as unchanged.
    QVERIFY(!m_dialog->pDBChanged);
    // A stored Du form is no choice the teacher just made: no warning at opening.
    QVERIFY(m_services->shown.isEmpty());
    QVERIFY(m_dialog->isModal());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Voreinstellungen"));
}

void TestPrefsDialog::fontRows_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("selected");
    // Worked rows: "Gamma" is the third installed font, index 2; "Geneva" is not installed and
    // falls on index 3, the appended "System" row; with an empty font list index 0 is that
    // "System" row alone.
    QTest::newRow("first installed") << kFonts << "Alpha" << 0;
    QTest::newRow("last installed") << kFonts << "Gamma" << 2;
    QTest::newRow("not installed") << kFonts << "Geneva" << 3;
    QTest::newRow("System") << kFonts << "System" << 3;
    // With "Alpha" listed twice, index 2 (the later entry) must be selected; "beta" selecting
    // "Beta" at index 1 shows the match ignores case.
    QTest::newRow("named twice: the later") << QStringList{"Alpha", "Beta", "Alpha"} << "Alpha" << 2;
    QTest::newRow("case differs") << kFonts << "beta" << 1;
    QTest::newRow("no fonts at all") << QStringList{} << "Alpha" << 0;
    QStringList many;
    // Names "Familie 000" to "Familie 799", zero-padded to three digits, so the stored last family
    // sits at index 799 of 801 rows.
    for (int i = 0; i < 800; ++i)
        many << QStringLiteral("Familie %1").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("hundreds of families") << many << "Familie 799" << 799;
}

void TestPrefsDialog::fontRows()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, stored);
    QFETCH(int, selected);
    m_app->pPrefs->SetListFontName(stored);
    QVERIFY(open(installed));
    auto* fonts = control<QComboBox>("FontPopupMenu");
    // One row per installed family plus a closing "System" row.
    QCOMPARE(fonts->count(), installed.size() + 1);
    QCOMPARE(fonts->itemText(fonts->count() - 1), QStringLiteral("System"));
    QCOMPARE(fonts->currentIndex(), selected);
}

void TestPrefsDialog::sizeFromThePreferencesFile_data()
{
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<QString>("selected");
    // Sizes from the file: 10 and 24 are rows and get selected; 15, 0 and "abc" are not rows and
    // fall back to "8".
    QTest::newRow("10") << "10"
                        << "10";
    QTest::newRow("24, the last row") << "24"
                                      << "24";
    QTest::newRow("15, not a row") << "15"
                                   << "8";
    QTest::newRow("0") << "0"
                       << "8";
    QTest::newRow("abc") << "abc"
                         << "8";
}

void TestPrefsDialog::sizeFromThePreferencesFile()
{
    QFETCH(QString, inFile);
    QFETCH(QString, selected);
    QFile file(prefsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A minimal file holding only a version and the size under test; ReadPrefs then loads it into
    // a fresh preferences object before the dialog opens.
    file.write("Version=10.0\nListFontSize=" + inFile.toUtf8() + "\n");
    file.close();
    m_app->pPrefs = m_app->ReadPrefs();
    QVERIFY(open());
    auto* sizes = control<QComboBox>("FSizePopupMenu");
    // The size list has ten fixed rows, whatever the file says.
    QCOMPARE(sizes->count(), 10);
    QCOMPARE(sizes->currentText(), selected);
}

void TestPrefsDialog::saveSequence_data()
{
    // Columns: the Du form before, how often its box is clicked, whether a library is chosen,
    // whether a reopen is expected, and whether Return saves instead of the button.
    QTest::addColumn<bool>("duBefore");
    QTest::addColumn<int>("duClicks");
    QTest::addColumn<bool>("chooseLibrary");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("nothing else changed") << false << 0 << false << false << false;
    QTest::newRow("nothing else changed, Return") << false << 0 << false << false << true;
    QTest::newRow("Du form switched on") << false << 1 << false << true << false;
    QTest::newRow("Du form switched off") << true << 1 << false << true << true;
    // Two clicks leave the Du form as it was, so no second write and no reopen.
    QTest::newRow("Du form ticked and unticked") << false << 2 << false << false << false;
    QTest::newRow("library chosen") << false << 0 << true << true << false;
    QTest::newRow("library chosen, Du form switched") << false << 1 << true << true << false;
}

// Every field reaches the preferences file. The first write holds the old lock and Du form; only a
// Du change writes again, carrying both. A new library or Du form reopens and reloads the class.
void TestPrefsDialog::saveSequence()
{
    QFETCH(bool, duBefore);
    QFETCH(int, duClicks);
    QFETCH(bool, chooseLibrary);
    QFETCH(bool, reopen);
    QFETCH(bool, byReturn);
    m_app->pPrefs->SetUseDu(duBefore);
    // An odd click count flips the Du form: false with 1 click gives true, false with 2 clicks
    // stays false.
    const bool duAfter = duClicks % 2 ? !duBefore : duBefore;
    const QString chosen = otherLibrary(QStringLiteral("neu.vqd"));
    QVERIFY(!chosen.isEmpty());
    const SentenceDatabase* before = m_app->pSentenceDB.get();
    QVERIFY(open());

    // Three edits that reach the first write: connection, font and size.
    control<QRadioButton>("CustomTransferRadioButton")->click();
    control<QComboBox>("FontPopupMenu")->setCurrentText(QStringLiteral("Beta"));
    control<QComboBox>("FSizePopupMenu")->setCurrentText(QStringLiteral("14"));
    for (int i = 0; i < duClicks; ++i)
        QTest::mouseClick(control<QCheckBox>("UseDuCheckBox"), Qt::LeftButton);
    if (chooseLibrary) {
        // The fake file chooser answers with the queued path when "Datenbank wählen" is clicked.
        m_services->openFileAnswers.enqueue(chosen);
        QTest::mouseClick(control<QPushButton>("SelectDBButton"), Qt::LeftButton);
        QVERIFY(m_dialog->pDBChanged);
        // Outside the program's folder the library keeps its path.
        QCOMPARE(m_dialog->pSentencesDBName, chosen);
    }
    if (byReturn)
        saveByReturn();
    else
        save();

    const QString library = chooseLibrary ? chosen : m_library;
    const QMap<QString, QString> first = m_sentence->fileAfterFirstWrite;
    QCOMPARE(first.value("Connection"), QStringLiteral("ConectCustom"));
    QCOMPARE(first.value("ListFontName"), QStringLiteral("Beta"));
    QCOMPARE(first.value("ListFontSize"), QStringLiteral("14"));
    QCOMPARE(first.value("TargetProcessname"), QStringLiteral("writer"));
    QCOMPARE(first.value("TargetProcessCreator"), QStringLiteral("wrtr"));
    QCOMPARE(first.value("SentencesDBName"), library);
    QCOMPARE(first.value("LinkLocked"), QStringLiteral("false"));
    // The first write still carries the lock as unlocked and the old Du form; only the second
    // write changes them.
    QCOMPARE(first.value("UseDuForm"), PreferencesClass::BoolAsString(duBefore));

    QMap<QString, QString> expectedLast = first;
    if (duAfter != duBefore) {
        expectedLast["LinkLocked"] = QStringLiteral("true");
        expectedLast["UseDuForm"] = PreferencesClass::BoolAsString(duAfter);
    }
    // The whole file is compared, so no key may be added or dropped; with the Du form unchanged
    // the file must equal the first snapshot.
    QCOMPARE(prefsFile(), expectedLast);
    if (duAfter != duBefore)
        QCOMPARE(m_sentence->fileAtReload, expectedLast);
    // What the next start reads.
    const PreferencesFile::Loaded next = PreferencesFile::load(PreferencesFile::folder());
    QCOMPARE(next.prefs->GetSentencesDBName(), library);
    QCOMPARE(next.prefs->GetListFontName(), QStringLiteral("Beta"));
    QCOMPARE(next.prefs->GetListFontSize(), 14);

    // Checked for every row, including those with no second write.
    QVERIFY(m_app->pPrefs->GetLinkLocked());
    QCOMPARE(m_app->pPrefs->GetUseDu(), duAfter);
    // The lock shows in every window, the rating windows included.
    QVERIFY(showsLock(m_sentence->lock, true));
    QVERIFY(showsLock(m_rating->lock, true));

    // The list font and target name are refreshed after every save; the reopen steps follow in
    // this order, with the pending edit saved before the class reloads.
    QStringList calls{"UpdateListFont", "ShowTargetProcessName"};
    if (reopen)
        calls << "savePendingSentenceEdit"
              << "getContent 3"
              << "updateSentence2Number";
    QCOMPARE(m_sentence->calls, calls);
    QVERIFY(m_app->pSentenceDB && m_app->pSentenceDB->isConnected());
    QCOMPARE(m_app->pSentenceDB->databaseFile(), library);
    // The database object changes exactly when a reopen is expected; otherwise the same connection
    // stays.
    QCOMPARE(m_app->pSentenceDB.get() != before, reopen);
    if (reopen) {
        QCOMPARE(m_sentence->editSavedInto, m_library);
        QVERIFY(!m_sentence->settingsShownAtReload);
    }
    // The old connection is gone once the new one stands.
    QCOMPARE(QSqlDatabase::connectionNames().size(), 1);
    // The warning comes with every tick, never with an untick.
    int warnings = 0;
    for (const FakePlatformServices::Shown& shown : m_services->shown)
        warnings += shown.header == QLatin1String("ACHTUNG!");
    // A tick warns, an untick doesn't: starting unticked, 2 clicks give (2+1)/2 = 1 warning;
    // starting ticked, 1 click gives 1/2 = 0.
    QCOMPARE(warnings, duBefore ? duClicks / 2 : (duClicks + 1) / 2);
    QVERIFY(dialogGone());
}

void TestPrefsDialog::fullDiskKeepsTheWindowOpen_data()
{
    QTest::addColumn<bool>("duChange");
    QTest::newRow("the one write fails") << false;
    QTest::newRow("the Du form's second write fails") << true;
}

// A preferences file that can't be written: the teacher is told why, the window stays with its
// edits, and "Sichern" on a disk with room again saves them all.
void TestPrefsDialog::fullDiskKeepsTheWindowOpen()
{
    QFETCH(bool, duChange);
    // A 64 KiB disk; if it can't be mounted the test is skipped with the reason SmallDisk gives.
    SmallDisk disk(QStringLiteral("64k"));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.refusal()));
    const MovedHome home(disk.filePath(QStringLiteral("home")));
    QVERIFY(prefsPath().startsWith(disk.filePath(QStringLiteral("home"))));
    // Saved once before the dialog opens, so the file exists with size 10 and a failed write can
    // be seen to keep it.
    m_app->pPrefs->SetListFontSize(10);
    m_app->SavePrefs(*m_app->pPrefs);
    QCOMPARE(prefsFile().value("ListFontSize"), QStringLiteral("10"));
    QVERIFY(open());
    control<QComboBox>("FSizePopupMenu")->setCurrentText(QStringLiteral("14"));
    if (duChange) {
        QTest::mouseClick(control<QCheckBox>("UseDuCheckBox"), Qt::LeftButton);
        // The disk fills only once the first write is done, so that write stores size 14 and only
        // the Du form's second write fails.
        m_sentence->afterFirstWrite = [&disk] { QVERIFY(disk.fill()); };
    } else {
        // The disk is full before "Sichern", so the single write fails and the file keeps size 10.
        QVERIFY(disk.fill());
    }
    save();

    QVERIFY(!dialogGone());
    QVERIFY(m_dialog->isVisible());
    // The last message shown must be the OK sheet saying the settings were not saved.
    QCOMPARE(m_services->shown.constLast().kind, QStringLiteral("oksheet"));
    QCOMPARE(m_services->shown.constLast().header, QStringLiteral("Einstellungen nicht gesichert!"));
    const QString message = m_services->shown.constLast().text;
    QString cause;
    // A 64 KiB write onto the full disk fails the same way; the cause it reports must appear in
    // the teacher's message.
    QVERIFY(!SafeSave::write(prefsPath(), QByteArray(64 * 1024, 'x'), &cause));
    QVERIFY2(!cause.isEmpty() && message.contains(cause), qPrintable(message));
    // The file keeps what was saved before; the settings hold nothing the file lacks.
    QCOMPARE(prefsFile().value("ListFontSize"), duChange ? QStringLiteral("14") : QStringLiteral("10"));
    QCOMPARE(prefsFile().value("UseDuForm"), QStringLiteral("false"));
    // The in-memory settings match the file: 14 only where the first write got through, and the Du
    // form never set.
    QCOMPARE(m_app->pPrefs->GetListFontSize(), duChange ? 14 : 10);
    QVERIFY(!m_app->pPrefs->GetUseDu());

    m_sentence->afterFirstWrite = {};
    // Removing the filler file frees room, so the second "Sichern" writes everything and the
    // window closes.
    QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
    save();
    QVERIFY(dialogGone());
    QCOMPARE(prefsFile().value("ListFontSize"), QStringLiteral("14"));
    QCOMPARE(prefsFile().value("UseDuForm"), PreferencesClass::BoolAsString(duChange));
    QCOMPARE(m_app->pPrefs->GetUseDu(), duChange);
}

// The settings folder can't be made (a plain file stands where its parent belongs): "Sichern"
// says so, naming the file, and the window stays with its edits until a later "Sichern" can write.
void TestPrefsDialog::folderThatCannotBeMadeKeepsTheWindowOpen()
{
    // A plain file where the settings' parent folder should go, so the folder beneath it can't be
    // created.
    const QString blocker = m_dir->filePath(QStringLiteral("kein Ordner"));
    QFile plainFile(blocker);
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const ConfigHome config(blocker + QStringLiteral("/config"));
    const QString file = blocker + QStringLiteral("/config/") + PreferencesFile::currentFileName();
    QVERIFY(open());
    control<QComboBox>("FSizePopupMenu")->setCurrentText(QStringLiteral("14"));
    // The save logs a warning beginning with this text; without ignoreMessage QTest would report
    // it as unexpected output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen nicht gesichert in ")));
    save();

    QVERIFY(!dialogGone());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_services->shown.constLast().header, QStringLiteral("Einstellungen nicht gesichert!"));
    const QString message = m_services->shown.constLast().text;
    // The message names the full preferences file between German quotation marks and says it can't
    // be created.
    QVERIFY2(message.contains(QStringLiteral("„%1“").arg(file)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("kann nicht angelegt werden")), qPrintable(message));
    // The new size 14 must not reach the in-memory settings while the write fails.
    QCOMPARE(m_app->pPrefs->GetListFontSize(), 10);

    // With the blocking file gone, the folder can be made and the next "Sichern" writes.
    QVERIFY(QFile::remove(blocker));
    save();
    QVERIFY(dialogGone());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The newline on both sides makes it a whole line, so a longer value such as 140 or another
    // key ending in the same text doesn't match.
    QVERIFY(saved.readAll().contains("\nListFontSize=14\n"));
}

void TestPrefsDialog::failedReopenKeepsTheOpenDatabase_data()
{
    // content of the chosen file: "-" removes it before the save, "damaged" spoils the fixture's pages
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("duToo");
    QTest::addColumn<QString>("cause"); // in the last message; empty: no cause at all
    // Rows with a cause expect that German sentence in the last message; empty-cause rows check
    // only the rest.
    QTest::newRow("text file") << QByteArray("Das ist keine Datenbank.\n") << false
                               << "Die Datei ist beschädigt oder keine Datenbank.";
    QTest::newRow("zero bytes") << QByteArray() << false << "";
    QTest::newRow("gone, chooser cancelled") << QByteArray("-") << false << "";
    QTest::newRow("text file, Du form switched") << QByteArray("kein SQLite") << true
                                                 << "Die Datei ist beschädigt oder keine Datenbank.";
    QTest::newRow("damaged database, Du form switched") << QByteArray("damaged") << true
                                                        << "Die Datei ist beschädigt oder keine Datenbank.";
}

void TestPrefsDialog::failedReopenKeepsTheOpenDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, duToo);
    QFETCH(QString, cause);
    const QString chosen = m_dir->filePath(QStringLiteral("kaputt.vqd"));
    // For "damaged", a valid library is built first and everything after its first 100 bytes is
    // overwritten.
    if (content == "damaged") {
        QVERIFY(buildStoreFixture(chosen));
        QFile spoilt(chosen);
        QVERIFY(spoilt.open(QIODevice::ReadWrite));
        // The header stays, so SQLite takes it for a database; the schema page behind it is garbage.
        QVERIFY(spoilt.seek(100));
        spoilt.write(QByteArray(int(spoilt.size()) - 100, '\xa5'));
        spoilt.close();
    } else {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
    }
    const SentenceDatabase* before = m_app->pSentenceDB.get();
    QVERIFY(open());
    m_services->openFileAnswers.enqueue(chosen);
    QTest::mouseClick(control<QPushButton>("SelectDBButton"), Qt::LeftButton);
    if (duToo)
        control<QCheckBox>("UseDuCheckBox")->setChecked(true);
    // For "-", the file exists when it is chosen and is deleted only before "Sichern"; no further
    // chooser answer is queued.
    if (content == "-")
        QVERIFY(QFile::remove(chosen));
    save();

    // The same connection as before, still working, and named in the settings and the file.
    QCOMPARE(m_app->pSentenceDB.get(), before);
    QVERIFY(m_app->pSentenceDB->isConnected());
    QCOMPARE(m_app->GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten\nSozialverhalten"));
    QCOMPARE(m_app->pPrefs->GetSentencesDBName(), m_library);
    QCOMPARE(prefsFile().value("SentencesDBName"), m_library);
    // The Du form is saved even though the library was not.
    QCOMPARE(prefsFile().value("UseDuForm"), PreferencesClass::BoolAsString(duToo));
    const FakePlatformServices::Shown& last = m_services->shown.last();
    QCOMPARE(last.header, QStringLiteral("Datenbank nicht geöffnet!"));
    QVERIFY(last.text.contains(m_library));
    // The cause as the opening told it, in German; never the engine's English words.
    if (!cause.isEmpty())
        QVERIFY2(last.text.contains(cause), qPrintable(last.text));
    // No parentheses at all in the message, so no bracketed detail from the engine reaches the
    // teacher.
    QVERIFY2(!last.text.contains(QLatin1Char('(')), qPrintable(last.text));
    for (const char* english : {"malformed", "not a database", "database disk image", "file is"})
        QVERIFY2(!last.text.contains(QLatin1String(english)), qPrintable(last.text));
    // The old library in the form the settings now ask for, at once; without a Du change the
    // window is left as it is.
    QCOMPARE(m_sentence->calls.contains(QStringLiteral("getContent 3")), duToo);
    QCOMPARE(m_sentence->calls.contains(QStringLiteral("updateSentence2Number")), duToo);
    QVERIFY(dialogGone());
}

// The warning of a read-only library comes from the opening itself; "Weiter" goes on with it.
void TestPrefsDialog::readOnlyDatabaseWarnsAndOpens()
{
    // The chosen library is marked read-only in the fake services, and the first message is
    // answered with button 0.
    const QString chosen = otherLibrary(QStringLiteral("nurlesen.vqd"));
    m_services->readOnlyPaths.insert(chosen);
    m_services->messageAnswers.enqueue(0); // "Weiter"
    QVERIFY(open());
    m_services->openFileAnswers.enqueue(chosen);
    QTest::mouseClick(control<QPushButton>("SelectDBButton"), Qt::LeftButton);
    save();
    // Two messages in all, the last being the read-only warning; the library is still opened and
    // the class reloaded.
    QCOMPARE(m_services->shown.size(), 2);
    QCOMPARE(m_services->shown.last().header, QStringLiteral("Formulierungshilfen-Datenbank schreibgeschützt!"));
    QCOMPARE(m_app->pSentenceDB->databaseFile(), chosen);
    QVERIFY(m_sentence->calls.contains(QStringLiteral("getContent 3")));
}

void TestPrefsDialog::cancelKeepsOnlyTheChosenTarget_data()
{
    QTest::addColumn<QString>("way");
    // Three ways to close without saving; each must give the same result.
    QTest::newRow("Abbrechen") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

void TestPrefsDialog::cancelKeepsOnlyTheChosenTarget()
{
    QFETCH(QString, way);
    const QString chosen = otherLibrary(QStringLiteral("neu.vqd"));
    QVERIFY(open());
    // The target chooser takes programs only: an executable named like the editor stands for it.
    const QString editor = m_dir->filePath(QStringLiteral("kate"));
    {
        QFile program(editor);
        QVERIFY(program.open(QIODevice::WriteOnly));
        // A few header bytes plus the owner-execute bit, so the file passes as a program for the
        // target chooser.
        program.write("\x7f" "ELF");
        program.close();
        QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
    }
    m_services->openFileAnswers.enqueue(editor);
    QTest::mouseClick(control<QPushButton>("SelectTargetButton"), Qt::LeftButton);
    // The target takes effect in the dialog at once and locks the link.
    QCOMPARE(control<QLabel>("TargetProcessName")->text(), QStringLiteral("kate"));
    QVERIFY(m_dialog->pLinkLocked);
    m_services->openFileAnswers.enqueue(chosen);
    QTest::mouseClick(control<QPushButton>("SelectDBButton"), Qt::LeftButton);
    control<QComboBox>("FontPopupMenu")->setCurrentText(QStringLiteral("Gamma"));
    control<QCheckBox>("UseDuCheckBox")->setChecked(true);

    if (way == QLatin1String("button"))
        QTest::mouseClick(control<QPushButton>("CancelButton"), Qt::LeftButton);
    else if (way == QLatin1String("escape"))
        QTest::keyClick(m_dialog, Qt::Key_Escape);
    else
        m_dialog->close();
    QVERIFY(dialogGone());

    // The chooser stored the target and locked the link at once; nothing else got through.
    const PreferencesClass& prefs = *m_app->pPrefs;
    // Only the target and the lock outlast the cancel; library, font and Du form keep their old
    // values.
    QCOMPARE(prefs.GetTargetProcessName(), QStringLiteral("kate"));
    QVERIFY(prefs.GetLinkLocked());
    QVERIFY(showsLock(m_sentence->lock, true));
    QVERIFY(showsLock(m_rating->lock, true));
    QCOMPARE(prefs.GetSentencesDBName(), m_library);
    QCOMPARE(prefs.GetListFontName(), QStringLiteral("System"));
    QVERIFY(!prefs.GetUseDu());
    QCOMPARE(m_app->pSentenceDB->databaseFile(), m_library);
    // The target is kept in memory only; no preferences file is written on cancel.
    QVERIFY(!QFile::exists(prefsPath()));
}

void TestPrefsDialog::duWarningOnlyOnTheTeachersClick()
{
    m_app->pPrefs->SetUseDu(true);
    QVERIFY(open());
    auto* du = control<QCheckBox>("UseDuCheckBox");
    // Starting ticked, four clicks: untick, tick, untick, tick; only the two ticks warn.
    QTest::mouseClick(du, Qt::LeftButton); // untick: nothing
    QVERIFY(m_services->shown.isEmpty());
    QTest::mouseClick(du, Qt::LeftButton);
    QTest::mouseClick(du, Qt::LeftButton);
    QTest::mouseClick(du, Qt::LeftButton);
    QCOMPARE(m_services->shown.size(), 2);
    // The first message is the Du-form warning sheet, checked word for word.
    const FakePlatformServices::Shown& sheet = m_services->shown.first();
    QCOMPARE(sheet.kind, QStringLiteral("oksheet"));
    QCOMPARE(sheet.header, QStringLiteral("ACHTUNG!"));
    QCOMPARE(sheet.text, QStringLiteral("Sie haben die Verwendung der Formulierungen in \"Du\"-Form gewählt. Bitte "
                                        "beachten Sie, dass diese nur bei den Formulierungen der Kategorie "
                                        "\"Normalform\" zur Verfügung stehen!"));
}

void TestPrefsDialog::accessorBuildsTheWindowAnew()
{
    // The App opens the settings through this accessor; the test points it at
    // PrefsDialog::instance.
    App::setPrefsDialogAccessor([]() -> QWidget* { return PrefsDialog::instance(); });
    QVERIFY(m_app->_EditPrefsMenuItem_Action() == false);
    m_dialog = PrefsDialog::instance();
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->isModal());
    // While open, instance returns the same window rather than a second one.
    QCOMPARE(PrefsDialog::instance(), m_dialog.data());
    QCOMPARE(control<QLabel>("TargetProcessName")->text(), QStringLiteral("writer"));
    // Found while the window is open (the link is unlocked): the window keeps what it loaded.
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("calc"));
    QCOMPARE(control<QLabel>("TargetProcessName")->text(), QStringLiteral("writer"));

    QTest::mouseClick(control<QPushButton>("CancelButton"), Qt::LeftButton);
    // Closed means gone: the next opening is a new window, loaded afresh.
    PrefsDialog* next = PrefsDialog::instance();
    QVERIFY(next != m_dialog.data());
    QVERIFY(dialogGone());
    // The new window is kept so cleanup deletes it; the accessor is then cleared for later tests.
    m_dialog = next;
    QCOMPARE(control<QLabel>("TargetProcessName")->text(), QStringLiteral("calc"));
    App::setPrefsDialogAccessor({});
}

void TestPrefsDialog::sentenceWindowReloadsTheNewLibrary()
{
    // Here the App gets the real sentence window, so the save's reload redraws its super category
    // list.
    App::setSentenceWindowAccessor([]() -> SentenceWindowLink* { return SentenceWindow::instance(); });
    m_app->pPrefs->SetLastClass(1);
    SentenceWindow* window = SentenceWindow::instance();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* superCategories = window->findChild<QListWidget*>(QStringLiteral("SuperCatListBox"));
    QVERIFY(superCategories);
    // The fixture's first super category before the switch.
    QCOMPARE(superCategories->item(0)->text(), QStringLiteral("Arbeitsverhalten"));

    const QString chosen = otherLibrary(QStringLiteral("neu.vqd"));
    QVERIFY(open());
    m_services->openFileAnswers.enqueue(chosen);
    QTest::mouseClick(control<QPushButton>("SelectDBButton"), Qt::LeftButton);
    save();
    // After the reload only the single category of the new library is listed.
    QCOMPARE(superCategories->count(), 1);
    QCOMPARE(superCategories->item(0)->text(), QStringLiteral("Neue Oberkategorie"));
    QVERIFY(dialogGone());
}

// The designed points at the screen's DPI, the controls inside the group boxes too, and the
// small print in points.
void TestPrefsDialog::laidOutAtThePhysicalSize()
{
    QVERIFY(open());
    const FormScale scale = FormScale::forWidget(m_dialog);
    // Every designed size and rectangle goes through the same FormScale; min equal to max means
    // the window can't be resized.
    QCOMPARE(m_dialog->size(), scale.scaled(QSize(457, 448)));
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QCOMPARE(control<QGroupBox>("GroupBox1")->geometry(), scale.scaled(QRect(13, 297, 431, 106)));
    auto* note = control<QLabel>("StaticText1");
    QCOMPARE(note->geometry(), scale.scaled(QRect(30, 40, 391, 24)));
    // The note's font is the System font at 9 points, scaled the same way.
    QCOMPARE(note->font().pointSizeF(), scale.font(QStringLiteral("System"), 9).pointSizeF());
    QCOMPARE(control<QPushButton>("SaveButton")->geometry(), scale.scaled(QRect(357, 415, 88, 20)));
}

void TestPrefsDialog::libraryPathKeepsTheFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole");
    // A deep folder that pushes the path past the label's width; repeated four times it is longer
    // still.
    const QString deep = QStringLiteral("/home/lehrer/Schule/Unterlagen/Zeugnisse 2026/Konferenz/");
    QTest::newRow("in the program's folder") << "Formulierungshilfen.vqd" << true;
    QTest::newRow("short path") << "/srv/kv.vqd" << true;
    QTest::newRow("long path") << deep + "Formulierungshilfen.vqd" << false;
    QTest::newRow("very long folder") << deep.repeated(4) + "Formulierungshilfen.vqd" << false;
    QTest::newRow("umlauts") << deep + QStringLiteral("Sätze für Klasse 5ä.vqd") << false;
}

// The folder part gives way, never the file's name; the tool tip holds the full path.
void TestPrefsDialog::libraryPathKeepsTheFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, whole);
    m_app->pPrefs->SetSentencesDBName(name);
    QVERIFY(open());
    const QLabel* label = control<QLabel>("SentencesDBNameStaticText");
    const QString shown = label->text();
    // Section -1 is the text after the last '/', the file's name.
    const QString fileName = name.section(QLatin1Char('/'), -1);
    if (whole)
        QCOMPARE(shown, name);
    else
        QVERIFY2(shown.endsWith(QStringLiteral("/") + fileName) && shown.size() < name.size(), qPrintable(shown));
    // The shown text must fit in the label's width.
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->width(), qPrintable(shown));
    // QDir::filePath returns an absolute name unchanged, so "/srv/kv.vqd" stays as it is, while
    // "Formulierungshilfen.vqd" becomes the application folder plus that name.
    QCOMPARE(label->toolTip(), QDir(App::applicationFolder()).filePath(name));
}

void TestPrefsDialog::connectionTypesDescribeTheClipboard_data()
{
    QTest::addColumn<QString>("note");
    QTest::newRow("application-specific") << "StaticText1";
    QTest::newRow("general") << "StaticText2";
}

// Both connection types paste through the clipboard on Linux; the note says so and fits its place.
void TestPrefsDialog::connectionTypesDescribeTheClipboard()
{
    QFETCH(QString, note);
    QVERIFY(open());
    // The data row names which of the two note labels is checked.
    const QLabel* label = control<QLabel>(qPrintable(note));
    const QString text = label->text();
    QVERIFY2(text.contains(QStringLiteral("Zwischenablage")) && text.contains(QStringLiteral("Strg+V")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("AppleEvent")) && !text.contains(QStringLiteral("Word 2004")),
             qPrintable(text));
    // A 10000-pixel-high box leaves the height unbounded, so needed is the full wrapped height at
    // the label's width; it must not exceed the label's height.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text);
    QVERIFY2(needed.height() <= label->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(label->height())));
}

// Builds the application object and runs every test slot above.
QTEST_MAIN(TestPrefsDialog)
#include "tst_prefsdialog.moc"

// The application object: start-up order and the first launch, the quit path with windows that
// cancel or agree, deactivation, and pupil documents handed over from outside.
#include "App.h"
#include "BlockingFifo.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "Menu.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "QuitSignals.h"
#include "RatingWindowLink.h"
#include "SentenceDatabase.h"
#include "SentenceSchema.h"
#include "SentenceWindowLink.h"
#include "SingleInstance.h"
#include "WithoutFileRights.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/stat.h>

namespace {
// Records what happened, in order, across the fakes.
QStringList g_log;
// Runs while a fake rating window reads its document, as a message shown during the read would.
std::function<void()> g_whileReading;

class FakeSentenceWindow final : public QMainWindow, public SentenceWindowLink {
  public:
    bool flagsWhenShown[2] = {false, false};
    QWidget* widget() override { return this; }
    bool getContent(int) override { return true; }
    void ShowTargetProcessName() override {}
    void ShowBusyGettingTargetName() override {}
    void UpdateListFont() override {}
    void updateSentence2Number() override {}
    void savePendingSentenceEdit() override {}

  protected:
    void showEvent(QShowEvent* event) override {
        flagsWhenShown[0] = App::instance()->pIsStartingUp;
        flagsWhenShown[1] = App::instance()->pAppIsStartingUp;
        g_log.append(QStringLiteral("sentence window shown"));
        QMainWindow::showEvent(event);
    }
    // Closing only hides, unless the program quits.
    void closeEvent(QCloseEvent* event) override {
        if (App::instance()->isQuitting()) {
            event->accept();
            return;
        }
        hide();
        event->ignore();
    }
};

// A window with something to lose: it refuses to close while cancel is set.
class CancellingWindow final : public QMainWindow {
  public:
    bool cancel = true;
    int asked = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++asked;
        event->setAccepted(!cancel);
    }
};

class FakeRatingWindow final : public QMainWindow, public RatingWindowLink {
  public:
    QString file;
    QWidget* widget() override { return this; }
    void setFile(const QString& path) override {
        file = path;
        g_log.append("setFile " + QFileInfo(path).fileName());
    }
    QString documentFile() const override { return file; }
    void openDocument(const QString& path) override {
        g_log.append("openDocument " + QFileInfo(path).fileName());
        if (g_whileReading)
            std::exchange(g_whileReading, {})();
    }
    void initListBox() override { g_log.append(QStringLiteral("initListBox")); }

  protected:
    void showEvent(QShowEvent* event) override {
        g_log.append(QStringLiteral("rating window shown"));
        QMainWindow::showEvent(event);
    }
};

// A later start's hand-over, run beside this event loop the way another process would run it.
SingleInstance::HandOver handOverFromAnotherStart(const QString& serverName, const QStringList& paths)
{
    std::future<SingleInstance::HandOver> result = std::async(std::launch::async, [serverName, paths] {
        SingleInstance later(serverName);
        return later.handOver(paths);
    });
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}
} // namespace

class TestApp : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstLaunchOrder();
    void missingDatabaseQuitsWithFailure();
    void unusableDatabaseNamedAtStartOffersChooser_data();
    void unusableDatabaseNamedAtStartOffersChooser();
    void quitCancelledByWindow();
    void quitGoesAhead();
    void closingLastWindowQuits();
    void failedSettingsWriteAtQuit_data();
    void failedSettingsWriteAtQuit();
    void settingsFileNotRegularAtStart();
    void quitMessageSaysWhatTheNextStartUses_data();
    void quitMessageSaysWhatTheNextStartUses();
    void closeWithoutWindowDoesNothing();
    void deactivation_data();
    void deactivation();
    void deactivationFromDesktop();
    void documentWaitsForStartUp();
    void documentWaitsForRatingWindow();
    void menuOpensPupils();
    void secondStartHandsOverPaths();
    void openDocumentComesToTheFront_data();
    void openDocumentComesToTheFront();
    void secondStartReachesTheOpenWindow();
    void unansweredHandOverIsLeftAlone();
    void secondStartToAStoppedProgram();
    void handedOverAgainWhileReading();

  private:
    QString makeDatabase();
    void writePrefs(const QString& dbName);
    QString prefsFile() const { return m_configDir + "/de.ostrelin.kv10.prf"; }
    void startUp();
    void bindFakeRatingWindows();
    int ratingWindowsMade() const { return int(g_log.count(QStringLiteral("rating window shown"))); }

    QTemporaryDir m_home;
    QTemporaryDir* m_work = nullptr;
    QString m_configDir;
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<FakeTargetBridge> m_bridge;
    std::unique_ptr<App> m_app;
    QPointer<FakeSentenceWindow> m_sentence;
    QList<QPointer<QWidget>> m_windows;
    QList<int> m_exits;
};

void TestApp::initTestCase() {
    // The preferences folder lives under the home folder in test mode: keep it our own.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QStandardPaths::setTestModeEnabled(true);
    m_configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(m_configDir.startsWith(m_home.path()));
}

void TestApp::init() {
    g_log.clear();
    QDir(m_configDir).removeRecursively();
    QDir().mkpath(m_configDir);
    m_work = new QTemporaryDir;
    m_fake = std::make_unique<FakePlatformServices>();
    m_bridge = std::make_unique<FakeTargetBridge>();
    m_app = std::make_unique<App>();
    m_exits.clear();
    m_app->setExitFunction([this](int code) { m_exits.append(code); });
    App::setSentenceWindowAccessor([this]() -> SentenceWindowLink* {
        if (!m_sentence) {
            m_sentence = new FakeSentenceWindow;
            Menu::instance().installMenuBar(m_sentence);
            m_windows.append(m_sentence.data());
        }
        return m_sentence;
    });
}

void TestApp::cleanup() {
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
    m_windows.clear();
    g_whileReading = {};
    // A test may have put a plain file where the settings folder's parent belongs.
    QFile::remove(m_home.filePath(QStringLiteral(".qttest")));
    App::setSentenceWindowAccessor({});
    App::setRatingWindowFactory({});
    m_app.reset();
    m_bridge.reset();
    m_fake.reset();
    delete m_work;
    m_work = nullptr;
}

QString TestApp::makeDatabase() {
    const QString path = m_work->filePath(QStringLiteral("Formulierungshilfen.vqd"));
    // An empty sentence library: the three tables, no rows.
    if (!SentenceSchema::createDatabase(path, true, true, true, true, [](const QString&) {}))
        return QString();
    return path;
}

void TestApp::writePrefs(const QString& dbName) {
    QFile file(prefsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Version=10.0.3\nSentencesDBName=" + dbName.toUtf8() + "\n");
}

void TestApp::startUp() {
    const QString db = makeDatabase();
    QVERIFY(!db.isEmpty());
    m_fake->openFileAnswers.enqueue(db);
    m_app->Event_Open();
    QVERIFY(m_app->pSentenceDB && m_app->pSentenceDB->isConnected());
}

void TestApp::firstLaunchOrder() {
    // No preferences file of either version, and the database to be chosen.
    const QString db = makeDatabase();
    m_fake->openFileAnswers.enqueue(db);        // the database chooser
    m_fake->openFileAnswers.enqueue(QString()); // the target chooser: cancelled
    m_app->Event_Open();

    QVERIFY(m_app->pVersionInfo);
    QVERIFY(m_app->pPrefs);
    QVERIFY(m_app->pFirstLaunch);
    QVERIFY(m_app->pSentenceDB->isConnected());
    // The database was asked for first, then the window came, then the target question.
    QCOMPARE(m_fake->shown.size(), 3);
    QCOMPARE(m_fake->shown[0].kind, QStringLiteral("open"));
    QCOMPARE(m_fake->shown[1].kind, QStringLiteral("ok"));
    QCOMPARE(m_fake->shown[1].header, QStringLiteral("Bitte Zielanwendung öffnen"));
    QCOMPARE(m_fake->shown[1].text,
             QStringLiteral("Bitte wählen Sie nun das Programm aus, mit welchem Sie Ihr "
                            "Zeugnisformular erstellen wollen bzw. erstellt haben."));
    QCOMPARE(m_fake->shown[2].kind, QStringLiteral("open"));
    QCOMPARE(g_log, QStringList{"sentence window shown"});
    QVERIFY(m_sentence && m_sentence->isVisible());
    // Both start-up flags were up while the window was made and shown, and are down after.
    QVERIFY(m_sentence->flagsWhenShown[0]);
    QVERIFY(m_sentence->flagsWhenShown[1]);
    QVERIFY(!m_app->pIsStartingUp);
    QVERIFY(!m_app->pAppIsStartingUp);
    // Cancelling the chooser leaves no target.
    QVERIFY(m_app->pPrefs->GetTargetProcessName().isEmpty());
    QVERIFY(m_exits.isEmpty());
    QVERIFY(!m_app->hasQuit());
}

// A library named in the settings that cannot be used (damaged, an empty name, a folder) ends no
// start for good: each start says why where there is a why, and offers the chooser; cancelled, the
// program quits as before, and the next start offers it again.
void TestApp::unusableDatabaseNamedAtStartOffersChooser_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("damaged file") << "kaputt-start.vqd" << true;
    QTest::newRow("empty name") << "" << false;
    QTest::newRow("folder") << "." << false;
}

void TestApp::unusableDatabaseNamedAtStartOffersChooser() {
    QFETCH(QString, name);
    QFETCH(bool, damaged);
    const QString damagedPath = QDir(App::applicationFolder()).filePath(name);
    if (damaged) {
        QFile file(damagedPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kein SQLite\n");
    }
    writePrefs(name);
    const auto kinds = [this] {
        QStringList out;
        for (const auto& shown : m_fake->shown)
            out << shown.kind;
        return out;
    };

    for (int start = 0; start < 2; ++start) {
        m_fake->shown.clear();
        m_app->Event_Open();
        QCOMPARE(kinds(), damaged ? QStringList({"ok", "open", "ok"}) : QStringList({"open", "ok"}));
        if (damaged)
            QVERIFY(m_fake->shown[0].text.contains(QStringLiteral("beschädigt")));
        QCOMPARE(m_fake->shown.last().header, QStringLiteral("Formulierungshilfen nicht gefunden!"));
        QVERIFY(m_app->hasQuit());
        m_app = std::make_unique<App>();
        m_app->setExitFunction([this](int code) { m_exits.append(code); });
    }
    QCOMPARE(m_exits, QList<int>({1, 1}));

    // Chosen, the library opens and its name replaces the unusable one.
    m_fake->shown.clear();
    const QString chosen = makeDatabase();
    m_fake->openFileAnswers.enqueue(chosen);
    m_app->Event_Open();
    QVERIFY(m_sentence && m_sentence->isVisible());
    // Chosen outside the program's folder, it is kept with its path.
    QCOMPARE(m_app->pPrefs->pSentencesDBName, QFileInfo(chosen).absoluteFilePath());
    if (damaged)
        QFile::remove(damagedPath);
}

void TestApp::missingDatabaseQuitsWithFailure() {
    // First launch with no database and none chosen.
    m_app->Event_Open();
    QCOMPARE(m_fake->shown.size(), 2);
    QCOMPARE(m_fake->shown[0].kind, QStringLiteral("open"));
    QCOMPARE(m_fake->shown[1].kind, QStringLiteral("ok"));
    QCOMPARE(m_fake->shown[1].header, QStringLiteral("Formulierungshilfen nicht gefunden!"));
    QCOMPARE(m_fake->shown[1].text,
             QStringLiteral("Die Datenbank mit den Formulierungshilfen wurde nicht gefunden!"));
    // Neither the sentence window nor the target question.
    QVERIFY(!m_sentence);
    QVERIFY(g_log.isEmpty());
    QVERIFY(!m_app->pIsStartingUp);
    QVERIFY(!m_app->pAppIsStartingUp);
    // The run ends with a failure status, and the settings are written all the same.
    QVERIFY(m_app->hasQuit());
    QCOMPARE(m_exits, QList<int>{1});
    QVERIFY(QFile::exists(prefsFile()));

    // So the next start is no first launch and asks no target.
    m_app = std::make_unique<App>();
    m_app->setExitFunction([this](int code) { m_exits.append(code); });
    QFile::remove(m_configDir + "/de.ostrelin.kv9.prf");
    m_fake->openFileAnswers.enqueue(makeDatabase());
    m_app->Event_Open();
    QVERIFY(!m_app->pFirstLaunch);
    QVERIFY(m_sentence && m_sentence->isVisible());
    QCOMPARE(m_fake->shown.size(), 3); // only the database chooser was added
    QCOMPARE(m_exits, QList<int>{1});
}

void TestApp::quitCancelledByWindow() {
    startUp();
    auto* pupil = new CancellingWindow;
    m_windows.append(pupil);
    Menu::instance().installMenuBar(pupil);
    pupil->show();
    QFile::remove(prefsFile());

    Menu::instance().item("FileQuit")->trigger();

    QCOMPARE(pupil->asked, 1);
    QVERIFY(pupil->isVisible());
    // The sentence window is asked after the windows that may refuse: it is still on screen.
    QVERIFY(m_sentence->isVisible());
    QVERIFY(m_app->pSentenceDB->isConnected());
    QVERIFY(!QFile::exists(prefsFile()));
    QVERIFY(!m_app->hasQuit());
    QVERIFY(!m_app->isQuitting());
    QVERIFY(!m_app->pAppIsQuitting);
    QVERIFY(m_exits.isEmpty());
    // The database still answers after the cancelled quit.
    QVERIFY(m_app->pSentenceDB->SQLSelect(QStringLiteral("SELECT 1")).isActive());
}

void TestApp::quitGoesAhead() {
    startUp();
    auto* pupil = new CancellingWindow;
    pupil->cancel = false;
    m_windows.append(pupil);
    Menu::instance().installMenuBar(pupil);
    pupil->show();
    m_app->pPrefs->SetLastClass(7);
    QFile::remove(prefsFile());

    Menu::instance().item("FileQuit")->trigger();

    QCOMPARE(pupil->asked, 1);
    QVERIFY(!pupil->isVisible());
    QVERIFY(!m_sentence->isVisible());
    QVERIFY(!m_app->pSentenceDB->isConnected());
    QVERIFY(m_app->pAppIsQuitting);
    QVERIFY(m_app->hasQuit());
    QCOMPARE(m_exits, QList<int>{0});
    QFile file(prefsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("LastClass=7"));
}

void TestApp::closingLastWindowQuits() {
    m_app->setQuitWhenNoWindowVisible(true);
    startUp();
    auto* pupil = new CancellingWindow;
    pupil->cancel = false;
    m_windows.append(pupil);
    pupil->show();

    // "Schließen" on the sentence window hides it; another window is still there.
    m_sentence->close();
    QVERIFY(!m_sentence->isVisible());
    QTest::qWait(20);
    QVERIFY(!m_app->hasQuit());

    // The last visible window goes: the program quits as with "Beenden".
    pupil->close();
    QTRY_VERIFY(m_app->hasQuit());
    QCOMPARE(m_exits, QList<int>{0});
    QVERIFY(!m_app->pSentenceDB->isConnected());
    QVERIFY(QFile::exists(prefsFile()));
}

void TestApp::failedSettingsWriteAtQuit_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("Beenden from the menu") << false;
    QTest::newRow("SIGTERM") << true;
}

// The settings folder can't be made (its parent is a plain file): after "Beenden" the teacher reads
// so before the program ends, naming the file; after a signal nobody may be there, so the log has it.
void TestApp::failedSettingsWriteAtQuit()
{
    QFETCH(bool, bySignal);
    startUp();
    QVERIFY(QDir(m_home.filePath(QStringLiteral(".qttest"))).removeRecursively());
    QFile blocker(m_home.filePath(QStringLiteral(".qttest")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qsizetype shownAtExit = -1;
    m_app->setExitFunction([&](int code) {
        m_exits.append(code);
        shownAtExit = m_fake->shown.size();
    });
    const qsizetype shownBefore = m_fake->shown.size();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Einstellungen nicht gesichert in %1: der Ordner .* kann "
                                                           "nicht angelegt werden$")
                                                .arg(QRegularExpression::escape(prefsFile()))));

    if (bySignal) {
        QuitSignals::install(*m_app);
        std::raise(SIGTERM);
        QTRY_VERIFY(m_app->hasQuit());
    } else {
        Menu::instance().item("FileQuit")->trigger();
    }

    QCOMPARE(m_exits, QList<int>{0});
    QVERIFY(!QFile::exists(prefsFile()));
    if (bySignal) {
        QCOMPARE(m_fake->shown.size(), shownBefore);
        return;
    }
    QCOMPARE(m_fake->shown.size(), shownBefore + 1);
    QCOMPARE(shownAtExit, shownBefore + 1);
    const FakePlatformServices::Shown& told = m_fake->shown.constLast();
    QCOMPARE(told.header, QStringLiteral("Einstellungen nicht gesichert!"));
    QVERIFY2(told.text.contains(QStringLiteral("„%1“").arg(prefsFile())), qPrintable(told.text));
    QVERIFY2(told.text.contains(QStringLiteral("kann nicht angelegt werden")), qPrintable(told.text));
    // No file there to read: the next start has nothing but the defaults.
    QVERIFY2(told.text.endsWith(QStringLiteral("Beim nächsten Start gelten die Grundeinstellungen.")),
             qPrintable(told.text));
}

// A FIFO in the settings file's place: the start says once that the file can't be read and goes on
// with the defaults; "Beenden" can't replace it either and says so. The FIFO stays as it was.
void TestApp::settingsFileNotRegularAtStart()
{
    BlockingFifo fifo(prefsFile());
    QVERIFY(fifo.isMade());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kann nicht gelesen werden")));
    startUp();
    QVERIFY2(!fifo.wasWaitedOn(), "the start waited on the FIFO");
    QCOMPARE(m_app->pPrefs->GetLastClass(), 1);
    QList<FakePlatformServices::Shown> told;
    for (const FakePlatformServices::Shown& shown : std::as_const(m_fake->shown))
        if (shown.header.startsWith(QStringLiteral("Einstellungen")))
            told.append(shown);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].header, QStringLiteral("Einstellungen nicht gelesen!"));
    QVERIFY2(told[0].text.contains(QStringLiteral("„%1“").arg(prefsFile())), qPrintable(told[0].text));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen nicht gesichert in ")));
    Menu::instance().item("FileQuit")->trigger();
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(m_fake->shown.constLast().header, QStringLiteral("Einstellungen nicht gesichert!"));
    QVERIFY(m_fake->shown.constLast().text.contains(QStringLiteral("„%1“").arg(prefsFile())));
    struct stat st = {};
    QVERIFY(::lstat(QFile::encodeName(prefsFile()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

void TestApp::quitMessageSaysWhatTheNextStartUses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("nextLastClass"); // what a start after the quit reads
    const QString kept = QStringLiteral("Beim nächsten Start gelten die Einstellungen, die zuletzt gesichert wurden.");
    const QString defaults = QStringLiteral("Beim nächsten Start gelten die Grundeinstellungen.");
    QTest::newRow("readable file, folder write-protected") << "readable" << kept << 7;
    QTest::newRow("FIFO in the file's place") << "fifo" << defaults << 1;
    QTest::newRow("unreadable file, folder write-protected") << "unreadable" << defaults << 1;
}

// The settings can't be written at "Beenden": the message names what the next start will use, and
// a start then reads exactly that.
void TestApp::quitMessageSaysWhatTheNextStartUses()
{
    QFETCH(QString, fault);
    QFETCH(QString, sentence);
    QFETCH(int, nextLastClass);
    startUp();
    m_app->pPrefs->SetLastClass(7);
    QVERIFY(m_app->SavePrefs(*m_app->pPrefs));
    m_app->pPrefs->SetLastClass(8);
    std::unique_ptr<BlockingFifo> fifo;
    if (fault == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(prefsFile()));
        fifo = std::make_unique<BlockingFifo>(prefsFile());
        QVERIFY(fifo->isMade());
    } else {
        if (fault == QLatin1String("unreadable"))
            QCOMPARE(::chmod(QFile::encodeName(prefsFile()).constData(), 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_configDir).constData(), 0500), 0);
    }
    const auto restoreFolder = qScopeGuard([this] { ::chmod(QFile::encodeName(m_configDir).constData(), 0700); });
    // Root would write and read there all the same; the teacher who owns the files would not.
    WithoutFileRights asOwner;
    QVERIFY(asOwner.isLowered());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen nicht gesichert in ")));

    Menu::instance().item("FileQuit")->trigger();

    QCOMPARE(m_exits, QList<int>{0});
    const FakePlatformServices::Shown& told = m_fake->shown.constLast();
    QCOMPARE(told.header, QStringLiteral("Einstellungen nicht gesichert!"));
    QVERIFY2(told.text.contains(QStringLiteral("„%1“").arg(prefsFile())), qPrintable(told.text));
    QVERIFY2(told.text.endsWith(QStringLiteral(". ") + sentence), qPrintable(told.text));
    const PreferencesFile::Loaded next = PreferencesFile::load(m_configDir);
    QCOMPARE(next.prefs->GetLastClass(), nextLastClass);
    QCOMPARE(next.problem.isEmpty(), nextLastClass == 7);
    if (fifo)
        QVERIFY2(!fifo->wasWaitedOn(), "the quit waited on the FIFO");
}

void TestApp::closeWithoutWindowDoesNothing() {
    m_app->DoCloseWindow();
    QVERIFY(m_app->windowList().isEmpty());
    // With the sentence window in front, "Schließen" hides it.
    startUp();
    m_sentence->activateWindow();
    Menu::instance().item("kFileMenuClose")->trigger();
    QVERIFY(!m_sentence->isVisible());
    QVERIFY(!m_app->hasQuit());
    // "Satzbausteine öffnen" brings it back.
    Menu::instance().item("kFileMenuFormulierungshilfenoeffnen")->trigger();
    QVERIFY(m_sentence->isVisible());
}

void TestApp::deactivation_data() {
    QTest::addColumn<bool>("startingUp");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unlocked after start-up") << false << false << "Writer";
    QTest::newRow("locked") << false << true << "Old";
    QTest::newRow("during start-up") << true << false << "Old";
}

void TestApp::deactivation() {
    QFETCH(bool, startingUp);
    QFETCH(bool, locked);
    QFETCH(QString, expected);
    startUp();
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("Old"));
    m_app->pPrefs->SetLinkLocked(locked);
    m_app->pAppIsStartingUp = startingUp;
    m_bridge->frontAnswers.enqueue({QStringLiteral("Writer"), QStringLiteral("swriter")});
    m_app->Event_Deactivate();
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), expected);
}

void TestApp::deactivationFromDesktop()
{
    startUp();
    m_app->pPrefs->SetLinkLocked(false);
    m_bridge->frontAnswers.enqueue({QStringLiteral("Writer"), QStringLiteral("swriter")});
    // Another program comes to the front: the desktop reports our program inactive.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("Writer"));
    // Inactive again without having been active in between: no second detection.
    emit qApp->applicationStateChanged(Qt::ApplicationHidden);
    QCOMPARE(m_bridge->kinds().count(QStringLiteral("front")), 1);
}

void TestApp::bindFakeRatingWindows() {
    App::setRatingWindowFactory([this]() -> RatingWindowLink* {
        auto* w = new FakeRatingWindow;
        m_windows.append(w);
        return w;
    });
}

void TestApp::documentWaitsForStartUp() {
    App::setRatingWindowFactory([this]() -> RatingWindowLink* {
        auto* w = new FakeRatingWindow;
        m_windows.append(w);
        return w;
    });
    // Handed over before the database is open: it waits.
    m_app->openDocumentWhenReady(m_work->filePath("anna.kvk"));
    QVERIFY(g_log.isEmpty());
    startUp();
    // After start-up it opens in a window of its own, read before the window is shown.
    QCOMPARE(g_log, (QStringList{"sentence window shown", "setFile anna.kvk", "openDocument anna.kvk",
                                 "rating window shown"}));
    // The same document again: still one window.
    m_app->openDocumentWhenReady(m_work->filePath("anna.kvk"));
    QCOMPARE(ratingWindowsMade(), 1);
}

void TestApp::documentWaitsForRatingWindow() {
    startUp();
    m_app->openDocumentWhenReady(m_work->filePath("ben.kvk"));
    QCOMPARE(g_log, QStringList{"sentence window shown"});
    // The rating window is bound later: the waiting document opens then.
    App::setRatingWindowFactory([this]() -> RatingWindowLink* {
        auto* w = new FakeRatingWindow;
        m_windows.append(w);
        return w;
    });
    QCOMPARE(g_log.mid(1), (QStringList{"setFile ben.kvk", "openDocument ben.kvk", "rating window shown"}));

    // A start that failed drops what was handed over.
    cleanup();
    init();
    App::setRatingWindowFactory([]() -> RatingWindowLink* { return new FakeRatingWindow; });
    m_app->openDocumentWhenReady(QStringLiteral("/tmp/x.kvk"));
    m_app->Event_Open();
    QVERIFY(m_app->hasQuit());
    QVERIFY(g_log.isEmpty());
}

void TestApp::menuOpensPupils() {
    startUp();
    App::setRatingWindowFactory([this]() -> RatingWindowLink* {
        auto* w = new FakeRatingWindow;
        m_windows.append(w);
        return w;
    });
    g_log.clear();
    Menu::instance().updateEnabling();
    // New pupil: the window is shown before its list is filled.
    Menu::instance().item("kFileMenuSNew")->trigger();
    QCOMPARE(g_log, (QStringList{"rating window shown", "initListBox"}));
    // Open pupil, cancelled: nothing.
    g_log.clear();
    Menu::instance().updateEnabling();
    Menu::instance().item("kFileMenuSchueleroeffnen")->trigger();
    QVERIFY(g_log.isEmpty());
    QCOMPARE(m_fake->shown.last().kind, QStringLiteral("open"));
    // Filtered to pupil documents.
    QCOMPARE(m_fake->shown.last().captions.size(), 1);
    QVERIFY(m_fake->shown.last().captions.first().contains(QStringLiteral("*.kvk")));
    // Open pupil, chosen: read first, then shown.
    m_fake->openFileAnswers.enqueue(m_work->filePath("carla.kvk"));
    Menu::instance().updateEnabling();
    Menu::instance().item("kFileMenuSchueleroeffnen")->trigger();
    QCOMPARE(g_log, (QStringList{"setFile carla.kvk", "openDocument carla.kvk", "rating window shown"}));
}

void TestApp::secondStartHandsOverPaths() {
    const QString name = m_work->filePath("test.socket");
    SingleInstance first(name);
    // Nobody is running yet: the first start keeps the paths.
    QCOMPARE(first.handOver({"a.kvk"}), SingleInstance::HandOver::NoneRunning);
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    QCOMPARE(handOverFromAnotherStart(name, {QStringLiteral("Schüler/Änne.kvk"), QStringLiteral("/abs/b.kvk")}),
             SingleInstance::HandOver::Confirmed);
    QTRY_COMPARE(received.size(), 1);
    const QStringList paths = received.first().first().toStringList();
    QCOMPARE(paths, (QStringList{QDir::current().absoluteFilePath("Schüler/Änne.kvk"), "/abs/b.kvk"}));

    // A start without documents still reaches the running program.
    QCOMPARE(handOverFromAnotherStart(name, {}), SingleInstance::HandOver::Confirmed);
    QTRY_COMPARE(received.size(), 2);
    QVERIFY(received.last().first().toStringList().isEmpty());
}

// The running program does not get to its event loop while a later start waits (as when it is
// stopped or hung): the start gives up after a few seconds, and the paths it gave up on are not
// opened later behind the teacher's back. The next start is answered as ever.
void TestApp::unansweredHandOverIsLeftAlone()
{
    const QString name = m_work->filePath("test.socket");
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    QElapsedTimer waited;
    waited.start();
    SingleInstance second(name);
    QCOMPARE(second.handOver({QStringLiteral("anna.kvk")}), SingleInstance::HandOver::NoAnswer);
    QVERIFY2(waited.elapsed() < 10000, "the second start waited too long");

    QTest::qWait(300);
    QCOMPARE(received.size(), 0);
    QCOMPARE(handOverFromAnotherStart(name, {QStringLiteral("ben.kvk")}), SingleInstance::HandOver::Confirmed);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), QStringList{QDir::current().absoluteFilePath("ben.kvk")});
}

// A document a window already shows is not opened a second time, under whatever name it comes:
// its window comes to the front. Either window's later save would silently undo the other's.
void TestApp::openDocumentComesToTheFront_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("name"); // how the second open names the document
    QTest::addColumn<bool>("newWindow");

    for (const bool fromMenu : {false, true}) {
        const char* route = fromMenu ? "menu" : "desktop";
        QTest::addRow("%s: same path", route) << fromMenu << "anna.kvk" << false;
        QTest::addRow("%s: through ..", route) << fromMenu << "klasse/../anna.kvk" << false;
        QTest::addRow("%s: link", route) << fromMenu << "link.kvk" << false;
        QTest::addRow("%s: other pupil", route) << fromMenu << "ben.kvk" << true;
    }
}

void TestApp::openDocumentComesToTheFront() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, name);
    QFETCH(bool, newWindow);
    startUp();
    bindFakeRatingWindows();
    const QString anna = m_work->filePath("anna.kvk");
    for (const QString file : {anna, m_work->filePath("ben.kvk")})
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    QVERIFY(QDir(m_work->path()).mkdir("klasse"));
    QVERIFY(QFile::link(anna, m_work->filePath("link.kvk")));

    m_app->Event_OpenDocument(anna);
    auto* annaWindow = dynamic_cast<FakeRatingWindow*>(m_windows.last().data());
    QVERIFY(annaWindow && annaWindow->file == anna);
    // Another window comes in front of it.
    m_sentence->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_sentence));

    if (fromMenu) {
        m_fake->openFileAnswers.enqueue(m_work->filePath(name));
        QVERIFY(m_app->_kFileMenuSchueleroeffnen_Action());
    } else {
        m_app->Event_OpenDocument(m_work->filePath(name));
    }
    QCOMPARE(ratingWindowsMade(), newWindow ? 2 : 1);
    if (!newWindow)
        QVERIFY(QTest::qWaitForWindowActive(annaWindow));
}

// A second start of the real program with a document hands it over and ends; the running one
// brings the window that shows it to the front, or opens it when no window does.
void TestApp::secondStartReachesTheOpenWindow() {
    QTemporaryDir runtime;
    const QString serverName = runtime.filePath("kvsatzpult.socket");
    SingleInstance first(serverName);
    QVERIFY(first.listen());
    connect(&first, &SingleInstance::pathsReceived, m_app.get(), &App::openHandedOver);
    startUp();
    bindFakeRatingWindows();
    const QString anna = m_work->filePath("anna.kvk");
    m_app->Event_OpenDocument(anna);
    m_sentence->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_sentence));

    const auto secondStart = [&](const QString& argument) {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(m_work->path());
        second.start(KV_PROGRAM, {argument});
        // A second start that found nobody would run on as a program of its own. The running one
        // answers from its event loop, so that runs meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (second.state() != QProcess::NotRunning && waited.elapsed() < 20000)
            QTest::qWait(20);
        const bool ended = second.state() == QProcess::NotRunning;
        if (!ended)
            second.kill();
        return ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    };
    QVERIFY(secondStart("anna.kvk"));
    QVERIFY(QTest::qWaitForWindowActive(m_windows.last()));
    QCOMPARE(ratingWindowsMade(), 1);

    QVERIFY(secondStart(QUrl::fromLocalFile(m_work->filePath("ben.kvk")).toString()));
    QTRY_COMPARE(ratingWindowsMade(), 2);
    QCOMPARE(dynamic_cast<FakeRatingWindow*>(m_windows.last().data())->file, m_work->filePath("ben.kvk"));
}

// The running program is stopped (SIGSTOP): a second start of the real program waits only a few
// seconds, then says in German that the document was not opened, and does not end as if it had been.
void TestApp::secondStartToAStoppedProgram()
{
    QTemporaryDir runtime;
    QTemporaryDir home;
    QVERIFY(runtime.isValid() && home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("HOME", home.path());
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_STATE_HOME");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(m_work->path());
    first.start(KV_PROGRAM, {});
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath("kvsatzpult.socket")), 20000);
    QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(m_work->path());
    second.start(KV_PROGRAM, {QStringLiteral("anna.kvk")});
    QVERIFY(second.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    QByteArray told;
    while (!told.contains("antwortet nicht") && second.state() != QProcess::NotRunning && waited.elapsed() < 15000) {
        QTest::qWait(50);
        told += second.readAllStandardError();
    }
    told += second.readAllStandardError();
    QVERIFY2(told.contains("antwortet nicht"), told.constData());
    QVERIFY2(told.contains(QStringLiteral("„%1“").arg(m_work->filePath("anna.kvk")).toUtf8()), told.constData());
    // Its message waits for the teacher; it has not ended as a hand-over that worked does.
    const bool endedAsHandedOver =
        second.state() == QProcess::NotRunning && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    QVERIFY(!endedAsHandedOver);
    second.kill();
    second.waitForFinished(5000);
    first.kill();
    first.waitForFinished(5000);
}

// A double click that reaches us twice: the second hand-over arrives while the first window is
// still reading the document (and not yet shown), and opens no second window.
void TestApp::handedOverAgainWhileReading() {
    startUp();
    bindFakeRatingWindows();
    const QString anna = m_work->filePath("anna.kvk");
    g_whileReading = [&] { m_app->openHandedOver({anna}); };
    m_app->openHandedOver({anna});
    QCOMPARE(g_log.count("openDocument anna.kvk"), 1);
    QCOMPARE(ratingWindowsMade(), 1);
    // Once it is open, its window answers a later hand-over.
    m_app->openHandedOver({anna});
    QCOMPARE(ratingWindowsMade(), 1);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"

// Target application: automatic detection, explicit choice, link lock and the transfer paths,
// against a scripted target link.
#include "App.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "SentenceWindowLink.h"
#include "TargetNameView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text the sentence window shows while detection runs; detection tests expect it first, then
// replaced by the name found.
const QString kBusy = QStringLiteral("Zielanwendung wird gesucht....");

// Icons are compared as rendered 16 by 16 images, since QIcon itself has no value comparison.
QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

// True when the button shows the closed lock picture for locked, or the open lock picture
// otherwise, judged pixel by pixel.
bool showsLock(const QAbstractButton* button, bool locked) {
    const QIcon expected(locked ? Pictures::closeLock() : Pictures::openlock());
    return iconImage(button->icon()) == iconImage(expected);
}

// The sentence window as the shell sees it: a label and a lock button of the given names, and a
// log of what it was told to show.
class TestSentenceWindow final : public SentenceWindowLink {
  public:
    // The label starts as " -", and the object names given here are what the test code searches
    // for.
    TestSentenceWindow() {
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel(QStringLiteral(" -"), &window);
        label->setObjectName(QStringLiteral("TargetProcNameField"));
        lock = new QToolButton(&window);
        lock->setObjectName(QStringLiteral("LockBevelButton"));
        layout->addWidget(label);
        layout->addWidget(lock);
    }
    QWidget* widget() override { return &window; }
    bool getContent(int) override { return true; }
    // Shows the name stored in the preferences at the time of the call and logs it, so tests can
    // check the order of texts shown.
    void ShowTargetProcessName() override {
        label->setText(App::instance()->pPrefs->GetTargetProcessName());
        shown << label->text();
    }
    // Logged like the name, so detection tests can check that the busy text came first.
    void ShowBusyGettingTargetName() override {
        label->setText(kBusy);
        shown << label->text();
    }
    void UpdateListFont() override {}
    void updateSentence2Number() override {}
    void savePendingSentenceEdit() override {}

    QWidget window;
    QLabel* label = nullptr;
    QToolButton* lock = nullptr;
    // Every text the shell told this window to show, in order; a test that expects nothing shown
    // checks it is empty.
    QStringList shown;
};

// A tiny stand-in for a rating window: another window that shows the target and the lock.
class TestRatingWindow final : public QWidget, public TargetNameView {
  public:
    TestRatingWindow() {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral(" -"), this);
        lock = new QToolButton(this);
        layout->addWidget(label);
        layout->addWidget(lock);
    }
    // Reads the name from the preferences when called, so the label shows whatever the shell
    // stored before telling it.
    void ShowTargetProcessName() override { label->setText(App::instance()->pPrefs->GetTargetProcessName()); }
    // Hands out the lock button so the shell can set its picture when the link lock changes.
    QAbstractButton* lockButton() override { return lock; }

    QLabel* label = nullptr;
    QToolButton* lock = nullptr;
};

// The accessor installed in initTestCase returns this pointer; init points it at each test's
// window and cleanup clears it before that window is freed.
TestSentenceWindow* g_sentenceWindow = nullptr;

} // namespace

class TstTarget : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transferPath_data();
    void transferPath();
    void unreachableTargetLeavesTextOnClipboard_data();
    void unreachableTargetLeavesTextOnClipboard();
    void waylandSessionExplainedOnce();
    void noTargetAsksEveryTimeAndSendsNoKeystroke();
    void noTargetChosenAtTransferIsUsedAtOnce();

    void detection_data();
    void detection();
    void detectionRestsWhileOwnTransferFrontsTarget();

    void selectTargetAppCancelledChangesNothing();
    void selectTargetAppStoresLocksAndShowsEverywhere();
    void selectTargetAppRefusesFilesThatNameNoProgram_data();
    void selectTargetAppRefusesFilesThatNameNoProgram();
    void toggleLinkLockReachesEveryWindow();
    void setLinkLockShowsGivenStateOnly();
    void chooseTargetProcessNameAndCreator_data();
    void chooseTargetProcessNameAndCreator();

    void applicationFromFile_data();
    void applicationFromFile();
    void launcherResolvesToProgram_data();
    void launcherResolvesToProgram();
    void chosenProgramFindsItsWindow_data();
    void chosenProgramFindsItsWindow();

  private:
    QString writeDesktopEntry(const QString& fileName, const QString& body);
    QString writeExecutable(const QString& fileName, const QString& body);

    // All of these are rebuilt in init and torn down in cleanup, so preferences, fakes, windows
    // and files never carry over from one test or row to the next.
    std::unique_ptr<App> m_app;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<FakeTargetBridge> m_bridge;
    std::unique_ptr<TestSentenceWindow> m_sentence;
    QPointer<TestRatingWindow> m_rating;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstTarget::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Installed once: App asks this accessor for the sentence window and gets whatever
    // g_sentenceWindow holds at that moment.
    App::setSentenceWindowAccessor([] { return static_cast<SentenceWindowLink*>(g_sentenceWindow); });
}

void TstTarget::init() {
    // The fakes exist before the App, which gets fresh preferences, so every test starts with no
    // target and an open lock.
    m_services = std::make_unique<FakePlatformServices>();
    m_bridge = std::make_unique<FakeTargetBridge>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();
    m_sentence = std::make_unique<TestSentenceWindow>();
    g_sentenceWindow = m_sentence.get();
    m_rating = new TestRatingWindow;
    m_dir = std::make_unique<QTemporaryDir>();
    // The clipboard is primed with "vorher" so transfer tests can tell whether a path wrote to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
}

void TstTarget::cleanup() {
    // Windows go first and the accessor's pointer is cleared before the sentence window is freed;
    // the App goes before the fakes and the folder it used.
    delete m_rating;
    g_sentenceWindow = nullptr;
    m_sentence.reset();
    m_app.reset();
    m_bridge.reset();
    m_services.reset();
    m_dir.reset();
}

// Writes body as UTF-8 into the test's temporary folder and returns the path, or an empty string
// if the file can't be opened; used for any plain file, not only desktop entries.
QString TstTarget::writeDesktopEntry(const QString& fileName, const QString& body) {
    const QString path = m_dir->filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body.toUtf8());
    return path;
}

QString TstTarget::writeExecutable(const QString& fileName, const QString& body) {
    const QString path = writeDesktopEntry(fileName, body);
    // Adds the owner's execute bit to the permissions the file already has.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Rows map creator and connection type to the bridge call expected: VQv2 gets none, the custom
// connection selects text for MSWD and C#+A, and every other case, including empty or unknown
// connection types and an empty creator, pastes through the clipboard.
void TstTarget::transferPath_data() {
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("call"); // "", "paste" or "select"

    const QString text = QStringLiteral("Jürgen ist fleißig.");
    QTest::newRow("VQv2 general: nothing") << "VQv2"
                                           << "ConnectGeneric" << text << "";
    QTest::newRow("VQv2 custom: nothing") << "VQv2"
                                          << "ConectCustom" << text << "";
    QTest::newRow("MSWD custom: selection") << "MSWD"
                                            << "ConectCustom" << text << "select";
    QTest::newRow("C#+A custom: selection") << "C#+A"
                                            << "ConectCustom" << text << "select";
    QTest::newRow("BOBO custom: paste") << "BOBO"
                                        << "ConectCustom" << text << "paste";
    QTest::newRow("MSWD general: paste") << "MSWD"
                                         << "ConnectGeneric" << text << "paste";
    QTest::newRow("C#+A general: paste") << "C#+A"
                                         << "ConnectGeneric" << text << "paste";
    QTest::newRow("BOBO general: paste") << "BOBO"
                                         << "ConnectGeneric" << text << "paste";
    QTest::newRow("other creator custom: paste") << "XCEL"
                                                 << "ConectCustom" << text << "paste";
    QTest::newRow("empty creator: paste") << ""
                                          << "ConnectGeneric" << text << "paste";
    QTest::newRow("empty connection is general") << "MSWD"
                                                 << "" << text << "paste";
    QTest::newRow("unknown connection is general") << "C#+A"
                                                   << "Irgendwas" << text << "paste";
    QTest::newRow("empty text is transferred") << ""
                                               << "ConnectGeneric"
                                               << ""
                                               << "paste";
}

void TstTarget::transferPath() {
    QFETCH(QString, creator);
    QFETCH(QString, connection);
    QFETCH(QString, text);
    QFETCH(QString, call);
    // The same target name is stored for every row, so only creator and connection decide the
    // path.
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("soffice.bin"));
    m_app->pPrefs->SetTargetProcessCreator(creator);
    m_app->pPrefs->SetConnectionType(connection);

    // TransferSentence returns 0 on every path here, including the one that makes no call.
    QCOMPARE(m_app->TransferSentence(text), 0);

    if (call.isEmpty()) {
        QVERIFY(m_bridge->calls.isEmpty());
    } else {
        QCOMPARE(m_bridge->kinds(), QStringList{call});
        // Exactly one call is expected; it names the stored program and creator, and only the
        // selection path carries the text itself.
        const FakeTargetBridge::Call& made = m_bridge->calls.constFirst();
        QCOMPARE(made.name, QStringLiteral("soffice.bin"));
        QCOMPARE(made.identity, creator);
        if (call == u"select")
            QCOMPARE(made.text, text);
    }
    // Only the paste path goes through the clipboard; the others leave its content alone.
    QCOMPARE(QGuiApplication::clipboard()->text(), call == u"paste" ? text : QStringLiteral("vorher"));
    // A transfer that succeeds shows no message and never beeps.
    QVERIFY(m_services->shown.isEmpty());
    QCOMPARE(m_services->beeps, 0);
}

void TstTarget::unreachableTargetLeavesTextOnClipboard_data() {
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("connection");
    QTest::newRow("paste path") << ""
                                << "ConnectGeneric";
    QTest::newRow("selection path") << "MSWD"
                                    << "ConectCustom";
}

void TstTarget::unreachableTargetLeavesTextOnClipboard() {
    QFETCH(QString, creator);
    QFETCH(QString, connection);
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("abiword"));
    m_app->pPrefs->SetTargetProcessCreator(creator);
    m_app->pPrefs->SetConnectionType(connection);
    // With the bridge unreachable, the transfer still returns 0 but must leave the text on the
    // clipboard, beep once and show one message that names the target in „…“ quotes, without the
    // Wayland hint.
    m_bridge->reachable = false;

    // The dash and the German quotes check that non-ASCII text reaches the clipboard intact.
    QCOMPARE(m_app->TransferSentence(QStringLiteral("Ölfleck – „gut“")), 0);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ölfleck – „gut“"));
    QCOMPARE(m_services->beeps, 1);
    QCOMPARE(m_services->shown.size(), 1);
    QCOMPARE(m_services->shown.constFirst().header, QStringLiteral("Text in der Zwischenablage"));
    QVERIFY(m_services->shown.constFirst().text.contains(QStringLiteral("„abiword“")));
    QVERIFY(m_services->shown.constFirst().text.contains(QStringLiteral("Zwischenablage")));
    QVERIFY(!m_services->shown.constFirst().text.contains(QStringLiteral("Wayland")));
}

void TstTarget::waylandSessionExplainedOnce() {
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("gedit"));
    m_bridge->reachable = false;
    // onlySomePrograms marks a session in which only some programs can be reached; the Wayland
    // explanation appears in the first failure message only, while every failure still beeps.
    m_bridge->onlySomePrograms = true;

    m_app->TransferSentence(QStringLiteral("eins"));
    m_app->TransferSentence(QStringLiteral("zwei"));

    QCOMPARE(m_services->shown.size(), 2);
    QVERIFY(m_services->shown.at(0).text.contains(QStringLiteral("Wayland")));
    QVERIFY(!m_services->shown.at(1).text.contains(QStringLiteral("Wayland")));
    QCOMPARE(m_services->beeps, 2);
}

void TstTarget::noTargetAsksEveryTimeAndSendsNoKeystroke() {
    // A stored creator without a name still counts as no target.
    m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("MSWD"));

    // Two rounds show that nothing is remembered: each transfer shows the request, the chooser and
    // the clipboard message, in that order.
    for (int round = 0; round < 2; ++round) {
        m_services->shown.clear();
        QCOMPARE(m_app->TransferSentence(QStringLiteral("Text %1").arg(round)), 0);

        QCOMPARE(m_services->shown.size(), 3);
        QCOMPARE(m_services->shown.at(0).kind, QStringLiteral("ok"));
        QCOMPARE(m_services->shown.at(0).header, QStringLiteral("Bitte Zielanwendung öffnen"));
        QCOMPARE(m_services->shown.at(0).text,
                 QStringLiteral("Bitte wählen Sie nun das Programm aus, mit welchem Sie Ihr Zeugnisformular "
                                "erstellen wollen bzw. erstellt haben."));
        // The request has a single button with an empty caption.
        QCOMPARE(m_services->shown.at(0).captions, QStringList{QString()});
        QCOMPARE(m_services->shown.at(1).kind, QStringLiteral("open"));
        QCOMPARE(m_services->shown.at(1).header, QStringLiteral("Zielanwendung wählen..."));
        QCOMPARE(m_services->shown.at(2).header, QStringLiteral("Text in der Zwischenablage"));

        // No bridge call is made, yet each text still ends up on the clipboard.
        QVERIFY(m_bridge->calls.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Text %1").arg(round));
    }
    QVERIFY(!m_app->pPrefs->GetLinkLocked());
}

void TstTarget::noTargetChosenAtTransferIsUsedAtOnce() {
    // The chooser's only answer is a desktop entry; the base name of its Exec program becomes the
    // target name and StartupWMClass its identity, and the same transfer goes on with them.
    m_services->openFileAnswers.enqueue(writeDesktopEntry(
        QStringLiteral("writer.desktop"),
        QStringLiteral("[Desktop Entry]\nName=Writer\nExec=/usr/bin/libreoffice --writer %U\n"
                       "StartupWMClass=libreoffice-writer\n")));

    QCOMPARE(m_app->TransferSentence(QStringLiteral("Satz")), 0);

    QCOMPARE(m_bridge->kinds(), QStringList{QStringLiteral("paste")});
    QCOMPARE(m_bridge->calls.constFirst().name, QStringLiteral("libreoffice"));
    QCOMPARE(m_bridge->calls.constFirst().identity, QStringLiteral("libreoffice-writer"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Satz"));
    // Choosing at transfer time locks the link, as an explicit choice does.
    QVERIFY(m_app->pPrefs->GetLinkLocked());
    QCOMPARE(m_services->shown.size(), 2); // the request and the chooser, no failure message
}

// Rows give the program in front and whether detection takes it: any other program is taken, even
// without identity, while a desktop or panel, the main product, this program itself and a nameless
// front leave the stored target alone.
void TstTarget::detection_data() {
    QTest::addColumn<QString>("frontName");
    QTest::addColumn<QString>("frontIdentity");
    QTest::addColumn<bool>("taken");

    QTest::newRow("another program") << "abiword"
                                     << "AbiWord" << true;
    QTest::newRow("program without identity") << "xterm"
                                              << "" << true;
    QTest::newRow("desktop or panel") << "Finder"
                                      << "Xfdesktop" << false;
    QTest::newRow("main product") << "korvenal"
                                  << "KVAg" << false;
    QTest::newRow("this program") << "kvsatzpult"
                                  << "KVAb" << false;
    QTest::newRow("no program in front") << ""
                                         << "" << false;
    QTest::newRow("nameless with identity") << ""
                                            << "Something" << false;
}

void TstTarget::detection() {
    QFETCH(QString, frontName);
    QFETCH(QString, frontIdentity);
    QFETCH(bool, taken);
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("soffice.bin"));
    m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("libreoffice-writer"));
    // One queued answer for the bridge's single front query.
    m_bridge->frontAnswers.enqueue({frontName, frontIdentity});

    // Queries the front program once, shows the busy text, then shows the resulting name in the
    // sentence and rating windows.
    m_app->setTargetProcessName();

    // E.g. the xterm row stores xterm with an empty creator, while the Finder row keeps
    // soffice.bin and libreoffice-writer.
    const QString name = taken ? frontName : QStringLiteral("soffice.bin");
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), name);
    QCOMPARE(m_app->pPrefs->GetTargetProcessCreator(),
             taken ? frontIdentity : QStringLiteral("libreoffice-writer"));
    QCOMPARE(m_bridge->kinds(), QStringList{QStringLiteral("front")});
    // The busy text is shown first and never stays.
    QCOMPARE(m_sentence->shown, (QStringList{kBusy, name}));
    QCOMPARE(m_sentence->label->text(), name);
    QCOMPARE(m_rating->label->text(), name);
    // Detection never locks the link.
    QVERIFY(!m_app->pPrefs->GetLinkLocked());
}

void TstTarget::detectionRestsWhileOwnTransferFrontsTarget() {
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("abiword"));
    // Our own transfer puts the target in front; the bridge log is then cleared so only detection
    // calls remain to be checked.
    m_app->TransferSentence(QStringLiteral("Satz"));
    m_bridge->calls.clear();
    m_bridge->frontAnswers.enqueue({QStringLiteral("abiword-helper"), QStringLiteral("Helper")});

    // The deactivation our own paste caused follows right after the transfer.
    m_app->Event_Deactivate();
    // Right after our own transfer, the deactivation makes no front query, shows nothing and keeps
    // the target.
    QVERIFY(m_bridge->calls.isEmpty());
    QVERIFY(m_sentence->shown.isEmpty());
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("abiword"));

    // A later switch by the teacher is detected again.
    QTest::qWait(1700);
    // After a wait of 1700 ms, the same event queries the front once and takes the helper as the
    // new target.
    m_app->Event_Deactivate();
    QCOMPARE(m_bridge->kinds(), QStringList{QStringLiteral("front")});
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("abiword-helper"));
}

void TstTarget::selectTargetAppCancelledChangesNothing() {
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("abiword"));
    m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("AbiWord"));
    // Both lock buttons start with the open lock, so the test can see that cancelling changes
    // neither.
    m_app->SetLinkLock(m_sentence->lock, false);
    m_app->SetLinkLock(m_rating->lock, false);

    // With no answer queued in openFileAnswers, the chooser comes back cancelled and
    // SelectTargetApp returns false.
    QVERIFY(!m_app->SelectTargetApp());

    QCOMPARE(m_services->shown.size(), 1);
    const auto& chooser = m_services->shown.constFirst();
    QCOMPARE(chooser.kind, QStringLiteral("open"));
    QCOMPARE(chooser.header, QStringLiteral("Zielanwendung wählen..."));
    QCOMPARE(chooser.text,
             QStringLiteral("Bitte wählen Sie das Programm aus, mit welchem Sie die Zeugnisse schreiben:"));
    // It opens among the desktop's program starters, the teacher's own ones a click away.
    QCOMPARE(chooser.captions,
             (QStringList{QStringLiteral("Programmstarter (*.desktop)"), QStringLiteral("Alle Dateien (*)")}));
    // openFolders and openSideBars log where the chooser starts and which places it offers; the
    // user's own applications folder must be among the side bar places.
    QCOMPARE(m_services->openFolders, QStringList{QStringLiteral("/usr/share/applications")});
    QCOMPARE(m_services->openSideBars.size(), 1);
    QVERIFY(m_services->openSideBars.constFirst().contains(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)));
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("abiword"));
    QCOMPARE(m_app->pPrefs->GetTargetProcessCreator(), QStringLiteral("AbiWord"));
    QVERIFY(!m_app->pPrefs->GetLinkLocked());
    QVERIFY(showsLock(m_sentence->lock, false));
    QVERIFY(showsLock(m_rating->lock, false));
}

void TstTarget::selectTargetAppStoresLocksAndShowsEverywhere() {
    m_app->SetLinkLock(m_sentence->lock, false);
    m_app->SetLinkLock(m_rating->lock, false);
    // A file starting with the bytes of an ELF header counts as a program; its file name becomes
    // the target name and the identity stays empty.
    m_services->openFileAnswers.enqueue(writeExecutable(QStringLiteral("abiword"), QStringLiteral("\x7f" "ELF")));

    QVERIFY(m_app->SelectTargetApp());

    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QStringLiteral("abiword"));
    QCOMPARE(m_app->pPrefs->GetTargetProcessCreator(), QString());
    QVERIFY(m_app->pPrefs->GetLinkLocked());
    QVERIFY(showsLock(m_sentence->lock, true));
    QCOMPARE(m_sentence->label->text(), QStringLiteral("abiword"));
    // The rating windows follow the choice as well.
    QVERIFY(showsLock(m_rating->lock, true));
    QCOMPARE(m_rating->label->text(), QStringLiteral("abiword"));

    // With the link locked, going into the background detects nothing.
    m_bridge->frontAnswers.enqueue({QStringLiteral("xterm"), QStringLiteral("XTerm")});
    m_app->Event_Deactivate();
    QVERIFY(m_bridge->calls.isEmpty());
    QCOMPARE(m_sentence->label->text(), QStringLiteral("abiword"));
}

void TstTarget::selectTargetAppRefusesFilesThatNameNoProgram_data() {
    QTest::addColumn<QString>("kind"); // "document", "folder", "entry"
    QTest::addColumn<bool>("thenProgram"); // false: the teacher cancels the second chooser

    QTest::newRow("document, then a program") << "document" << true;
    QTest::newRow("folder, then a program") << "folder" << true;
    QTest::newRow("entry without program, then a program") << "entry" << true;
    QTest::newRow("document, then cancelled") << "document" << false;
}

// Each row first answers the chooser with a file that names no program, then with a program or,
// when the queue is empty, a cancel.
void TstTarget::selectTargetAppRefusesFilesThatNameNoProgram() {
    QFETCH(QString, kind);
    QFETCH(bool, thenProgram);
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("mousepad"));
    QString wrong;
    if (kind == u"document") {
        wrong = writeDesktopEntry(QStringLiteral("Zeugnis 4b.odt"), QStringLiteral("PK"));
    } else if (kind == u"folder") {
        wrong = m_dir->filePath(QStringLiteral("Zeugnisse"));
        // A folder is a valid path that names no program.
        QVERIFY(QDir().mkpath(wrong));
    } else {
        wrong = writeDesktopEntry(QStringLiteral("handbuch.desktop"),
                                  QStringLiteral("[Desktop Entry]\nType=Link\nURL=https://example.org/\n"));
    }
    m_services->openFileAnswers.enqueue(wrong);
    if (thenProgram)
        m_services->openFileAnswers.enqueue(writeExecutable(QStringLiteral("abiword"), QStringLiteral("\x7f" "ELF")));

    QCOMPARE(m_app->SelectTargetApp(), thenProgram);

    // The refusal names the file and the chooser comes again.
    QCOMPARE(m_services->shown.size(), 3);
    QCOMPARE(m_services->shown.at(0).kind, QStringLiteral("open"));
    QCOMPARE(m_services->shown.at(1).kind, QStringLiteral("ok"));
    QCOMPARE(m_services->shown.at(1).header, QStringLiteral("Kein Programm"));
    QVERIFY(m_services->shown.at(1).text.contains(QFileInfo(wrong).fileName()));
    QCOMPARE(m_services->shown.at(2).kind, QStringLiteral("open"));
    // Only an accepted program replaces mousepad and locks the link.
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(),
             thenProgram ? QStringLiteral("abiword") : QStringLiteral("mousepad"));
    QCOMPARE(m_app->pPrefs->GetLinkLocked(), thenProgram);
}

void TstTarget::toggleLinkLockReachesEveryWindow() {
    // A rating window created during the test must follow the toggle as well.
    auto* second = new TestRatingWindow;
    m_app->SetLinkLock(m_sentence->lock, false);

    m_app->ToggleLinkLock();
    QVERIFY(m_app->pPrefs->GetLinkLocked());
    QVERIFY(showsLock(m_sentence->lock, true));
    QVERIFY(showsLock(m_rating->lock, true));
    QVERIFY(showsLock(second->lock, true));

    m_app->ToggleLinkLock();
    QVERIFY(!m_app->pPrefs->GetLinkLocked());
    QVERIFY(showsLock(m_sentence->lock, false));
    QVERIFY(showsLock(m_rating->lock, false));
    QVERIFY(showsLock(second->lock, false));
    // Neither target nor labels are touched.
    QCOMPARE(m_rating->label->text(), QStringLiteral(" -"));
    QVERIFY(m_sentence->shown.isEmpty());
    delete second;
}

void TstTarget::setLinkLockShowsGivenStateOnly() {
    // The two lock pictures must load and differ, or showsLock could not tell the states apart.
    QVERIFY(!Pictures::closeLock().isNull());
    QVERIFY(iconImage(QIcon(Pictures::closeLock())) != iconImage(QIcon(Pictures::openlock())));
    // The stored lock is true while the button is told false: SetLinkLock changes only the
    // picture, never the preference.
    m_app->pPrefs->SetLinkLocked(true);
    m_app->SetLinkLock(m_sentence->lock, false);
    QVERIFY(showsLock(m_sentence->lock, false));
    QVERIFY(m_app->pPrefs->GetLinkLocked());
    m_app->SetLinkLock(m_sentence->lock, true);
    QVERIFY(showsLock(m_sentence->lock, true));
    m_app->SetLinkLock(nullptr, true); // a window still being built has no button yet
}

// A cancel returns false, empties the name and leaves the creator as passed; an ordinary program
// fills both and returns true; the main product fills both yet returns false.
void TstTarget::chooseTargetProcessNameAndCreator_data() {
    QTest::addColumn<QString>("desktopEntry"); // empty: the chooser is cancelled
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("creator");

    QTest::newRow("cancelled") << "" << false << ""
                               << "unverändert";
    QTest::newRow("ordinary program") << "Exec=abiword %U\nStartupWMClass=AbiWord\n"
                                      << true << "abiword"
                                      << "AbiWord";
    QTest::newRow("main product") << "Exec=korvenal\nStartupWMClass=KVAg\n"
                                  << false << "korvenal"
                                  << "KVAg";
}

void TstTarget::chooseTargetProcessNameAndCreator() {
    QFETCH(QString, desktopEntry);
    QFETCH(bool, result);
    QFETCH(QString, name);
    QFETCH(QString, creator);
    // An empty entry queues no answer, which makes the chooser cancel.
    if (!desktopEntry.isEmpty())
        m_services->openFileAnswers.enqueue(writeDesktopEntry(
            QStringLiteral("app.desktop"), QStringLiteral("[Desktop Entry]\n") + desktopEntry));

    // Both outputs start with known values so the test sees which ones the call writes.
    QString gotName = QStringLiteral("alt");
    QString gotCreator = QStringLiteral("unverändert");
    QCOMPARE(m_app->chooseTargetProcessNameAndCreator(gotName, gotCreator), result);
    QCOMPARE(gotName, name);
    QCOMPARE(gotCreator, creator);
    // The settings are the caller's business.
    QCOMPARE(m_app->pPrefs->GetTargetProcessName(), QString());
    QVERIFY(!m_app->pPrefs->GetLinkLocked());

    // This program itself is refused as well.
    m_services->openFileAnswers.enqueue(QCoreApplication::applicationFilePath());
    // This test program's own path is refused, and the creator reported is KVAb.
    QVERIFY(!m_app->chooseTargetProcessNameAndCreator(gotName, gotCreator));
    QCOMPARE(gotCreator, QStringLiteral("KVAb"));
}

// The name is the base name of the Exec program, past quotes and an env prefix with its
// assignments; the identity is StartupWMClass or, without it, the file's base name; keys in later
// groups such as a Desktop Action are ignored. E.g. env.desktop with Exec=env LANG=de_DE.UTF-8
// /usr/bin/abiword gives abiword and env.
void TstTarget::applicationFromFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content"); // empty: an executable, not a desktop entry
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identity");

    QTest::newRow("desktop entry with class") << "libreoffice-writer.desktop"
                                              << "[Desktop Entry]\nName=LibreOffice Writer\nExec=libreoffice "
                                                 "--writer %U\nStartupWMClass=libreoffice-writer\n"
                                              << "libreoffice"
                                              << "libreoffice-writer";
    QTest::newRow("no class: base name") << "org.gnome.gedit.desktop"
                                         << "[Desktop Entry]\nExec=/usr/bin/gedit --new-window %U\n"
                                         << "gedit"
                                         << "org.gnome.gedit";
    QTest::newRow("quoted program with blank") << "odd.desktop"
                                               << "[Desktop Entry]\nExec=\"/opt/My Office/bin/myoffice\" %F\n"
                                               << "myoffice"
                                               << "odd";
    QTest::newRow("env prefix") << "env.desktop"
                                << "[Desktop Entry]\nExec=env LANG=de_DE.UTF-8 /usr/bin/abiword\n"
                                << "abiword"
                                << "env";
    QTest::newRow("actions group ignored") << "multi.desktop"
                                           << "[Desktop Entry]\nExec=firefox-esr %u\n\n[Desktop Action "
                                              "new]\nExec=other --new\nStartupWMClass=Other\n"
                                           << "firefox-esr"
                                           << "multi";
}

void TstTarget::applicationFromFile() {
    QFETCH(QString, fileName);
    QFETCH(QString, content);
    QFETCH(QString, name);
    QFETCH(QString, identity);
    // The file is written under the row's own name, since that name becomes the identity when no
    // class is given.
    const TargetApplication app = TargetBridge::applicationFromFile(writeDesktopEntry(fileName, content));
    QCOMPARE(app.name, name);
    QCOMPARE(app.identity, identity);
}

// A chosen executable that only starts another program stands for that program, whose windows
// are the ones to find: symbolic links and launcher scripts' exec lines are followed.
void TstTarget::launcherResolvesToProgram_data() {
    // Scripts that name the program through a variable, only start it in the background, run an
    // interpreter, have no exec line or exec themselves keep their own name; an exec to a program
    // that isn't found gives that program's name; a file that isn't executable is refused with an
    // empty name.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name"); // empty: refused

    QTest::newRow("program") << "soffice.bin"
                             << "soffice.bin";
    QTest::newRow("script with exec line") << "lowriter"
                                           << "soffice.bin";
    QTest::newRow("exec with variables and env") << "writer-de"
                                                 << "soffice.bin";
    QTest::newRow("last readable exec wins") << "writer-wayland"
                                             << "soffice.bin";
    QTest::newRow("symbolic link") << "soffice"
                                   << "soffice.bin";
    QTest::newRow("link to a script") << "writer"
                                      << "soffice.bin";
    QTest::newRow("script ending by starting it") << "lowriter-plain"
                                                  << "soffice.bin";
    QTest::newRow("script starting it in the background") << "background"
                                                          << "background";
    QTest::newRow("script running an interpreter") << "notenbuch"
                                                   << "notenbuch";
    QTest::newRow("program by name only") << "textedit"
                                          << "kv-no-such-editor";
    QTest::newRow("program named by a variable") << "dynamic"
                                                 << "dynamic";
    QTest::newRow("script without exec") << "plain"
                                         << "plain";
    QTest::newRow("script starting itself") << "loop"
                                            << "loop";
    QTest::newRow("not executable") << "notes.txt"
                                    << "";
}

void TstTarget::launcherResolvesToProgram() {
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    // Each launcher below reaches this fake program by its absolute path in the temporary folder.
    const QString program = writeExecutable(QStringLiteral("soffice.bin"), QStringLiteral("\x7f" "ELF"));
    writeExecutable(QStringLiteral("lowriter"),
                    QStringLiteral("#!/bin/sh\n# starts the word processor\nexec \"%1\" --writer \"$@\"\n")
                        .arg(program));
    writeExecutable(QStringLiteral("writer-de"),
                    QStringLiteral("#!/bin/sh\n  LANG=de_DE.UTF-8 exec env -i SAL_USE_VCLPLUGIN=gen %1 --writer\n")
                        .arg(program));
    writeExecutable(QStringLiteral("writer-wayland"),
                    QStringLiteral("#!/bin/bash\nif [ -n \"$WAYLAND_DISPLAY\" ]; then exec other; fi\n"
                                   "exec -a writer %1 \"$@\"\necho never\nexec \"$PROGRAM\"\n").arg(program));
    // The link soffice points straight at the program, while writer points at the lowriter script
    // and has to be followed twice.
    QVERIFY(QFile::link(program, m_dir->filePath(QStringLiteral("soffice"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("lowriter")), m_dir->filePath(QStringLiteral("writer"))));
    writeExecutable(QStringLiteral("lowriter-plain"),
                    QStringLiteral("#!/bin/sh\n%1 --writer \"$@\"\n\n# end\n").arg(program));
    writeExecutable(QStringLiteral("background"),
                    QStringLiteral("#!/bin/sh\n%1 --writer \"$@\" &\n").arg(program));
    writeExecutable(QStringLiteral("notenbuch"),
                    QStringLiteral("#!/bin/sh\nexec /usr/bin/python3 /usr/share/notenbuch/main.py \"$@\"\n"));
    writeExecutable(QStringLiteral("textedit"), QStringLiteral("#!/bin/sh\nexec kv-no-such-editor \"$@\"\n"));
    writeExecutable(QStringLiteral("dynamic"),
                    QStringLiteral("#!/bin/sh\nPROGRAM=$(dirname \"$0\")/soffice.bin\nexec \"$PROGRAM\" \"$@\"\n"));
    writeExecutable(QStringLiteral("plain"), QStringLiteral("#!/bin/sh\necho soffice.bin\n"));
    writeExecutable(QStringLiteral("loop"),
                    QStringLiteral("#!/bin/sh\nexec %1\n").arg(m_dir->filePath(QStringLiteral("loop"))));
    // Written without the execute bit, although it holds a valid exec line.
    writeDesktopEntry(QStringLiteral("notes.txt"), QStringLiteral("#!/bin/sh\nexec %1\n").arg(program));

    // E.g. writer-wayland gives soffice.bin: the exec inside the if, the -a option and the later
    // exec of "$PROGRAM" are all passed over in favour of the program path.
    const TargetApplication app = TargetBridge::applicationFromFile(m_dir->filePath(chosen));
    QCOMPARE(app.name, name);
    // A launcher never supplies an identity, whatever it resolves to.
    QCOMPARE(app.identity, QString());
}

// The whole way from the chosen file to the window that receives the text, against the windows a
// desktop lists: WM_CLASS instance and class, then the process's program and kernel names.
void TstTarget::chosenProgramFindsItsWindow_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("windows"); // "instance|class|process,process"
    QTest::addColumn<int>("found");            // -1: none

    // Each window lists instance, class and the process names; the second process name may be cut
    // short, as .gedit-wrappe is.
    const QString terminal = QStringLiteral("xterm|XTerm|xterm,xterm");
    const QString writer = QStringLiteral("libreoffice|libreoffice-writer|soffice.bin,soffice.bin");
    QTest::newRow("lowriter, soffice script, soffice.bin") << "lowriter" << QStringList{terminal, writer} << 1;
    QTest::newRow("soffice script itself") << "soffice" << QStringList{terminal, writer} << 1;
    QTest::newRow("desktop entry by its class") << "writer.desktop" << QStringList{terminal, writer} << 1;
    QTest::newRow("suffix .real") << "firefox"
                                  << QStringList{terminal, "Navigator|firefox-esr|firefox.real,firefox.real"} << 1;
    // firefox matches firefox.real and thunderbird matches thunderbird-bin, but a longer name such
    // as soffice-helper or sofficebin is another program, and a suffix on the class alone does not
    // match.
    QTest::newRow("suffix -bin") << "thunderbird"
                                 << QStringList{"Mail|thunderbird-esr|thunderbird-bin,thunderbird-bin"} << 0;
    QTest::newRow("wrapped twice, process name cut")
        << "gedit" << QStringList{"org.gnome.gedit|org.gnome.Gedit|.gedit-wrapped-wrapped,.gedit-wrappe"} << 0;
    QTest::newRow("longer name is another program")
        << "soffice" << QStringList{"helper|Helper|soffice-helper,sofficebin", terminal} << -1;
    QTest::newRow("suffix on the class only") << "firefox" << QStringList{"firefox.bin|firefox.real|other,other"}
                                              << -1;
    // A script running an interpreter keeps its own name, so the interpreter's window does not
    // belong to it.
    QTest::newRow("interpreter keeps the launcher's name")
        << "notenbuch" << QStringList{"main.py|Main.py|python3.real,python3.real", terminal} << -1;
}

void TstTarget::chosenProgramFindsItsWindow() {
    QFETCH(QString, chosen);
    QFETCH(QStringList, windows);
    QFETCH(int, found);
    // As Debian's LibreOffice: the starter runs soffice, whose exec lines name oosplash through
    // variables; oosplash runs soffice.bin, the process that owns the windows.
    const QString soffice = writeExecutable(
        QStringLiteral("soffice"),
        QStringLiteral("#!/bin/sh\nsd_prog=$(dirname \"$0\")\nif [ -n \"$TRACE\" ]; then\n"
                       "  exec $TRACE \"$sd_prog/soffice.bin\" \"$@\"\nfi\n"
                       "exec $CHECK \"$sd_prog/oosplash\" \"$@\"\n"));
    // lowriter starts soffice by absolute path, while the Exec line of writer.desktop names
    // lowriter by name only.
    writeExecutable(QStringLiteral("lowriter"), QStringLiteral("#!/bin/sh\n%1 --writer \"$@\"\n").arg(soffice));
    writeDesktopEntry(QStringLiteral("writer.desktop"),
                      QStringLiteral("[Desktop Entry]\nExec=lowriter %U\nStartupWMClass=libreoffice-writer\n"));
    // Three plain programs, found only through the suffixed or wrapped process names in their
    // rows.
    for (const QString& program : {QStringLiteral("firefox"), QStringLiteral("thunderbird"), QStringLiteral("gedit")})
        writeExecutable(program, QStringLiteral("\x7f" "ELF"));
    writeExecutable(QStringLiteral("notenbuch"),
                    QStringLiteral("#!/bin/sh\nexec /usr/lib/python3.real /usr/share/notenbuch/main.py \"$@\"\n"));

    const TargetApplication app = TargetBridge::applicationFromFile(m_dir->filePath(chosen));
    // Every row's file must resolve to some program before any window is compared.
    QVERIFY(!app.name.isEmpty());
    int window = -1;
    // The first window for which windowBelongsTo agrees is taken; found is its index, or -1 when
    // none matches.
    for (int i = 0; i < windows.size() && window < 0; ++i) {
        const QStringList parts = windows.at(i).split(u'|');
        // parts.value returns an empty string for a missing field, so a row with fewer fields
        // still builds a window.
        const TargetWindow candidate{parts.value(0), parts.value(1), parts.value(2).split(u',')};
        if (TargetBridge::windowBelongsTo(candidate, app.name, app.identity))
            window = i;
    }
    QCOMPARE(window, found);
}

QTEST_MAIN(TstTarget)
#include "tst_target.moc"

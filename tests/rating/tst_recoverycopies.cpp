// Unsaved ratings survive every end of the program: signalled twice while it asks whether to save,
// signalled during long work, killed, or left without its X server, the program leaves a copy that
// the next start offers and restores into a rating window or deletes. A running program's copies
// are left to it.
#include "App.h"
#include "BlockingFifo.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PupilDocument.h"
#include "RatingFixture.h"
#include "RecoveryCopies.h"
#include "RecoveryCopyLock.h"
#include "RecoveryCopyWriter.h"
#include "RecoveryStart.h"
#include "SafeSave.h"
#include "XSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Enough criteria that building the orienting table takes a second or more.
constexpr int kLongBuildRows = 40000;
} // namespace

class TestRecoveryCopies : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_state;

    static QList<CriterionRecord> fixture() { return {{"K", "s", 1, "Eins"}, {"K", "s", 2, "Zwei"}}; }

    // A start from nothing: the recovery folder emptied, the library of the two criteria written
    // into dir. Its path, or none when it could not be written.
    static QString freshLibrary(const QTemporaryDir& dir)
    {
        QDir(RecoveryCopies::folder()).removeRecursively();
        const QString database = dir.filePath("kv.vqd");
        return criterionDatabase(database, fixture()) ? database : QString();
    }

    // The copies in the recovery folder, whether a running program holds them or not.
    static QStringList copiesInFolder()
    {
        QStringList paths;
        const QDir dir(RecoveryCopies::folder());
        for (const QString& name : dir.entryList({"*.kvk"}, QDir::Files))
            paths << dir.filePath(name);
        return paths;
    }

    // "first name / surname" of the pupil in the folder's one copy; "none" while there is none.
    static QString pupilInCopy(const QTemporaryDir& dir)
    {
        const QStringList copies = copiesInFolder();
        if (copies.size() != 1)
            return QStringLiteral("none");
        const auto record = loadedRecord(dir, fixture());
        if (!PupilDocument::readFile(copies[0], *record).accepted())
            return QStringLiteral("unreadable");
        return record->getVorname() + QStringLiteral(" / ") + record->getName();
    }

    static bool readLine(QProcess& child, const QByteArray& expected, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!child.canReadLine() && !deadline.hasExpired())
            child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QByteArray line = child.readLine().trimmed();
        if (line != expected)
            qWarning("child said \"%s\", expected \"%s\"", line.constData(), expected.constData());
        return line == expected;
    }

    static void startChild(QProcess& child, const QTemporaryDir& dir, const QStringList& arguments,
                           const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert(extra);
        child.setProcessEnvironment(env);
        child.start(KV_RECOVERY_CHILD, arguments);
    }

    // The next start offers the one copy left; restored, it shows the pupil as last typed.
    void startAndRestore(const QString& database, const QString& surname)
    {
        FakePlatformServices fake;
        App app;
        fake.messageAnswers.enqueue(1);
        start(app, database);
        App::setRatingWindowFactory({});
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown[0].header, QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?"));
        QList<HeadRatingWindow*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w); window && window->isVisible())
                windows.append(window);
        QCOMPARE(windows.size(), 1);
        HeadRatingWindow* window = windows[0];
        QVERIFY(window->dirty);
        QCOMPARE(window->findChild<QLineEdit*>("PrenameEditField")->text(), QStringLiteral("Jörg"));
        QCOMPARE(window->findChild<QLineEdit*>("NameEditField")->text(), surname);
        QCOMPARE(window->s->getRating("K", "s", "1"), 2.0);
        // Discarded: the copy goes with it.
        fake.messageAnswers.enqueue(0);
        QVERIFY(window->close());
        QVERIFY(copiesInFolder().isEmpty());
    }

    static QString restoreQuestion() { return QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?"); }

    // A pupil's document text, rated on the first criterion.
    static QByteArray pupilXml(const QTemporaryDir& dir, const QString& vorname, const QString& name)
    {
        const auto pupil = loadedRecord(dir, fixture());
        pupil->setVorname(vorname);
        pupil->setName(name);
        pupil->setRating("K", "s", "1", 2);
        return PupilDocument::toXml(*pupil);
    }

    // A copy in the recovery folder as a quit writes it: the record first, then the pupil.
    static QString writeCopy(const QByteArray& xml, const QString& origin, const QString& state = QString())
    {
        QString error;
        const QString copy = RecoveryCopies::prepare({}, origin, state, &error);
        QFile file(copy);
        if (copy.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            qWarning("copy not written: %s", qPrintable(error));
        return copy;
    }

    static QString recordOf(const QString& copy) { return copy.chopped(4) + QStringLiteral(".path"); }

    // The start of a program with this library, as Event_Open runs it; the fake answers its questions.
    static void start(App& app, const QString& database)
    {
        QVERIFY(RecoveryStart::prepare(database));
        app.setExitFunction([](int) {});
        app.Event_Open();
    }

    static QList<HeadRatingWindow*> visibleWindows()
    {
        QList<HeadRatingWindow*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w); window && window->isVisible())
                windows.append(window);
        return windows;
    }

    static QString firstName(HeadRatingWindow* window)
    {
        return window->findChild<QLineEdit*>("PrenameEditField")->text();
    }

    // What is left in the folder, each name without its random part: ".kvk", ".path.unlesbar", ...
    static QStringList folderSuffixes()
    {
        QStringList suffixes;
        const QDir dir(RecoveryCopies::folder());
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            suffixes.append(name.mid(name.indexOf(QLatin1Char('.'))));
        suffixes.sort();
        return suffixes;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(RecoveryCopies::folder().startsWith(m_state.path()));
    }

    // A failed row leaves no window behind for the next one to count.
    void cleanup()
    {
        QList<QPointer<HeadRatingWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                windows.append(window);
        for (const QPointer<HeadRatingWindow>& window : windows)
            delete window.data();
        App::setRatingWindowFactory({});
    }

    void signalledTwiceThenStarted_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("SIGTERM, saved pupil, restored") << SIGTERM << true << 1 << false;
        QTest::newRow("SIGINT, new pupil, restored") << SIGINT << false << 1 << false;
        QTest::newRow("SIGTERM, saved pupil, deleted") << SIGTERM << true << 0 << false;
        QTest::newRow("SIGTERM, new pupil, later") << SIGTERM << false << -1 << false;
        QTest::newRow("SIGTERM, saved pupil changed after the kill, restored") << SIGTERM << true << 1 << true;
    }
    void signalledTwiceThenStarted()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, bound);
        QFETCH(int, answer);
        QFETCH(bool, changedMeanwhile);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        const QString original = bound ? dir.filePath("anna.kvk") : QString();
        QByteArray originalBytes;
        if (bound) {
            const auto anna = loadedRecord(dir, fixture());
            anna->setVorname("Anna");
            QVERIFY(PupilDocument::writeFile(*anna, original));
            originalBytes = PupilDocument::toXml(*anna);
        }

        // The logout: SIGTERM asks, nobody answers, a second signal ends the program.
        QProcess child;
        startChild(child, dir, bound ? QStringList{database, original} : QStringList{database});
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("ready\n"));
        ::kill(pid_t(child.processId()), signalNumber);
        QTRY_COMPARE_WITH_TIMEOUT(copiesInFolder().size(), 1, 10000);
        QVERIFY(!child.waitForFinished(300));      // the question waits
        QVERIFY(RecoveryCopies::list().isEmpty()); // the child still runs: its copy is its own
        ::kill(pid_t(child.processId()), signalNumber);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QList<RecoveryCopies::Copy> copies = RecoveryCopies::list();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0].origin, original);
        if (bound) {
            QFile file(original);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), originalBytes);
        }
        if (changedMeanwhile) {
            // Another program (or a colleague) saved the pupil before the next start.
            const auto other = loadedRecord(dir, fixture());
            other->setVorname("Extern");
            QVERIFY(PupilDocument::writeFile(*other, original));
            originalBytes = PupilDocument::toXml(*other);
        }

        // The next start offers the copy.
        FakePlatformServices fake;
        App app;
        fake.messageAnswers.enqueue(answer);
        start(app, database);
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown[0].header, QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?"));
        QCOMPARE(fake.shown[0].captions, (QStringList{"Wiederherstellen", QStringLiteral("Löschen"), "Später"}));
        QList<HeadRatingWindow*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w); window && window->isVisible())
                windows.append(window);
        QCOMPARE(windows.size(), answer == 1 ? 1 : 0);
        QCOMPARE(QFile::exists(copies[0].path), answer != 0);
        QCOMPARE(QDir(RecoveryCopies::folder()).isEmpty(QDir::Files | QDir::Hidden), answer == 0);

        if (answer == 1) {
            HeadRatingWindow* window = windows[0];
            QVERIFY(window->dirty);
            QCOMPARE(window->f, original);
            QCOMPARE(window->findChild<QLineEdit*>("PrenameEditField")->text(), QStringLiteral("Jörg"));
            QCOMPARE(window->s->getRating("K", "s", "1"), 2.0);
            if (changedMeanwhile) {
                // The file is no longer what the window had read before the kill: ask, and keep it.
                fake.messageAnswers.enqueue(-1);
                QVERIFY(!window->saveDocument());
                QCOMPARE(fake.shown.size(), 2);
                QCOMPARE(fake.shown[1].header, QStringLiteral("Die Datei wurde inzwischen verändert."));
                QFile file(original);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), originalBytes);
                QVERIFY(window->dirty);
            }
            // Saved to its own file, or discarded, the window lets its copy go.
            fake.messageAnswers.enqueue(0);
            if (bound && !changedMeanwhile) {
                QVERIFY(window->saveDocument());
                QCOMPARE(fake.shown.size(), 1); // its own file, unchanged since the kill: no question
                auto back = loadedRecord(dir, fixture());
                QVERIFY(PupilDocument::readFile(original, *back).accepted());
                QCOMPARE(back->getVorname(), QStringLiteral("Jörg"));
            }
            QVERIFY(window->close());
            QVERIFY(QDir(RecoveryCopies::folder()).isEmpty(QDir::Files | QDir::Hidden));
        }
        App::setRatingWindowFactory({});
    }

    // However the program ends, the copy holds what was typed: kept current a few seconds after
    // each change, and written at once when signals end it.
    void endedAbruptlyThenStarted_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("settled"); // the copy caught up with the last edit before the end
        QTest::newRow("SIGKILL a few seconds after an edit") << "SIGKILL" << true;
        QTest::newRow("X server gone a few seconds after an edit") << "X server" << true;
        QTest::newRow("SIGTERM and SIGHUP at once, right after an edit") << "SIGTERM SIGHUP" << false;
        QTest::newRow("SIGTERM and SIGINT at once, right after an edit") << "SIGTERM SIGINT" << false;
    }
    void endedAbruptlyThenStarted()
    {
        QFETCH(QString, end);
        QFETCH(bool, settled);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());

        XSession x;
        QProcessEnvironment env;
        if (end == "X server") {
            x.start(QSize(1024, 768));
            if (!x.running())
                QSKIP(qPrintable("no X server: " + x.problem()));
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", x.display());
        }
        QProcess child;
        startChild(child, dir, {database}, env);
        QVERIFY(readLine(child, "ready", 20000));
        if (settled)
            QTRY_COMPARE_WITH_TIMEOUT(pupilInCopy(dir), QStringLiteral("Jörg / "), 15000);
        child.write("Name Müller\n");
        QVERIFY(readLine(child, "edited", 10000));
        if (settled)
            QTRY_COMPARE_WITH_TIMEOUT(pupilInCopy(dir), QStringLiteral("Jörg / Müller"), 15000);

        const pid_t pid = pid_t(child.processId());
        if (end == "SIGKILL") {
            ::kill(pid, SIGKILL);
        } else if (end == "X server") {
            x.stop();
        } else {
            // Stopped, the child takes both signals before it runs again, as when they come at once.
            ::kill(pid, SIGSTOP);
            for (const QString& name : end.split(' '))
                ::kill(pid, name == "SIGHUP" ? SIGHUP : name == "SIGINT" ? SIGINT : SIGTERM);
            ::kill(pid, SIGCONT);
        }
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(pupilInCopy(dir), QStringLiteral("Jörg / Müller"));
        QCOMPARE(RecoveryCopies::list().size(), 1);
        startAndRestore(database, QStringLiteral("Müller"));
    }

    // SIGTERM while "Bitte warten" is up: the quit waits for the build and then asks, so a second
    // signal ends the program and the start after it finds the copy.
    void signalDuringLongWorkQuitsAfterIt()
    {
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        QProcess child;
        startChild(child, dir, {"--orienting=" + QString::number(kLongBuildRows), database});
        QVERIFY(readLine(child, "ready", 20000));
        QVERIFY(readLine(child, "waiting", 20000));
        const pid_t pid = pid_t(child.processId());
        ::kill(pid, SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(copiesInFolder().size(), 1, 10000);
        // The build ends first; only then does the quit ask about the unsaved pupil.
        QVERIFY(readLine(child, "waited", 30000));
        QVERIFY(readLine(child, "asking", 10000));
        ::kill(pid, SIGTERM);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        startAndRestore(database, QString());
    }

    // A second program on the same recovery folder (another login, its own runtime folder) neither
    // offers nor deletes the copy a running window keeps current; once that program is killed, the
    // copy is offered.
    void liveCopyIsLeftToItsProgram()
    {
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        QProcess child;
        startChild(child, dir, {database});
        QVERIFY(readLine(child, "ready", 20000));
        QTRY_COMPARE_WITH_TIMEOUT(copiesInFolder().size(), 1, 15000);
        const QString copy = copiesInFolder().first();

        QVERIFY(RecoveryCopies::list().isEmpty());
        RecoveryCopies::remove(copy);
        QVERIFY(QFile::exists(copy));
        {
            FakePlatformServices fake;
            App app;
            start(app, database);
            App::setRatingWindowFactory({});
            QVERIFY(fake.shown.isEmpty());
        }
        QVERIFY(QFile::exists(copy));

        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        const QList<RecoveryCopies::Copy> copies = RecoveryCopies::list();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0].path, copy);
        RecoveryCopies::remove(copy);
        QVERIFY(QDir(RecoveryCopies::folder()).isEmpty(QDir::Files | QDir::Hidden));
    }

    // What an earlier run or someone else left in the folder; "Wiederherstellen" is answered.
    void recoveryFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("offeredPupils");  // first names of the windows restored
        QTest::addColumn<bool>("bound");                 // whether they are bound to anna.kvk
        QTest::addColumn<QStringList>("told");           // parts of the one message, none for no message
        QTest::addColumn<QStringList>("leftAfterwards"); // in the folder once the windows are discarded
        QTest::newRow("FIFO as side file")
            << "fifo" << QStringList{"Anna"} << false << QStringList{} << QStringList{".path"};
        QTest::newRow("side file missing")
            << "missing" << QStringList{"Anna"} << false << QStringList{} << QStringList{};
        QTest::newRow("side file of garbage")
            << "garbage" << QStringList{"Anna"} << false << QStringList{} << QStringList{};
        QTest::newRow("side file a directory")
            << "directory" << QStringList{"Anna"} << false << QStringList{} << QStringList{".path"};
        QTest::newRow("damaged copy beside a good one")
            << "damaged" << QStringList{"Bernd"} << false
            << QStringList{"von Anna Muster (Schülerdokument „anna.kvk“)", ".kvk.unlesbar", "nicht wieder angeboten"}
            << QStringList{".kvk.unlesbar", ".path.unlesbar"};
        QTest::newRow("one document copied twice")
            << "twice" << QStringList{"Anna"} << true << QStringList{} << QStringList{};
        QTest::newRow("two pupils") << "two" << QStringList{"Anna", "Bernd"} << true << QStringList{} << QStringList{};
        QTest::newRow("side file without copy")
            << "orphan" << QStringList{"Anna"} << true << QStringList{} << QStringList{};
    }
    void recoveryFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, offeredPupils);
        QFETCH(bool, bound);
        QFETCH(QStringList, told);
        QFETCH(QStringList, leftAfterwards);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        const QString original = dir.filePath("anna.kvk");
        const QByteArray anna = pupilXml(dir, "Anna", "Muster");
        QVERIFY(QDir().mkpath(RecoveryCopies::folder()));
        std::unique_ptr<BlockingFifo> fifo;

        if (folder == "damaged") {
            // Cut short in its ratings: the names are still there to tell whose it was.
            writeCopy(anna.left(anna.indexOf("<Kopfnoten>") + 12), original);
            writeCopy(pupilXml(dir, "Bernd", "Beispiel"), QString());
        } else if (folder == "two") {
            writeCopy(anna, original);
            writeCopy(pupilXml(dir, "Bernd", "Beispiel"), QString());
        } else if (folder == "twice" || folder == "orphan") {
            writeCopy(anna, original);
            if (folder == "twice")
                writeCopy(anna, original);
            else
                QVERIFY(QFile::remove(writeCopy(anna, original)));
        } else {
            const QString copy = writeCopy(anna, original);
            QVERIFY(QFile::remove(recordOf(copy)));
            if (folder == "fifo") {
                fifo = std::make_unique<BlockingFifo>(recordOf(copy));
                QVERIFY(fifo->isMade());
            } else if (folder == "garbage") {
                QFile record(recordOf(copy));
                QVERIFY(record.open(QIODevice::WriteOnly));
                static const char garbage[] = "\xff\xfe\x00\x01 anna.kvk\n\x1b[2Jdocs/anna.kvk";
                QCOMPARE(record.write(garbage, sizeof garbage - 1), qint64(sizeof garbage - 1));
            } else if (folder == "directory") {
                QVERIFY(QDir().mkdir(recordOf(copy)));
            }
        }

        FakePlatformServices fake;
        App app;
        start(app, database);
        if (fifo)
            QVERIFY(!fifo->wasWaitedOn());
        QStringList oks;
        for (const FakePlatformServices::Shown& shown : fake.shown)
            if (shown.kind == "ok")
                oks.append(shown.text);
        QCOMPARE(oks.size(), told.isEmpty() ? 0 : 1);
        for (const QString& part : told)
            QVERIFY2(oks[0].contains(part), qPrintable(oks[0]));
        QCOMPARE(fake.shown.last().header, restoreQuestion());
        // The copies' own names are random codes the teacher cannot place: no message shows one.
        static const QRegularExpression copyCode(QStringLiteral("[0-9a-f]{32}"));
        for (const FakePlatformServices::Shown& shown : fake.shown)
            QVERIFY2(!shown.text.contains(copyCode), qPrintable(shown.text));

        const QList<HeadRatingWindow*> windows = visibleWindows();
        QStringList names;
        for (HeadRatingWindow* window : windows) {
            names.append(firstName(window));
            QVERIFY(window->dirty);
            QCOMPARE(window->f, bound && names.last() == "Anna" ? original : QString());
            QCOMPARE(window->s->getRating("K", "s", "1"), 2.0);
        }
        names.sort();
        QCOMPARE(names, offeredPupils);
        // The question names whose ratings it offers.
        for (HeadRatingWindow* window : windows)
            QVERIFY2(fake.shown.last().text.contains(
                         RecoveryCopies::describe(firstName(window) + " " + window->s->getName(), window->f)),
                     qPrintable(fake.shown.last().text));
        // Each window owns one copy, which no other start may take while the window lives.
        QCOMPARE(copiesInFolder().size(), windows.size());
        QVERIFY(RecoveryCopies::list().isEmpty());

        for (HeadRatingWindow* window : windows) {
            fake.messageAnswers.enqueue(0); // "Nicht sichern"
            QVERIFY(window->close());
        }
        QVERIFY(RecoveryCopies::list().isEmpty());
        QCOMPARE(folderSuffixes(), leftAfterwards);
        App::setRatingWindowFactory({});
    }

    // The ending a message tells finds the copy set aside, also when an earlier one took the name.
    void asideEndingFindsTheCopy_data()
    {
        QTest::addColumn<int>("takenBefore"); // copies set aside under this name already
        QTest::addColumn<QString>("ending");
        QTest::newRow("first") << 0 << ".kvk.unlesbar";
        QTest::newRow("name taken once") << 1 << ".kvk.unlesbar2";
        QTest::newRow("name taken twice") << 2 << ".kvk.unlesbar3";
    }
    void asideEndingFindsTheCopy()
    {
        QFETCH(int, takenBefore);
        QFETCH(QString, ending);
        QDir(RecoveryCopies::folder()).removeRecursively();
        QTemporaryDir dir;
        const QByteArray xml = pupilXml(dir, "Anna", "Muster");
        const QString copy = writeCopy(xml, QString());
        for (int i = 0; i < takenBefore; ++i) {
            QFile earlier(copy + (i == 0 ? QStringLiteral(".unlesbar") : QStringLiteral(".unlesbar%1").arg(i + 1)));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
        }
        const QString aside = RecoveryCopies::setAside(copy);
        QVERIFY(!aside.isEmpty());
        QCOMPARE(RecoveryCopies::asideEnding(aside), ending);
        const QDir folder(QFileInfo(aside).absolutePath());
        const QStringList found = folder.entryList({QStringLiteral("*") + ending}, QDir::Files);
        QCOMPARE(found.size(), 1);
        QFile file(folder.filePath(found[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), xml);
    }

    // The document of a copy was handed over (a second start) while the restore question was up.
    void restoreWhileDocumentOpen_data()
    {
        QTest::addColumn<bool>("openWindowChanged");
        QTest::addColumn<int>("replaceAnswer"); // to "ist bereits geöffnet"; unused when not asked
        QTest::addColumn<QString>("shownName");
        QTest::newRow("unchanged window gives way") << false << 1 << "Jörg";
        QTest::newRow("changed window replaced") << true << 1 << "Jörg";
        QTest::newRow("changed window kept, copy later") << true << -1 << "Annika";
    }
    void restoreWhileDocumentOpen()
    {
        QFETCH(bool, openWindowChanged);
        QFETCH(int, replaceAnswer);
        QFETCH(QString, shownName);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        const QString original = dir.filePath("anna.kvk");
        const QByteArray anna = pupilXml(dir, "Anna", "Muster");
        {
            QFile file(original);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(anna);
        }
        const QString copy =
            writeCopy(pupilXml(dir, "Jörg", "Muster"), original, PupilDocument::Stamp::of(anna).toText());

        FakePlatformServices fake;
        App app;
        fake.whileDialog = [&] {
            if (fake.shown.last().header != restoreQuestion())
                return;
            app.openHandedOver({original});
            QCOMPARE(visibleWindows().size(), 1);
            if (openWindowChanged)
                visibleWindows()[0]->findChild<QLineEdit*>("PrenameEditField")->setText("Annika");
        };
        fake.messageAnswers.enqueue(1); // "Wiederherstellen"
        if (openWindowChanged)
            fake.messageAnswers.enqueue(replaceAnswer);
        if (openWindowChanged && replaceAnswer == 1)
            fake.messageAnswers.enqueue(0); // the open window's changes are not saved
        start(app, database);
        fake.whileDialog = nullptr;

        QStringList headers;
        for (const FakePlatformServices::Shown& shown : fake.shown)
            headers.append(shown.header);
        QStringList asked{restoreQuestion()};
        if (openWindowChanged)
            asked.append(QStringLiteral("„anna.kvk“ ist bereits geöffnet."));
        if (openWindowChanged && replaceAnswer == 1)
            asked.append(QStringLiteral("Änderungen sichern?"));
        QCOMPARE(headers, asked);
        if (openWindowChanged)
            QVERIFY2(fake.shown[1].text.contains("von Jörg Muster (Schülerdokument „anna.kvk“)"),
                     qPrintable(fake.shown[1].text));
        QTRY_COMPARE(visibleWindows().size(), 1);
        HeadRatingWindow* window = visibleWindows()[0];
        QCOMPARE(window->f, original);
        QCOMPARE(firstName(window), shownName);
        QVERIFY(window->dirty);
        // The copy is kept by its window or for the next start, never lost.
        QVERIFY(QFile::exists(copy));
        QCOMPARE(copiesInFolder(), QStringList{copy});
        QFile file(original);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), anna);

        fake.messageAnswers.enqueue(0);
        QVERIFY(window->close());
        App::setRatingWindowFactory({});
    }

    // SIGTERM while the first message of a restored window is up (its copy has more ratings than the
    // library has criteria), and again while the quit asks about that window: one copy is left.
    void signalledDuringRestoreMessage()
    {
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        const QString original = dir.filePath("anna.kvk");
        QByteArray xml = pupilXml(dir, "Jörg", "Muster");
        xml.replace("</Kopfnoten>", "3</Kopfnoten>");
        writeCopy(xml, original);
        QCOMPARE(RecoveryCopies::list().size(), 1);

        QProcess child;
        startChild(child, dir, {"--restore", database});
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        const auto waitFor = [&](const QByteArray& line) {
            QDeadlineTimer deadline(10000);
            while (!said.contains(line) && !deadline.hasExpired() && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
                said += child.readAllStandardOutput();
            }
            return said.contains(line);
        };
        QVERIFY2(waitFor("message: Anzahl der Bewertungen weicht ab\n"), said + child.readAllStandardError());
        QVERIFY2(said.contains("von Jörg Muster (Schülerdokument „anna.kvk“)"), said.constData());
        // Never a pid of 0: that would signal this test's whole process group.
        const auto signal = [&child](int number) {
            if (child.state() == QProcess::Running && child.processId() > 0)
                ::kill(pid_t(child.processId()), number);
        };
        signal(SIGTERM);
        // The quit asks about the restored window; the session then ends the program.
        waitFor("message: Änderungen sichern?\n");
        signal(SIGTERM);
        if (child.state() != QProcess::NotRunning && !child.waitForFinished(5000))
            signal(SIGKILL);
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(10000));

        const QList<RecoveryCopies::Copy> copies = RecoveryCopies::list();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0].origin, original);
        auto back = loadedRecord(dir, fixture());
        QVERIFY(PupilDocument::readFile(copies[0].path, *back).accepted());
        QCOMPARE(back->getVorname(), QStringLiteral("Jörg"));
    }

    // The copies hold pupils' ratings: on a computer whose home folders others may read, nobody but
    // the teacher reads them, whatever the umask and whatever an earlier version left.
    void recoveryFilesAreTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("before");    // "nothing", "no state folder", "wide" (an earlier version's)
        QTest::addColumn<QStringList>("files"); // the folder's files afterwards: suffix and mode
        const QStringList own{".kvk 600", ".lock 600", ".path 600"};
        const QStringList withAside =
            QStringList{".kvk 600", ".kvk.unlesbar 600", ".lock 600", ".path 600", ".path.unlesbar 600"};
        QTest::newRow("umask 022, nothing there yet") << 022 << "nothing" << own;
        QTest::newRow("umask 000, nothing there yet") << 0 << "nothing" << own;
        QTest::newRow("umask 022, no state folder either") << 022 << "no state folder" << own;
        QTest::newRow("umask 022, wide folders with a damaged copy") << 022 << "wide" << withAside;
        QTest::newRow("umask 002, wide folders with a damaged copy") << 002 << "wide" << withAside;
    }
    void recoveryFilesAreTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(QString, before);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
        // The teacher's state folder is readable by others, as home folders often are; it stays so.
        QTemporaryDir home;
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        const QString state = before == "no state folder" ? home.filePath("state") : home.path();
        const StateHome stateHome(state);
        const Umask umaskForTest{mode_t(mask)};
        if (before == "wide") {
            const QByteArray anna = pupilXml(dir, "Anna", "Muster");
            const QString damaged = writeCopy(anna.left(anna.indexOf("<Kopfnoten>") + 12), dir.filePath("anna.kvk"));
            QCOMPARE(::chmod(QFile::encodeName(damaged).constData(), 0644), 0);
            QCOMPARE(::chmod(QFile::encodeName(recordOf(damaged)).constData(), 0644), 0);
            // Widened after the copy, whose writing narrows them: as an earlier version left them.
            QCOMPARE(::chmod(QFile::encodeName(home.filePath("kvsatzpult")).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(RecoveryCopies::folder()).constData(), 0755), 0);
        }

        FakePlatformServices fake;
        App app;
        start(app, database);
        // Narrowed by the start, before any window writes a copy.
        if (before == "wide") {
            QCOMPARE(modeOf(RecoveryCopies::folder()), mode_t(S_IFDIR | 0700));
            QCOMPARE(modeOf(QDir(state).filePath("kvsatzpult")), mode_t(S_IFDIR | 0700));
        }
        HeadRatingWindow* window = typedWindow("Jörg");
        window->writeRecoveryCopy();
        QCOMPARE(copiesInFolder().size(), 1);

        QStringList found;
        const QDir folder(RecoveryCopies::folder());
        for (const QString& name :
             folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            found.append(name.mid(name.indexOf(QLatin1Char('.'))) + QLatin1Char(' ') +
                         QString::number(modeOf(folder.filePath(name)) & 07777, 8));
        found.sort();
        QCOMPARE(found, files);
        QCOMPARE(modeOf(RecoveryCopies::folder()), mode_t(S_IFDIR | 0700));
        QCOMPARE(modeOf(QDir(state).filePath("kvsatzpult")), mode_t(S_IFDIR | 0700));
        // Made by the program, the state folder is the owner's alone; the teacher's own is left as it was.
        QCOMPARE(modeOf(state), mode_t(S_IFDIR | (before == "no state folder" ? 0700 : 0755)));
    }

    // Where a copy cannot be prepared, the reason names the call that failed in German words; a folder
    // of ours that is a link to one elsewhere is used as it is and its mode left alone.
    void preparedCopyOrItsCause_data()
    {
        QTest::addColumn<QString>("place");  // "locked" by another program; the link's target "wide" or "nothing"
        QTest::addColumn<QString>("linked"); // the folder of ours that is a link, none for none
        QTest::addColumn<QString>("error");  // what prepare() tells, with %1 for the linked folder; none for success
        const QString gone = QStringLiteral("Ordner „%1“ nicht anlegbar: der Ordner ist nicht mehr vorhanden");
        const QString recovery = QStringLiteral("kvsatzpult/recovery");
        const QString kvsatzpult = QStringLiteral("kvsatzpult");
        QTest::newRow("copy locked by another program")
            << "locked" << QString()
            << QStringLiteral("Sperrdatei nicht anlegbar: die Datei wird gerade von einem anderen Programm benutzt");
        QTest::newRow("recovery a link to a wide folder") << "wide" << recovery << QString();
        QTest::newRow("kvsatzpult a link to a wide folder") << "wide" << kvsatzpult << QString();
        QTest::newRow("recovery a link to nothing") << "nothing" << recovery << gone;
        QTest::newRow("kvsatzpult a link to nothing") << "nothing" << kvsatzpult << gone;
    }
    void preparedCopyOrItsCause()
    {
        QFETCH(QString, place);
        QFETCH(QString, linked);
        QFETCH(QString, error);
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        const StateHome stateHome(home.path());
        const QString target = elsewhere.filePath("folder");
        if (place == "wide") {
            QVERIFY(QDir().mkpath(target));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0755), 0);
        }
        if (!linked.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(home.filePath(linked)).path()));
            QVERIFY(QFile::link(target, home.filePath(linked)));
        }
        QString copy;
        std::unique_ptr<LockedElsewhere> other;
        if (place == "locked") {
            copy = writeCopy("<Kopfnoten/>", QString());
            other = std::make_unique<LockedElsewhere>(copy);
            QVERIFY(other->isLocked());
        }

        QString why;
        RecoveryCopyLock lock;
        const QString prepared = RecoveryCopies::prepare(copy, QString(), QString(), &why, &lock);
        QCOMPARE(why, QString(error).replace("%1", QDir::toNativeSeparators(home.filePath(linked))));
        QCOMPARE(prepared.isEmpty(), !error.isEmpty());
        QCOMPARE(lock.holds(prepared), error.isEmpty());
        // The start reads the folder and narrows ours: never through a link.
        RecoveryCopies::list();
        if (place == "wide")
            QCOMPARE(modeOf(target), mode_t(S_IFDIR | 0755));
        if (!prepared.isEmpty())
            RecoveryCopies::remove(prepared, &lock);
    }

    // A copy that cannot be written is told once, by a notice inside the rating windows that takes no
    // key, and the work goes on.
    void unwritableCopyToldOnce_data()
    {
        QTest::addColumn<QString>("blocker"); // a file in the state folder where a folder of ours belongs
        QTest::newRow("kvsatzpult is a file") << "kvsatzpult";
        QTest::newRow("recovery is a file") << "kvsatzpult/recovery";
    }
    void unwritableCopyToldOnce()
    {
        QFETCH(QString, blocker);
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
        QTemporaryDir home;
        const StateHome stateHome(home.path());
        QVERIFY(QDir().mkpath(QFileInfo(home.filePath(blocker)).path()));
        {
            QFile file(home.filePath(blocker));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        FakePlatformServices fake;
        App app;
        start(app, database);
        HeadRatingWindow* first = typedWindow("Jörg");
        HeadRatingWindow* second = typedWindow("Anna");
        first->show();
        QVERIFY(QTest::qWaitForWindowActive(first));
        // Written for a quit, the copy fails without a word: the program is ending.
        first->writeRecoveryCopy();
        QTest::qWait(1500);
        QVERIFY(!noticeShown(first) && !noticeShown(second));

        // Both copies fail a few seconds after the first change, while the teacher types on in one:
        // the notice comes up in both windows, and every key still lands in the field.
        auto* surname = first->findChild<QLineEdit*>("NameEditField");
        surname->setFocus();
        QString typed;
        QElapsedTimer typing;
        typing.start();
        for (int key = 0; typing.elapsed() < 4500; ++key) {
            typed += QChar('a' + key % 26);
            QTest::keyClick(first->windowHandle(), char('a' + key % 26));
            QTest::qWait(250);
            QCOMPARE(surname->text(), typed);
        }
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(first) && noticeShown(second), 3000);
        QCOMPARE(QApplication::focusWidget(), surname);
        for (HeadRatingWindow* window : {first, second})
            for (const QString& part :
                 {QDir::toNativeSeparators(RecoveryCopies::folder()),
                  QStringLiteral("„%1“ ist kein Ordner").arg(home.filePath(blocker)),
                  QStringLiteral("„Schüler sichern“"), QStringLiteral("Kopfnoten werden nicht zwischengesichert!")})
                QVERIFY2(noticeText(window).contains(part), qPrintable(noticeText(window)));
        // No box: nothing waits for an answer.
        QVERIFY(fake.shown.isEmpty());

        // A window opened meanwhile shows it too. Closed in one window, it goes from all and stays
        // away, while every later copy fails alike and in any window.
        HeadRatingWindow* third = typedWindow("Bernd");
        QVERIFY(noticeShown(third));
        QTest::mouseClick(second->findChild<QAbstractButton*>("NoticeCloseButton"), Qt::LeftButton);
        QVERIFY(!noticeShown(first) && !noticeShown(second) && !noticeShown(third));
        surname->setText(QStringLiteral("Beispiel"));
        second->findChild<QLineEdit*>("NameEditField")->setText(QStringLiteral("Muster"));
        QTest::qWait(3000 + 1000 + 700);
        HeadRatingWindow* fourth = typedWindow("Carla");
        QVERIFY(!noticeShown(first) && !noticeShown(second) && !noticeShown(third) && !noticeShown(fourth));
        QVERIFY(fake.shown.isEmpty());
        QVERIFY(first->dirty);
        QVERIFY(second->dirty);
        QCOMPARE(first->s->getName(), QStringLiteral("Beispiel"));
        QVERIFY(QFileInfo(home.filePath(blocker)).isFile());
    }

    // The teacher pauses after the first letter of a first name, the copy fails and is told as she
    // types on: with the program's own message windows, every key reaches the field and is saved.
    void keysTypedAsTheNoticeComesReachTheField()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
        QTemporaryDir home;
        const StateHome stateHome(home.path());
        {
            QFile file(home.filePath("kvsatzpult"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString document = dir.filePath("anna.kvk");
        QVERIFY(PupilDocument::writeFile(*loadedRecord(dir, fixture()), document));

        App app;
        start(app, database);
        auto* window = new HeadRatingWindow;
        window->setFile(document);
        window->openDocument(document);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* prename = window->findChild<QLineEdit*>("PrenameEditField");
        prename->setFocus();
        QTest::keyClick(window->windowHandle(), 'J');
        QCOMPARE(prename->text(), QStringLiteral("J"));

        // The teacher's hand: once the copy is told, twelve letters at 50 ms into whichever window
        // has the keyboard; then any box is answered. Timers run inside a box's own event loop too.
        const QString letters = QStringLiteral("abcdefghijkl");
        int sent = 0;
        bool told = false;
        bool done = false;
        QWidget* focusWhenTold = nullptr;
        QTimer hand;
        hand.setInterval(50);
        connect(&hand, &QTimer::timeout, this, [&] {
            if (!told) {
                told = noticeShown(window) || QApplication::activeModalWidget();
                focusWhenTold = QApplication::focusWidget();
                return;
            }
            if (sent < letters.size()) {
                QWindow* target =
                    QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : window->windowHandle();
                QTest::keyClick(target, letters.at(sent++).toLatin1());
                return;
            }
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
            else
                done = true;
        });
        hand.start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        hand.stop();
        QCOMPARE(focusWhenTold, prename);
        QCOMPARE(prename->text(), QStringLiteral("J") + letters);

        QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->dirty);
        const auto saved = loadedRecord(dir, fixture());
        QVERIFY(PupilDocument::readFile(document, *saved).accepted());
        QCOMPARE(saved->getVorname(), QStringLiteral("J") + letters);
    }

    // A restored copy whose record is no file of ours (a FIFO, a folder, a link) is still kept current,
    // and nothing outside the folder is written.
    void restoredCopyKeptCurrentBesideForeignRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "directory";
        QTest::newRow("link to a file elsewhere") << "link";
    }
    void restoredCopyKeptCurrentBesideForeignRecord()
    {
        QFETCH(QString, record);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        QVERIFY(QDir().mkpath(RecoveryCopies::folder()));
        const QString copy = writeCopy(pupilXml(dir, "Anna", "Muster"), QString());
        QVERIFY(QFile::remove(recordOf(copy)));
        std::unique_ptr<BlockingFifo> fifo;
        const QString elsewhere = dir.filePath("elsewhere.txt");
        // Some file of the teacher's, no record of ours.
        const QByteArray elsewhereBytes("Notizen zur Klasse 7b");
        if (record == "fifo") {
            fifo = std::make_unique<BlockingFifo>(recordOf(copy));
            QVERIFY(fifo->isMade());
        } else if (record == "directory") {
            QVERIFY(QDir().mkdir(recordOf(copy)));
        } else {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(elsewhereBytes), elsewhereBytes.size());
            file.close();
            QVERIFY(QFile::link(elsewhere, recordOf(copy)));
        }

        FakePlatformServices fake;
        App app;
        fake.messageAnswers.enqueue(1); // "Wiederherstellen"
        start(app, database);
        QCOMPARE(visibleWindows().size(), 1);
        HeadRatingWindow* window = visibleWindows()[0];
        QCOMPARE(firstName(window), QStringLiteral("Anna"));
        for (const QString& name : {QStringLiteral("Zoe"), QStringLiteral("Zoë")}) {
            window->findChild<QLineEdit*>("PrenameEditField")->setText(name);
            window->writeRecoveryCopy();
            QCOMPARE(copiesInFolder().size(), 1);
        }
        // Ended without a word (a kill): the next start finds the pupil as last typed.
        delete window;
        const QList<RecoveryCopies::Copy> copies = RecoveryCopies::list();
        QCOMPARE(copies.size(), 1);
        const auto back = loadedRecord(dir, fixture());
        QVERIFY(PupilDocument::readFile(copies[0].path, *back).accepted());
        QCOMPARE(back->getVorname(), QStringLiteral("Zoë"));
        QCOMPARE(back->getRating("K", "s", "1"), 2.0);
        if (record == "link") {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), elsewhereBytes);
        }
        if (fifo)
            QVERIFY(!fifo->wasWaitedOn());
        RecoveryCopies::remove(copies[0].path);
    }

    // A copy is one flush to the disk: its record is written only when what it holds changes.
    void recordWrittenOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("recordWritten");
        QTest::newRow("name typed") << "name" << false;
        QTest::newRow("rating changed") << "rating" << false;
        QTest::newRow("window bound to a document") << "document" << true;
    }
    void recordWrittenOnlyWhenChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, recordWritten);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        FakePlatformServices fake;
        App app;
        start(app, database);
        HeadRatingWindow* window = typedWindow("Jörg");
        window->writeRecoveryCopy();
        QCOMPARE(copiesInFolder().size(), 1);
        const QString copy = copiesInFolder().first();
        const auto fileOf = [](const QString& path) {
            struct stat found = {};
            QFile file(path);
            const bool read =
                ::lstat(QFile::encodeName(path).constData(), &found) == 0 && file.open(QIODevice::ReadOnly);
            return std::make_pair(read ? found.st_ino : ino_t(0), read ? file.readAll() : QByteArray());
        };
        const auto recordBefore = fileOf(recordOf(copy));
        const auto copyBefore = fileOf(copy);
        QVERIFY(recordBefore.first != 0);

        const QString anna = dir.filePath("anna.kvk");
        if (change == "name")
            window->findChild<QLineEdit*>("NameEditField")->setText("Muster");
        else if (change == "rating")
            window->s->setRating("K", "s", "1", 2);
        else
            window->setFile(anna);
        window->writeRecoveryCopy();

        const auto recordAfter = fileOf(recordOf(copy));
        const auto copyAfter = fileOf(copy);
        QCOMPARE(copiesInFolder(), QStringList{copy});
        QCOMPARE(recordAfter.first != recordBefore.first, recordWritten);
        QCOMPARE(recordAfter.second, recordWritten ? QByteArray("\n") + anna.toUtf8() : recordBefore.second);
        // The copy itself follows every change.
        QVERIFY(copyAfter.first != copyBefore.first);
        if (change != "document")
            QVERIFY(copyAfter.second != copyBefore.second);
    }

    // A slow disk holds the copy a few seconds after a change on the worker thread: the window goes on
    // taking keys meanwhile. A quit's write, a save and a close without saving wait for that write, so
    // the copy holds what was typed last, or no copy comes back.
    void slowCopyHoldsUpNoKey_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("left"); // the copy afterwards: "first name / surname", or "none"
        QTest::newRow("quit") << QStringLiteral("quit") << QStringLiteral("Jörg / Muster");
        QTest::newRow("saved") << QStringLiteral("save") << QStringLiteral("none");
        QTest::newRow("closed without saving") << QStringLiteral("close") << QStringLiteral("none");
    }
    void slowCopyHoldsUpNoKey()
    {
        QFETCH(QString, end);
        QFETCH(QString, left);
        QTemporaryDir dir;
        const QString database = freshLibrary(dir);
        QVERIFY(!database.isEmpty());
        FakePlatformServices fake;
        App app;
        start(app, database);

        // Every copy's write, by the thread it runs on; the worker's waits at its flush until released.
        const pid_t guiThread = ::gettid();
        CopyWrites writes(
            [guiThread](const QString&) {
                return ::gettid() == guiThread ? QStringLiteral("GUI thread") : QStringLiteral("worker");
            },
            QStringLiteral("worker"));
        const auto written = [&writes] { return writes.written(); };

        QPointer<HeadRatingWindow> window = typedWindow("Jörg");
        QTRY_VERIFY_WITH_TIMEOUT(writes.held.tryAcquire() || !written().isEmpty(), 10000);
        QCOMPARE(written(), QStringList{"worker"});
        // The write is held: the window takes keys and its events run.
        auto* surname = window->findChild<QLineEdit*>("NameEditField");
        QTest::keyClicks(surname, "Muster");
        QCOMPARE(window->s->getName(), QStringLiteral("Muster"));
        bool posted = false;
        QTimer::singleShot(0, this, [&posted] { posted = true; });
        QTRY_VERIFY(posted);
        QVERIFY(copiesInFolder().isEmpty());

        // Released only once the GUI thread waits: whatever it does first happens while the write is held.
        std::thread release([&] {
            const QString stat = QStringLiteral("/proc/self/task/%1/stat").arg(guiThread);
            for (int i = 0; i < 10000 && !threadSleeps(stat); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            writes.proceed.release();
        });
        if (end == "quit") {
            window->writeRecoveryCopy();
        } else if (end == "save") {
            fake.saveFileAnswers.enqueue(dir.filePath("joerg.kvk"));
            QVERIFY(window->saveDocument());
        } else {
            fake.messageAnswers.enqueue(0); // "Nicht sichern"
            QVERIFY(window->close());
        }
        release.join();
        // Gone with its window, which waits for its writes: a late one would show now.
        delete window.data();
        QCOMPARE(written(), end == "quit" ? (QStringList{"worker", "GUI thread"}) : QStringList{"worker"});
        QCOMPARE(pupilInCopy(dir), left);
        if (left == "none")
            QVERIFY2(QDir(RecoveryCopies::folder()).isEmpty(QDir::Files | QDir::Hidden),
                     qPrintable(folderSuffixes().join(' ')));
    }

    // While the worker writes one window's copy, another window hands over two snapshots: the older,
    // still waiting, is dropped, and the newer is written after the first window's write.
    void newestWaitingSnapshotWins()
    {
        QDir(RecoveryCopies::folder()).removeRecursively();
        // Every copy's write by what it holds; the first window's waits at its flush until released.
        CopyWrites writes(
            [](const QString& temporaryFile) {
                QFile file(temporaryFile);
                return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            },
            QStringLiteral("first"));
        const auto written = [&writes] { return writes.written(); };

        RecoveryCopyWriter first;
        RecoveryCopyWriter second;
        first.writeLater({"first", {}, {}});
        QVERIFY(writes.held.tryAcquire(1, 10000));
        second.writeLater({"older", {}, {}});
        second.writeLater({"newer", {}, {}});
        writes.proceed.release();
        QTRY_COMPARE(written(), (QStringList{"first", "newer"}));
        first.remove();
        second.remove();
        QVERIFY(QDir(RecoveryCopies::folder()).isEmpty(QDir::Files | QDir::Hidden));
    }

private:
    // Takes down every write of a copy in the recovery folder at its flush, as describe names it (given
    // the temporary file, on the thread that writes); the write named held waits there until proceed
    // is released, as on a slow disk. Ends with every write let go.
    class CopyWrites
    {
    public:
        CopyWrites(std::function<QString(const QString&)> describe, const QString& held)
            : m_folder(RecoveryCopies::folder()), m_describe(std::move(describe)), m_held(held)
        {
            SafeSave::setTestHooks({[this](SafeSave::Step step, const QString& path) { atStep(step, path); }});
        }
        ~CopyWrites()
        {
            proceed.release(100);
            SafeSave::setTestHooks({});
        }
        Q_DISABLE_COPY_MOVE(CopyWrites)

        QStringList written() const
        {
            const QMutexLocker lock(&m_mutex);
            return m_written;
        }

        QSemaphore held;    // released when the held write waits
        QSemaphore proceed; // lets it go on

    private:
        void atStep(SafeSave::Step step, const QString& path)
        {
            const QFileInfo file(path);
            if (step != SafeSave::Step::Written || file.path() != m_folder || !file.fileName().contains(".kvk"))
                return;
            const QString name = m_describe(path);
            {
                const QMutexLocker lock(&m_mutex);
                m_written.append(name);
            }
            if (name == m_held) {
                held.release();
                proceed.acquire();
            }
        }

        const QString m_folder;
        const std::function<QString(const QString&)> m_describe;
        const QString m_held;
        mutable QMutex m_mutex;
        QStringList m_written;
    };

    // XDG_STATE_HOME for one test, back to the test case's own when the test ends, failed or not.
    struct StateHome
    {
        explicit StateHome(const QString& path) { qputenv("XDG_STATE_HOME", QFile::encodeName(path)); }
        ~StateHome() { qputenv("XDG_STATE_HOME", saved); }
        Q_DISABLE_COPY_MOVE(StateHome)
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
    };

    // Another program holding a copy's lock: a child process that takes it and keeps it until this ends.
    class LockedElsewhere
    {
    public:
        explicit LockedElsewhere(const QString& copy)
        {
            int ready[2] = {-1, -1};
            int hold[2] = {-1, -1};
            if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0)
                return;
            m_pid = ::fork();
            if (m_pid == 0) {
                ::close(ready[0]);
                ::close(hold[1]);
                RecoveryCopyLock lock;
                const char taken = lock.acquire(copy) ? '1' : '0';
                char end = 0;
                // Held until the test closes its end of the pipe.
                if (::write(ready[1], &taken, 1) == 1)
                    (void)::read(hold[0], &end, 1);
                ::_exit(0);
            }
            ::close(ready[1]);
            ::close(hold[0]);
            m_hold = hold[1];
            char taken = '0';
            m_locked = m_pid > 0 && ::read(ready[0], &taken, 1) == 1 && taken == '1';
            ::close(ready[0]);
        }
        ~LockedElsewhere()
        {
            if (m_hold >= 0)
                ::close(m_hold);
            if (m_pid > 0)
                ::waitpid(m_pid, nullptr, 0);
        }
        Q_DISABLE_COPY_MOVE(LockedElsewhere)
        bool isLocked() const { return m_locked; }

    private:
        pid_t m_pid = -1;
        int m_hold = -1;
        bool m_locked = false;
    };

    // The process's umask for one test.
    struct Umask
    {
        explicit Umask(mode_t mask) : saved(::umask(mask)) {}
        ~Umask() { ::umask(saved); }
        Q_DISABLE_COPY_MOVE(Umask)
        const mode_t saved;
    };

    // Whether the thread whose /proc stat this is sleeps (waits for something).
    static bool threadSleeps(const QString& stat)
    {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = file.readAll();
        // "tid (name) S ...": the name may hold blanks and parentheses.
        const qsizetype at = line.lastIndexOf(')');
        return at >= 0 && line.mid(at + 2, 1) == "S";
    }

    // Type and permission bits; 0 for nothing there.
    static mode_t modeOf(const QString& path)
    {
        struct stat found = {};
        return ::lstat(QFile::encodeName(path).constData(), &found) == 0 ? found.st_mode & (S_IFMT | 07777) : 0;
    }

    // The notice inside a rating window that its copies cannot be written.
    static bool noticeShown(HeadRatingWindow* window)
    {
        const auto* notice = window->findChild<QWidget*>("NoticeBar");
        return notice && notice->isVisibleTo(window);
    }
    static QString noticeText(HeadRatingWindow* window)
    {
        const auto* text = window->findChild<QLabel*>("NoticeText");
        return text ? text->text() : QString();
    }

    // A window of the started program with a new pupil typed in, not saved.
    static HeadRatingWindow* typedWindow(const QString& prename)
    {
        auto* window = new HeadRatingWindow;
        window->initListBox();
        window->findChild<QLineEdit*>("PrenameEditField")->setText(prename);
        return window;
    }
};

QTEST_MAIN(TestRecoveryCopies)
#include "tst_recoverycopies.moc"

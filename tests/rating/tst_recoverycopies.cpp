// Unsaved ratings survive every end of the program: signalled twice while it asks whether to save,
// signalled during long work, killed, or left without its X server, the program leaves a copy that
// the next start offers and restores into a rating window or deletes. A running program's copies
// are left to it.
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesFile.h"
#include "PupilDocument.h"
#include "RatingFixture.h"
#include "RecoveryCopies.h"
#include "XSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <signal.h>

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
    static bool writePrefs(const QString& database)
    {
        QFile prefs(QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName()));
        return QDir().mkpath(PreferencesFile::folder()) && prefs.open(QIODevice::WriteOnly) &&
               prefs.write("Version=10.0.3\nSentencesDBName=" + database.toUtf8() + "\n") > 0;
    }

    void startAndRestore(const QString& database, const QString& surname)
    {
        FakePlatformServices fake;
        QVERIFY(writePrefs(database));
        App app;
        app.setExitFunction([](int) {});
        App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
        fake.messageAnswers.enqueue(1);
        app.Event_Open();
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

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(RecoveryCopies::folder().startsWith(m_state.path()));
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
        QDir(RecoveryCopies::folder()).removeRecursively();
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        child.setProcessEnvironment(env);
        child.start(KV_RECOVERY_CHILD, bound ? QStringList{database, original} : QStringList{database});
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
        QFile prefs(QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName()));
        QVERIFY(QDir().mkpath(PreferencesFile::folder()));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write("Version=10.0.3\nSentencesDBName=" + database.toUtf8() + "\n");
        prefs.close();
        App app;
        app.setExitFunction([](int) {});
        App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
        fake.messageAnswers.enqueue(answer);
        app.Event_Open();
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
        QDir(RecoveryCopies::folder()).removeRecursively();
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));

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
        QDir(RecoveryCopies::folder()).removeRecursively();
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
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
        QDir(RecoveryCopies::folder()).removeRecursively();
        QTemporaryDir dir;
        const QString database = dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(database, fixture()));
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
            QVERIFY(writePrefs(database));
            App app;
            app.setExitFunction([](int) {});
            App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
            app.Event_Open();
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
};

QTEST_MAIN(TestRecoveryCopies)
#include "tst_recoverycopies.moc"

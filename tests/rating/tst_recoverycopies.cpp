// Unsaved ratings survive a logout: the program is signalled twice while it asks whether to save,
// the copy it wrote is offered at the next start and restored into a rating window or deleted.
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesFile.h"
#include "PupilDocument.h"
#include "RatingFixture.h"
#include "RecoveryCopies.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <signal.h>

class TestRecoveryCopies : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_state;

    static QList<CriterionRecord> fixture() { return {{"K", "s", 1, "Eins"}, {"K", "s", 2, "Zwei"}}; }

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
        QTRY_COMPARE_WITH_TIMEOUT(RecoveryCopies::list().size(), 1, 10000);
        QVERIFY(!child.waitForFinished(300)); // the question waits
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
};

QTEST_MAIN(TestRecoveryCopies)
#include "tst_recoverycopies.moc"

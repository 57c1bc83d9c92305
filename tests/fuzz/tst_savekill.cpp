// Kills the saving child at seeded moments and checks that every file it writes is whole: the old
// or the new version, no temporary file of ours left, and a database that SQLite can recover.
#include "PreferencesFile.h"
#include "PupilDocument.h"
#include "SafeSave.h"
#include "SaveKillScenario.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceStore.h"
#include "VersionInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <sys/types.h>

namespace {

QByteArray prefsBytes(const PreferencesClass& prefs)
{
    QByteArray out;
    QTextStream stream(&out);
    prefs.Write(stream, VersionInfo());
    return out;
}

QString pragma(SentenceDatabase& db, const QString& statement)
{
    QSqlQuery q = db.SQLSelect(statement);
    return q.next() ? q.value(0).toString() : QStringLiteral("<no answer: %1>").arg(db.ErrorMessage());
}

} // namespace

class TestSaveKill : public QObject
{
    Q_OBJECT
private slots:
    void everySaveSurvivesAKill();
};

void TestSaveKill::everySaveSurvivesAKill()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const QString dbPath = QDir(folder).filePath(savekill::databaseName());
    const QString prefsName = PreferencesFile::currentFileName();

    // The starting state: version A everywhere, and a neighbour block that nothing touches.
    {
        auto db = SentenceSchema::createDatabase(dbPath, true, true, true, true,
                                                 [](const QString& e) { QFAIL(qPrintable(e)); });
        QVERIFY(db);
        SentenceImport import(*db, [](const QString& e) { QFAIL(qPrintable(e)); });
        QVERIFY(import.InsertDBRec(savekill::superCategory(), savekill::category(), savekill::subCategory(), 1, 1, 4, 1,
                                   savekill::blockText(false), QString()));
        QVERIFY(import.InsertDBRec(savekill::superCategory(), savekill::category(), savekill::subCategory(), 2, 1, 4, 2,
                                   QStringLiteral("Nachbar"), QString()));
        db->Close();
    }
    QVERIFY(PreferencesFile::save(folder, savekill::settings(false), VersionInfo()));
    const QString pupilPath = QDir(folder).filePath(savekill::pupilFileName());
    const QByteArray pupilA = PupilDocument::toXml(*savekill::pupil(false));
    const QByteArray pupilB = PupilDocument::toXml(*savekill::pupil(true));
    QVERIFY(PupilDocument::writeFile(*savekill::pupil(false), pupilPath));

    const QSet<QByteArray> wholePrefs{prefsBytes(savekill::settings(false)), prefsBytes(savekill::settings(true)),
                                      prefsBytes(savekill::firstWriteToward(false)),
                                      prefsBytes(savekill::firstWriteToward(true))};
    const QString blockA = savekill::blockText(false);
    const QString blockB = savekill::blockText(true);
    const QSet<QString> ours{prefsName, savekill::databaseName(), savekill::pupilFileName()};

    const quint32 seed = qEnvironmentVariableIsSet("KV_KILL_SEED") ? qEnvironmentVariableIntValue("KV_KILL_SEED") : 23;
    QRandomGenerator random(seed);
    constexpr int kKills = 200;
    QSet<QByteArray> prefsSeen;
    int blocksNew = 0;
    int journals = 0;
    int staleJournals = 0;
    int saveLeftovers = 0;
    int pupilsNew = 0;
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < kKills; ++round) {
        const QString where = QStringLiteral("seed %1, kill %2: ").arg(seed).arg(round);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(KV_SAVEKILL_CHILD), {folder});
        QVERIFY2(child.waitForReadyRead(10000), qPrintable(where + QStringLiteral("the child did not start")));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        // A moment within the next few save rounds; the child saves until it dies.
        QThread::usleep(random.bounded(60000u));
        const qint64 pid = child.processId();
        QVERIFY2(pid > 0 && child.state() == QProcess::Running,
                 qPrintable(where + QStringLiteral("the child stopped by itself")));
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        if (QFile::exists(dbPath + QStringLiteral("-journal")))
            ++journals;

        // The settings: one of the four whole files the saves write, never a half one.
        QFile prefsFile(QDir(folder).filePath(prefsName));
        QVERIFY(prefsFile.open(QIODevice::ReadOnly));
        const QByteArray prefs = prefsFile.readAll();
        QVERIFY2(wholePrefs.contains(prefs), qPrintable(where + QStringLiteral("settings file torn:\n") + prefs));
        prefsSeen.insert(prefs);

        // The next start reads the settings, and clears away the temporary file a killed save left.
        const QStringList before =
            QDir(folder).entryList({prefsName + SafeSave::temporaryMarker() + QStringLiteral("*")}, QDir::Files);
        saveLeftovers += int(before.size());
        const PreferencesFile::Loaded loaded = PreferencesFile::load(folder);
        QVERIFY(!loaded.firstLaunch);
        QCOMPARE(prefsBytes(*loaded.prefs), prefs);

        // The pupil document: old or new, and the next opening reads it and clears a leftover.
        QFile pupilFile(pupilPath);
        QVERIFY(pupilFile.open(QIODevice::ReadOnly));
        const QByteArray pupil = pupilFile.readAll();
        QVERIFY2(pupil == pupilA || pupil == pupilB,
                 qPrintable(where + QStringLiteral("pupil document torn:\n") + pupil));
        if (pupil == pupilB)
            ++pupilsNew;
        saveLeftovers += int(
            QDir(folder)
                .entryList({savekill::pupilFileName() + SafeSave::temporaryMarker() + QStringLiteral("*")}, QDir::Files)
                .size());
        {
            const auto reopened = savekill::pupil(false);
            reopened->setName(QString());
            QVERIFY(PupilDocument::readFile(pupilPath, *reopened).accepted());
            QCOMPARE(PupilDocument::toXml(*reopened), pupil);
        }

        // The database: reopening rolls a hot journal back, as SQLite intends.
        {
            SentenceDatabase db;
            db.setDatabaseFile(dbPath);
            QVERIFY2(db.Connect(), qPrintable(where + db.ErrorMessage()));
            QCOMPARE(pragma(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            const QString mode = pragma(db, QStringLiteral("PRAGMA journal_mode")).toLower();
            QVERIFY2(mode != QLatin1String("off") && mode != QLatin1String("memory"), qPrintable(where + mode));
            SentenceStore store(&db);
            const QString block =
                store.GetSentences2Category(savekill::superCategory(), savekill::category(), savekill::subCategory(),
                                            savekill::level(), savekill::kClass, false, false);
            QVERIFY2(block == blockA || block == blockB,
                     qPrintable(where + QStringLiteral("block torn: ") + block.left(200)));
            if (block == blockB)
                ++blocksNew;
            QCOMPARE(store.GetSentences2Category(savekill::superCategory(), savekill::category(),
                                                 savekill::subCategory(), QStringLiteral("2"), savekill::kClass, false,
                                                 false),
                     QStringLiteral("Nachbar"));
            db.Close();
        }

        // Nothing else in the folder: no temporary file of a save. SQLite itself leaves a journal that
        // a kill cut off before it was synced: its magic number is still zero, so it is no hot
        // journal (nothing to roll back), is ignored on opening and goes with the next write.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const QString journal = savekill::databaseName() + QStringLiteral("-journal");
        if (left.contains(journal)) {
            QFile stale(QDir(folder).filePath(journal));
            QVERIFY(stale.open(QIODevice::ReadOnly));
            const QByteArray magic = stale.read(8);
            QVERIFY2(magic.count('\0') == magic.size(),
                     qPrintable(where + QStringLiteral("a hot journal stayed: ") + QString::fromLatin1(magic.toHex())));
            left.removeAll(journal);
            ++staleJournals;
        }
        QVERIFY2(QSet<QString>(left.begin(), left.end()) == ours,
                 qPrintable(where + QStringLiteral("left behind: ") + left.join(QStringLiteral(", "))));
    }

    qInfo("%d kills in %lld ms: %d left a temporary file of a save, %d a journal (%d of them not hot); %lld settings "
          "versions seen, the new pupil %d times, the new block %d times",
          kKills, qint64(clock.elapsed()), saveLeftovers, journals, staleJournals, qint64(prefsSeen.size()), pupilsNew,
          blocksNew);
    // The kills must have landed all through the save loop, not only before its first save.
    QVERIFY2(prefsSeen.size() >= 3, "the kills never fell between the saves");
    QVERIFY(blocksNew > 0 && blocksNew < kKills);
    QVERIFY(pupilsNew > 0 && pupilsNew < kKills);
}

QTEST_GUILESS_MAIN(TestSaveKill)
#include "tst_savekill.moc"

// The page cache filled on a thread of its own after opening: every read waits for it and gives
// what an unwarmed connection gives; another program's lock is reported as before.
#include "ForeignLock.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "StoreFixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class CacheWarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsEqualAnUnwarmedConnection_data();
    void readsEqualAnUnwarmedConnection();
    void lockIsReportedAndWaitedForAsBefore();
    void closedWhileWarming();

private:
    // A connection to the fixture, warmed or not.
    std::unique_ptr<SentenceDatabase> open(bool warm) const;

    QTemporaryDir m_dir;
    QString m_path;
};

void CacheWarmUpTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("fixture.vqd"));
    QVERIFY(buildStoreFixture(m_path));
}

std::unique_ptr<SentenceDatabase> CacheWarmUpTest::open(bool warm) const
{
    auto db = std::make_unique<SentenceDatabase>();
    db->setDatabaseFile(m_path);
    if (!db->Connect())
        return nullptr;
    if (warm)
        db->warmCacheInBackground();
    return db;
}

// Each row is a start-up's reads for one class: the lists and blocks of its first way through.
void CacheWarmUpTest::readsEqualAnUnwarmedConnection_data()
{
    QTest::addColumn<int>("classNo");
    for (int classNo = 1; classNo <= 10; ++classNo)
        QTest::addRow("class %d", classNo) << classNo;
}

void CacheWarmUpTest::readsEqualAnUnwarmedConnection()
{
    QFETCH(int, classNo);
    const QString classText = QString::number(classNo);
    const auto reads = [&](SentenceStore& store) {
        QStringList out;
        const SentenceStore::CategoryLists lists = store.GetCategories(classText);
        out << lists.criteria << lists.superCategories << store.GetStdCategories();
        const QString super = store.GetSuperCategories(classText).section(QLatin1Char('\n'), 0, 0);
        const QString category = store.GetMainCats(classText, super).section(QLatin1Char('\n'), 0, 0);
        const QString sub = store.GetSubCats(classText, super, category).section(QLatin1Char('\n'), 0, 0);
        const QString levels = store.GetSubCatSections(classText, super, category, sub);
        out << super << category << sub << levels
            << store.GetSentences2Category(super, category, sub, levels.section(QLatin1Char('\n'), 0, 0), classNo,
                                           false, false)
            << store.GetSentences2CategoryStd(QStringLiteral("Zeugnis"))
            << store.GetAppendices2StdSentences(QStringLiteral("Zeugnis"), 1);
        out << QString::number(store.readFailed());
        return out;
    };
    const auto warmed = open(true);
    const auto plain = open(false);
    QVERIFY(warmed && plain);
    SentenceStore warmedStore(warmed.get());
    SentenceStore plainStore(plain.get());
    const QStringList expected = reads(plainStore);
    QCOMPARE(expected.last(), QStringLiteral("0"));
    QCOMPARE(reads(warmedStore), expected);
}

// A library another program holds: the warming gives up at once, the read after it fails with
// the lock as its cause, and the connection still waits for a lock as long as before.
void CacheWarmUpTest::lockIsReportedAndWaitedForAsBefore()
{
    const auto db = open(false);
    QVERIFY(db);
    auto lock = std::make_unique<ForeignLock>(m_path);
    QVERIFY(lock->isLocked());
    db->warmCacheInBackground();
    SentenceStore store(db.get());
    store.GetSuperCategories(QStringLiteral("3"));
    QVERIFY(store.readFailed());
    QCOMPARE(db->failure(), SentenceDatabase::Failure::Busy);

    lock->release();
    QSqlQuery timeout = db->SQLSelect(QStringLiteral("PRAGMA busy_timeout"));
    QVERIFY(timeout.next());
    QCOMPARE(timeout.value(0).toInt(), 1000);
    QCOMPARE(store.GetSuperCategories(QStringLiteral("3")), QStringLiteral("Arbeitsverhalten\nDeutsch\nMathe's"));
    QVERIFY(!store.readFailed());
}

// Closing, reopening or dropping the connection while the pages are read waits for the reading.
void CacheWarmUpTest::closedWhileWarming()
{
    auto db = open(true);
    QVERIFY(db);
    db->Close();
    QVERIFY(!db->isConnected());
    QVERIFY(db->Connect());
    db->warmCacheInBackground();
    QVERIFY(db->Connect());
    db->warmCacheInBackground();
    db.reset();
    const auto again = open(true);
    QVERIFY(again);
    QVERIFY(!SentenceStore(again.get()).GetStdCategories().isEmpty());
}

QTEST_GUILESS_MAIN(CacheWarmUpTest)
#include "tst_cachewarmup.moc"

/*
 * Tests that KopfnotenLoad::load fills a Schueler with header and criterion rows. Each case writes
 * CriterionRecord lists into a database file inside the shared temporary directory, or opens the
 * sample library, then loads it and compares the rows rendered as text. The data-driven rows cases
 * cover header insertion, row order, weights and the changeable flag. The other cases check that
 * an empty, null, table-less or locked library fails and leaves no rows.
 */
#include "ForeignLock.h"
#include "RatingFixture.h"

#include <QDir>
#include <QTest>

namespace {
// One row as "id main/sub/sgn/satz weight aenderbar".
QString describe(const Schueler::KNRow& r)
{
    // Header rows have empty sgn and satz, so they render with trailing slashes, e.g. "2 A/a// 1
    // 0"; QString::arg(double) prints weight 1.5 as "1.5" and 1 as "1".
    return QStringLiteral("%1 %2/%3/%4/%5 %6 %7")
        .arg(r.id)
        .arg(r.mainCat, r.subCat, r.sgn, r.satz)
        .arg(r.gewicht)
        .arg(r.aenderbar ? 1 : 0);
}

// Collects every row in index order, so a comparison also checks the order of the rows.
QStringList rowsOf(const Schueler& s)
{
    QStringList rows;
    for (int i = 0; i < s.rowCount(); ++i)
        rows.append(describe(s.row(i)));
    return rows;
}
} // namespace

// The criterion load turns the flat criterion records into header and criterion rows.
class TestKopfnotenLoad : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Each call builds a database from the records at the same load.vqd path in the temporary
    // directory and returns the load result unchanged.
    KopfnotenLoad loadInto(Schueler& s, const QList<CriterionRecord>& records)
    {
        auto db = criterionDatabase(m_dir.filePath("load.vqd"), records);
        return KopfnotenLoad::load(db.get(), s);
    }

private slots:
    void rows_data()
    {
        QTest::addColumn<QList<CriterionRecord>>("records");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("nine rows") << namedFixture("nine rows")
                                   << QStringList{"1 A/// 1 0",       "2 A/a// 1 0", "3 A/a/10/zehn 1 1",
                                                  "4 A/a/11/elf 1 1", "5 A/b// 1 0", "6 A/b/12/zwölf 1 1",
                                                  "7 B/// 1 0",       "8 B/c// 1 0", "9 B/c/13/dreizehn 1 1"};
        // The second main category gets its own header for the same sub-category name.
        QTest::newRow("shared sub") << namedFixture("shared sub")
                                    << QStringList{"1 A/// 1 0", "2 A/x// 1 0", "3 A/x/10/zehn 1 1",
                                                   "4 B/// 1 0", "5 B/x// 1 0", "6 B/x/11/elf 1 1"};
        // Criterion rows keep their sentence-group order; each run gets its headers.
        QTest::newRow("split") << namedFixture("split")
                               << QStringList{"1 A/// 1 0",       "2 A/a// 1 0",      "3 A/a/1/eins 1 1", "4 B/// 1 0",
                                              "5 B/b// 1 0",      "6 B/b/2/zwei 1 1", "7 A/// 1 0",       "8 A/a// 1 0",
                                              "9 A/a/3/drei 1 1", "10 A/c// 1 0",     "11 A/c/4/vier 1 1"};
        // The last two record fields set weight and changeable: "1" gives 1, while "0" and an
        // empty string both give 0, and weight 0 is kept. Records with only four fields load with
        // weight 1 and changeable 1, as the other cases show.
        QTest::newRow("weight and changeable")
            << QList<CriterionRecord>{{"A", "a", 1, "eins", 1.5, "1"},
                                      {"A", "a", 2, "zwei", 0, "0"},
                                      {"A", "a", 3, "drei", 2, ""}}
            << QStringList{"1 A/// 1 0", "2 A/a// 1 0", "3 A/a/1/eins 1.5 1", "4 A/a/2/zwei 0 0", "5 A/a/3/drei 2 0"};
        // Row 0 is a header even for a record without a category.
        QTest::newRow("empty first category")
            << QList<CriterionRecord>{{"", "a", 1, "eins"}, {"B", "", 2, "zwei"}}
            << QStringList{"1 /// 1 0", "2 /a// 1 0", "3 /a/1/eins 1 1", "4 B/// 1 0", "5 B//2/zwei 1 1"};
    }
    void rows()
    {
        QFETCH(QList<CriterionRecord>, records);
        QFETCH(QStringList, rows);
        RecordingOwner owner;
        Schueler s(&owner);
        // Besides the row layout, loading must leave every row with rating 0 and uebernahme true,
        // and must not mark the owner dirty.
        QCOMPARE(loadInto(s, records).status, KopfnotenLoad::Status::Loaded);
        QCOMPARE(rowsOf(s), rows);
        for (int i = 0; i < s.rowCount(); ++i) {
            QCOMPARE(s.row(i).rating, 0.0);
            QCOMPARE(s.row(i).uebernahme, true);
        }
        QCOMPARE(owner.dirty, false);
    }

    void failures()
    {
        Schueler s;
        // An empty record list is reported as NoCriteria, not as Failed, and adds no rows.
        QCOMPARE(loadInto(s, {}).status, KopfnotenLoad::Status::NoCriteria);
        QCOMPARE(s.rowCount(), 0);

        // A null database must fail rather than dereference.
        QCOMPARE(KopfnotenLoad::load(nullptr, s).status, KopfnotenLoad::Status::Failed);

        // A library without the conduct-grade table.
        auto db = criterionDatabase(m_dir.filePath("notable.vqd"), {{"A", "a", 1, "eins"}});
        // The table is dropped after the fixture is written, so the file exists but the query
        // fails; the result must carry a non-empty error text.
        QVERIFY(db->SQLExecute("DROP TABLE Kopfnotensaetze"));
        const KopfnotenLoad result = KopfnotenLoad::load(db.get(), s);
        QCOMPARE(result.status, KopfnotenLoad::Status::Failed);
        QVERIFY(!result.errorText.isEmpty());
        QCOMPARE(s.rowCount(), 0);
    }

    // Another program holding the library: the cause in the teacher's words, not the engine's.
    void lockedLibraryIsSaidInGerman()
    {
        auto db = criterionDatabase(m_dir.filePath("locked.vqd"), namedFixture("nine rows"));
        // The lock is held while loading, so the failure text must be the Busy message from
        // SentenceDatabase::failureText.
        ForeignLock lock(m_dir.filePath("locked.vqd"));
        QVERIFY(lock.isLocked());
        Schueler s;
        const KopfnotenLoad result = KopfnotenLoad::load(db.get(), s);
        QCOMPARE(result.status, KopfnotenLoad::Status::Failed);
        QCOMPARE(result.errorText, SentenceDatabase::failureText(SentenceDatabase::Failure::Busy));
        QCOMPARE(s.rowCount(), 0);
    }

    void sampleLibrary()
    {
        // KV_BINARY_DIR is the build directory where the sample library is expected.
        const QString path = QDir(KV_BINARY_DIR).filePath("Formulierungshilfen.vqd");
        QVERIFY2(QFile::exists(path), "the sample library is built with the program");
        SentenceDatabase db;
        db.setDatabaseFile(path);
        QVERIFY(db.Connect(true));
        Schueler s;
        QCOMPARE(KopfnotenLoad::load(&db, s).status, KopfnotenLoad::Status::Loaded);
        QVERIFY(s.criterionCount() > 0);
        // Row 0 is a header, so its sgn is empty.
        QCOMPARE(s.row(0).sgn, QString());
        // Every criterion of the library, once, in sentence-group order.
        QSqlQuery q = db.SQLSelect("SELECT count(*) FROM Kopfnotensaetze WHERE Satznr = 0");
        QVERIFY(q.next());
        QCOMPARE(s.criterionCount(), q.value(0).toInt());
        // For empty main and sub category, the first entry of the '|'-separated result must be
        // "1".
        QCOMPARE(s.getSGNs2Cat("", "").split('|').first(), QStringLiteral("1"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestKopfnotenLoad)
#include "tst_kopfnotenload.moc"

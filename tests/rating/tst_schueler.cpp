/*
 * Checks the pupil record against small rating libraries: where its three-key lookup lands, how it
 * lists sub-categories and criteria, and what it returns for missing rows. It also checks how
 * criterion ratings and weights roll up into sub-category and main-category results, and what
 * reaches the owner and the database. Each test loads a fresh record from a named fixture into one
 * shared temporary directory. Some tests also pass an owner and a writer that record dirty marks,
 * shown results and database writes; the assertions are made against those recordings.
 */
#include "FakePlatformServices.h"
#include "RatingFixture.h"

#include <QTest>

// The pupil record's lookups, defaults and the rating rule, on records loaded from small libraries.
class TestSchueler : public QObject
{
    Q_OBJECT
private:
    // Shared by every test; records from earlier tests are loaded again from their fixtures, so no
    // state carries over.
    QTemporaryDir m_dir;

private slots:
    void findIndex_data()
    {
        QTest::addColumn<QString>("fixture");
        // Each row holds three keys. An empty key matches anything, so the lookup returns the
        // first row that fits the keys that are set.
        QTest::addColumn<QStringList>("keys"); // main, sub, sgn
        QTest::addColumn<int>("expected");
        // shared sub rows: 0 A, 1 A/x, 2 A/x/10, 3 B, 4 B/x, 5 B/x/11
        QTest::newRow("main header") << "shared sub" << QStringList{"A", "", ""} << 0;
        QTest::newRow("sub header of first main") << "shared sub" << QStringList{"A", "x", ""} << 1;
        QTest::newRow("same sub name under second main") << "shared sub" << QStringList{"B", "x", ""} << 4;
        QTest::newRow("criterion of second main") << "shared sub" << QStringList{"B", "x", "11"} << 5;
        // Criterion 11 exists only under B, so the lookup has to stay within the main category
        // named, even though A also has a sub-category x.
        QTest::newRow("criterion under the wrong main") << "shared sub" << QStringList{"A", "x", "11"} << -1;
        QTest::newRow("criterion anywhere in main") << "shared sub" << QStringList{"B", "", "11"} << 5;
        // With no main or sub-category, the criterion key alone finds row 5.
        QTest::newRow("criterion anywhere") << "shared sub" << QStringList{"", "", "11"} << 5;
        // With no keys set, the first row matches; an empty table gives -1 instead.
        QTest::newRow("all keys empty") << "shared sub" << QStringList{"", "", ""} << 0;
        QTest::newRow("unknown main") << "shared sub" << QStringList{"C", "", ""} << -1;
        QTest::newRow("unknown sub") << "shared sub" << QStringList{"A", "y", ""} << -1;
        // split rows: 0 A, 1 A/a, 2 1, 3 B, 4 B/b, 5 2, 6 A, 7 A/a, 8 3, 9 A/c, 10 4
        QTest::newRow("criterion in second run") << "split" << QStringList{"A", "a", "3"} << 8;
        // In the split fixture A appears in two separate runs. The lookup must reach the second
        // run (rows 6 to 10) to find c.
        QTest::newRow("sub only in second run") << "split" << QStringList{"A", "c", ""} << 9;
        QTest::newRow("split main header") << "split" << QStringList{"A", "", ""} << 0;
        QTest::newRow("empty table") << "" << QStringList{"", "", ""} << -1;
    }
    void findIndex()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, keys);
        QFETCH(int, expected);
        // A missing fixture name ("") loads an empty table.
        auto s = loadedRecord(m_dir, namedFixture(fixture));
        QCOMPARE(s->findIndex(keys[0], keys[1], keys[2]), expected);
    }

    void walks_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("mainCat");
        QTest::addColumn<QString>("subCat");
        // Both walk results are joined with "|", and an unknown category gives "". For example,
        // main A in "nine rows" has sub-categories "a|b".
        QTest::addColumn<QString>("subCats"); // getSubCats2MainCat(main)
        // An empty sub-category lists every criterion of the main category, in table order.
        QTest::addColumn<QString>("sgns");    // getSGNs2Cat(main, sub)
        QTest::newRow("whole main") << "nine rows"
                                    << "A"
                                    << ""
                                    << "a|b"
                                    << "10|11|12";
        QTest::newRow("one sub") << "nine rows"
                                 << "A"
                                 << "b"
                                 << "a|b"
                                 << "12";
        QTest::newRow("shared sub, first main") << "shared sub"
                                                << "A"
                                                << "x"
                                                << "x"
                                                << "10";
        QTest::newRow("shared sub, second main") << "shared sub"
                                                 << "B"
                                                 << "x"
                                                 << "x"
                                                 << "11";
        // The sub-categories and criteria of both runs of A are collected, and a is listed once,
        // not twice.
        QTest::newRow("split main, both runs") << "split"
                                               << "A"
                                               << ""
                                               << "a|c"
                                               << "1|3|4";
        QTest::newRow("split sub, both runs") << "split"
                                              << "A"
                                              << "a"
                                              << "a|c"
                                              << "1|3";
        QTest::newRow("between the runs") << "split"
                                          << "B"
                                          << ""
                                          << "b"
                                          << "2";
        QTest::newRow("unknown main") << "split"
                                      << "Z"
                                      << ""
                                      << ""
                                      << "";
        // An unknown sub-category still lists the main category's sub-categories but no criteria.
        QTest::newRow("unknown sub") << "split"
                                     << "A"
                                     << "z"
                                     << "a|c"
                                     << "";
    }
    void walks()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, mainCat);
        QFETCH(QString, subCat);
        QFETCH(QString, subCats);
        QFETCH(QString, sgns);
        auto s = loadedRecord(m_dir, namedFixture(fixture));
        QCOMPARE(s->getSubCats2MainCat(mainCat), subCats);
        QCOMPARE(s->getSGNs2Cat(mainCat, subCat), sgns);
    }

    void defaultsAndMissingRows()
    {
        RecordingOwner owner;
        CountingWriter writer;
        // The owner and writer let the test see that setters on missing rows cause no side
        // effects.
        auto s = loadedRecord(m_dir, namedFixture("nine rows"), &owner, &writer);
        // Defaults for rows that do not exist: rating 0, weight 0, take-over true, editable true.
        QCOMPARE(s->getRating("Z", "", ""), 0.0);
        QCOMPARE(s->getGewicht("A", "a", "99"), 0.0);
        QCOMPARE(s->getUebernahme("Z", "", ""), true);
        QCOMPARE(s->getSatzAenderbar("Z", "", ""), true);
        // A sub-category header exists but cannot be edited, and it reports weight 1 (see the last
        // check in this group).
        QCOMPARE(s->getSatzAenderbar("A", "a", ""), false);
        QCOMPARE(s->getSatz2SGN("12"), QStringLiteral("zwölf"));
        // The empty key matches row 0, which is a header and has no sentence.
        QCOMPARE(s->getSatz2SGN(""), QString()); // row 0, a header
        QCOMPARE(s->getSatz2SGN("99"), QString());
        QCOMPARE(s->getGewicht("A", "a", ""), 1.0);

        // Setters on rows that are not there store, mark and write nothing.
        s->setRating("Z", "", "", 3);
        s->setGewicht("A", "a", "99", 2);
        s->setSatz("A", "z", "10", "neu");
        s->setUebernahme("Z", "", "", false);
        QCOMPARE(owner.dirty, false);
        QVERIFY(owner.refreshes.isEmpty());
        QVERIFY(writer.writes.isEmpty());
        // setSatz with an unknown sub-category leaves criterion 10's text as it was.
        QCOMPARE(s->getSatz2SGN("10"), QStringLiteral("zehn"));

        // A record with no rows answers every query with its empty default.
        Schueler empty;
        QCOMPARE(empty.getSatz2SGN(""), QString());
        QCOMPARE(empty.getRating("", "", ""), 0.0);
        QCOMPARE(empty.getSubCats2MainCat(""), QString());
    }

    void subCategoryResult_data()
    {
        // The rows fit the rule result = 1 + 0.75 × (weighted mean of the nonzero ratings − 1).
        // For example, weights 2,1 and ratings 4,2 give a mean of 10/3, which becomes 2.75.
        QTest::addColumn<QList<double>>("weights"); // criteria 1..3 of K/s
        QTest::addColumn<QList<double>>("ratings");
        QTest::addColumn<double>("expected");
        QTest::newRow("5 and 1") << QList<double>{1, 1, 1} << QList<double>{5, 1, 0} << 2.5;
        QTest::newRow("all 5") << QList<double>{1, 1, 1} << QList<double>{5, 5, 5} << 4.0;
        QTest::newRow("all 1") << QList<double>{1, 1, 1} << QList<double>{1, 1, 1} << 1.0;
        QTest::newRow("weighted 4 and 2") << QList<double>{2, 1, 1} << QList<double>{4, 2, 0} << 2.75;
        // A rating of 0 counts as unrated and adds nothing to the sum or the weights, so nothing
        // rated gives 0.
        QTest::newRow("nothing rated") << QList<double>{1, 1, 1} << QList<double>{0, 0, 0} << 0.0;
        // If every rated criterion has weight 0, the result is 0 rather than a division by zero.
        QTest::newRow("rated weights 0") << QList<double>{0, 0, 3} << QList<double>{5, 2, 0} << 0.0;
        QTest::newRow("unrated weight ignored") << QList<double>{1, 1, 7} << QList<double>{5, 5, 0} << 4.0;
    }
    void subCategoryResult()
    {
        QFETCH(QList<double>, weights);
        QFETCH(QList<double>, ratings);
        QFETCH(double, expected);
        RecordingOwner owner;
        auto s = loadedRecord(m_dir, namedFixture("rule"), &owner);
        // The keys of criteria 1 to 3 of K/s are their numbers as strings.
        for (int i = 0; i < 3; ++i) {
            const QString sgn = QString::number(i + 1);
            s->setGewicht("K", "s", sgn, weights[i]);
            s->setRating("K", "s", sgn, ratings[i]);
        }
        QCOMPARE(s->getRating("K", "s", ""), expected);
        // The owner is told each recomputed result under "main/sub", with "main/" used for the
        // main category.
        QCOMPARE(owner.lastShown("K/s"), expected);
        // The other sub-category of K is unrated, so the main category is this one's result.
        QCOMPARE(s->getRating("K", "", ""), expected);
        QCOMPARE(owner.lastShown("K/"), expected);
        // Rating K must not touch the other main category L.
        QCOMPARE(s->getRating("L", "", ""), 0.0);
    }

    void mainCategoryMean()
    {
        RecordingOwner owner;
        auto s = loadedRecord(m_dir, namedFixture("rule"), &owner);
        QCOMPARE(s->getRating("K", "", ""), 0.0);
        s->setRating("K", "s", "1", 5);
        s->setRating("K", "s", "2", 1);
        QCOMPARE(s->getRating("K", "s", ""), 2.5);
        QCOMPARE(s->getRating("K", "t", ""), 0.0);
        QCOMPARE(s->getRating("K", "", ""), 2.5); // the unrated sub-category does not count
        s->setRating("K", "t", "4", 5);
        // The main category is the mean of its rated sub-category results: K/s at 2.5 and K/t at
        // 4.0 (a single 5) give 3.25.
        QCOMPARE(s->getRating("K", "", ""), 3.25);
        QCOMPARE(owner.lastShown("K/"), 3.25);

        // Taking every rating back leaves an empty bar, not the worst result.
        s->setRating("K", "s", "1", 0);
        s->setRating("K", "s", "2", 0);
        s->setRating("K", "t", "4", 0);
        QCOMPARE(s->getRating("K", "s", ""), 0.0);
        QCOMPARE(s->getRating("K", "", ""), 0.0);
        QCOMPARE(owner.lastShown("K/"), 0.0);
    }

    void resultsStayInTheirCategory()
    {
        // Shared sub-category name: B's criterion rates B/x only.
        auto shared = loadedRecord(m_dir, namedFixture("shared sub"));
        shared->setRating("B", "x", "11", 5);
        QCOMPARE(shared->getRating("B", "x", ""), 4.0);
        QCOMPARE(shared->getRating("B", "", ""), 4.0);
        QCOMPARE(shared->getRating("A", "x", ""), 0.0);
        QCOMPARE(shared->getRating("A", "", ""), 0.0);

        // Split category: both runs of A/a count for A/a and for A.
        auto split = loadedRecord(m_dir, namedFixture("split"));
        split->setRating("A", "a", "1", 5);
        split->setRating("A", "a", "3", 1);
        split->setRating("A", "c", "4", 5);
        QCOMPARE(split->getRating("A", "a", ""), 2.5);
        QCOMPARE(split->getRating("A", "c", ""), 4.0);
        // A/a (ratings 5 and 1, so 2.5) and A/c (4.0) average to 3.25 for A.
        QCOMPARE(split->getRating("A", "", ""), 3.25);
        QCOMPARE(split->getRating("B", "", ""), 0.0);
    }

    void ownerAndDatabase()
    {
        RecordingOwner owner;
        CountingWriter writer;
        auto s = loadedRecord(m_dir, namedFixture("rule"), &owner, &writer);

        // Take-over flags and header texts change only the record: no dirty mark and no write.
        s->setUebernahme("K", "s", "1", false);
        QCOMPARE(s->getUebernahme("K", "s", "1"), false);
        s->setSatz("K", "s", "", "Kopf");
        QCOMPARE(owner.dirty, false);
        QVERIFY(writer.writes.isEmpty());

        s->setRating("K", "s", "1", 4);
        // A rating marks the owner dirty but writes nothing to the database.
        QCOMPARE(owner.dirty, true);
        owner.dirty = false;

        // A weight reaches the database at once and recomputes with the new weight.
        s->setRating("K", "s", "2", 2);
        s->setGewicht("K", "s", "1", 2);
        // Weights are written at once, in the form "Gewicht main/sub/sgn=value".
        QCOMPARE(writer.writes, QStringList{"Gewicht K/s/1=2"});
        QCOMPARE(owner.dirty, true);
        // With weights 2,1 and ratings 4,2 the result is 2.75, so the recomputation used the new
        // weight.
        QCOMPARE(s->getRating("K", "s", ""), 2.75);
        QCOMPARE(s->getRating("K", "", ""), 2.75);

        owner.dirty = false;
        s->setSatz("K", "s", "2", "Neuer Text");
        QCOMPARE(writer.writes.last(), QStringLiteral("Satz K/s/2=Neuer Text"));
        QCOMPARE(s->getSatz2SGN("2"), QStringLiteral("Neuer Text"));
        QCOMPARE(owner.dirty, true);

        // A weight on a header row stays in the record.
        s->setGewicht("K", "s", "", 3);
        // The count stays at the two writes already made (the weight and the text).
        QCOMPARE(writer.writes.size(), 2);

        // A rating stored on a main-category header computes nothing further.
        owner.dirty = false;
        owner.refreshes.clear();
        // A rating set directly on a main-category header is stored as given and triggers no
        // recomputation.
        s->setRating("K", "", "", 1.5);
        QCOMPARE(s->getRating("K", "", ""), 1.5);
        QCOMPARE(owner.dirty, true);
        QVERIFY(owner.refreshes.isEmpty());

        owner.dirty = false;
        s->setVorname("Anna");
        QCOMPARE(owner.dirty, true);
        owner.dirty = false;
        s->setGeschlecht(1);
        QCOMPARE(owner.dirty, true);
        QCOMPARE(s->getVorname(), QStringLiteral("Anna"));
        QCOMPARE(s->getGeschlecht(), 1);
    }

    // A weight or text the library refuses is neither shown nor used: the record keeps what is stored.
    void refusedWriteKeepsTheStoredValue()
    {
        RecordingOwner owner;
        CountingWriter writer;
        auto s = loadedRecord(m_dir, namedFixture("rule"), &owner, &writer);
        s->setRating("K", "s", "1", 4);
        s->setRating("K", "s", "2", 2);
        const double weight = s->getGewicht("K", "s", "1");
        const double result = s->getRating("K", "s", "");
        const QString text = s->getSatz2SGN("2");
        owner.dirty = false;

        // The writer still receives both writes but reports them as failed, so the record must
        // keep its stored weight, result and text and must not mark the owner dirty.
        writer.refuse = true;
        s->setGewicht("K", "s", "1", weight + 2);
        s->setSatz("K", "s", "2", "Neuer Text");
        QCOMPARE(writer.writes.size(), 2);
        QCOMPARE(s->getGewicht("K", "s", "1"), weight);
        QCOMPARE(s->getRating("K", "s", ""), result);
        QCOMPARE(s->getSatz2SGN("2"), text);
        QCOMPARE(owner.dirty, false);
    }

    void emptyMainCategoryMessage()
    {
        FakePlatformServices fake;
        RecordingOwner owner;
        auto s = loadedRecord(m_dir, namedFixture("rule"), &owner);
        // An empty main category makes calcRating report the error through the platform services
        // fake and stop before refreshing the owner or changing any result.
        s->calcRating("", "s");
        QCOMPARE(fake.texts(), QStringList{"FEHLER: in Schueler.calcRating. MainCat =''"});
        QVERIFY(owner.refreshes.isEmpty());
        QCOMPARE(s->getRating("K", "", ""), 0.0);
    }

    void withoutOwner()
    {
        auto s = loadedRecord(m_dir, namedFixture("rule"));
        s->setRating("K", "s", "1", 5);
        // Without an owner, results are still computed: a single 5 gives 4.0 for K/s and so for K.
        QCOMPARE(s->getRating("K", "", ""), 4.0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSchueler)
#include "tst_schueler.moc"

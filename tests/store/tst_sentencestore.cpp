/*
 * Runs SentenceStore against a real SQLite library file: initTestCase builds a template once, and
 * init copies it, connects a fresh SentenceDatabase and hands it to the shared m_store, so no test
 * sees another's writes. The tests check category and level lists, sentence blocks in plain, Du
 * and numbered form, draws through an injected random source, and that the batch reads give what
 * the per-criterion calls give. Saves are compare-and-write: a block or head row is written only
 * while the file still holds what was read. Locked, read-only, table-less, full, immutable and
 * damaged libraries must report their cause.
 */
#include "DamagedLibrary.h"
#include "ForeignLock.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "SmallDisk.h"
#include "StoreFixture.h"

#include <QElapsedTimer>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Sets or clears the file's immutable flag (chattr +i); false where the file system or the
// process's rights refuse it.
bool setImmutable(const QString& path, bool on)
{
    // A read-only descriptor is enough for the flag ioctls; a missing file or a refused open ends
    // here with false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so only the immutable bit changes; the other attribute bits
    // are written back as they were.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // True only when both the read and the write of the flags succeeded; the descriptor is closed
    // either way.
    return ok;
}
} // namespace

// The store's queries and updates on a real SQLite file.
class TestSentenceStore : public QObject
{
    Q_OBJECT
private:
    // Holds the template and each test's working copy; every file in it goes when the object is
    // destroyed at the end of the run.
    QTemporaryDir m_dir;
    // Recreated by init for every test; m_store only gets its raw pointer, so the reset in init
    // must come before the new one is handed over.
    std::unique_ptr<SentenceDatabase> m_db;
    // Shared by all tests and rebound to the new database in init; the random source set by one
    // test is cleared again by init.
    SentenceStore m_store;

    // A block saved as the sentence window saves it: against what its read of the block found.
    static SentenceStore::BlockWrite putAsRead(SentenceStore& store, const QString& superCategory,
                                               const QString& category, const QString& subCategory,
                                               const QString& level, int classNo, bool useDu, const QString& text)
    {
        // The result of this read is thrown away; it runs only so that lastBlockStored holds the
        // stored bytes that the compare-and-write below checks against.
        store.GetSentences2Category(superCategory, category, subCategory, level, classNo, useDu, false);
        // Passing lastBlockStored makes the save succeed only if the block is still what the read
        // just found, the same check a second program's change would fail.
        return store.putSentencesIfUnchanged(superCategory, category, subCategory, level, classNo, useDu,
                                             store.lastBlockStored(), text);
    }
    QString storedSentences(int nr, const char* column = "Sentences")
    {
        // The column name cannot be a bound parameter, so it is formatted into the text; callers
        // pass only literal names, while the row number is bound.
        QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT %1 FROM Saetze WHERE Nr = ?").arg(column), {nr});
        return q.next() ? SentenceDatabase::textOf(q.value(0)) : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Built once for the whole run; init copies it, so a failure here makes every later test
        // fail at the copy.
        QVERIFY(buildStoreFixture(m_dir.filePath(QStringLiteral("template.vqd"))));
    }

    // Every test starts from a fresh copy of the library.
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("store.vqd"));
        // The old connection is closed before its file is removed and overwritten by the copy.
        m_db.reset();
        // QFile::copy does not overwrite, so the previous test's file has to go first; on the
        // first run there is nothing to remove.
        QFile::remove(path);
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("template.vqd")), path));
        m_db = std::make_unique<SentenceDatabase>();
        m_db->setDatabaseFile(path);
        QVERIFY(m_db->Connect());
        m_store.setDatabase(m_db.get());
        // An empty function puts the store back on its own random source, which randomChoice
        // relies on after its injected one; it also drops any lambda that captured a finished
        // test's locals.
        m_store.setRandomSource({});
    }

    void categories_data()
    {
        // The class is passed as text so that out-of-range and non-numeric classes can be tried.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("supers");
        // Criteria come as "category : sub" lines, each matched by its super category on the same
        // line; a criterion used at several levels appears once per level row, hence the doubled
        // line.
        QTest::newRow("class 1, level 0 and 1 twice, Nr order")
            << "1" << "Mitarbeit : Beteiligung\nMitarbeit : Beteiligung\nGeht's : O'Brien"
            << "Arbeitsverhalten\nArbeitsverhalten\nMathe's";
        QTest::newRow("start=end=class, empty sub") << "3"
            << "Mitarbeit : Beteiligung\nMitarbeit : Beteiligung\nLesen : \nGeht's : O'Brien"
            << "Arbeitsverhalten\nArbeitsverhalten\nDeutsch\nMathe's";
        // The last criterion has an empty super category, so the super list ends with a line end
        // and still has three lines, one per criterion.
        QTest::newRow("empty super category keeps its line") << "7"
            << "Schreiben : Rechtschreibung\nGeht's : O'Brien\nOhneOber : X" << "Deutsch\nMathe's\n";
        // Classes outside the range, non-numeric or empty give two empty lists, not an error.
        QTest::newRow("class 11") << "11" << "" << "";
        QTest::newRow("class 0") << "0" << "" << "";
        QTest::newRow("class -1") << "-1" << "" << "";
        QTest::newRow("class abc") << "abc" << "" << "";
        QTest::newRow("empty class") << "" << "" << "";
    }
    void categories()
    {
        QFETCH(QString, cls);
        QFETCH(QString, criteria);
        QFETCH(QString, supers);
        const SentenceStore::CategoryLists lists = m_store.GetCategories(cls);
        QCOMPARE(lists.criteria, criteria);
        QCOMPARE(lists.superCategories, supers);
        // Equal counts of line ends keep the two lists parallel, line for line; an empty super
        // category still counts as its own line.
        QCOMPARE(lists.criteria.count(u'\n'), lists.superCategories.count(u'\n'));
    }

    void lists_data()
    {
        // Chooses the method in lists(): "super", "main", "sub", anything else reads the levels of
        // a criterion.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // Super categories come back distinct, one per line, in the order the store returns them.
        QTest::newRow("supers distinct") << "super" << "5" << QStringList{} << "Deutsch\nMathe's";
        QTest::newRow("supers one row alone") << "super" << "2" << QStringList{}
                                              << "Arbeitsverhalten\nMathe's\n100%";
        QTest::newRow("main cats") << "main" << "5" << QStringList{"Deutsch"} << "Schreiben";
        QTest::newRow("main cats apostrophe") << "main" << "5" << QStringList{"Mathe's"} << "Geht's";
        // Percent, underscore and backslash in stored names are matched as plain characters, not
        // as LIKE patterns.
        QTest::newRow("main cats percent") << "main" << "2" << QStringList{"100%"} << "a_b";
        // "100_" would match "100%" if the underscore acted as a wildcard; the empty result shows
        // it is compared literally.
        QTest::newRow("main cats wildcard is literal") << "main" << "2" << QStringList{"100_"} << "";
        // A key with quotes is matched as text and finds nothing, so the quote never ends the
        // string in the query.
        QTest::newRow("main cats quote injection") << "main" << "5" << QStringList{"x' OR '1'='1"} << "";
        QTest::newRow("sub cats") << "sub" << "5" << QStringList{"Deutsch", "Schreiben"} << "Rechtschreibung";
        QTest::newRow("sub cats backslash") << "sub" << "2" << QStringList{"100%", "a_b"} << "back\\slash";
        QTest::newRow("sub cats apostrophe") << "sub" << "1" << QStringList{"Mathe's", "Geht's"} << "O'Brien";
        // Levels come back ascending, level 0 included, one per line.
        QTest::newRow("levels with 0, ascending")
            << "levels" << "2" << QStringList{"Arbeitsverhalten", "Mitarbeit", "Beteiligung"} << "0\n1\n3";
        QTest::newRow("levels above 1 too")
            << "levels" << "6" << QStringList{"Deutsch", "Schreiben", "Rechtschreibung"} << "1\n2\n4";
        // A criterion with no level 1 row still lists its other levels; here only 2.
        QTest::newRow("levels of a criterion without level 1")
            << "levels" << "6" << QStringList{"Deutsch", "Schreiben", "Doppelt"} << "2";
        // Class 5 lies outside this criterion's class range, so no levels are listed; a
        // non-numeric class does the same.
        QTest::newRow("levels class out of range")
            << "levels" << "5" << QStringList{"Arbeitsverhalten", "Mitarbeit", "Beteiligung"} << "";
        QTest::newRow("levels class abc")
            << "levels" << "abc" << QStringList{"Arbeitsverhalten", "Mitarbeit", "Beteiligung"} << "";
    }
    void lists()
    {
        QFETCH(QString, call);
        QFETCH(QString, cls);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QString got;
        if (call == "super")
            got = m_store.GetSuperCategories(cls);
        else if (call == "main")
            got = m_store.GetMainCats(cls, args.value(0));
        else if (call == "sub")
            got = m_store.GetSubCats(cls, args.value(0), args.value(1));
        else
            got = m_store.GetSubCatSections(cls, args.value(0), args.value(1), args.value(2));
        QCOMPARE(got, expected);
    }

    void blocks_data()
    {
        // The four strings are passed in this order to GetSentences2Category.
        QTest::addColumn<QStringList>("key"); // super, category, sub, level
        QTest::addColumn<int>("cls");
        QTest::addColumn<bool>("du");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("expected");
        const QStringList beteiligung{"Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1"};
        const QStringList recht{"Deutsch", "Schreiben", "Rechtschreibung", "1"};
        // Stored lines are separated by CR; the store hands them out with line feeds.
        QTest::newRow("plain, CR becomes line end") << beteiligung << 1 << false << false << "a\nb\nc";
        QTest::newRow("du form") << beteiligung << 4 << true << false << "du a\ndu b\ndu c";
        QTest::newRow("numbered") << recht << 10 << false << true << "12-1  r1\n12-2  r2\n12-3  r3\n";
        QTest::newRow("class out of range") << beteiligung << 5 << false << false << "";
        // The numbered form of a block that is not found is empty, without any prefix.
        QTest::newRow("numbered, not found") << beteiligung << 5 << false << true << "";
        // A block whose Du column is empty gives an empty Du form; the plain text is not used in
        // its place.
        QTest::newRow("empty du form") << QStringList{"Deutsch", "Schreiben", "Rechtschreibung", "2"} << 5 << true
                                       << false << "";
        // A text that looks like a number comes back as written, not as 1.5.
        QTest::newRow("1.50 keeps its text") << QStringList{"Deutsch", "Schreiben", "Rechtschreibung", "2"} << 5
                                             << false << false << "1.50";
        // A trailing line end stored in the block survives the read.
        QTest::newRow("trailing line end kept") << QStringList{"Deutsch", "Schreiben", "Rechtschreibung", "4"} << 5
                                                << false << false << "t1\nt2\n";
        // An empty or non-numeric level matches no block.
        QTest::newRow("empty level") << QStringList{"Deutsch", "Schreiben", "Rechtschreibung", ""} << 5 << false
                                     << false << "";
        QTest::newRow("level abc") << QStringList{"Deutsch", "Schreiben", "Rechtschreibung", "abc"} << 5 << false
                                   << false << "";
        QTest::newRow("apostrophes") << QStringList{"Mathe's", "Geht's", "O'Brien", "1"} << 3 << false << false
                                     << "geht's";
        // Two rows match this key for class 6; the read gives the first one only.
        QTest::newRow("overlap: first row only")
            << QStringList{"Deutsch", "Schreiben", "Doppelt", "2"} << 6 << false << false << "first";
    }
    void blocks()
    {
        QFETCH(QStringList, key);
        QFETCH(int, cls);
        QFETCH(bool, du);
        QFETCH(bool, numbered);
        QFETCH(QString, expected);
        // Each row passes its level as text and its class as int, the call order of the
        // seven-argument form.
        QCOMPARE(m_store.GetSentences2Category(key[0], key[1], key[2], key[3], cls, du, numbered), expected);
    }

    void olderForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cls");
        QTest::addColumn<QString>("expected");
        // The older single-line key "category : sub level" carries no super category; the level is
        // the last word.
        QTest::newRow("category : sub level") << "Schreiben : Rechtschreibung 2" << 5 << "1.50";
        QTest::newRow("no super condition") << "Mitarbeit : Beteiligung 3" << 2 << "x3";
        // Without a trailing level the line selects nothing, and an empty line does the same.
        QTest::newRow("no level") << "Mitarbeit : Beteiligung" << 2 << "";
        QTest::newRow("empty") << "" << 2 << "";
    }
    void olderForms()
    {
        QFETCH(QString, line);
        QFETCH(int, cls);
        QFETCH(QString, expected);
        QCOMPARE(m_store.GetSentences2Category(line, cls, false, false), expected);
    }

    void byNumber_data()
    {
        QTest::addColumn<int>("nr");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("du");
        QTest::addColumn<QString>("expected");
        // Block 12 is read by its number; the class still has to lie in the block's class range,
        // so class 4 gives nothing.
        QTest::newRow("block 12, class 10") << 12 << "10" << false << "r1\nr2\nr3";
        QTest::newRow("du") << 12 << "5" << true << "dr1\ndr2\ndr3";
        QTest::newRow("wrong class") << 12 << "4" << false << "";
        // A class text that is no number gives an empty block, as does block 0.
        QTest::newRow("class text abc") << 12 << "abc" << false << "";
        QTest::newRow("no block 0") << 0 << "5" << false << "";
    }
    void byNumber()
    {
        QFETCH(int, nr);
        QFETCH(QString, cls);
        QFETCH(bool, du);
        QFETCH(QString, expected);
        QCOMPARE(m_store.GetSentences2CatNumber(nr, cls, du), expected);
    }

    void saveBlock()
    {
        // Exactly one row: written, with CRs in the file and the quote kept.
        QCOMPARE(putAsRead(m_store, "Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, "neu's\nzwei"),
                 SentenceStore::BlockWrite::Written);
        // The stored row keeps the apostrophe and has CR where the saved text had a line feed.
        QCOMPARE(storedSentences(1), QStringLiteral("neu's\rzwei"));
        // The read converts back, so save and read round-trip the text.
        QCOMPARE(m_store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false),
                 QStringLiteral("neu's\nzwei"));
        // Saving the normal form leaves the Du column as it was.
        QCOMPARE(storedSentences(1, "DuSentences"), QStringLiteral("du a\rdu b\rdu c"));
        // Du column only.
        QCOMPARE(putAsRead(m_store, "Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, true, "D"),
                 SentenceStore::BlockWrite::Written);
        // The Du save writes only DuSentences, and the normal column keeps the text from the first
        // save.
        QCOMPARE(storedSentences(1, "DuSentences"), QStringLiteral("D"));
        QCOMPARE(storedSentences(1), QStringLiteral("neu's\rzwei"));
        // A number-like text stays text.
        QCOMPARE(putAsRead(m_store, "Arbeitsverhalten", "Mitarbeit", "Beteiligung", "3", 2, false, "2.50"),
                 SentenceStore::BlockWrite::Written);
        // A text like "2.50" is stored and read as text, keeping its trailing zero.
        QCOMPARE(m_store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "3", 2, false, false),
                 QStringLiteral("2.50"));
    }

    void saveBlockRefused_data()
    {
        QTest::addColumn<QStringList>("key");
        QTest::addColumn<int>("cls");
        // Each row is a key the save must refuse: ambiguous, missing, out of class range, with an
        // empty level, or with a quote that must not widen the match.
        QTest::newRow("two rows match") << QStringList{"Deutsch", "Schreiben", "Doppelt", "2"} << 6;
        QTest::newRow("no row") << QStringList{"Deutsch", "Schreiben", "Doppelt", "5"} << 6;
        QTest::newRow("class outside") << QStringList{"Deutsch", "Schreiben", "Doppelt", "2"} << 11;
        QTest::newRow("empty level") << QStringList{"Deutsch", "Schreiben", "Doppelt", ""} << 6;
        QTest::newRow("quote in key") << QStringList{"Deutsch' OR '1'='1", "Schreiben", "Doppelt", "2"} << 6;
    }
    void saveBlockRefused()
    {
        QFETCH(QStringList, key);
        QFETCH(int, cls);
        // Any result but Written is accepted here; which refusal it is matters less than that
        // nothing was written.
        QVERIFY(putAsRead(m_store, key[0], key[1], key[2], key[3], cls, false, "X") !=
                SentenceStore::BlockWrite::Written);
        // Rows 30 and 31 are the two that share the doubled key; both keep their texts, so a
        // refused save never writes to one of several matches.
        QCOMPARE(storedSentences(30), QStringLiteral("first"));
        QCOMPARE(storedSentences(31), QStringLiteral("second"));
        // Row 1 is checked too, so a quote in the key cannot reach an unrelated row.
        QCOMPARE(storedSentences(1), QStringLiteral("a\rb\rc"));
    }

    void saveBlockOlderForm()
    {
        // This read of the older form records the stored bytes for the save below.
        QCOMPARE(m_store.GetSentences2Category("Schreiben : Rechtschreibung 2", 7, false, false),
                 QStringLiteral("1.50"));
        // The key here has no blanks around the colon and still names the same block as the read
        // above.
        QCOMPARE(
            m_store.putSentencesIfUnchanged("Schreiben:Rechtschreibung 2", 7, false, m_store.lastBlockStored(), "neu"),
            SentenceStore::BlockWrite::Written);
        QCOMPARE(storedSentences(13), QStringLiteral("neu"));
        // The doubled key is refused as NotUnique even though "first" matches the first row's
        // stored text.
        QCOMPARE(m_store.putSentencesIfUnchanged("Schreiben:Doppelt 2", 6, false, QByteArray("first"), "neu"),
                 SentenceStore::BlockWrite::NotUnique);
        QCOMPARE(storedSentences(30), QStringLiteral("first"));
    }

    void variantByNumber_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12-2") << 12 << 2 << "r2";
        QTest::newRow("12-3 last") << 12 << 3 << "r3";
        QTest::newRow("12-0") << 12 << 0 << "";
        QTest::newRow("12-4 beyond") << 12 << 4 << "";
        QTest::newRow("12--3") << 12 << -3 << "";
        QTest::newRow("no block") << 99 << 1 << "";
    }
    void variantByNumber()
    {
        QFETCH(int, block);
        QFETCH(int, line);
        QFETCH(QString, expected);
        QCOMPARE(m_store.getSentence2Number(block, line, "5", false), expected);
    }

    void numberList_data()
    {
        // Text added for every item not found; the Du note below is inserted before the closing
        // stars only when the Du form is asked for.
        const QString none = QStringLiteral(": Kein Formulierungsbaustein mit dieser Satznummer!");
        const QString du = QStringLiteral(" Sie haben bei den Voreinstellungen die Du-Form eingestellt!");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("duForm");
        QTest::addColumn<QString>("expected");
        // Each found item is added with one leading blank: "12-2, 12-3" gives " r2 r3".
        QTest::newRow("two items") << "12-2, 12-3" << false << " r2 r3";
        QTest::newRow("du form column") << "12-1" << true << " dr1";
        // A missing item adds two blanks, three stars, the item, the message, three stars and a
        // blank.
        QTest::newRow("not found") << "12-9" << false << "  ***12-9" + none + "*** ";
        QTest::newRow("not found, du set") << "12-9" << true << "  ***12-9" + none + du + "*** ";
        // Blanks around an item are dropped but those inside are kept, so " 12 - 9 " is reported
        // as "12 - 9" and not read as 12-9.
        QTest::newRow("blanks inside kept") << " 12 - 9 ,12-1" << false << "  ***12 - 9" + none + "***  r1";
        // Items without exactly one dash between two parts ("7", "1-2-3", "-1-2") and empty items
        // are skipped without a report; only "12-1" adds text.
        QTest::newRow("malformed skipped") << "7, 1-2-3, -1-2,,12-1," << false << " r1";
        // Items with one dash but a zero, a missing part, letters or a number too big for an int
        // are reported as not found.
        QTest::newRow("0-1") << "0-1" << false << "  ***0-1" + none + "*** ";
        QTest::newRow("5-") << "12-" << false << "  ***12-" + none + "*** ";
        QTest::newRow("-3") << "-3" << false << "  ***-3" + none + "*** ";
        QTest::newRow("x-y") << "x-y" << false << "  ***x-y" + none + "*** ";
        QTest::newRow("huge") << "99999999999-1" << false << "  ***99999999999-1" + none + "*** ";
        // An empty list gives an empty string, not a report.
        QTest::newRow("empty") << "" << false << "";
    }
    void numberList()
    {
        QFETCH(QString, list);
        QFETCH(bool, duForm);
        QFETCH(QString, expected);
        QCOMPARE(m_store.getSentences2NumList(list, "5", duForm), expected);
    }

    void randomChoice()
    {
        int askedFor = 0;
        // The source gets the number of lines in the block and returns a line number counted from
        // 1.
        m_store.setRandomSource([&askedFor](int n) {
            askedFor = n;
            return n; // always the last line
        });
        QCOMPARE(m_store.GetRandSentence2Category("Deutsch", "Schreiben", "Rechtschreibung", "1", 5, false),
                 QStringLiteral("r3"));
        // The block has three lines, so the source was asked for 3 and the answer 3 chose "r3".
        QCOMPARE(askedFor, 3);
        // A trailing line end gives an empty last line, which can be drawn.
        QCOMPARE(m_store.GetRandSentence2Category("Deutsch", "Schreiben", "Rechtschreibung", "4", 5, false),
                 QString());
        // "t1\nt2\n" splits into three lines, the third empty, so the source is again asked for 3
        // and its answer gives the empty line.
        QCOMPARE(askedFor, 3);
        // No block at level 9: the result is empty.
        QCOMPARE(m_store.GetRandSentence2Category("Deutsch", "Schreiben", "Doppelt", "9", 5, false), QString());
        // The real source stays within the block.
        m_store.setRandomSource({});
        // Thirty draws from the store's own source must each be one of the block's lines.
        for (int i = 0; i < 30; ++i)
            QVERIFY(QStringList({"r1", "r2", "r3"})
                        .contains(m_store.GetRandSentence2Category("Deutsch", "Schreiben", "Rechtschreibung", "1",
                                                                   5, false)));
    }

    // Rows the per-criterion queries treat unlike the rest: levels NULL and empty, a text
    // level, a level stored as 2.0, a criterion stored as bytes, one without a super category.
    void addOddRows()
    {
        // Values are bound with differing types so SQLite stores them as NULL, text, integer, real
        // or blob, each of which the queries must handle.
        const QString insert = QStringLiteral("INSERT INTO Saetze (Oberkategorie, Kategorie, Subkategorie, Note, "
                                              "Startklasse, Endklasse, Nr, Sentences, DuSentences) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Stored as a blob, this category differs from the text "Schreiben" to SQL comparison but
        // reads as the same text.
        const QByteArray bytes("Schreiben");
        const QList<QVariantList> rows{
            {"Ohne", "Stufe", "Null", QVariant(), 2, 6, 60, QByteArray("n"), QByteArray("du n")},
            {"Ohne", "Stufe", "Leer", "", 2, 6, 61, QByteArray("l"), QByteArray()},
            {"Ohne", "Stufe", "Leer", 2, 2, 6, 62, QByteArray("l2\nx"), QByteArray()},
            {"Ohne", "Stufe", "Text", "gut", 2, 6, 63, QByteArray("t"), QByteArray()},
            {"Deutsch", "Schreiben", "Doppelt", 2.0, 6, 6, 64, QByteArray("third"), QByteArray()},
            {"Deutsch", bytes, "Rechtschreibung", 1, 5, 10, 65, QByteArray("bytes"), QByteArray()},
        };
        // Each insert must succeed, else the later comparisons would test the plain fixture only.
        for (const QVariantList& row : rows)
            QVERIFY(m_db->SQLExecute(insert, row));
    }

    QList<SentenceStore::CriterionKey> allCriteria()
    {
        QList<SentenceStore::CriterionKey> keys;
        // DISTINCT compares stored values, so a blob and a text of equal bytes are two rows here;
        // ORDER BY Nr keeps first appearance order.
        QSqlQuery q = m_db->SQLSelect(
            QStringLiteral("SELECT DISTINCT Oberkategorie, Kategorie, Subkategorie FROM Saetze ORDER BY Nr"));
        while (q.next()) {
            const SentenceStore::CriterionKey key{SentenceDatabase::textOf(q.value(0)),
                                                  SentenceDatabase::textOf(q.value(1)),
                                                  SentenceDatabase::textOf(q.value(2))};
            if (!keys.contains(key)) // the criterion stored as bytes reads like its text twin
                keys.append(key);
        }
        return keys;
    }

    // The one grouped read gives every criterion the level list of the per-criterion query.
    void classSectionsEqualPerCriterion_data()
    {
        QTest::addColumn<QString>("cls");
        // Includes a class with blanks, a letter, an empty text and classes outside every range,
        // so both reads must agree on how such classes are parsed.
        for (const char* cls : {"0", "1", "2", "3", "4", "5", "6", "7", "10", "11", " 5 ", "x", ""})
            QTest::newRow(qPrintable(QStringLiteral("class '%1'").arg(cls))) << QString::fromLatin1(cls);
    }
    void classSectionsEqualPerCriterion()
    {
        QFETCH(QString, cls);
        addOddRows();
        // The result is empty only when the read failed; otherwise it maps each criterion that has
        // levels for the class to its level list.
        const auto sections = m_store.classSections(cls);
        // A working database must give a map, even if no criterion has levels for this class.
        QVERIFY(sections);
        const QList<SentenceStore::CriterionKey> criteria = allCriteria();
        int withLevels = 0;
        for (const SentenceStore::CriterionKey& c : criteria) {
            const QString perCriterion = m_store.GetSubCatSections(cls, c.superCategory, c.category, c.subCategory);
            // A criterion absent from the map reads as an empty string, which must equal the
            // per-criterion answer of no levels.
            QCOMPARE(sections->value(c), perCriterion);
            // Counts the criteria the map holds, including those whose level list is empty.
            withLevels += sections->contains(c);
        }
        // If the map held a key not among the library's criteria, its size would exceed this
        // count.
        QCOMPARE(sections->size(), withLevels); // nothing beyond the library's criteria
    }

    void classSectionsOddLevels()
    {
        addOddRows();
        const auto sections = m_store.classSections("3");
        QVERIFY(sections);
        // The NULL level gives an empty list, yet the criterion is in the map, so it is told apart
        // from a criterion with no rows for the class.
        QCOMPARE(sections->value({"Ohne", "Stufe", "Null"}), QString());
        QVERIFY(sections->contains({"Ohne", "Stufe", "Null"}));
        // The criterion with levels "" and 2 lists "2" followed by an empty line.
        QCOMPARE(sections->value({"Ohne", "Stufe", "Leer"}), QStringLiteral("2\n"));
        // A text level is listed as it is stored.
        QCOMPARE(sections->value({"Ohne", "Stufe", "Text"}), QStringLiteral("gut"));
        QCOMPARE(sections->value({"Arbeitsverhalten", "Mitarbeit", "Beteiligung"}), QStringLiteral("0\n1\n3"));
        // Without a database there is no map at all, which callers must read as a failed read
        // rather than as no criteria.
        QVERIFY(!SentenceStore(nullptr).classSections("3"));
    }

    // The draft from one read draws the same variants as row-by-row calls, given the same source.
    void randomDraftEqualsPerCriterion_data()
    {
        QTest::addColumn<int>("cls");
        QTest::addColumn<bool>("useDu");
        // Two seeds per class and form give two different draw sequences, each run twice below.
        QTest::addColumn<quint32>("seed");
        for (int cls : {1, 3, 5, 6})
            for (bool du : {false, true})
                for (quint32 seed : {1u, 7u})
                    QTest::addRow("class %d, %s, seed %u", cls, du ? "du" : "sie", seed) << cls << du << seed;
    }
    void randomDraftEqualsPerCriterion()
    {
        QFETCH(int, cls);
        QFETCH(bool, useDu);
        QFETCH(quint32, seed);
        addOddRows();
        QList<SentenceStore::RatedCriterion> rated;
        for (const SentenceStore::CriterionKey& c : allCriteria())
            for (const char* level : {"0", "1", "2", " 3", "4", "9", "x", "", "-"})
                rated.append({c, QString::fromLatin1(level)});

        QList<int> draws;
        QRandomGenerator generator(seed);
        // Captures by reference: every request is logged with its n, and the answer is a line
        // number from 1 to n drawn from the seeded generator.
        m_store.setRandomSource([&](int n) {
            draws << n;
            return int(generator.bounded(n)) + 1;
        });
        QStringList perCriterion;
        for (const SentenceStore::RatedCriterion& r : rated)
            perCriterion << m_store.GetRandSentence2Category(r.criterion.superCategory, r.criterion.category,
                                                             r.criterion.subCategory, r.level, cls, useDu);
        // The draws of the per-criterion run, kept to compare with the batch run's draws.
        const QList<int> perCriterionDraws = draws;
        // Empty draws would make the comparison below hold trivially.
        QVERIFY(!perCriterionDraws.isEmpty());

        draws.clear();
        // Reseeding gives the batch read the same answers in the same order as the per-criterion
        // run.
        generator.seed(seed);
        const auto oneRead = m_store.randomVariants(rated, cls, useDu);
        QVERIFY(oneRead);
        // Same texts in the same order, one per rated criterion, misses included as empty strings.
        QCOMPARE(*oneRead, perCriterion);
        // Equal draw lists prove the batch asks the source as often, in the same order and with
        // the same block sizes.
        QCOMPARE(draws, perCriterionDraws);
    }

    void randomDraftPicksFirstBlockInTableOrder()
    {
        addOddRows();
        m_store.setRandomSource([](int) { return 1; });
        const QList<SentenceStore::RatedCriterion> rated{{{"Deutsch", "Schreiben", "Doppelt"}, "2"}};
        // Class 6 matches rows 30 and 64 and takes row 30's "first"; class 10 reaches only row 31,
        // giving "second".
        QCOMPARE(m_store.randomVariants(rated, 6, false), QStringList{"first"});
        QCOMPARE(m_store.randomVariants(rated, 10, false), QStringList{"second"});
        // Without a database the result is empty rather than a list of empty texts.
        QVERIFY(!SentenceStore(nullptr).randomVariants(rated, 6, false));
    }

    // The printed list's one read per class gives each block what the per-block query gives.
    void numberedBlocksEqualPerBlock_data()
    {
        QTest::addColumn<bool>("useDu");
        QTest::newRow("normal form") << false;
        QTest::newRow("Du form") << true;
    }
    void numberedBlocksEqualPerBlock()
    {
        QFETCH(bool, useDu);
        addOddRows();
        QList<SentenceStore::BlockRequest> requests;
        QStringList perBlock;
        // Every criterion at every class and level, found or not, in this order; the batch must
        // return its blocks in the same order.
        for (const SentenceStore::CriterionKey& c : allCriteria())
            for (int cls : {0, 1, 3, 5, 6, 10, 11})
                for (int level : {0, 1, 2, 3, 4, 5}) {
                    requests.append({c, level, cls});
                    perBlock << m_store.GetSentences2Category(c.superCategory, c.category, c.subCategory,
                                                              QString::number(level), cls, useDu, true);
                }
        // The compare below would hold trivially if every per-block read were empty.
        QVERIFY(perBlock.count(QString()) < perBlock.size()); // the fixture has blocks to find
        // Levels go in as ints here, whereas the per-block call gets their text.
        const auto oneRead = m_store.numberedBlocks(requests, useDu);
        QVERIFY(oneRead);
        QCOMPARE(*oneRead, perBlock);
    }

    void numberedBlocksFirstInTableOrder()
    {
        addOddRows();
        const SentenceStore::CriterionKey doubled{"Deutsch", "Schreiben", "Doppelt"};
        // The same request twice and one other class: each answer must stand at its request's
        // position.
        const auto blocks = m_store.numberedBlocks({{doubled, 2, 6}, {doubled, 2, 10}, {doubled, 2, 6}}, false);
        QVERIFY(blocks);
        // The first request gives the same text as the per-block numbered read of the same key.
        QCOMPARE(blocks->at(0), m_store.GetSentences2Category("Deutsch", "Schreiben", "Doppelt", "2", 6, false, true));
        QVERIFY(blocks->at(0).contains(QStringLiteral("first")));
        QVERIFY(blocks->at(1).contains(QStringLiteral("second")));
        // A repeated request gets the same block again.
        QCOMPARE(blocks->at(2), blocks->at(0));
        // An empty request list is a successful read with an empty list, not a failure.
        QCOMPARE(m_store.numberedBlocks({}, false), QStringList());
        // Without a database there is no list at all.
        QVERIFY(!SentenceStore(nullptr).numberedBlocks({{doubled, 2, 6}}, false));
    }

    // Opening sizes the page cache for the library: twice the file, at least SQLite's 2 MB.
    void pageCacheHoldsTheLibrary()
    {
        auto cacheKiB = [this] {
            // A negative cache_size in SQLite is a size in KiB, so -2000 is about 2 MB.
            QSqlQuery q = m_db->SQLSelect(QStringLiteral("PRAGMA cache_size"));
            return q.next() ? q.value(0).toLongLong() : 0;
        };
        // The template file is small, so twice its size stays under the floor and the floor is
        // kept.
        QCOMPARE(cacheKiB(), -2000);
        // Three million characters make the file larger than 3,000,000 bytes, well past the floor.
        QCOMPARE(putAsRead(m_store, "Deutsch", "Lesen", "", "1", 3, false, QString(3000000, u'x')),
                 SentenceStore::BlockWrite::Written);
        // Reconnecting re-sizes the cache from the file as it is now.
        QVERIFY(m_db->Connect());
        const qint64 size = QFileInfo(m_db->databaseFile()).size();
        QVERIFY(size > 3000000);
        // Integer division first: a 3,100,000-byte file gives 3027 KiB, doubled to 6054, so
        // cache_size is -6054.
        QCOMPARE(cacheKiB(), -(size / 1024 * 2));
    }

    void standardSentences()
    {
        // German order: Ö sorts with O, not after Z.
        QCOMPARE(m_store.GetStdCategories(), QStringLiteral("Anhang\nOber\nÖsterreich\nZeugnis"));
        // Lines are joined by line feeds, one per stored sentence of the category.
        QCOMPARE(m_store.GetSentences2CategoryStd("Zeugnis"), QStringLiteral("Z1\nZ2"));
        // A category that exists in the sorted list may still have no sentences of its own.
        QCOMPARE(m_store.GetSentences2CategoryStd("Anhang"), QString());
        QCOMPARE(m_store.GetSentences2CategoryStd("Ober"), QStringLiteral("zwei\nZeilen"));
        // A quote in the category is matched as text, so the OR clause finds nothing.
        QCOMPARE(m_store.GetSentences2CategoryStd("Zeugnis' OR '1'='1"), QString());
        // Appendices of sentence 1 of "Zeugnis", one per line.
        QCOMPARE(m_store.GetAppendices2StdSentences("Zeugnis", 1), QStringLiteral("Z1 A1\nZ1 A2"));
        QCOMPARE(m_store.GetAppendices2StdSentences("Zeugnis", 2), QString());
        // Number 0 is a valid sentence number and has its own appendix; -1 and a sentence without
        // appendices give nothing.
        QCOMPARE(m_store.GetAppendices2StdSentences("Zeugnis", 0), QStringLiteral("Anhang zu 0"));
        QCOMPARE(m_store.GetAppendices2StdSentences("Zeugnis", -1), QString());
    }

    void conductGradeLists()
    {
        // Main and sub categories of the conduct grades, one per line in the order the store gives
        // them.
        QCOMPARE(m_store.GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten\nSozialverhalten"));
        QCOMPARE(m_store.GetKopfnotenSubCats("Arbeitsverhalten"), QStringLiteral("Sorgfalt\nSelbstständigkeit"));
        QCOMPARE(m_store.GetKopfnotenSubCats("Sozialverhalten"), QStringLiteral("Zusammenarbeit\nRegeln"));
        // A name with a stray quote finds nothing.
        QCOMPARE(m_store.GetKopfnotenSubCats("Nichts'"), QString());
    }

    void conductGradeSentence_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("du");
        QTest::addColumn<QString>("expected");
        // Ratings 1 to 5 read Satznr 6 minus the rating: 5 reads 1 and 1 reads 5.
        QTest::newRow("rating 5 reads Satznr 1") << "2" << 5 << false << "S2-1";
        QTest::newRow("rating 1 reads Satznr 5") << "2" << 1 << false << "S2-5";
        QTest::newRow("rating 4 du") << "2" << 4 << true << "D2-2";
        // An empty Du text gives an empty string; the normal text is not used instead.
        QTest::newRow("empty du, no fallback") << "2" << 3 << true << "";
        // Ratings 0, -1 and 6 give the criterion text of Satznr 0, while 7 finds nothing.
        QTest::newRow("rating 0 reads criterion") << "2" << 0 << false << "Arbeitet allein";
        QTest::newRow("rating -1 reads criterion") << "2" << -1 << false << "Arbeitet allein";
        QTest::newRow("rating 6 reads criterion") << "2" << 6 << false << "Arbeitet allein";
        QTest::newRow("rating 7 finds nothing") << "2" << 7 << false << "";
        // An unknown or non-numeric group gives an empty string.
        QTest::newRow("unknown group") << "77" << 5 << false << "";
        QTest::newRow("group abc") << "abc" << 5 << false << "";
    }
    void conductGradeSentence()
    {
        QFETCH(QString, group);
        QFETCH(int, rating);
        QFETCH(bool, du);
        QFETCH(QString, expected);
        // The third argument makes no difference for any row; both calls must give the same text.
        QCOMPARE(m_store.getKopfnotenSentence(group, rating, true, du), expected);
        QCOMPARE(m_store.getKopfnotenSentence(group, rating, false, du), expected);
    }

    void conductGradeUpdates()
    {
        // Reads the group's criterion row (Satznr 0) as "text|weight", with the weight printed by
        // QString::number.
        const auto criterionRow = [this](int group) {
            QSqlQuery q = m_db->SQLSelect(
                QStringLiteral("SELECT Satz, Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = ? AND Satznr = 0"),
                {group});
            return q.next() ? q.value(0).toString() + "|" + QString::number(q.value(1).toDouble()) : QString();
        };
        // The weight of group 2 goes from 1 to 2.5 only if it is still 1; an empty failure text
        // means no error.
        QCOMPARE(m_store.putGewichtIfUnchanged("Arbeitsverhalten", "Selbstständigkeit", "2", 1, 2.5).failure,
                 QString());
        QCOMPARE(criterionRow(2), QStringLiteral("Arbeitet allein|2.5"));
        // The text is replaced only while it still reads "Arbeitet allein"; the weight set above
        // stays.
        QVERIFY(
            m_store.putSatzIfUnchanged("Arbeitsverhalten", "Selbstständigkeit", "2", "Arbeitet allein", "Geht's allein")
                .written());
        QCOMPARE(criterionRow(2), QStringLiteral("Geht's allein|2.5"));
        // The sentence rows of the group keep their texts.
        QCOMPARE(m_store.getKopfnotenSentence("2", 5, true, false), QStringLiteral("S2-1"));
        // Wrong category: nothing changes, no failure.
        QVERIFY(m_store.putGewichtIfUnchanged("Sozialverhalten", "Selbstständigkeit", "2", 2.5, 9).written());
        QCOMPARE(criterionRow(2), QStringLiteral("Geht's allein|2.5"));
        // Group 1's criterion row is untouched by the writes to group 2.
        QCOMPARE(criterionRow(1), QStringLiteral("Arbeitet sorgfältig|1"));
    }

    void conductGradeUpdatesFailOnReadOnly()
    {
        // A second connection to the same file, opened read-only.
        SentenceDatabase ro;
        ro.setDatabaseFile(m_db->databaseFile());
        QVERIFY(ro.Connect(true));
        SentenceStore store(&ro);
        // Reads still work on a read-only connection.
        QCOMPARE(store.GetKopfnotenMainCats(), QStringLiteral("Arbeitsverhalten\nSozialverhalten"));
        const QString weight = store.putGewichtIfUnchanged("Arbeitsverhalten", "Sorgfalt", "1", 1, 3).failure;
        // The prefix is checked apart so that a different code still gives a message naming the
        // failing text.
        QVERIFY2(weight.startsWith("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:"), qPrintable(weight));
        // The expected text ends with the engine's code after the colon.
        QCOMPARE(weight, QStringLiteral("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:8"));
        QCOMPARE(store.putSatzIfUnchanged("Arbeitsverhalten", "Sorgfalt", "1", "Arbeitet sorgfältig", "x").failure,
                 QStringLiteral("Fehler beim Aktualisieren der SGN-Formulierung:8"));
        // The block save fails as well, and row 1 below keeps its stored text.
        QCOMPARE(store.putSentencesIfUnchanged("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false,
                                               QByteArray("a\rb\rc"), "x"),
                 SentenceStore::BlockWrite::Failed);
        QCOMPARE(storedSentences(1), QStringLiteral("a\rb\rc"));
    }

    void missingTablesAnswerEmpty()
    {
        SentenceDatabase bare;
        const QString path = m_dir.filePath(QStringLiteral("bare.vqd"));
        bare.setDatabaseFile(path);
        // A newly created file without the library's tables.
        QVERIFY(bare.CreateDatabaseFile());
        QVERIFY(bare.Connect());
        // Each call runs against a library without tables and against no database at all; both
        // must give the same answers.
        for (SentenceDatabase* db : {&bare, static_cast<SentenceDatabase*>(nullptr)}) {
            SentenceStore s(db);
            QCOMPARE(s.GetCategories("5").criteria, QString());
            QCOMPARE(s.GetSuperCategories("5"), QString());
            QCOMPARE(s.GetMainCats("5", "Deutsch"), QString());
            QCOMPARE(s.GetSubCats("5", "Deutsch", "Schreiben"), QString());
            QCOMPARE(s.GetSubCatSections("5", "Deutsch", "Schreiben", "Rechtschreibung"), QString());
            QCOMPARE(s.GetSentences2Category("Deutsch", "Schreiben", "Rechtschreibung", "1", 5, false, true),
                     QString());
            QCOMPARE(s.GetSentences2Category("Schreiben : Rechtschreibung 1", 5, false, false), QString());
            // The read inside putAsRead finds nothing, so the save cannot be Written.
            QVERIFY(putAsRead(s, "Deutsch", "Schreiben", "Rechtschreibung", "1", 5, false, "x") !=
                    SentenceStore::BlockWrite::Written);
            QCOMPARE(s.getSentence2Number(12, 1, "5", false), QString());
            // A library without its tables cannot be read: that is said, never taken for no block.
            QVERIFY(s.getSentences2NumList("12-1", "5", false).contains("konnte nicht gelesen werden"));
            // Set after the number list above, so the store remembers that its last read failed.
            QVERIFY(s.readFailed());
            QCOMPARE(s.GetRandSentence2Category("Deutsch", "Schreiben", "Rechtschreibung", "1", 5, false), QString());
            QCOMPARE(s.GetStdCategories(), QString());
            QCOMPARE(s.GetSentences2CategoryStd("Zeugnis"), QString());
            QCOMPARE(s.GetAppendices2StdSentences("Zeugnis", 1), QString());
            QCOMPARE(s.GetKopfnotenMainCats(), QString());
            QCOMPARE(s.GetKopfnotenSubCats("A"), QString());
            QCOMPARE(s.getKopfnotenSentence("1", 5, true, false), QString());
            // Writes report a failure text rather than failing silently.
            QVERIFY(!s.putGewichtIfUnchanged("A", "B", "1", 1, 2).failure.isEmpty());
            QVERIFY(!s.putSatzIfUnchanged("A", "B", "1", "", "x").failure.isEmpty());
        }
    }

    // Another program holds the library: every read says it failed (never an empty block), no
    // read waits much more than a second, and a save names the lock as its cause.
    void lockedLibrary()
    {
        // Held until released below; while held, the store's reads and writes on the file are
        // refused as busy.
        ForeignLock lock(m_db->databaseFile());
        QVERIFY(lock.isLocked());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false),
                 QString());
        QVERIFY(m_store.readFailed());
        // The store may wait for the lock, but the whole read must end within three seconds.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_store.readFailureText().contains(QStringLiteral("anderes Programm")));
        // Each kind of read sets the failure flag again, not only the block read.
        m_store.GetSuperCategories("1");
        QVERIFY(m_store.readFailed());
        m_store.GetStdCategories();
        QVERIFY(m_store.readFailed());
        QVERIFY(m_store.getSentences2NumList("1-1", "2", false).contains("konnte nicht gelesen werden"));
        QVERIFY(m_store.readFailed());

        // The expected old text is the real one, so only the lock can refuse this save.
        QCOMPARE(m_store.putSentencesIfUnchanged("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false,
                                                 QByteArray("a\rb\rc"), "x"),
                 SentenceStore::BlockWrite::Failed);
        // The database records the lock as the cause of the failed write.
        QCOMPARE(m_db->failure(), SentenceDatabase::Failure::Busy);

        // After release the same read succeeds and clears the failure flag.
        lock.release();
        QCOMPARE(m_store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false),
                 QStringLiteral("a\nb\nc"));
        QVERIFY(!m_store.readFailed());
        // A block that is not there is no failure.
        QCOMPARE(m_store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "5", 2, false, false),
                 QString());
        QVERIFY(!m_store.readFailed());
    }

    // A save names its real cause: the file deleted or replaced behind the program's back, a
    // read-only connection, a full disk.
    void saveFailureCause_data()
    {
        QTest::addColumn<QString>("fault");
        // Stored as int and compared as int against failure() below.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        // Each fault is paired with the failure the database must record and a word its message
        // must contain.
        QTest::newRow("deleted") << "deleted" << int(SentenceDatabase::Failure::Gone) << "gelöscht";
        QTest::newRow("replaced") << "replaced" << int(SentenceDatabase::Failure::Gone) << "ersetzt";
        QTest::newRow("read-only") << "read-only" << int(SentenceDatabase::Failure::ReadOnly) << "schreibgeschützt";
        QTest::newRow("full disk") << "full" << int(SentenceDatabase::Failure::Full) << "voll";
        QTest::newRow("file made immutable")
            << "immutable" << int(SentenceDatabase::Failure::InputOutput) << "verweigert das Lesen oder Schreiben";
    }
    void saveFailureCause()
    {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        QFETCH(QString, text);
        const QString path = m_db->databaseFile();
        // Declared before the guard, so the guard runs first at scope end and the small disk goes
        // afterwards.
        std::unique_ptr<SmallDisk> disk;
        // The flag goes again whatever happens: an immutable file would outlive the test's folder.
        const auto mutableAgain = qScopeGuard([&] {
            if (fault == "immutable")
                setImmutable(path, false);
        });
        if (fault == "deleted") {
            // The file is removed while the connection is still open on it.
            QVERIFY(QFile::remove(path));
        } else if (fault == "replaced") {
            // A new file takes the old one's path, so the open connection points at a file no
            // longer there.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("template.vqd")), path));
        } else if (fault == "read-only") {
            // Reconnecting read-only on the same file.
            QVERIFY(m_db->Connect(true));
        } else if (fault == "immutable") {
            // As a backup tool or an administrator may leave it: the system refuses every write.
            if (!setImmutable(path, true))
                QSKIP("the file system or the rights here refuse the immutable flag");
        } else if (fault == "full") {
            disk = std::make_unique<SmallDisk>();
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->refusal()));
            // The library is copied onto the small disk and the connection moved there, so filling
            // the disk blocks the save.
            const QString onDisk = disk->filePath(QStringLiteral("voll.vqd"));
            QVERIFY(QFile::copy(path, onDisk));
            m_db->setDatabaseFile(onDisk);
            QVERIFY(m_db->Connect());
            // Filled after connecting, so only the write below runs out of room.
            QVERIFY(disk->fill());
        }
        // Twenty thousand characters make the write need new room on the disk, more than a few
        // bytes left free could take.
        const QString big = QString(20000, QLatin1Char('x'));
        // The expected old text is right, so only the fault can make this save fail.
        QCOMPARE(m_store.putSentencesIfUnchanged("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false,
                                                 QByteArray("a\rb\rc"), big),
                 SentenceStore::BlockWrite::Failed);
        // The database must record the fault's own cause, not a generic failure.
        QCOMPARE(int(m_db->failure()), failure);
        QVERIFY2(m_db->failureText().contains(text), qPrintable(m_db->failureText()));
        // Closed before the guard and the small disk are torn down, so no connection is left on
        // the file.
        m_db->Close();
    }

    // A library damaged far into a table: the query runs and gives its first rows, a later row cannot
    // be read. The read says it failed and names the cause, as a query refused at once does.
    void rowReadFailureNamesItsCause_data()
    {
        // Which read runs below: the unsorted sentence list or the sorted category list.
        QTest::addColumn<bool>("sorted"); // a sorted read meets the damage before its first row
        QTest::newRow("rows read one by one, a later one damaged") << false;
        QTest::newRow("sorted read, damage met at once") << true;
    }
    void rowReadFailureNamesItsCause()
    {
        QFETCH(bool, sorted);
        const QString path = m_dir.filePath(QStringLiteral("beschaedigt.vqd"));
        // Three thousand rows of 80 hex characters each fill many pages, so the damage can lie far
        // past the first rows.
        QVERIFY(makeDamagedLibrary(
            path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                 "INSERT INTO Standardsaetze (Kategorie, Katnr, Satznr, Appendixnr, Sentence) "
                                 "SELECT 'Zeugnis', 1, i, 0, printf('Satz %04d: %s', i, hex(zeroblob(40))) FROM n")));

        SentenceDatabase damaged;
        damaged.setDatabaseFile(path);
        QVERIFY(damaged.Connect());
        // Only the unsorted read is checked for its first rows before the failure; a sorted read
        // would fail at once.
        if (!sorted) {
            // The fixture is what it claims: the query runs and its first row reads.
            QSqlQuery q = damaged.SQLSelect(
                QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Appendixnr = 0"),
                {QStringLiteral("Zeugnis")});
            // The query itself started; the failure must come while stepping through the rows.
            QVERIFY(q.isActive());
            int rows = 0;
            while (q.next())
                ++rows;
            // More than a hundred rows come back before the damaged one stops the read.
            QVERIFY2(rows > 100, qPrintable(QString::number(rows)));
            // Qt reports the failed step as a connection error rather than a statement error.
            QCOMPARE(q.lastError().type(), QSqlError::ConnectionError);
        }
        SentenceStore store(&damaged);
        // Both reads give an empty string, so the result alone cannot tell a failure from no rows.
        QCOMPARE(sorted ? store.GetStdCategories() : store.GetSentences2CategoryStd(QStringLiteral("Zeugnis")),
                 QString());
        QVERIFY(store.readFailed());
        QCOMPARE(damaged.failure(), SentenceDatabase::Failure::Damaged);
        // The store hands out the message of the damaged-file cause, not the engine's own words.
        QCOMPARE(store.readFailureText(), QStringLiteral("Die Datei ist beschädigt oder keine Datenbank."));
        damaged.Close();
    }

    // The engine's own words, when no cause is known, end as a sentence: further text may follow.
    void otherFailureIsASentence()
    {
        // The engine's message is put after a fixed lead-in and ended with a full stop.
        QCOMPARE(SentenceDatabase::failureText(SentenceDatabase::Failure::Other, QStringLiteral("disk I/O error (778)")),
                 QStringLiteral("Die Datenbank meldet einen Fehler: disk I/O error (778)."));
    }

    void hugeText()
    {
        // Two hundred thousand characters outside ASCII, a line feed and a second line.
        const QString huge = QString(200000, u'ä') + "\n" + QString(5, u'ß');
        // The empty-sub criterion "Lesen" is used, so an empty key part must still match.
        QCOMPARE(putAsRead(m_store, "Deutsch", "Lesen", "", "1", 3, false, huge), SentenceStore::BlockWrite::Written);
        // The read gives back the exact text, the line feed included.
        QCOMPARE(m_store.GetSentences2Category("Deutsch", "Lesen", "", "1", 3, false, false), huge);
        QCOMPARE(putAsRead(m_store, "Deutsch", "Lesen", "", "1", 3, false, QString()),
                 SentenceStore::BlockWrite::Written);
        // An empty text is saved as such, and its numbered read is empty, with no numbering for an
        // empty line.
        QCOMPARE(m_store.GetSentences2Category("Deutsch", "Lesen", "", "1", 3, false, true), QString());
    }

    // Two programs on one library: each reads, then saves what it read with its own change. A save
    // goes only while the library still holds what that program read; else nothing is written and
    // the other program's value stays.
    void twoProgramsOnOneLibrary_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("otherSavedMeanwhile");
        // The stored CR LF must be what the save compares against, so a program that read it can
        // still save over it.
        QTest::addColumn<bool>("crLf"); // the block was stored by an older writer, CR LF between the lines
        for (const char* field : {"block", "Du block", "text", "weight"}) {
            // Each field is tried with and without the other program saving in between.
            QTest::addRow("%s, changed meanwhile", field) << field << true << false;
            QTest::addRow("%s, unchanged", field) << field << false << false;
        }
        QTest::newRow("CR LF block, unchanged") << "block" << false << true;
        QTest::newRow("CR LF block, changed meanwhile") << "block" << true << true;
    }
    void twoProgramsOnOneLibrary()
    {
        QFETCH(QString, field);
        QFETCH(bool, otherSavedMeanwhile);
        QFETCH(bool, crLf);
        // Rewrites row 1 with CR LF before either program reads it.
        if (crLf)
            QVERIFY(m_db->SQLExecute(QStringLiteral("UPDATE Saetze SET Sentences = ? WHERE Nr = 1"),
                                     {QByteArray("a\r\nb\r\nc")}));
        // A second connection plays the other program, with its own store.
        SentenceDatabase otherDb;
        otherDb.setDatabaseFile(m_db->databaseFile());
        QVERIFY(otherDb.Connect());
        SentenceStore other(&otherDb);

        const bool du = field == "Du block";
        const bool block = field.endsWith("block");
        // What a program reads of the field: the block column as stored, the text, the weight.
        const auto read = [&](SentenceStore& store) -> QVariant {
            if (block) {
                store.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, du, false);
                return store.lastBlockStored();
            }
            QSqlQuery q = store.database()->SQLSelect(
                QStringLiteral("SELECT Satz, Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 1 AND Satznr = 0"));
            if (!q.next())
                return {};
            return field == "text" ? QVariant(SentenceDatabase::textOf(q.value(0))) : QVariant(q.value(1).toDouble());
        };
        // Saves value over what was read: "written", or "changed" when refused for a change made meanwhile.
        const auto save = [&](SentenceStore& store, const QVariant& loaded, const QVariant& value,
                              QString* storedNow = nullptr) -> QString {
            // A block result is mapped to a word so all fields can be compared the same way.
            if (block) {
                const auto result = store.putSentencesIfUnchanged("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1",
                                                                  2, du, loaded.toByteArray(), value.toString());
                return result == SentenceStore::BlockWrite::Written            ? "written"
                       : result == SentenceStore::BlockWrite::ChangedMeanwhile ? "changed"
                                                                               : "failed";
            }
            // The head row is written with the text or the weight read before as the expected old
            // value.
            const SentenceStore::GroupHeadWrite head =
                field == "text"
                    ? store.putSatzIfUnchanged("Arbeitsverhalten", "Sorgfalt", "1", loaded.toString(), value.toString())
                    : store.putGewichtIfUnchanged("Arbeitsverhalten", "Sorgfalt", "1", loaded.toDouble(),
                                                  value.toDouble());
            if (storedNow)
                *storedNow = head.storedNow;
            // A refused head write returns the value found in storedNow; other failures add their
            // text.
            return head.written() ? "written" : head.changedMeanwhile ? "changed" : "failed: " + head.failure;
        };
        const QVariant mine = block ? QVariant("a mine\nb\nc") : field == "text" ? QVariant("mine") : QVariant(2.5);
        const QVariant theirs = block             ? QVariant("a\nb theirs\nc")
                                : field == "text" ? QVariant("theirs")
                                                  : QVariant(3.0);

        // This program reads first and keeps the value for its later save.
        const QVariant loaded = read(m_store);
        QVERIFY(loaded.isValid());
        if (otherSavedMeanwhile)
            QCOMPARE(save(other, read(other), theirs), QStringLiteral("written"));
        QString storedNow;
        // A stale read is refused as "changed", and a current one is written.
        QCOMPARE(save(m_store, loaded, mine, &storedNow), otherSavedMeanwhile ? "changed" : "written");

        // Whichever save was written must be the value now stored.
        const QVariant expected = otherSavedMeanwhile ? theirs : mine;
        // Read through the other connection, so the result is what the file holds, not the store's
        // memory.
        QSqlQuery sentences =
            otherDb.SQLSelect(QStringLiteral("SELECT Sentences, DuSentences FROM Saetze WHERE Nr = 1"));
        QVERIFY(sentences.next());
        QSqlQuery head = otherDb.SQLSelect(
            QStringLiteral("SELECT Satz, Gewicht FROM Kopfnotensaetze WHERE Satzgruppennr = 1 AND Satznr = 0"));
        QVERIFY(head.next());
        const QString normal = SentenceDatabase::textOf(sentences.value(0));
        const QString duForm = SentenceDatabase::textOf(sentences.value(1));
        if (block) {
            // toStored gives the stored form of the expected text, CR between lines.
            QCOMPARE(du ? duForm : normal, SentenceStore::toStored(expected.toString()));
            // The other form of the block is never touched.
            QCOMPARE(du ? normal : duForm, du ? QStringLiteral("a\rb\rc") : QStringLiteral("du a\rdu b\rdu c"));
        } else if (field == "text") {
            QCOMPARE(SentenceDatabase::textOf(head.value(0)), expected.toString());
            // A refused save reports the other program's text; a written save reports nothing.
            QCOMPARE(storedNow, otherSavedMeanwhile ? QStringLiteral("theirs") : QString());
        } else {
            QCOMPARE(head.value(1).toDouble(), expected.toDouble());
            // The other program's weight 3.0 is reported as "3".
            QCOMPARE(storedNow, otherSavedMeanwhile ? QStringLiteral("3") : QString());
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSentenceStore)
#include "tst_sentencestore.moc"

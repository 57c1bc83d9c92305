/*
 * Checks opening and creating the database file, the exact CREATE statements, the import of
 * sentence, standard and conduct-grade text files with their German messages, and the sample
 * library the build puts in KV_BINARY_DIR. Every file the tests write lives in m_dir, which
 * initTestCase checks before any other slot runs. freshDatabase makes a new database there and
 * routes each reported error into m_reports, which the tests then require to be empty. rows
 * flattens a query into strings, so a whole table is compared in one QCOMPARE.
 */
#include "AsNobody.h"
#include "BlockingFifo.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Opening and creating the database file, the exact CREATE statements, the import core and
// the sample library the build makes.
class TestSentenceImport : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Collects the messages passed to the error callbacks; freshDatabase clears it, and tests that
    // install their own callback clear it or check its size themselves.
    QStringList m_reports;

    // Returns the full path, or an empty string if the file could not be opened for writing, which
    // callers check; Truncate lets a later row replace an earlier row's bytes under the same name.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return path;
    }

    // The first flag asks for a new file; without it createDatabase refuses a missing path, as
    // openNeverCreates checks.
    std::unique_ptr<SentenceDatabase> freshDatabase(const QString& name)
    {
        m_reports.clear();
        return SentenceSchema::createDatabase(m_dir.filePath(name), true, true, true, true,
                                              [this](const QString& e) { m_reports << e; });
    }

    // Each row becomes its cells joined by ';', with every CR inside a value shown as '|', so a
    // stored block of "a", CR, "b" compares as "a|b" on one line.
    static QStringList rows(SentenceDatabase& db, const QString& sql)
    {
        QStringList out;
        QSqlQuery q = db.SQLSelect(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << SentenceDatabase::textOf(q.value(i)).replace(u'\r', u'|');
            out << cells.join(u';');
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Checks the statement text character for character, CR line breaks and spacing included, then
    // checks that each table was made with exactly its statement.
    void createStatements()
    {
        QCOMPARE(SentenceSchema::createSaetzeStatement(),
                 QStringLiteral("CREATE TABLE Saetze (\r   Oberkategorie VarChar, \r   Endklasse Integer, \r   id "
                                "Integer, \r   Kategorie VarChar, \r   Note Integer, \r   Nr Integer, \r   Sentences "
                                "Binary, \r   Startklasse Integer, \r   Subkategorie VarChar, \r   DuSentences Binary)"));
        auto db = freshDatabase("schema.vqd");
        QVERIFY(db);
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(" / ")));
        // SQLite keeps the CREATE text as it was run.
        const auto createText = [&db](const char* table) {
            QSqlQuery q = db->SQLSelect("SELECT sql FROM sqlite_master WHERE name = ?", {QString::fromLatin1(table)});
            return q.next() ? q.value(0).toString() : QString();
        };
        QCOMPARE(createText("Saetze"), SentenceSchema::createSaetzeStatement());
        QCOMPARE(createText("Standardsaetze"), SentenceSchema::createStandardsaetzeStatement());
        QCOMPARE(createText("Kopfnotensaetze"), SentenceSchema::createKopfnotensaetzeStatement());
        // group_concat folds the column names, in table order, into a single row, so rows returns
        // one string.
        QCOMPARE(rows(*db, "SELECT group_concat(name, ',') FROM pragma_table_info('Standardsaetze')"),
                 QStringList{"Kategorie,Katnr,Satznr,Appendixnr,Sentence"});
        QCOMPARE(createText("Kopfnotensaetze"),
                 QStringLiteral("CREATE TABLE Kopfnotensaetze (Kategorie varchar, Unterkategorie varchar, "
                                "Satzgruppennr integer, Satznr integer, Satz varchar, DuSatz varchar, Gewicht float, "
                                "Aenderbar integer)"));

        // Again on the same file: Saetze exists (reported, kept), Kopfnotensaetze is dropped and made anew.
        SentenceImport in(*db, {});
        // One row goes into each table so that, after reopening, a count of 1 shows Saetze was
        // kept and a count of 0 shows Kopfnotensaetze was made anew.
        QVERIFY(in.InsertDBRec("O", "K", "S", 1, 1, 4, 7, "a", ""));
        QVERIFY(in.InsertKopfnotenDBRec("K", "U", 1, 0, "Kriterium", "", "1"));
        db.reset();
        m_reports.clear();
        db = SentenceSchema::createDatabase(m_dir.filePath("schema.vqd"), false, true, false, true,
                                            [this](const QString& e) { m_reports << e; });
        QVERIFY(db);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports.first().contains("already exists"));
        QCOMPARE(rows(*db, "SELECT count(*) FROM Saetze"), QStringList{"1"});
        QCOMPARE(rows(*db, "SELECT count(*) FROM Kopfnotensaetze"), QStringList{"0"});
    }

    void openRefusesNonDatabases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("createAsFolder");
        // Rows are cut from the sample library the build makes; if it cannot be read, db stays
        // empty and these rows fall back to empty or short files.
        QFile sample(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"));
        QByteArray db;
        if (sample.open(QIODevice::ReadOnly))
            db = sample.readAll();
        QTest::newRow("text file") << QByteArray("Oberkategorie\tNote\r") << false;
        QTest::newRow("zero bytes") << QByteArray() << false;
        // The first 100 bytes of an SQLite file are its header alone, with no schema page after
        // it.
        QTest::newRow("header only") << db.left(100) << false;
        QTest::newRow("truncated") << db.left(db.size() / 2) << false;
        // Whole pages, the schema page intact.
        const qsizetype pageSize = db.size() > 100 ? (quint8(db.at(16)) << 8 | quint8(db.at(17))) : 1;
        // Rounds half the size down to whole pages: with 4096-byte pages and a 40960-byte file,
        // 20480 / 4096 * 4096 keeps 5 pages.
        QTest::newRow("truncated at a page boundary") << db.left(db.size() / 2 / pageSize * pageSize) << false;
        // An older writer's header has no valid page count, and SQLite then trusts the file's size.
        QByteArray olderHeader = db;
        if (olderHeader.size() > 100)
            olderHeader[95] = char(olderHeader.at(95) ^ 0xff);
        QTest::newRow("older header, cut within a page")
            << olderHeader.left(db.size() / 2 / pageSize * pageSize + 100) << false;
        QTest::newRow("folder") << QByteArray() << true;
    }
    void openRefusesNonDatabases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, createAsFolder);
        // Naming the file after the data tag gives each row its own path, so the folder row never
        // meets a file written by another row.
        const QString path = m_dir.filePath(QStringLiteral("bad_%1.vqd").arg(QTest::currentDataTag()));
        if (createAsFolder)
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(!writeFile(QFileInfo(path).fileName(), bytes).isEmpty());
        const QByteArray before = bytes;
        SentenceDatabase db;
        db.setDatabaseFile(path);
        QVERIFY(!db.Connect());
        QVERIFY(db.Error());
        SentenceStore store(&db);
        QCOMPARE(store.GetSuperCategories("3"), QString());
        if (!createAsFolder) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    void openNeverCreates()
    {
        const QString path = m_dir.filePath("missing.vqd");
        SentenceDatabase db;
        db.setDatabaseFile(path);
        // Connect opens only an existing file; a missing path is refused and no file appears.
        QVERIFY(!db.Connect());
        QVERIFY(!QFile::exists(path));
        // CreateDB without createNew on a missing file fails the same way.
        QVERIFY(!SentenceSchema::createDatabase(path, false, true, true, true, {}));
        QVERIFY(!QFile::exists(path));
        // createNew on a folder leaves the folder alone.
        const QString folder = m_dir.filePath("folder.vqd");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!SentenceSchema::createDatabase(folder, true, true, true, true, {}));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void readOnlyConnection()
    {
        auto db = freshDatabase("ro.vqd");
        QVERIFY(db);
        db.reset();
        SentenceDatabase ro;
        ro.setDatabaseFile(m_dir.filePath("ro.vqd"));
        // The true argument gives a connection on which the insert below is refused and reported
        // once.
        QVERIFY(ro.Connect(true));
        SentenceImport in(ro, [this](const QString& e) { m_reports << e; });
        m_reports.clear();
        QVERIFY(!in.InsertStdDBRec("Kat", 1, 2, 3, "x"));
        QCOMPARE(m_reports.size(), 1);
        // The report ends with the record's key, made of the category and its three numbers: Kat
        // with 1, 2 and 3 gives "Kat-123".
        QVERIFY2(m_reports.first().endsWith(": Kat-123"), qPrintable(m_reports.first()));
    }

    void sentenceBlocks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // Nr;Note;Oberkategorie;Start;End;id;Sentences;DuSentences
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("blocks");
        // Builds one tab-separated line with the fields in file order: Oberkategorie, Note, Nr, a
        // fourth field that is "x" in this lambda, Kategorie, Subkategorie, sentence, Du sentence,
        // first class and last class.
        const auto line = [](const char* nr, const char* note, const char* text, const char* du = "",
                             const char* start = "1", const char* end = "4") {
            return QByteArray("Ober\t") + note + "\t" + nr + "\tx\tKat\tSub\t" + text + "\t" + du + "\t" + start
                + "\t" + end;
        };
        // The id is the first class times 10000 plus the block number: class 1 and Nr 5 give
        // 10005, and class 3 gives 30005 in a row below.
        QTest::newRow("one line") << line("5", "1", "a") << QStringList{"5;1;Ober;1;4;10005;a;"} << 1 << 1;
        // Consecutive lines with the same Nr and class range form one block, with their sentences
        // and Du sentences joined by CR; a new Nr starts the next block.
        QTest::newRow("CR line ends, block key")
            << line("5", "1", "a", "da") + "\r" + line("5", "1", "b", "db") + "\r" + line("6", "2", "c") + "\r"
            << QStringList{"5;1;Ober;1;4;10005;a|b;da|db", "6;2;Ober;1;4;10006;c;"} << 3 << 2;
        QTest::newRow("CRLF and empty lines skipped")
            << "\r\n" + line("5", "1", "a") + "\r\n\r\n" + line("5", "1", "b") + "\r\n\r\n"
            << QStringList{"5;1;Ober;1;4;10005;a|b;"} << 2 << 1;
        QTest::newRow("LF, class range is part of the key")
            << line("5", "1", "a", "", "1", "2") + "\n" + line("5", "1", "b", "", "3", "4") + "\n"
            << QStringList{"5;1;Ober;1;2;10005;a;", "5;1;Ober;3;4;30005;b;"} << 2 << 2;
        // Note is not part of the key: lines with Note 1 and Note 3 share a block, and the block
        // keeps the last line's Note.
        QTest::newRow("levels join, later level wins")
            << line("5", "1", "a") + "\r" + line("5", "3", "b")
            << QStringList{"5;3;Ober;1;4;10005;a|b;"} << 2 << 1;
        QTest::newRow("three lines, no Du form: none stored")
            << line("5", "1", "a") + "\r" + line("5", "1", "b") + "\r" + line("5", "1", "c")
            << QStringList{"5;1;Ober;1;4;10005;a|b|c;"} << 3 << 1;
        // When at least one line of a block has a Du sentence, every line keeps a place in
        // DuSentences, empty or not; with none, as in the row above, DuSentences stays empty.
        QTest::newRow("empty Du pieces keep their places")
            << line("5", "1", "a") + "\r" + line("5", "1", "b", "db") + "\r" + line("5", "1", "c")
            << QStringList{"5;1;Ober;1;4;10005;a|b|c;|db|"} << 3 << 1;
        // A line with an empty Nr joins the next numbered block, so "a" ends up in block 7 under
        // that block's Note 2.
        QTest::newRow("empty block number never closes")
            << line("", "1", "a") + "\r" + line("7", "2", "b") + "\r" + line("8", "2", "c")
            << QStringList{"7;2;Ober;1;4;10007;a|b;", "8;2;Ober;1;4;10008;c;"} << 3 << 2;
        // The first line stops after its third field and reads as Nr 9, Note 1 and class range 0
        // to 0. Its id is therefore 0 * 10000 + 9 = 9, and it stays apart from the full Nr 9 line
        // with range 1 to 4. The bare "Ober" line becomes a block of zeros.
        QTest::newRow("short lines read no further than their fields")
            << QByteArray("Ober\t1\t9\r") + line("9", "1", "a") + "\rOber"
            << QStringList{"9;1;Ober;0;0;9;;", "9;1;Ober;1;4;10009;a;", "0;0;Ober;0;0;0;;"} << 3 << 3;
        QTest::newRow("Mac Roman umlauts and quotes")
            << line("5", "1", "\xe3\x8a\xa7\xd2 _s", "D\x9a") << QStringList{"5;1;Ober;1;4;10005;„äß“ _s;Dö"} << 1 << 1;
        QTest::newRow("apostrophes and quotes are stored as they are")
            << line("5", "1", "geht's \"gut\"") << QStringList{"5;1;Ober;1;4;10005;geht's \"gut\";"} << 1 << 1;
        QTest::newRow("empty file") << QByteArray() << QStringList{} << 0 << 0;
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n\n") << QStringList{} << 0 << 0;
    }
    void sentenceBlocks()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QFETCH(int, lines);
        QFETCH(int, blocks);
        auto db = freshDatabase("blocks.vqd");
        QVERIFY(db);
        const QString path = writeFile("blocks.txt", file);
        // readLines gives no value for a file it cannot read; otherwise it gives the file's lines,
        // whether they end in CR, CRLF or LF.
        const std::optional<QStringList> content = SentenceImport::readLines(path);
        QVERIFY(content);
        SentenceImport in(*db, [this](const QString& e) { m_reports << e; });
        // lines counts the non-empty lines taken in and blocks counts the records stored, as the
        // CRLF row shows with 2 lines and 1 block.
        const SentenceImport::BlockCounts counts = in.importSentenceBlocks(*content);
        QCOMPARE(rows(*db, "SELECT Nr, Note, Oberkategorie, Startklasse, Endklasse, id, Sentences, DuSentences "
                           "FROM Saetze ORDER BY rowid"),
                 expected);
        QCOMPARE(counts.lines, lines);
        QCOMPARE(counts.blocks, blocks);
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(" / ")));
    }

    void refusedBlockIsReported()
    {
        auto db = freshDatabase("refused.vqd");
        QVERIFY(db);
        // Without the Saetze table the one block cannot be stored, so its insert fails.
        QVERIFY(db->SQLExecute("DROP TABLE Saetze"));
        SentenceImport in(*db, [this](const QString& e) { m_reports << e; });
        const auto counts = in.importSentenceBlocks({"O\t1\t5\t\tK\tS\ta\t\t2\t4"});
        QCOMPARE(counts.lines, 1);
        QCOMPARE(counts.blocks, 0);
        QCOMPARE(m_reports.size(), 2);
        // The first report names the failed record by its id, where first class 2 and Nr 5 give
        // 20005; the second report is the general import failure.
        QVERIFY(m_reports.at(0).endsWith(": 20005"));
        QCOMPARE(m_reports.at(1), QStringLiteral("FEHLER\n\nFehler beim Importieren der Textdaten!"));
        // The completion text still counts the line read, even though no record was made.
        QCOMPARE(SentenceImport::blocksCompleteMessage(counts),
                 QStringLiteral("IMPORT Formulierungshilfen KOMPLETT!\n\n1 Zeilen importiert.\n0 Datensätze erzeugt"));
    }

    void standardAndConductGradeFiles()
    {
        auto db = freshDatabase("std.vqd");
        QVERIFY(db);
        SentenceImport in(*db, [this](const QString& e) { m_reports << e; });
        // The fields are Kategorie, Katnr, Satznr, Appendixnr and Sentence. The empty line is
        // skipped, and the lone "kurz" keeps its category with zeros and an empty sentence, so 3
        // lines are stored.
        const QString stdPath = writeFile("std.txt", "Zeugnis\t1\t1\t0\tHaupt\rZeugnis\t1\t1\t1\tAnhang\r\rkurz\r");
        QCOMPARE(in.importStandardSentences(*SentenceImport::readLines(stdPath)), 3);
        QCOMPARE(rows(*db, "SELECT * FROM Standardsaetze ORDER BY rowid"),
                 (QStringList{"Zeugnis;1;1;0;Haupt", "Zeugnis;1;1;1;Anhang", "kurz;0;0;0;"}));
        QCOMPARE(SentenceImport::standardCompleteMessage(3),
                 QStringLiteral("IMPORT Standardformulierungen KOMPLETT!\n\n3 Zeilen importiert."));
        const QString kPath = writeFile("k.txt", "Sozial\tRegeln\t4\t0\tH\x8a" "lt Regeln\t\t1\n"
                                               "Sozial\tRegeln\t4\t1\t_ gut\tDu gut\t0\n");
        // A conduct-grade line holds Kategorie, Unterkategorie, Satzgruppennr, Satznr, Satz,
        // DuSatz and Aenderbar; Gewicht is not taken from these lines and comes out 1 in both
        // rows.
        QCOMPARE(in.importKopfnoten(*SentenceImport::readLines(kPath)), 2);
        QCOMPARE(rows(*db, "SELECT Kategorie, Unterkategorie, Satzgruppennr, Satznr, Satz, DuSatz, Gewicht, "
                           "Aenderbar FROM Kopfnotensaetze ORDER BY rowid"),
                 (QStringList{"Sozial;Regeln;4;0;Hält Regeln;;1;1", "Sozial;Regeln;4;1;_ gut;Du gut;1;0"}));
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(" / ")));
    }

    // No lines from what is not a readable file, and the teacher is told why in German; a FIFO
    // is refused, never waited on.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << "missing"
                                 << "die Datei ist nicht vorhanden";
        QTest::newRow("folder") << "folder"
                                << "keine gewöhnliche Datei";
        QTest::newRow("FIFO") << "fifo"
                              << "keine gewöhnliche Datei";
        QTest::newRow("device") << "device"
                                << "keine gewöhnliche Datei";
        QTest::newRow("no read rights") << "no read rights"
                                        << "keine Leserechte für die Datei oder ihren Ordner";
    }
    void unreadableFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // QTemporaryDir makes a folder only its owner may enter; opening it to others lets the
        // nobody user reach the path, so only the file's own state is tested.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = dir.filePath("saetze.txt");
        std::unique_ptr<BlockingFifo> fifo;
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        if (kind == "fifo") {
            fifo = std::make_unique<BlockingFifo>(path);
            QVERIFY(fifo->isMade());
        }
        // A symbolic link to /dev/null puts a device at the path, which is not an ordinary file.
        if (kind == "device")
            QVERIFY(QFile::link("/dev/null", path));
        if (kind == "no read rights") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Oberkategorie\tNote\r");
            file.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        }
        const auto read = [&path]() {
            QString why;
            return SentenceImport::readLines(path, &why) ? QStringLiteral("<gelesen>") : why;
        };
        // Root may read any file: the rights are those of an ordinary user.
        const std::optional<QString> why = kind == "no read rights" ? runAsNobody(read) : read();
        if (!why)
            QSKIP("the test cannot take another user's rights here");
        QCOMPARE(*why, cause);
        QCOMPARE(SentenceImport::unreadableMessage(path, *why),
                 QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (%2).").arg(path, cause));
        if (fifo)
            QVERIFY2(!fifo->wasWaitedOn(), "the FIFO was opened and waited on");
    }

    // A library the system will not let this user read is said to be so, in German: not called
    // deleted when only its folder is closed.
    void unreadableLibrarySaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no read rights") << "file 0600";
        QTest::newRow("folder closed") << "folder 0644";
    }
    void unreadableLibrarySaysWhy()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath("Schule");
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath("Formulierungshilfen.vqd");
        QVERIFY(QFile::copy(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"), path));
        const bool fileClosed = fault == "file 0600";
        // Either the file loses every right but the owner's, or the folder loses its search bit so
        // the file inside cannot be reached by path; both cases must give the same message.
        QCOMPARE(::chmod(QFile::encodeName(fileClosed ? path : folder).constData(), fileClosed ? 0600 : 0644), 0);
        const std::optional<QString> why = runAsNobody([&path]() {
            SentenceDatabase db;
            db.setDatabaseFile(path);
            // failureText is the German reason the open failed; a marker stands for a successful
            // open.
            return db.Connect() ? QStringLiteral("<geöffnet>") : db.failureText();
        });
        if (!why)
            QSKIP("the test cannot take another user's rights here");
        QCOMPARE(*why, QStringLiteral("Die Datei lässt sich nicht öffnen (keine Leserechte für die Datei oder ihren "
                                      "Ordner)."));
    }

    void bundledSampleLibrary()
    {
        SentenceDatabase db;
        db.setDatabaseFile(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"));
        QVERIFY(db.Connect(true));
        const auto one = [&db](const QString& sql) {
            QSqlQuery q = db.SQLSelect(sql);
            return q.next() ? q.value(0).toInt() : -1;
        };
        QCOMPARE(one("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                     "('Saetze', 'Standardsaetze', 'Kopfnotensaetze')"),
                 3);
        QVERIFY(one("SELECT count(DISTINCT Oberkategorie) FROM Saetze") >= 3);
        QVERIFY(one("SELECT count(*) FROM (SELECT DISTINCT Startklasse, Endklasse FROM Saetze)") >= 3);
        QVERIFY(one("SELECT count(*) FROM (SELECT DISTINCT Oberkategorie, Kategorie, Subkategorie FROM Saetze "
                    "WHERE Note < 2)") >= 30);
        QCOMPARE(one("SELECT max(Note) FROM Saetze"), 5);
        // Counts the CR characters in each block as the drop in length when they are removed: "a",
        // CR, "b", CR, "c" loses 2. No block may lose fewer than 2, so each holds at least three
        // sentences.
        QCOMPARE(one("SELECT count(*) FROM Saetze WHERE length(CAST(Sentences AS TEXT)) - "
                     "length(replace(CAST(Sentences AS TEXT), char(13), '')) < 2"),
                 0);
        const int withoutDu = one("SELECT count(*) FROM Saetze WHERE length(DuSentences) = 0");
        QVERIFY(withoutDu > 0);
        QVERIFY(withoutDu * 10 < one("SELECT count(*) FROM Saetze"));

        SentenceStore store(&db);
        for (int cls = 1; cls <= 10; ++cls)
            QVERIFY2(store.GetCategories(QString::number(cls)).criteria.count(u'\n') >= 20, qPrintable(QString::number(cls)));
        const QString block = store.GetSentences2Category("Deutsch", "Lesen", "Lesefluss", "1", 3, false, false);
        QVERIFY2(block.contains("„Lesefluss“") && block.contains("_s ") && block.contains("_ liest"),
                 qPrintable(block));
        // With the first flag set, the same block comes in its Du form and begins "Du liest",
        // where the form above holds "_ liest".
        QVERIFY(store.GetSentences2Category("Deutsch", "Lesen", "Lesefluss", "1", 3, true, false).startsWith("Du liest"));

        const QStringList categories = store.GetStdCategories().split(u'\n');
        QVERIFY(categories.size() >= 4);
        for (const QString& category : categories)
            QVERIFY(!store.GetSentences2CategoryStd(category).isEmpty());
        QVERIFY(!store.GetAppendices2StdSentences("Versetzung", 1).isEmpty());

        const QStringList mains = store.GetKopfnotenMainCats().split(u'\n');
        QCOMPARE(mains.size(), 2);
        int subs = 0;
        for (const QString& main : mains)
            subs += store.GetKopfnotenSubCats(main).split(u'\n').size();
        QVERIFY(subs >= 4);
        QVERIFY(one("SELECT count(*) FROM Kopfnotensaetze WHERE Satznr = 0") >= 12);
        QVERIFY(one("SELECT count(*) FROM Kopfnotensaetze WHERE Satznr = 0 AND Aenderbar = 1") >= 1);
        // A group counts as full when exactly five of its sentences, numbered 1 to 5, have a Du
        // form; there must be as many full groups as rows with Satznr 0.
        QCOMPARE(one("SELECT count(*) FROM (SELECT Satzgruppennr FROM Kopfnotensaetze WHERE Satznr BETWEEN 1 AND 5 "
                     "AND DuSatz <> '' GROUP BY Satzgruppennr HAVING count(*) = 5)"),
                 one("SELECT count(*) FROM Kopfnotensaetze WHERE Satznr = 0"));
        // The sentence comes back with its marks unformed: "_" and the "#seine/ihre#" span are
        // still in place.
        QCOMPARE(store.getKopfnotenSentence("3", 5, true, false),
                 QStringLiteral("_ hat #seine/ihre# Arbeitsmaterialien stets vollständig dabei."));
    }
};

QTEST_GUILESS_MAIN(TestSentenceImport)
#include "tst_sentenceimport.moc"

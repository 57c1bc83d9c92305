/*
 * Tests the pupil document: the digit string holding one rating per criterion, the XML writer, the
 * reader and how it refuses bad or hostile input, reading and writing files, and the suggested
 * file name. Most slots load a fresh record from a named fixture into the shared temporary folder,
 * change it, then check it directly or write it with PupilDocument and read it back into a second
 * record loaded from the same fixture. Where a RecordingOwner is passed, it records what the
 * record shows and whether it was marked dirty. The helpers below flatten a record's rows into
 * rating lists and wrap child elements in the document root.
 */
#include "AsNobody.h"
#include "BlockingFifo.h"
#include "PupilDocument.h"
#include "RatingFixture.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {
// Keeps only rows with a non-empty sgn, that is the criterion rows, so the "nine rows" fixture
// yields four values, one per digit of the string.
QList<double> criterionRatings(const Schueler& s)
{
    QList<double> ratings;
    for (int i = 0; i < s.rowCount(); ++i) {
        if (!s.row(i).sgn.isEmpty())
            ratings.append(s.row(i).rating);
    }
    return ratings;
}

// Takes result rows as well, so comparing two of these lists also checks that group results were
// recomputed and not just the criteria copied.
QList<double> allRatings(const Schueler& s)
{
    QList<double> ratings;
    for (int i = 0; i < s.rowCount(); ++i)
        ratings.append(s.row(i).rating);
    return ratings;
}

QByteArray document(const QByteArray& children)
{
    // There is no Version element here, so a reader case changes only the children it names.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KorvenalKopfnoten>" + children + "</KorvenalKopfnoten>\n";
}
} // namespace

// The pupil document: digits, writer, reader, and what the reader does with bad input.
class TestPupilDocument : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole test case: every slot loads its fixtures into it, and files written
    // by one slot stay until the object goes.
    QTemporaryDir m_dir;

private slots:
    void digits()
    {
        // nine rows: criteria 10, 11, 12, 13
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        // An unrated criterion goes out as 0.
        QCOMPARE(s->getKopfnotenString(), QStringLiteral("0000"));
        s->setRating("A", "a", "10", 5);
        s->setRating("A", "b", "12", 1);
        s->setRating("B", "c", "13", 3);
        // A digit is 6 minus the rating, so rating 5 on criterion 10 is written as 1, rating 1 on
        // 12 as 5, rating 3 on 13 as 3, and unrated 11 as 0.
        QCOMPARE(s->getKopfnotenString(), QStringLiteral("1053"));

        RecordingOwner owner;
        auto back = loadedRecord(m_dir, namedFixture("nine rows"), &owner);
        back->setKopfnoten("1053");
        // Reading the same string back gives the ratings set above, criterion by criterion.
        QCOMPARE(criterionRatings(*back), (QList<double>{5, 0, 1, 3}));
        // Results are recomputed and shown.
        QCOMPARE(allRatings(*back), allRatings(*s));
        QCOMPARE(back->getRating("A", "", ""), 2.5);
        // The owner must have been shown the recomputed results, not only the record holding them.
        QCOMPARE(owner.lastShown("A/"), 2.5);
        QCOMPARE(owner.lastShown("B/c"), 2.5);

        // All unrated: every result stays empty.
        back->setKopfnoten("0000");
        // Clearing every criterion also clears every result row, all nine of them.
        QCOMPARE(allRatings(*back), QList<double>(9, 0.0));
    }

    void badDigits_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QList<double>>("ratings");
        QTest::addColumn<QString>("written");
        // Missing digits count as unrated and are padded with 0 when written.
        QTest::newRow("short") << "15" << QList<double>{5, 1, 0, 0} << "1500";
        // Written for a larger library: the digits beyond these criteria go out as they came.
        QTest::newRow("long") << "543219999" << QList<double>{1, 2, 3, 4} << "543219999";
        // The surplus is kept character by character, even when it is not digits.
        QTest::newRow("long, odd surplus") << "12340x 9" << QList<double>{5, 4, 3, 2} << "12340x 9";
        // Each position that is not a digit from 1 to 5 is taken as unrated and written as 0.
        QTest::newRow("letters") << "1x2?" << QList<double>{5, 0, 4, 0} << "1020";
        // 6, 7 and 9 lie outside 1 to 5, and 0 means unrated, so nothing is rated.
        QTest::newRow("off the scale") << "6709" << QList<double>{0, 0, 0, 0} << "0000";
        // Arabic-Indic digits are not taken as ratings.
        QTest::newRow("other digits") << QString::fromUtf8("١٢٣٤") << QList<double>{0, 0, 0, 0} << "0000";
        QTest::newRow("empty") << "" << QList<double>{0, 0, 0, 0} << "0000";
    }
    void badDigits()
    {
        QFETCH(QString, digits);
        QFETCH(QList<double>, ratings);
        QFETCH(QString, written);
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        s->setKopfnoten(digits);
        QCOMPARE(criterionRatings(*s), ratings);
        // One digit per criterion goes out, then what lay beyond the criteria.
        QCOMPARE(s->getKopfnotenString(), written);
        // A later document replaces the surplus of an earlier one.
        s->setKopfnoten("1111");
        QCOMPARE(s->getKopfnotenString(), QStringLiteral("1111"));
    }

    void writerLayout()
    {
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        // The ampersand and angle brackets must be escaped by the writer and come back as plain
        // text.
        s->setVorname("Jörg & <Co>");
        s->setName("Müller");
        s->setGeschlecht(1);
        s->setKlasse(7);
        // Rating 4 on criterion 11, the second, gives digit 2 in the second place: "0200".
        s->setRating("A", "a", "11", 4);
        QDomDocument doc;
        QVERIFY(doc.setContent(PupilDocument::toXml(*s)));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("KorvenalKopfnoten"));
        QStringList children;
        // Only element children are walked, each with its text, so the order of elements is
        // checked too.
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            children.append(e.tagName() + '=' + e.text());
        // No class: the writer never stores it.
        QCOMPARE(children,
                 (QStringList{"Version=1", "Vorname=Jörg & <Co>", "Name=Müller", "Geschlecht=1", "Kopfnoten=0200"}));
    }

    void roundTripThroughFile()
    {
        // The "split" fixture rates criteria "3" and "4" under group A, from which the expected
        // 2.875 below follows.
        auto s = loadedRecord(m_dir, namedFixture("split"));
        // Control characters cannot stand in XML: they are dropped, the rest survives.
        s->setVorname(QStringLiteral("Anna\x01 Lena"));
        s->setName(QStringLiteral("O'Brien-Ünal 😀"));
        s->setGeschlecht(1);
        s->setRating("A", "a", "3", 2);
        s->setRating("A", "c", "4", 5);
        const QString path = m_dir.filePath("Anna.kvk");
        QString error;
        QVERIFY2(PupilDocument::writeFile(*s, path, &error), qPrintable(error));

        RecordingOwner owner;
        auto back = loadedRecord(m_dir, namedFixture("split"), &owner);
        const auto result = PupilDocument::readFile(path, *back);
        QVERIFY(result.accepted());
        // The class flag stays unset because the writer never writes a Klasse element.
        QVERIFY(result.vorname && result.name && result.geschlecht && result.kopfnoten && !result.klasse);
        QCOMPARE(back->getVorname(), QStringLiteral("Anna Lena"));
        QCOMPARE(back->getName(), QStringLiteral("O'Brien-Ünal 😀"));
        QCOMPARE(back->getGeschlecht(), 1);
        QCOMPARE(allRatings(*back), allRatings(*s));
        QCOMPARE(back->getRating("A", "", ""), 2.875); // a: 1.75, c: 4.0
    }

    // Names the reader must get back exactly as the writer had them.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // From fuzz_pupildocument: a name of blanks only was written as blank text, which the
        // reader drops, so the reopened pupil had no name.
        QTest::newRow("blank only") << " ";
        // Whitespace inside a name must survive both the writer and the reader.
        QTest::newRow("blanks and tab") << " \t  ";
        QTest::newRow("blanks around") << "  Anna  ";
        // A name holding the CDATA end sequence cannot be written inside a single CDATA section,
        // so this case catches a writer that wraps names that way.
        QTest::newRow("CDATA end") << "]]> <![CDATA[";
        QTest::newRow("markup") << "<a>&amp;</a>";
    }
    void namesRoundTrip()
    {
        QFETCH(QString, name);
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        s->setVorname(name);
        s->setName(name);
        auto back = loadedRecord(m_dir, namedFixture("nine rows"));
        // Reads straight from the written bytes, with no file in between.
        QVERIFY(PupilDocument::read(PupilDocument::toXml(*s), *back).accepted());
        QCOMPARE(back->getVorname(), name);
        QCOMPARE(back->getName(), name);
    }

    void sampleLibraryRoundTrip()
    {
        // Uses the sample library found in the build folder, so every one of its criteria goes
        // through the digit string.
        const QString path = QDir(KV_BINARY_DIR).filePath("Formulierungshilfen.vqd");
        SentenceDatabase db;
        db.setDatabaseFile(path);
        QVERIFY(db.Connect(true));
        Schueler s;
        QVERIFY(KopfnotenLoad::load(&db, s).found());
        s.setVorname("Ida");
        // Rate every criterion by its position, leaving every fourth unrated.
        int n = 0;
        for (const QString& sgn : s.getSGNs2Cat("", "").split('|'))
            s.setRating("", "", sgn, (n++ % 4 == 3) ? 0 : n % 5 + 1);
        const QString file = m_dir.filePath("Ida.kvk");
        QVERIFY(PupilDocument::writeFile(s, file));

        Schueler back;
        QVERIFY(KopfnotenLoad::load(&db, back).found());
        QVERIFY(PupilDocument::readFile(file, back).accepted());
        QCOMPARE(allRatings(back), allRatings(s));
        // Equal digit strings show that no criterion was lost or moved in the round trip.
        QCOMPARE(back.getKopfnotenString(), s.getKopfnotenString());
        QCOMPARE(back.getVorname(), QStringLiteral("Ida"));
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<int>("geschlecht");
        QTest::addColumn<QString>("digits");
        // The fixture's untouched state: a refused or ignored document leaves every criterion
        // unrated.
        const QString none = "0000";
        QTest::newRow("empty") << QByteArray() << false << "" << 0 << none;
        QTest::newRow("not XML") << QByteArray("Vorname=Anna\nKopfnoten=1111") << false << "" << 0 << none;
        QTest::newRow("unclosed") << QByteArray("<KorvenalKopfnoten><Vorname>Anna</Vorname>") << false << "" << 0
                                  << none;
        QTest::newRow("wrong root") << QByteArray("<Kopfnoten><Vorname>Anna</Vorname></Kopfnoten>") << false << "" << 0
                                    << none;
        QTest::newRow("no children") << document("") << true << "" << 0 << none;
        // A Klasse element does not make the document refused; the name beside it is still taken.
        QTest::newRow("class accepted") << document("<Klasse>7</Klasse><Vorname>Anna</Vorname>") << true << "Anna" << 0
                                        << none;
        // Unknown elements are passed over, an empty Vorname leaves the name empty, and Geschlecht
        // 1 is still taken.
        QTest::newRow("unknown and empty elements")
            << document("<Farbe>rot</Farbe><Vorname/><Geschlecht>1</Geschlecht>") << true << "" << 1 << none;
        // A sex value other than those the reader takes leaves the default 0.
        QTest::newRow("sex out of range") << document("<Geschlecht>2</Geschlecht>") << true << "" << 0 << none;
        QTest::newRow("sex as letter") << document("<Geschlecht>w</Geschlecht>") << true << "" << 0 << none;
        // A Vorname holding an element instead of text is not taken, yet the rest of the document
        // is still read.
        QTest::newRow("element instead of text")
            << document("<Vorname><b>Anna</b></Vorname><Kopfnoten>1234</Kopfnoten>") << true << "" << 0 << "1234";
        QTest::newRow("CDATA") << document("<Vorname><![CDATA[A<n>a]]></Vorname>") << true << "A<n>a" << 0 << none;
        // The declared encoding is honoured: the single byte 0xFC is read as ü in ISO-8859-1.
        QTest::newRow("latin-1 declaration")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><KorvenalKopfnoten><Vorname>J\xfcrgen"
                          "</Vorname></KorvenalKopfnoten>")
            << true << "Jürgen" << 0 << none;
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"X-KLINGON\"?><KorvenalKopfnoten><Vorname>Anna"
                          "</Vorname></KorvenalKopfnoten>")
            << false << "" << 0 << none;
        QTest::newRow("10 MB of text") << QByteArray(10 * 1024 * 1024, 'x') << false << "" << 0 << none;
        // This document is well-formed, so it is refused for its size alone.
        QTest::newRow("10 MB of digits") << document("<Kopfnoten>" + QByteArray(10 * 1024 * 1024, '1') + "</Kopfnoten>")
                                         << false << "" << 0 << none;
        QTest::newRow("deep nesting") << document(QByteArray("<a>").repeated(50000) +
                                                  QByteArray("</a>").repeated(50000))
                                      << false << "" << 0 << none;
        // Each entity repeats the one below sixteen times, so &e; would stand for 16^4 = 65536
        // copies of the first entity's text.
        QTest::newRow("entity bomb") << QByteArray("<!DOCTYPE k [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                                   "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                                                   "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                                                   "<KorvenalKopfnoten><Vorname>&e;</Vorname></KorvenalKopfnoten>")
                                     << false << "" << 0 << none;
        // Whitespace around the digits is dropped: "5" rates the first criterion 5 (digit 1 means
        // 5? no: digit 5 means rating 1) and is written back padded to "5000".
        QTest::newRow("written by hand, indented")
            << QByteArray("<KorvenalKopfnoten>\n  <Version>1</Version>\n  <Vorname>Ben</Vorname>\n"
                          "  <Kopfnoten>\n    5\n  </Kopfnoten>\n</KorvenalKopfnoten>")
            << true << "Ben" << 0 << "5000";
    }
    void reader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(QString, vorname);
        QFETCH(int, geschlecht);
        QFETCH(QString, digits);
        RecordingOwner owner;
        auto s = loadedRecord(m_dir, namedFixture("nine rows"), &owner);
        const auto result = PupilDocument::read(bytes, *s);
        QCOMPARE(result.accepted(), accepted);
        // A refused document must come back as NotAPupilDocument with a reason, and the record
        // must not be marked changed.
        if (!accepted) {
            QCOMPARE(result.status, PupilDocument::ReadResult::Status::NotAPupilDocument);
            QVERIFY(!result.errorText.isEmpty());
            QCOMPARE(owner.dirty, false); // nothing of it was taken over
        }
        QCOMPARE(s->getVorname(), vorname);
        QCOMPARE(s->getGeschlecht(), geschlecht);
        QCOMPARE(s->getKopfnotenString(), digits);
    }

    void files()
    {
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        // A missing file is Unreadable, a different status from bytes that were read but refused.
        QCOMPARE(PupilDocument::readFile(m_dir.filePath("missing.kvk"), *s).status,
                 PupilDocument::ReadResult::Status::Unreadable);

        // Writing into a folder that is not there fails and says so.
        QString error;
        QVERIFY(!PupilDocument::writeFile(*s, m_dir.filePath("no/such/folder/x.kvk"), &error));
        QVERIFY(!error.isEmpty());

        // An existing document is replaced as a whole.
        const QString path = m_dir.filePath("replace.kvk");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new document, so comparing the whole file shows it
        // was replaced, not overwritten from the start.
        old.write(QByteArray(5000, 'x'));
        old.close();
        s->setName("Neu");
        QVERIFY(PupilDocument::writeFile(*s, path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), PupilDocument::toXml(*s));
        old.close();

        // From the kill test: a save killed midway leaves its temporary file; opening the
        // document clears it away, and leaves the teacher's files of similar names alone.
        const QStringList teachers{"replace.kvk.backup", "replace.kvk.kopie1", "replace.kvk.bak", "replace.kvk.Xy12Ab"};
        // Only the name with the ".kvsave-" marker counts as a leftover temporary file; ".Xy12Ab"
        // has the same tail without the marker and must stay.
        for (const QString& name : teachers + QStringList{"replace.kvk.kvsave-Xy12Ab"})
            QVERIFY(QFile(m_dir.filePath(name)).open(QIODevice::WriteOnly));
        QVERIFY(PupilDocument::readFile(path, *s).accepted());
        QVERIFY(!QFile::exists(m_dir.filePath("replace.kvk.kvsave-Xy12Ab")));
        for (const QString& name : teachers)
            QVERIFY2(QFile::exists(m_dir.filePath(name)), qPrintable(name));
    }

    // Named like a document but no file: refused as unreadable at once, never waited on.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("folder") << "folder";
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.kvk");
        std::unique_ptr<BlockingFifo> fifo;
        if (kind == "fifo" || kind == "link to fifo") {
            // For the link case the FIFO sits beside the document name, which then links to it.
            fifo = std::make_unique<BlockingFifo>(kind == "fifo" ? path : dir.filePath("fifo"));
            QVERIFY(fifo->isMade());
        }
        if (kind == "link to fifo")
            QVERIFY(QFile::link(dir.filePath("fifo"), path));
        if (kind == "device")
            QVERIFY(QFile::link("/dev/null", path));
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        const PupilDocument::ReadResult result = PupilDocument::readFile(path, *s);
        // Checked only when a FIFO was made; opening one for reading would block until a writer
        // came.
        if (fifo)
            QVERIFY2(!fifo->wasWaitedOn(), "the FIFO was opened and waited on");
        QCOMPARE(result.status, PupilDocument::ReadResult::Status::Unreadable);
        QVERIFY(!result.errorText.isEmpty());
    }

    // The teacher is told why in German, not in the system's English words.
    void unreadableSaysWhyInGerman_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << "missing"
                                 << "die Datei ist nicht vorhanden";
        QTest::newRow("no read rights") << "no read rights"
                                        << "keine Leserechte für die Datei oder ihren Ordner";
    }
    void unreadableSaysWhyInGerman()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // The folder must be enterable by other users so that only the file's own rights decide.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = dir.filePath("Müller, Anna.kvk");
        auto s = loadedRecord(m_dir, namedFixture("nine rows"));
        if (fault == "no read rights") {
            QVERIFY(PupilDocument::writeFile(*s, path));
            // 0600 leaves read rights to the file's owner only.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        }
        const auto read = [&]() {
            const PupilDocument::ReadResult result = PupilDocument::readFile(path, *s);
            return result.status == PupilDocument::ReadResult::Status::Unreadable ? result.errorText
                                                                                  : QStringLiteral("<gelesen>");
        };
        // Root may read any file: the rights are those of an ordinary user.
        const std::optional<QString> why = fault == "missing" ? read() : runAsNobody(read);
        // runAsNobody gives no value where the test cannot switch users, and then the case is
        // skipped instead of failing.
        if (!why)
            QSKIP("the test cannot take another user's rights here");
        QCOMPARE(*why, cause);
    }

    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Müller"
                               << "Anna"
                               << "Müller, Anna.kvk";
        // With both names empty the pattern "Name, Vorname.kvk" still gives ", .kvk".
        QTest::newRow("empty names") << ""
                                     << ""
                                     << ", .kvk";
        // A slash would split the name into folders, so it becomes a hyphen.
        QTest::newRow("slash") << "A/B"
                               << "C"
                               << "A-B, C.kvk";
        // A dot inside the name is kept; only ".kvk" is added.
        QTest::newRow("dot") << "Anna M."
                             << "Clara"
                             << "Anna M., Clara.kvk";
    }
    void suggestedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, vorname);
        QFETCH(QString, expected);
        Schueler s;
        s.setName(name);
        s.setVorname(vorname);
        QCOMPARE(PupilDocument::suggestedFileName(s), expected);
    }
};

// Nothing here shows a widget, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPupilDocument)
#include "tst_pupildocument.moc"

/*
 * Turns the three tab-separated import files into rows of the Saetze, Standardsaetze and
 * Kopfnotensaetze tables. readLines opens a file, and splitLines decodes its bytes as Mac Roman
 * and drops blank lines. The import functions then split each line into tab fields and pass them
 * to the Insert functions. Each Insert runs one parameterised INSERT and ends in finishInsert,
 * which reports a refusal through the report function and commits. Only the sentence-block import
 * joins several lines into one row; the other two store one row per line.
 */
#include "SentenceImport.h"

#include "LegacyText.h"
#include "RegularFile.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// Fields by position; a short line gives empty fields instead of reading past its end.
QString field(const QStringList& fields, int index)
{
    // An index at or past the end gives the empty text, e.g. index 7 on a line of five fields.
    return index < fields.size() ? fields.at(index) : QString();
}

int number(const QStringList& fields, int index)
{
    return legacy::Val(field(fields, index));
}

QString twoLineEnds()
{
    return legacy::EndOfLine() + legacy::EndOfLine();
}

} // namespace

// The database is held by reference, so it must outlive this object.
SentenceImport::SentenceImport(SentenceDatabase& db, Report report) : m_db(db), m_report(std::move(report)) {}

bool SentenceImport::finishInsert(const QString& key)
{
    // The error flag is read before Commit runs, so the flag checked is the one left by the insert
    // just executed; the key only labels the report.
    const bool failed = m_db.Error();
    if (failed && m_report)
        m_report(m_db.ErrorMessage() + QStringLiteral(": ") + key);
    // Each row stands on its own, also after a refused one.
    m_db.Commit();
    return !failed;
}

bool SentenceImport::InsertDBRec(const QString& superCategory, const QString& category, const QString& subCategory,
                                 int note, int startClass, int endClass, int nr, const QString& sentences,
                                 const QString& duSentences)
{
    // Class 5 with number 12 gives id 50012; ids stay distinct within a class only while nr stays
    // below 10000.
    const qint64 id = qint64(startClass) * 10000 + nr;
    // The sentence columns are written as bytes so that SQLite never reads "1.50" as a number.
    m_db.SQLExecute(QStringLiteral("INSERT INTO Saetze (Nr, Startklasse, Endklasse, Note, Oberkategorie, Kategorie, "
                                   "Subkategorie, Sentences, DuSentences, id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {nr, startClass, endClass, note, superCategory, category, subCategory,
                     SentenceStore::storedBytes(sentences), SentenceStore::storedBytes(duSentences), id});
    return finishInsert(QString::number(id));
}

bool SentenceImport::InsertStdDBRec(const QString& category, int katnr, int satznr, int appendixnr,
                                    const QString& sentence)
{
    m_db.SQLExecute(QStringLiteral("INSERT INTO Standardsaetze (Kategorie, Katnr, Satznr, Appendixnr, Sentence) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {category, katnr, satznr, appendixnr, sentence});
    // The report key joins the numbers without separators: category "A", 1, 23 and 0 give
    // "A-1230".
    return finishInsert(category + QLatin1Char('-') + QString::number(katnr) + QString::number(satznr)
                        + QString::number(appendixnr));
}

bool SentenceImport::InsertKopfnotenDBRec(const QString& category, const QString& subCategory, int satzgruppennr,
                                          int satznr, const QString& satz, const QString& duSatz,
                                          const QString& aenderbar)
{
    // Every imported row gets the weight "1"; the file has no weight column.
    m_db.SQLExecute(QStringLiteral("INSERT INTO Kopfnotensaetze (Kategorie, Unterkategorie, Satzgruppennr, Satznr, "
                                   "Satz, DuSatz, Gewicht, Aenderbar) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {category, subCategory, satzgruppennr, satznr, satz, duSatz, QStringLiteral("1"), aenderbar});
    return finishInsert(category + QLatin1Char('-') + QString::number(satzgruppennr) + QString::number(satznr)
                        + satz);
}

// Consecutive lines with the same fields 2, 8 and 9 (number, start class, end class) form one
// block. Their field 6 and field 7 texts are joined with CR into the Sentences and DuSentences of
// a single row. That row takes its other columns from the block's last line.
SentenceImport::BlockCounts SentenceImport::importSentenceBlocks(const QStringList& lines)
{
    BlockCounts counts;
    QStringList previous;
    bool havePrevious = false;
    QString variants;
    QString duVariants;

    // The tab between the parts keeps "1","23" apart from "12","3".
    const auto blockKey = [](const QStringList& f) {
        return field(f, 2) + QLatin1Char('\t') + field(f, 8) + QLatin1Char('\t') + field(f, 9);
    };
    const auto store = [&]() {
        // A block without any Du form stores none, not a row of empty variants: its readers then
        // see an empty Du list, as for a block whose Du column was never filled.
        if (duVariants.count(QLatin1Char('\r')) == duVariants.size())
            duVariants.clear();
        // Fields 0, 4 and 5 give the super-category, category and sub-category, and field 1 gives
        // the note. All of them come from previous, the block's last line.
        const bool ok = InsertDBRec(field(previous, 0), field(previous, 4), field(previous, 5), number(previous, 1),
                                    number(previous, 8), number(previous, 9), number(previous, 2), variants,
                                    duVariants);
        // A refused block is reported twice: first by finishInsert with its id, then with this
        // general import message.
        if (ok)
            ++counts.blocks;
        else if (m_report)
            m_report(QStringLiteral("FEHLER") + twoLineEnds() + QStringLiteral("Fehler beim Importieren der Textdaten!"));
        // Cleared so that the separator branch adds no CR before the next block's first variant.
        variants.clear();
        duVariants.clear();
    };

    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A new block starts only when the key changes and the previous line had a number. A line
        // after a line with an empty field 2 joins that block even under a new key.
        if (havePrevious && blockKey(fields) != blockKey(previous) && !field(previous, 2).isEmpty()) {
            store();
        } else if (!variants.isEmpty() || !duVariants.isEmpty()) {
            // Variants are kept CR-separated, as the database holds them.
            variants += QLatin1Char('\r');
            duVariants += QLatin1Char('\r');
        }
        // While both texts are still empty no CR is added, so leading lines with empty fields 6
        // and 7 leave no empty variant in front.
        variants += field(fields, 6);
        duVariants += field(fields, 7);
        previous = fields;
        havePrevious = true;
        // Every line read is counted, including lines joined into a block; blocks counts only the
        // rows actually stored.
        ++counts.lines;
    }
    // The last block has no following line with a different key to close it, so it is stored here.
    // An empty list stores nothing.
    if (havePrevious)
        store();
    return counts;
}

int SentenceImport::importStandardSentences(const QStringList& lines)
{
    int count = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A refused line is reported and the loop goes on; the returned count includes refused
        // lines.
        if (!InsertStdDBRec(field(f, 0), number(f, 1), number(f, 2), number(f, 3), field(f, 4)) && m_report)
            m_report(QStringLiteral("FEHLER") + twoLineEnds()
                     + QStringLiteral("Fehler beim Importieren der Standardformulierungen!"));
        ++count;
    }
    return count;
}

int SentenceImport::importKopfnoten(const QStringList& lines)
{
    int count = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (!InsertKopfnotenDBRec(field(f, 0), field(f, 1), number(f, 2), number(f, 3), field(f, 4), field(f, 5),
                                  field(f, 6))
            && m_report)
            m_report(QStringLiteral("FEHLER") + twoLineEnds()
                     + QStringLiteral("Fehler beim Importieren der Standardformulierungen!"));
        ++count;
    }
    return count;
}

QString SentenceImport::decodeMacRoman(const QByteArray& bytes)
{
    // Qt's own decoder is used whenever the build offers one under this name.
    QStringDecoder decoder("macintosh");
    if (decoder.isValid())
        return decoder.decode(bytes);
    // Without ICU Qt knows no Mac Roman: decode its upper half from our own table.
    static const char16_t upper[128] = {
        0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
        0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
        0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
        0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
        0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
        0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
        0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
        0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
        0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
        0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
    };
    QString text;
    // One character per byte, since each byte below maps to exactly one UTF-16 unit.
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 128 keep their value as the code point. Each higher byte indexes the table
        // at b - 128, so byte 200 reads entry 72.
        text += b < 128 ? QChar(b) : QChar(upper[b - 128]);
    }
    return text;
}

QStringList SentenceImport::splitLines(const QByteArray& macRomanBytes)
{
    QString text = decodeMacRoman(macRomanBytes);
    // CRLF is folded first, so it counts as one line end rather than a CR and an LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // A line of nothing but blanks and tabs carries no row.
        bool empty = true;
        // Only spaces and tabs count as blank; a line of any other whitespace is kept.
        for (const QChar c : line)
            if (c != u' ' && c != u'\t') {
                empty = false;
                break;
            }
        if (!empty)
            lines.append(line);
    }
    return lines;
}

std::optional<QStringList> SentenceImport::readLines(const QString& path, QString* why)
{
    QFile file(path);
    if (!RegularFile::openForReading(file, why))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The device's error state decides, not the byte count. An empty file reads without error and
    // yields an empty list, not nothing.
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = RegularFile::readFailedText();
        return std::nullopt;
    }
    return splitLines(bytes);
}

QString SentenceImport::blocksCompleteMessage(const BlockCounts& counts)
{
    return QStringLiteral("IMPORT Formulierungshilfen KOMPLETT!") + twoLineEnds() + QString::number(counts.lines)
        + QStringLiteral(" Zeilen importiert.") + legacy::EndOfLine() + QString::number(counts.blocks)
        + QStringLiteral(" Datensätze erzeugt");
}

QString SentenceImport::standardCompleteMessage(int lines)
{
    return QStringLiteral("IMPORT Standardformulierungen KOMPLETT!") + twoLineEnds() + QString::number(lines)
        + QStringLiteral(" Zeilen importiert.");
}

QString SentenceImport::unreadableMessage(const QString& path, const QString& why)
{
    const QString file = QDir::toNativeSeparators(path);
    // The path shows with the platform's separators; the reason is added in brackets only when one
    // is given.
    return why.isEmpty() ? QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(file)
                         : QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (%2).").arg(file, why);
}

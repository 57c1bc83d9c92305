// The text import core: any bytes in any of the three import files go through line splitting and
// into a real SQLite database, and every row the import counts is there.
#include "FuzzSupport.h"
#include "ScratchLibrary.h"
#include "SentenceImport.h"

#include <QSqlQuery>

namespace {

// One scratch library serves the whole run. It is created on the first call and never freed, and
// each input rolls back what it wrote.
fuzz::ScratchLibrary& library()
{
    static auto* lib = new fuzz::ScratchLibrary;
    return *lib;
}

// A query that yields no row gives -1. That never equals a count, so the check fails instead of
// passing silently.
int rows(SentenceDatabase& db, const char* table)
{
    QSqlQuery q = db.SQLSelect(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Starts Qt and builds the library here, so the database exists before the first input arrives.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the importer and the rest is the file's text. For example, 0x05 % 3 =
    // 2 selects the Kopfnoten import.
    const int kind = data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Each line must hold no line-end character and must not consist only of spaces and tabs.
    const QStringList lines = SentenceImport::splitLines(bytes);
    for (const QString& line : lines) {
        fuzz::expect("no line end inside a line", !line.contains(u'\n') && !line.contains(u'\r'));
        bool onlyBlanks = true;
        for (const QChar c : line)
            onlyBlanks = onlyBlanks && (c == u' ' || c == u'\t');
        fuzz::expect("no line of blanks only", !onlyBlanks);
    }

    SentenceDatabase& db = *library().db;
    int failures = 0;
    // Messages starting with "FEHLER" mark lines that were counted but not stored. This is why the
    // row checks subtract the failures.
    SentenceImport import(db, [&failures](const QString& text) {
        if (text.startsWith(QStringLiteral("FEHLER")))
            ++failures;
    });
    // Each input is undone afterwards, so every run starts from the empty library.
    db.connection().transaction();
    if (kind == 0) {
        // One block may span several lines, so a count of blocks can only be less than or equal to
        // the count of lines.
        const SentenceImport::BlockCounts counts = import.importSentenceBlocks(lines);
        fuzz::expect("every line counted", counts.lines == lines.size());
        fuzz::expect("each block stored once", rows(db, "Saetze") == counts.blocks);
        fuzz::expect("no more blocks than lines", counts.blocks <= counts.lines);
    } else if (kind == 1) {
        const int count = import.importStandardSentences(lines);
        fuzz::expect("every line counted", count == lines.size());
        fuzz::expect("each line stored", rows(db, "Standardsaetze") == count - failures);
    } else {
        const int count = import.importKopfnoten(lines);
        fuzz::expect("every line counted", count == lines.size());
        fuzz::expect("each line stored", rows(db, "Kopfnotensaetze") == count - failures);
    }
    // Without the rollback, rows from earlier inputs would stay in the tables and break every
    // later count.
    db.connection().rollback();
    return 0;
}

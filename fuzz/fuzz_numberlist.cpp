// Number lists ("12-3, 4-1") against a real database, compared with a reference that looks the
// same sentences up in a plain table.
#include "FuzzSupport.h"
#include "LegacyText.h"
#include "ScratchLibrary.h"
#include "SentenceImport.h"
#include "SentenceStore.h"

#include <vector>

namespace {

// One fixture row: the sentence number nr holds for classes first to last. Its plain and du texts
// list variants separated by newlines.
struct Block
{
    int nr, first, last;
    QString sentences, duSentences;
};

// The rows cover several cases: number 2 is split over two class ranges, one text has an empty
// middle line, there are empty du texts, and one number is the largest int.
const std::vector<Block>& blocks()
{
    static const std::vector<Block> list{
        {1, 1, 10, QStringLiteral("eins\nzwei\ndrei"), QStringLiteral("du eins\ndu zwei\ndu drei")},
        {2, 1, 4, QStringLiteral("nur unten"), QString()},
        {2, 5, 10, QStringLiteral("nur oben\n\nnach leerer Zeile"), QStringLiteral("du oben")},
        {12, 3, 3, QStringLiteral("1.50"), QStringLiteral("#er/sie# _s Heft")},
        {999, 1, 10, QStringLiteral("Ä-Ö, ü"), QStringLiteral("")},
        {2147483647, 1, 10, QStringLiteral("ganz groß"), QStringLiteral("du groß")},
    };
    return list;
}

struct Library
{
    fuzz::ScratchLibrary scratch;
    SentenceStore store;
};

Library& library()
{
    // Built once. The import callback aborts on any error, so a broken fixture stops the run
    // instead of showing up as false mismatches. The store is given the database only after all
    // rows are inserted.
    static Library* lib = [] {
        auto* l = new Library;
        SentenceImport import(*l->scratch.db, [](const QString& e) { qFatal("fixture: %s", qPrintable(e)); });
        for (const Block& b : blocks())
            import.InsertDBRec(QStringLiteral("Ober"), QStringLiteral("Kat"), QStringLiteral("Sub"), 1, b.first, b.last,
                               b.nr, b.sentences, b.duSentences);
        l->store.setDatabase(l->scratch.db.get());
        return l;
    }();
    return *lib;
}

// Each comma item must split into exactly two parts at '-'. The first row whose nr matches and
// whose class range covers the class decides the text, and the variant counts from 1. For example,
// "2-2" with class 7 skips the row for classes 1–4 and reaches the row for 5–10. Its variants are
// "nur oben", "" and "nach leerer Zeile", so variant 2 is empty and numberNotice is used.
QString reference(const QString& numList, const QString& classText, bool du)
{
    bool classOk = false;
    const int cls = classText.trimmed().toInt(&classOk);
    QString result;
    for (const QString& raw : numList.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'));
        if (parts.size() != 2)
            continue;
        const int nr = legacy::Val(parts.at(0).trimmed());
        const int variant = legacy::Val(parts.at(1).trimmed());
        QString text;
        for (const Block& b : blocks()) {
            if (!classOk || b.nr != nr || cls < b.first || cls > b.last)
                continue;
            const QStringList variants = (du ? b.duSentences : b.sentences).split(QLatin1Char('\n'));
            const QString all = du ? b.duSentences : b.sentences;
            if (!all.isEmpty() && variant >= 1 && variant <= variants.size())
                text = variants.at(variant - 1);
            break;
        }
        // Every entry, found or not, is preceded by one space.
        result += QLatin1Char(' ') + (text.isEmpty() ? SentenceStore::numberNotice(item, du) : text);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int flags = input.flags();
    const bool du = flags & 1;
    // Picks 0–9 give classes 1–10 formatted with "##". Pick 10 gives an empty class and pick 11
    // gives "x", which is not a number; both match no row.
    const int pick = (flags >> 1) % 12;
    const QString classText =
        pick < 10 ? legacy::Format(pick + 1, QStringLiteral("##")) : (pick == 10 ? QString() : QStringLiteral("x"));
    const QString numList = input.rest();
    fuzz::expectEqual("number list", library().store.getSentences2NumList(numList, classText, du),
                      reference(numList, classText, du));
    return 0;
}

// Time the store needs for every click of the sentence window, for the orienting draft's and
// the printed list's reads and for opening the file, on libraries 1, 5, 20 and 50 times the
// sample, side by side.
// Run by hand: ./bench/bench_store
#include "LegacyText.h"
#include "ScaledLibrary.h"
#include "SentenceStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>

namespace {

// Runs whose median is taken for each click. The printed list uses five runs, and each former
// query-per-row way uses one.
constexpr int kRuns = 21;
const QString kClass = QStringLiteral("3");

// Text before the first legacy line break, or the whole list when it has none.
QString firstLine(const QString& list)
{
    return list.section(legacy::EndOfLine(), 0, 0);
}

// One scale's measurements. ms is keyed by label and, being a std::map, gives its rows in
// alphabetical order of label when printed, not in the order they are taken.
struct Figures
{
    std::map<std::string, double> ms;
    qint64 bytes = 0;
    int blocks = 0;
    int criteria = 0;
};

Figures measure(const QString& path)
{
    Figures f;
    f.bytes = QFileInfo(path).size();
    SentenceDatabase db;
    db.setDatabaseFile(path);
    // The timed Connect calls are not checked; the call after them decides whether the benchmark
    // goes on.
    f.ms["open (probe and page cache)"] = bench::medianMs(5, [&] { db.Connect(); });
    if (!db.Connect())
        qFatal("cannot open %s", qPrintable(path));
    // SQLite's integrity check, stopped at the first error found. Stepping to its first result row
    // makes the check run.
    f.ms["full check, the former probe"] = bench::medianMs(5, [&] {
        QSqlQuery q = db.SQLSelect(QStringLiteral("PRAGMA quick_check(1)"));
        q.next();
    });
    SentenceStore store(&db);
    QSqlQuery count = db.SQLSelect(QStringLiteral("SELECT count(*) FROM Saetze"));
    // Zero when the count query yields no row.
    f.blocks = count.next() ? count.value(0).toInt() : 0;

    // The values a teacher would click: the first item of every list.
    const SentenceStore::CategoryLists lists = store.GetCategories(kClass);
    // Both lists use the same separator and are read index by index below, so the i-th
    // super-category is paired with the i-th criterion. A missing one reads as an empty string
    // through value().
    const QStringList criteria = lists.criteria.split(legacy::EndOfLine());
    const QStringList supers = lists.superCategories.split(legacy::EndOfLine());
    f.criteria = int(criteria.size());
    // The class's last criterion: its rows lie at the end of the table.
    const QString super = supers.last();
    // Category and sub-category are fields 1 and 2 of a criterion split at " : ".
    const QString category = legacy::NthField(criteria.last(), QStringLiteral(" : "), 1);
    const QString sub = legacy::NthField(criteria.last(), QStringLiteral(" : "), 2);
    // The first level the sub-category offers feeds the sentence-list click.
    const QString level = firstLine(store.GetSubCatSections(kClass, super, category, sub));
    // The five highest block numbers valid in class 3, each written with a "-1" suffix and later
    // joined with commas for the number list.
    QSqlQuery nr = db.SQLSelect(QStringLiteral("SELECT Nr FROM Saetze WHERE Startklasse <= 3 AND Endklasse >= 3 "
                                               "ORDER BY Nr DESC LIMIT 5"));
    QStringList numbers;
    while (nr.next())
        numbers << nr.value(0).toString() + QStringLiteral("-1");

    // The class change is timed as these three reads in one run.
    f.ms["class change"] = bench::medianMs(kRuns, [&] {
        store.GetCategories(kClass);
        store.GetStdCategories();
        store.GetSuperCategories(kClass);
    });
    f.ms["super-category click"] = bench::medianMs(kRuns, [&] { store.GetMainCats(kClass, super); });
    f.ms["category click"] = bench::medianMs(kRuns, [&] { store.GetSubCats(kClass, super, category); });
    f.ms["sub-category click (levels)"] =
        bench::medianMs(kRuns, [&] { store.GetSubCatSections(kClass, super, category, sub); });
    f.ms["sentence list"] =
        bench::medianMs(kRuns, [&] { store.GetSentences2Category(super, category, sub, level, 3, false, true); });
    f.ms["number lookup"] =
        bench::medianMs(kRuns, [&] { store.getSentence2Number(numbers.value(0).toInt(), 1, kClass, false); });
    f.ms["number list (5 numbers)"] =
        bench::medianMs(kRuns, [&] { store.getSentences2NumList(numbers.join(u','), kClass, false); });

    // The orienting draft: every criterion's levels, and one variant for every criterion.
    QList<SentenceStore::RatedCriterion> rated;
    // Every criterion is rated at level "1", the input of both draft timings.
    for (int i = 0; i < criteria.size(); ++i)
        rated.append({{supers.value(i), legacy::NthField(criteria.at(i), QStringLiteral(" : "), 1),
                       legacy::NthField(criteria.at(i), QStringLiteral(" : "), 2)},
                      QStringLiteral("1")});
    f.ms["orienting levels, one grouped read"] = bench::medianMs(kRuns, [&] { store.classSections(kClass); });
    f.ms["orienting draft, one read"] =
        bench::medianMs(kRuns, [&] { store.randomVariants(rated, 3, false); });
    // The former way, one query per row, once.
    f.ms["orienting levels, a query per row (former)"] = bench::medianMs(1, [&] {
        for (const auto& r : rated)
            store.GetSubCatSections(kClass, r.criterion.superCategory, r.criterion.category, r.criterion.subCategory);
    });
    f.ms["orienting draft, a query per row (former)"] = bench::medianMs(1, [&] {
        for (const auto& r : rated)
            store.GetRandSentence2Category(r.criterion.superCategory, r.criterion.category, r.criterion.subCategory,
                                           r.level, 3, false);
    });

    // The printed sentence list of every criterion of the class at all six levels.
    QList<SentenceStore::BlockRequest> printed;
    // Six requests per criterion, levels 0 to 5 at class 3. Forty criteria give 240 blocks, read
    // once together and once block by block.
    for (const auto& r : rated)
        for (int level = 0; level <= 5; ++level)
            printed.append({r.criterion, level, 3});
    f.ms["printed list, one read"] = bench::medianMs(5, [&] { store.numberedBlocks(printed, false); });
    f.ms["printed list, a query per block (former)"] = bench::medianMs(1, [&] {
        for (const auto& b : printed)
            store.GetSentences2Category(b.criterion.superCategory, b.criterion.category, b.criterion.subCategory,
                                        QString::number(b.level), b.classNo, false, true);
    });
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<Figures> all;
    for (int copies : bench::scales()) {
        const QString path = dir.filePath(QStringLiteral("library_%1.vqd").arg(copies));
        if (!bench::buildScaledLibrary(path, copies, QStringLiteral(KV_DATA_DIR)))
            qFatal("cannot build the library");
        all.push_back(measure(path));
    }
    bench::printHeader("store, class 3 (median ms)");
    // Bytes divided by 1e6, so decimal megabytes.
    bench::printFigure(
        all, "file size", [](const Figures& f) { return f.bytes / 1e6; }, "MB");
    bench::printFigure(
        all, "sentence blocks", [](const Figures& f) { return double(f.blocks); }, "");
    bench::printFigure(
        all, "criteria in the class", [](const Figures& f) { return double(f.criteria); }, "");
    // Labels come from the first scale's map. Every scale fills the same keys, so at() finds each
    // of them.
    for (const auto& [label, ms] : all.front().ms)
        bench::printFigure(
            all, label.c_str(), [&label](const Figures& f) { return f.ms.at(label); }, "ms");
    return 0;
}

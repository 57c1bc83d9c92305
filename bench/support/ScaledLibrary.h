#pragma once
// A sentence library made of `copies` copies of the sample, for the benchmarks: each copy has
// its own block numbers and categories, so the lists grow with the library, as a teacher's own
// additions would.
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

// The scales every benchmark reports side by side, in copies of the sample.
inline const std::vector<int>& scales()
{
    static const std::vector<int> s{1, 5, 20, 50};
    return s;
}

inline bool buildScaledLibrary(const QString& path, int copies, const QString& dataDir)
{
    auto db = SentenceSchema::createDatabase(path, true, true, true, true,
                                             [](const QString& e) { qWarning("%s", qPrintable(e)); });
    if (!db)
        return false;
    SentenceImport import(*db, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    const auto blocks = SentenceImport::readLines(dataDir + QStringLiteral("/Formulierungshilfen.txt"));
    const auto standard = SentenceImport::readLines(dataDir + QStringLiteral("/Standardformulierungen.txt"));
    const auto grades = SentenceImport::readLines(dataDir + QStringLiteral("/Kopfnotenformulierungen.txt"));
    if (!blocks || !standard || !grades)
        return false;
    db->connection().transaction();
    for (int copy = 0; copy < copies; ++copy) {
        QStringList lines;
        for (const QString& line : *blocks) {
            QStringList f = line.split(u'\t');
            f[2] = QString::number(f[2].toInt() + copy * 1000);
            if (copy > 0)
                f[4] += QStringLiteral(" %1").arg(copy);
            lines << f.join(u'\t');
        }
        import.importSentenceBlocks(lines);
        import.importStandardSentences(*standard);
        import.importKopfnoten(*grades);
    }
    return db->connection().commit();
}

// The median of `runs` timings of `work`, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// One line of a side-by-side table: a label and one figure per scale.
inline void printRow(const char* label, const std::vector<double>& figures, const char* unit = "ms")
{
    QString line = QStringLiteral("%1").arg(QString::fromUtf8(label), -44);
    for (double f : figures)
        line += QStringLiteral("%1").arg(f, 11, 'f', f < 100 ? 2 : 0);
    qInfo("%s  %s", qPrintable(line), unit);
}

// One line of figures taken by `get` from each scale's measurements.
template <typename Figures, typename Get>
void printFigure(const std::vector<Figures>& all, const char* label, Get get, const char* unit = "ms")
{
    std::vector<double> v;
    for (const Figures& f : all)
        v.push_back(double(get(f)));
    printRow(label, v, unit);
}

inline void printHeader(const char* title)
{
    QString line = QStringLiteral("%1").arg(QString::fromUtf8(title), -44);
    for (int s : scales())
        line += QStringLiteral("%1").arg(QStringLiteral("%1x").arg(s), 11);
    qInfo("%s", qPrintable(line));
}

} // namespace bench

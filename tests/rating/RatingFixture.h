#pragma once
#include "CriterionWriter.h"
#include "KopfnotenLoad.h"
#include "Schueler.h"
#include "SchuelerOwner.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// One criterion head row of Kopfnotensaetze (Satznr 0).
struct CriterionRecord
{
    QString category;
    QString subCategory;
    int sgn = 0;
    QString satz;
    double weight = 1.0;
    QString aenderbar = QStringLiteral("1");
};
Q_DECLARE_METATYPE(CriterionRecord)

// A sentence database holding just these criteria (and one rating sentence each).
inline std::unique_ptr<SentenceDatabase> criterionDatabase(const QString& path, const QList<CriterionRecord>& records)
{
    auto db = SentenceSchema::createDatabase(path, true, true, true, true,
                                             [](const QString& e) { qWarning("%s", qPrintable(e)); });
    if (!db)
        return db;
    SentenceImport in(*db, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    for (const CriterionRecord& r : records) {
        in.InsertKopfnotenDBRec(r.category, r.subCategory, r.sgn, 0, r.satz, QString(), r.aenderbar);
        in.InsertKopfnotenDBRec(r.category, r.subCategory, r.sgn, 1, QStringLiteral("gut"), QString(), r.aenderbar);
        db->SQLExecute(QStringLiteral("UPDATE Kopfnotensaetze SET Gewicht = ? WHERE Satzgruppennr = ?"),
                       {r.weight, r.sgn});
    }
    return db;
}

// Watches what a record tells its window.
class RecordingOwner final : public SchuelerOwner
{
public:
    bool dirty = false;
    QList<QPair<QString, double>> refreshes; // "main/sub" and the value shown

    void setDirty(bool flag) override { dirty = flag; }
    void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) override
    {
        refreshes.append({mainCat + QLatin1Char('/') + subCat, value});
    }
    // The value last shown for a header, or -1 when none was shown.
    double lastShown(const QString& key) const
    {
        for (qsizetype i = refreshes.size() - 1; i >= 0; --i) {
            if (refreshes[i].first == key)
                return refreshes[i].second;
        }
        return -1;
    }
};

// Counts the database writes a record asks for.
class CountingWriter final : public CriterionWriter
{
public:
    QStringList writes;
    bool refuse = false; // as a write-protected or locked library answers
    bool PutGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, double, double weight,
                        std::optional<double>*) override
    {
        writes.append(QStringLiteral("Gewicht %1/%2/%3=%4").arg(mainCat, subCat, sgn).arg(weight));
        return !refuse;
    }
    bool PutSatz2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, const QString&,
                     const QString& text, std::optional<QString>*) override
    {
        writes.append(QStringLiteral("Satz %1/%2/%3=%4").arg(mainCat, subCat, sgn, text));
        return !refuse;
    }
};

// The fixtures the tests name.
inline QList<CriterionRecord> namedFixture(const QString& name)
{
    if (name == QLatin1String("nine rows"))
        return {{"A", "a", 10, "zehn"}, {"A", "a", 11, "elf"}, {"A", "b", 12, "zwölf"}, {"B", "c", 13, "dreizehn"}};
    // A sub-category name under two main categories.
    if (name == QLatin1String("shared sub"))
        return {{"A", "x", 10, "zehn"}, {"B", "x", 11, "elf"}};
    // Category A comes back after B in sentence-group order.
    if (name == QLatin1String("split"))
        return {{"A", "a", 1, "eins"}, {"B", "b", 2, "zwei"}, {"A", "a", 3, "drei"}, {"A", "c", 4, "vier"}};
    // One sub-category with three criteria, one more sub-category, one more main category.
    if (name == QLatin1String("rule"))
        return {
            {"K", "s", 1, "s1"}, {"K", "s", 2, "s2"}, {"K", "s", 3, "s3"}, {"K", "t", 4, "t1"}, {"L", "u", 5, "u1"}};
    return {};
}

// A record loaded from a fixture database in dir.
inline std::unique_ptr<Schueler> loadedRecord(const QTemporaryDir& dir, const QList<CriterionRecord>& records,
                                              SchuelerOwner* owner = nullptr, CriterionWriter* writer = nullptr)
{
    auto db = criterionDatabase(dir.filePath(QStringLiteral("fixture.vqd")), records);
    auto s = std::make_unique<Schueler>(owner, writer);
    if (db)
        KopfnotenLoad::load(db.get(), *s);
    return s;
}

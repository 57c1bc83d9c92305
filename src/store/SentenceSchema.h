#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class SentenceDatabase;

// The three tables of the sentence database, created by their exact statements.
class SentenceSchema
{
public:
    using Report = std::function<void(const QString&)>;

    static QString createSaetzeStatement();
    static QString createStandardsaetzeStatement();
    static QString dropKopfnotensaetzeStatement();
    static QString createKopfnotensaetzeStatement();

    // The columns of each table, in the order of its CREATE statement.
    static QStringList saetzeColumns();
    static QStringList standardsaetzeColumns();
    static QStringList kopfnotensaetzeColumns();

    // Why the open database is no sentence library (a table or column missing; German), or the
    // empty text when it has the three tables with their columns. A failed read says its cause.
    static QString mismatch(SentenceDatabase& db);

    // Runs the flagged statements; each engine refusal goes to report, and the next step still runs.
    static void createTables(SentenceDatabase& db, bool withSaetze, bool withStandardsaetze,
                             bool withKopfnotensaetze, const Report& report);

    // Connects a new database to path, first deleting and making the file anew when createNew is
    // set (a folder is left alone), then creates the flagged tables. Null when it can't connect.
    static std::unique_ptr<SentenceDatabase> createDatabase(const QString& path, bool createNew, bool withSaetze,
                                                            bool withStandardsaetze, bool withKopfnotensaetze,
                                                            const Report& report);
};

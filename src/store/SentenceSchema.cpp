#include "SentenceSchema.h"

#include "SentenceDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace {
QStringList typedColumns(const QString& table)
{
    // Any table name other than the first two gives the Kopfnotensaetze columns.
    if (table == QLatin1String("Saetze"))
        return {
            QStringLiteral("Oberkategorie VarChar"),
            QStringLiteral("Endklasse Integer"),
            QStringLiteral("id Integer"),
            QStringLiteral("Kategorie VarChar"),
            QStringLiteral("Note Integer"),
            QStringLiteral("Nr Integer"),
            QStringLiteral("Sentences Binary"),
            QStringLiteral("Startklasse Integer"),
            QStringLiteral("Subkategorie VarChar"),
            QStringLiteral("DuSentences Binary"),
        };
    if (table == QLatin1String("Standardsaetze"))
        return {QStringLiteral("Kategorie varchar"), QStringLiteral("Katnr integer"), QStringLiteral("Satznr integer"),
                QStringLiteral("Appendixnr integer"), QStringLiteral("Sentence varchar")};
    return {QStringLiteral("Kategorie varchar"),     QStringLiteral("Unterkategorie varchar"),
            QStringLiteral("Satzgruppennr integer"), QStringLiteral("Satznr integer"),
            QStringLiteral("Satz varchar"),          QStringLiteral("DuSatz varchar"),
            QStringLiteral("Gewicht float"),         QStringLiteral("Aenderbar integer")};
}

QStringList columnNames(const QString& table)
{
    QStringList names;
    for (const QString& column : typedColumns(table))
        names << column.section(QLatin1Char(' '), 0, 0);
    return names;
}
} // namespace

QStringList SentenceSchema::saetzeColumns()
{
    return columnNames(QStringLiteral("Saetze"));
}

QStringList SentenceSchema::standardsaetzeColumns()
{
    return columnNames(QStringLiteral("Standardsaetze"));
}

QStringList SentenceSchema::kopfnotensaetzeColumns()
{
    return columnNames(QStringLiteral("Kopfnotensaetze"));
}

QString SentenceSchema::createSaetzeStatement()
{
    const QStringList columns = typedColumns(QStringLiteral("Saetze"));
    QString statement = QStringLiteral("CREATE TABLE Saetze (");
    for (int i = 0; i < columns.size(); ++i) {
        // Each column goes on its own line after a CR and three spaces. The last column is
        // followed by ")" instead of ", ".
        statement += QStringLiteral("\r   ") + columns.at(i);
        statement += i + 1 < columns.size() ? QStringLiteral(", ") : QStringLiteral(")");
    }
    return statement;
}

QString SentenceSchema::createStandardsaetzeStatement()
{
    return QStringLiteral("CREATE TABLE Standardsaetze (Kategorie varchar, Katnr integer, Satznr integer, "
                          "Appendixnr integer, Sentence varchar)");
}

QString SentenceSchema::dropKopfnotensaetzeStatement()
{
    return QStringLiteral("DROP TABLE IF EXISTS Kopfnotensaetze");
}

QString SentenceSchema::createKopfnotensaetzeStatement()
{
    return QStringLiteral("CREATE TABLE Kopfnotensaetze (Kategorie varchar, Unterkategorie varchar, Satzgruppennr "
                          "integer, Satznr integer, Satz varchar, DuSatz varchar, Gewicht float, Aenderbar integer)");
}

QString SentenceSchema::mismatch(SentenceDatabase& db)
{
    for (const QString& table :
         {QStringLiteral("Saetze"), QStringLiteral("Standardsaetze"), QStringLiteral("Kopfnotensaetze")}) {
        // Column names compare without case, as SQLite itself matches them.
        QSqlQuery q = db.SQLSelect(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
        // A query that could not run returns the database's failure text at once, before any later
        // table is checked.
        if (!q.isActive())
            return db.failureText();
        QSet<QString> present;
        while (q.next())
            present.insert(q.value(0).toString().toLower());
        if (present.isEmpty())
            return QStringLiteral("Die Datei enthält keine Formulierungshilfen: Die Tabelle „%1“ fehlt.").arg(table);
        QStringList missing;
        for (const QString& column : columnNames(table))
            if (!present.contains(column.toLower()))
                missing << column;
        // Extra columns are allowed; only missing ones make a mismatch.
        if (!missing.isEmpty())
            return QStringLiteral(
                       "Die Datei enthält keine Formulierungshilfen: In der Tabelle „%1“ fehlen die Spalten %2.")
                .arg(table, missing.join(QStringLiteral(", ")));
    }
    // The empty text means all three tables passed.
    return {};
}

void SentenceSchema::createTables(SentenceDatabase& db, bool withSaetze, bool withStandardsaetze,
                                  bool withKopfnotensaetze, const Report& report)
{
    const auto run = [&](const QString& statement) {
        db.SQLExecute(statement);
        // Each statement's error is checked right after it runs, before the next statement
        // replaces it.
        if (db.Error() && report)
            report(db.ErrorMessage());
    };
    if (withSaetze)
        run(createSaetzeStatement());
    if (withStandardsaetze)
        run(createStandardsaetzeStatement());
    if (withKopfnotensaetze) {
        // Kopfnotensaetze is dropped first, so it is made anew even when it exists. Saetze and
        // Standardsaetze are created without a drop, so an existing table makes its CREATE TABLE
        // fail and be reported.
        run(dropKopfnotensaetzeStatement());
        run(createKopfnotensaetzeStatement());
    }
}

std::unique_ptr<SentenceDatabase> SentenceSchema::createDatabase(const QString& path, bool createNew, bool withSaetze,
                                                                 bool withStandardsaetze, bool withKopfnotensaetze,
                                                                 const Report& report)
{
    auto db = std::make_unique<SentenceDatabase>();
    db->setDatabaseFile(path);
    if (createNew) {
        const QFileInfo info(path);
        // Only a file is removed; a folder at the path stays in place.
        if (info.exists() && !info.isDir())
            QFile::remove(path);
        // The connection below decides; a folder at the path makes it fail.
        db->CreateDatabaseFile();
    }
    // On failure the new object is destroyed with the unique_ptr, the caller gets null and no
    // table is created.
    if (!db->Connect())
        return nullptr;
    createTables(*db, withSaetze, withStandardsaetze, withKopfnotensaetze, report);
    return db;
}

#include "SentenceSchema.h"

#include "SentenceDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString SentenceSchema::createSaetzeStatement()
{
    const QStringList columns{
        QStringLiteral("Oberkategorie VarChar"), QStringLiteral("Endklasse Integer"),
        QStringLiteral("id Integer"),           QStringLiteral("Kategorie VarChar"),
        QStringLiteral("Note Integer"),         QStringLiteral("Nr Integer"),
        QStringLiteral("Sentences Binary"),     QStringLiteral("Startklasse Integer"),
        QStringLiteral("Subkategorie VarChar"), QStringLiteral("DuSentences Binary"),
    };
    QString statement = QStringLiteral("CREATE TABLE Saetze (");
    for (int i = 0; i < columns.size(); ++i) {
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

void SentenceSchema::createTables(SentenceDatabase& db, bool withSaetze, bool withStandardsaetze,
                                  bool withKopfnotensaetze, const Report& report)
{
    const auto run = [&](const QString& statement) {
        db.SQLExecute(statement);
        if (db.Error() && report)
            report(db.ErrorMessage());
    };
    if (withSaetze)
        run(createSaetzeStatement());
    if (withStandardsaetze)
        run(createStandardsaetzeStatement());
    if (withKopfnotensaetze) {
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
        if (info.exists() && !info.isDir())
            QFile::remove(path);
        // The connection below decides; a folder at the path makes it fail.
        db->CreateDatabaseFile();
    }
    if (!db->Connect())
        return nullptr;
    createTables(*db, withSaetze, withStandardsaetze, withKopfnotensaetze, report);
    return db;
}

#pragma once
// A sentence library whose header and schema are sound but whose pages are not: it opens, and a
// read that goes far into the filled table fails as on a damaged disk. For the tests that link the store.
#include "SentenceDatabase.h"
#include "SentenceSchema.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QString>

// Makes the library at path, fills one table by fillStatement (enough rows for many pages, each row
// written in order at the file's end) and puts garbage over the last page, a leaf of that table far
// behind its first rows. False, with a warning, when any step failed.
inline bool makeDamagedLibrary(const QString& path, const QString& fillStatement)
{
    QFile::remove(path);
    qint64 page = 0;
    {
        auto made = SentenceSchema::createDatabase(path, true, true, true, true,
                                                   [](const QString& e) { qWarning("%s", qPrintable(e)); });
        if (!made || !made->SQLExecute(fillStatement)) {
            qWarning("library %s not made", qPrintable(path));
            return false;
        }
        QSqlQuery size = made->SQLSelect(QStringLiteral("PRAGMA page_size"));
        if (size.next())
            page = size.value(0).toLongLong();
        size.finish();
        made->Close();
    }
    QFile file(path);
    if (page <= 0 || !file.open(QIODevice::ReadWrite) || file.size() <= 40 * page || !file.seek(file.size() - page) ||
        file.write(QByteArray(page, '\xff')) != page) {
        qWarning("library %s not damaged (page size %lld, file size %lld)", qPrintable(path), page, file.size());
        return false;
    }
    return true;
}

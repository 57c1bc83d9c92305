#pragma once
// An empty sentence library in a temporary folder, made once per fuzzing process.
#include "SentenceDatabase.h"
#include "SentenceSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace fuzz {

struct ScratchLibrary
{
    QTemporaryDir dir;
    std::unique_ptr<SentenceDatabase> db;

    ScratchLibrary()
    {
        db = SentenceSchema::createDatabase(dir.filePath(QStringLiteral("fuzz.vqd")), true, true, true, true,
                                            [](const QString& e) { qFatal("schema: %s", qPrintable(e)); });
        if (!db)
            qFatal("no fuzz database");
        // A scratch library: no journal file and no waiting for the disk, or the fuzzer crawls.
        db->SQLExecute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        db->SQLExecute(QStringLiteral("PRAGMA synchronous=OFF"));
    }
};

// Qt's SQL driver wants an application object.
inline void startQt(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
}

} // namespace fuzz

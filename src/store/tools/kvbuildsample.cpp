// Builds the sample sentence database from the three import files through the import core.
// Usage: kvbuildsample OUTPUT SENTENCE_BLOCKS STANDARD_SENTENCES CONDUCT_GRADES
// An existing OUTPUT is never touched: the teacher's edits in it must survive every build.
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: kvbuildsample OUTPUT BLOCKS STANDARD CONDUCT\n");
        return 2;
    }
    const QString output = args.at(1);
    if (QFileInfo::exists(output)) {
        std::printf("%s exists; kept as it is\n", qPrintable(output));
        return 0;
    }
    int errors = 0;
    const auto report = [&errors](const QString& text) {
        ++errors;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    };

    // Built aside and moved into place at the end, so a failed build leaves no half library.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    {
        std::unique_ptr<SentenceDatabase> db =
            SentenceSchema::createDatabase(partial, true, true, true, true, report);
        if (!db) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(partial));
            return 1;
        }
        // One transaction for the whole build; row by row it would wait for the disk each time.
        db->connection().transaction();
        SentenceImport import(*db, report);
        int lines[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            QString why;
            const std::optional<QStringList> content = SentenceImport::readLines(args.at(2 + i), &why);
            if (!content) {
                report(SentenceImport::unreadableMessage(args.at(2 + i), why));
                continue;
            }
            if (i == 0)
                lines[0] = import.importSentenceBlocks(*content).blocks;
            else if (i == 1)
                lines[1] = import.importStandardSentences(*content);
            else
                lines[2] = import.importKopfnoten(*content);
        }
        db->connection().commit();
        db->Close();
        std::printf("sample library: %d sentence blocks, %d standard-sentence rows, %d conduct-grade rows\n",
                    lines[0], lines[1], lines[2]);
    }
    if (errors > 0) {
        QFile::remove(partial);
        return 1;
    }
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "cannot move %s into place\n", qPrintable(output));
        QFile::remove(partial);
        return 1;
    }
    return 0;
}

// Saves in a loop until it is killed: the settings as the settings window saves them with a Du
// change (two writes), the pupil document, then the edited sentence block into the real database;
// A and B in turn.
// Usage: kv_savekill_child FOLDER   (the folder holds the preferences file and the database)
#include "PreferencesFile.h"
#include "PupilDocument.h"
#include "SaveKillScenario.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kv_savekill_child FOLDER\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    SentenceDatabase db;
    db.setDatabaseFile(QDir(folder).filePath(savekill::databaseName()));
    if (!db.Connect()) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.ErrorMessage()));
        return 1;
    }
    SentenceStore store(&db);
    const VersionInfo version;
    const std::unique_ptr<Schueler> pupils[2] = {savekill::pupil(false), savekill::pupil(true)};
    const QString pupilPath = QDir(folder).filePath(savekill::pupilFileName());
    // Each save compares with what the one before wrote, as the sentence window does.
    store.GetSentences2Category(savekill::superCategory(), savekill::category(), savekill::subCategory(),
                                savekill::level(), savekill::kClass, false, false);
    QByteArray loaded = store.lastBlockStored();
    std::printf("ready\n");
    std::fflush(stdout);

    for (unsigned i = 0;; ++i) {
        const bool b = i % 2 == 0;
        QString error;
        if (!PreferencesFile::save(folder, savekill::firstWriteToward(b), version, &error) ||
            !PreferencesFile::save(folder, savekill::settings(b), version, &error)) {
            std::fprintf(stderr, "settings not saved: %s\n", qPrintable(error));
            return 1;
        }
        if (!PupilDocument::writeFile(*pupils[b ? 1 : 0], pupilPath, &error)) {
            std::fprintf(stderr, "pupil not saved: %s\n", qPrintable(error));
            return 1;
        }
        if (store.putSentencesIfUnchanged(savekill::superCategory(), savekill::category(), savekill::subCategory(),
                                          savekill::level(), savekill::kClass, false, loaded,
                                          savekill::blockText(b)) != SentenceStore::BlockWrite::Written) {
            std::fprintf(stderr, "block not saved: %s\n", qPrintable(db.ErrorMessage()));
            return 1;
        }
        loaded = SentenceStore::storedBytes(savekill::blockText(b));
    }
}

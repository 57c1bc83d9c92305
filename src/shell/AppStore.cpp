/*
 * Connects App to its sentence library and sends every query and write through one SentenceStore.
 * OpenSentenceDBwithName replaces the database object, warns about a write-protected file,
 * connects the file and checks its schema, and falls back to a file chooser when the named file is
 * missing or unusable. reopenSentenceDBwithName wraps that call so that a failure hands back the
 * previous connection. store() creates the SentenceStore on first use and rebinds it to the
 * current pSentenceDB on every call, which is why it is called after each swap of that pointer.
 * The text import rebuilds or extends the library from tab-delimited files and then queues the
 * program's end.
 */
#include "App.h"

#include "FileTypes.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceForming.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An absolute name passes through QDir::filePath unchanged, so a path saved by storedDatabaseName
// opens the same file again.
QString databasePath(const QString& name)
{
    // A bare name means the file of that name in the application's folder.
    return QDir(App::applicationFolder()).filePath(name);
}

// Handed as the message callback to SentenceImport and SentenceSchema::createDatabase.
void messageBox(const QString& text)
{
    PlatformServices::current().messageBox(text);
}

} // namespace

QString App::applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Rebinding on every call, not just on creation, keeps the store on whatever object pSentenceDB
// holds now, including null.
SentenceStore& App::store()
{
    if (!m_store)
        m_store = std::make_unique<SentenceStore>();
    m_store->setDatabase(pSentenceDB.get());
    return *m_store;
}

// ---- open, choose, create -------------------------------------------------------------------

bool App::OpenSentenceDBwithName(const QString& name)
{
    // The object held before is let go; a caller that had it open closed it first.
    pSentenceDB = std::make_unique<SentenceDatabase>();
    // Cleared so that a cancelled chooser leaves no earlier cause for reopenSentenceDBwithName to
    // report.
    m_lastOpenFailure.clear();
    const QString path = databasePath(name);
    PlatformServices& services = PlatformServices::current();
    // An empty name means the application's folder itself: like any folder, it names no library,
    // so it counts as a missing file and the chooser is offered.
    const QFileInfo info(path);
    // A name of only spaces, a missing file or a folder all count as not named; only an existing
    // regular file is tried directly.
    const bool named = !name.trimmed().isEmpty() && info.exists() && !info.isDir();

    // A missing file is not read-only: it is chosen below instead. SQLite writes its journal beside
    // the file, so a write-protected folder makes every save fail too.
    if (named && (!services.isWritable(path) || !services.isWritable(info.absolutePath()))) {
        services.beep();
        const int answer = ShowMessageDialog(
            QStringLiteral("Formulierungshilfen-Datenbank schreibgeschützt!"),
            QStringLiteral("Formulierungshilfen-Datenbank ist schreibgeschützt! Änderungen in den Formulierungshilfen "
                           "und Kopfnotenkriterien (Gewichtungen) können nicht gesichert werden! ")
                // The old dialog broke the line with a CR; here the line end is LF, which Qt draws.
                + legacy::EndOfLine()
                + QStringLiteral("Soll das Programm jetzt beendet werden, damit Sie der Formulierungshilfen-Datenbank "
                                 "die notwendigen Schreib-/Leserechte geben können?"),
            QStringLiteral("Beenden"), QStringLiteral("Weiter"), QString(), nullptr);
        // 1 is the action button "Beenden". "Weiter" keeps going, and the protected file is still
        // connected below.
        if (answer == 1) {
            // Queued: the quit takes effect once the event loop runs, after start-up has finished.
            QMetaObject::invokeMethod(this, [this] { quitApplication(0); }, Qt::QueuedConnection);
        }
    }

    if (named) {
        // store() runs whether or not the connect worked, so the store never points at a replaced
        // object.
        QString why = connectLibrary(*pSentenceDB, path);
        store();
        if (why.isEmpty())
            return true;
        // Another library is chosen next, so trying this one again later is no advice here.
        if (pSentenceDB->failure() == SentenceDatabase::Failure::Busy)
            why = QStringLiteral("Ein anderes Programm benutzt die Datenbank gerade.");
        // A file that is there but cannot be used is said, then chosen anew like a missing one.
        m_lastOpenFailure = why;
        // chooserFollows is true because the chooser below opens next.
        showCannotOpen(path, why, true);
    }

    // Reached for a missing or empty name, or after the named file failed.
    const QString chosen = ChooseDB();
    // On cancel, pSentenceDB keeps the unconnected or failed object and the store stays bound to
    // it.
    if (chosen.isEmpty()) {
        store();
        return false;
    }
    const QString why = connectLibrary(*pSentenceDB, chosen);
    store();
    // A chosen file that fails is reported without offering a second chooser.
    if (!why.isEmpty()) {
        m_lastOpenFailure = why;
        showCannotOpen(chosen, why, false);
        return false;
    }
    // Only a library picked in the chooser is written to the settings; a named file that opened
    // leaves them as they were.
    if (pPrefs)
        pPrefs->SetSentencesDBName(storedDatabaseName(chosen));
    return true;
}

// Returns an empty text on success. Otherwise it returns the engine's failure text, or the schema
// mismatch after the file has been closed again so it is not left connected.
QString App::connectLibrary(SentenceDatabase& db, const QString& path)
{
    db.setDatabaseFile(path);
    if (!db.Connect())
        return db.failureText();
    // Another program's SQLite file opens fine but holds no sentence library.
    const QString mismatch = SentenceSchema::mismatch(db);
    if (!mismatch.isEmpty())
        db.Close();
    return mismatch;
}

void App::showCannotOpen(const QString& path, const QString& why, bool chooserFollows)
{
    QString text =
        QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden. ").arg(QDir::toNativeSeparators(path)) + why;
    // At start a cancelled chooser ends the program (nothing runs without a library).
    if (chooserFollows && pAppIsStartingUp)
        text += QStringLiteral(" Sie können eine andere Datenbank mit den Formulierungshilfen auswählen oder "
                               "abbrechen, um das Programm zu beenden.");
    else if (chooserFollows)
        text += QStringLiteral(" Bitte wählen Sie die Datenbank mit den Formulierungshilfen aus.");
    ShowOKDialog(QStringLiteral("Datenbank kann nicht geöffnet werden!"), text, QString());
}

// OpenSentenceDBwithName may itself show the chooser. If the chooser is cancelled, failure comes
// back empty because m_lastOpenFailure was cleared and never set.
bool App::reopenSentenceDBwithName(const QString& name, QString* failure)
{
    // The open database stays connected while the new one is tried, so a failure can hand it back.
    std::unique_ptr<SentenceDatabase> previous = std::move(pSentenceDB);
    if (OpenSentenceDBwithName(name)) {
        if (previous) {
            // The old library's pending changes are committed before it is closed; the object is
            // freed when previous leaves scope.
            previous->Commit();
            previous->Close();
        }
        return true;
    }
    // The cause as the teacher was told it at the opening, never the engine's own (English) text.
    if (failure)
        *failure = m_lastOpenFailure;
    // The newly made object is dropped and the old connection comes back, with the store rebound
    // to it.
    pSentenceDB = std::move(previous);
    store();
    return false;
}

QString App::storedDatabaseName(const QString& path)
{
    // A file chosen elsewhere keeps its folder: by name alone the next start would open another
    // file of that name in the application's folder (the bundled sample is named like the default).
    const QFileInfo file(path);
    const QFileInfo folder(applicationFolder());
    const QString fileFolder = file.dir().canonicalPath();
    // canonicalPath is empty for a folder that does not exist, so the plain absolute paths are
    // compared instead.
    const bool inApplicationFolder = fileFolder.isEmpty() ? file.absolutePath() == folder.absoluteFilePath()
                                                          : fileFolder == folder.canonicalFilePath();
    // Example: with the application in /opt/kv, /opt/kv/a.vqd is stored as "a.vqd" and
    // /home/t/a.vqd stays whole.
    return inApplicationFolder ? file.fileName() : file.absoluteFilePath();
}

QString App::ChooseDB()
{
    const QString folder = databaseChooserFolder();
    // The application folder is added as a second place only when it is not already the start
    // folder.
    QStringList places{folder};
    if (!places.contains(applicationFolder()))
        places.append(applicationFolder());
    return PlatformServices::current().chooseOpenFileIn(
        QStringLiteral("Datenbank auswählen..."), QStringLiteral("Bitte Datenbank mit den Formulierungshilfen auswählen"),
        FileTypes::filters({QStringLiteral("KVDoc/SentenceDB")}), folder, places);
}

QString App::databaseChooserFolder() const
{
    // The library tried last (open or not), else the one the settings name.
    QString library = pSentenceDB ? pSentenceDB->databaseFile() : QString();
    // Falls back to the settings name only when no file was tried yet.
    if (library.trimmed().isEmpty() && pPrefs && !pPrefs->pSentencesDBName.trimmed().isEmpty())
        library = databasePath(pPrefs->pSentencesDBName);
    const QFileInfo file(library);
    // A library whose folder is gone falls through to the application folder.
    if (!library.trimmed().isEmpty() && file.absoluteDir().exists())
        return file.absolutePath();
    return applicationFolder();
}

QString App::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Home is used when the platform gives no documents location or that location is not a folder.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString App::pupilDocumentFolder(const QString& windowFile) const
{
    // The window's own file comes first, then the last pupil folder used, then the documents
    // folder.
    if (!windowFile.isEmpty() && QFileInfo(windowFile).absoluteDir().exists())
        return QFileInfo(windowFile).absolutePath();
    if (!m_lastPupilFolder.isEmpty() && QFileInfo(m_lastPupilFolder).isDir())
        return m_lastPupilFolder;
    return documentsFolder();
}

void App::notePupilDocument(const QString& path)
{
    // An empty path leaves the remembered folder unchanged.
    if (!path.isEmpty())
        m_lastPupilFolder = QFileInfo(path).absolutePath();
}

bool App::CreateDB(const QString& path, bool createNew, bool withSaetze, bool withStandardsaetze,
                   bool withKopfnotensaetze)
{
    // A bare name is created in the application folder; the three flags choose which sentence
    // tables are filled.
    std::unique_ptr<SentenceDatabase> db = SentenceSchema::createDatabase(
        databasePath(path), createNew, withSaetze, withStandardsaetze, withKopfnotensaetze, messageBox);
    // On failure pSentenceDB is left untouched; the caller may already have closed it.
    if (!db)
        return false;
    pSentenceDB = std::move(db);
    store();
    return true;
}

// ---- text import ----------------------------------------------------------------------------

bool App::InsertDBRec(const QString& Oberkategorie, const QString& Kategorie, const QString& Subkategorie, int Note,
                      int Startklasse, int Endklasse, int Nr, const QString& Sentences, const QString& DuSentences)
{
    // Each insert makes a short-lived SentenceImport over the current library and fails when there
    // is none.
    if (!pSentenceDB)
        return false;
    SentenceImport import(*pSentenceDB, messageBox);
    return import.InsertDBRec(Oberkategorie, Kategorie, Subkategorie, Note, Startklasse, Endklasse, Nr, Sentences,
                              DuSentences);
}

bool App::InsertStdDBRec(const QString& Kategorie, int Katnr, int Satznr, int Appendixnr, const QString& Sentence)
{
    if (!pSentenceDB)
        return false;
    SentenceImport import(*pSentenceDB, messageBox);
    return import.InsertStdDBRec(Kategorie, Katnr, Satznr, Appendixnr, Sentence);
}

bool App::InsertKopfnotenDBRec(const QString& Kategorie, const QString& Unterkategorie, int Satzgruppennr,
                               int Satznr, const QString& Satz, const QString& DuSatz, const QString& Aenderbar)
{
    if (!pSentenceDB)
        return false;
    SentenceImport import(*pSentenceDB, messageBox);
    return import.InsertKopfnotenDBRec(Kategorie, Unterkategorie, Satzgruppennr, Satznr, Satz, DuSatz, Aenderbar);
}

bool App::ImportSentencesFromTabDelimFile()
{
    PlatformServices& services = PlatformServices::current();
    const int answer = ShowMessageDialog(
        QStringLiteral("Alte Datenbank löschen?"),
        QStringLiteral("Soll die bestehende Datenbank gelöscht und eine neue Fassung erzeugt werden? Oder soll die "
                       "alte Datenbank weiterverwendet und um die Kopfnotensätze ergänzt werden?"),
        QStringLiteral("Löschen und neue"), QStringLiteral("Alte ergänzen"), QStringLiteral("Abbrechen"), nullptr);
    // -1 is the cancel button, and nothing has been changed at that point.
    if (answer == -1)
        return false;
    // 1 is "Löschen und neue": it rebuilds all tables. "Alte ergänzen" keeps the file and adds
    // only the Kopfnoten sentences.
    const bool fresh = answer == 1;

    // Closed before CreateDB replaces the object, including on the path that only adds to the old
    // file.
    if (pSentenceDB)
        pSentenceDB->Close();
    if (!CreateDB(QStringLiteral("Formulierungshilfen.vqd"), fresh, fresh, fresh, true)) {
        messageBox(QStringLiteral("Database not created"));
        // The other windows expect an open library: go back to the one the settings name.
        const QString name = pPrefs ? pPrefs->pSentencesDBName : QStringLiteral("Formulierungshilfen.vqd");
        // Other windows need an open library; if even the settings' library cannot be opened, the
        // program ends with code 1.
        if (!OpenSentenceDBwithName(name)) {
            messageBox(QStringLiteral("Formulierungshilfen nicht gefunden!"));
            QMetaObject::invokeMethod(this, [this] { quitApplication(1); }, Qt::QueuedConnection);
        }
        return false;
    }

    SentenceImport import(*pSentenceDB, messageBox);
    const QStringList filters = FileTypes::filters({QStringLiteral("application/text")});
    const QString title = QStringLiteral("Texttabelle öffnen...");
    // A chosen file's lines; nothing for a cancelled chooser or an unreadable file (said so).
    const auto chooseLines = [&](const QString& prompt, bool* chosenOut) -> std::optional<QStringList> {
        // chosenOut separates a cancelled chooser from a chosen file that could not be read; both
        // return nullopt.
        const QString path = services.chooseOpenFile(title, prompt, filters);
        if (chosenOut)
            *chosenOut = !path.isEmpty();
        if (path.isEmpty())
            return std::nullopt;
        QString why;
        std::optional<QStringList> lines = SentenceImport::readLines(path, &why);
        if (!lines)
            messageBox(SentenceImport::unreadableMessage(path, why));
        return lines;
    };

    if (fresh) {
        bool blocksChosen = false;
        const std::optional<QStringList> blockLines =
            chooseLines(QStringLiteral("Bitte wählen Sie das Textdokument mit den Formulierungshilfen aus:"),
                        &blocksChosen);
        // Cancelling the block file skips the standard file too. An unreadable block file still
        // asks for the standard file.
        if (blocksChosen) {
            if (blockLines)
                messageBox(SentenceImport::blocksCompleteMessage(import.importSentenceBlocks(*blockLines)));
            const std::optional<QStringList> stdLines =
                chooseLines(QStringLiteral("Bitte wählen Sie das Textdokument mit den Standardformulierungen aus:"),
                            nullptr);
            // A cancelled or unreadable standard file is still reported, with a count of 0.
            const int count = stdLines ? import.importStandardSentences(*stdLines) : 0;
            messageBox(SentenceImport::standardCompleteMessage(count));
        }
    }

    // Asked in both modes, since the Kopfnoten sentences are the part every import adds.
    const std::optional<QStringList> gradeLines =
        chooseLines(QStringLiteral("Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:"), nullptr);
    if (gradeLines)
        import.importKopfnoten(*gradeLines);

    // The library is closed and the end is queued whether or not any file was read, so the method
    // always returns false.
    pSentenceDB->Close();
    messageBox(QStringLiteral("Das Programm wird nun beendet und kann neu gestartet werden!"));
    QMetaObject::invokeMethod(this, [this] { quitApplication(0); }, Qt::QueuedConnection);
    return false;
}

// ---- queries and updates --------------------------------------------------------------------

bool App::lastReadFailed()
{
    // Read-failure state comes from the store's last read, not from this App.
    return store().readFailed();
}

QString App::lastReadFailureText()
{
    return store().readFailureText();
}

QString App::lastReadFailureAdvice()
{
    if (!store().readFailed())
        return {};
    const QString file = pSentenceDB ? pSentenceDB->databaseFile() : QString();
    // With no file at all, the advice is to choose one rather than to replace one.
    if (file.isEmpty())
        return QStringLiteral(" Bitte wählen Sie unter „Voreinstellungen“ eine Datenbank mit den Formulierungshilfen "
                              "aus.");
    // Another program holds the file only for a moment.
    if (pSentenceDB->isConnected() && pSentenceDB->failure() == SentenceDatabase::Failure::Busy)
        return {};
    return QStringLiteral(" Bitte wählen Sie unter „Voreinstellungen“ statt „%1“ eine andere Datenbank mit den "
                          "Formulierungshilfen aus.")
        .arg(QDir::toNativeSeparators(file));
}

// The status methods give -1 for a failed read and keep the lists they fill as they were.
int App::GetCategories(const QString& classText)
{
    const SentenceStore::CategoryLists lists = store().GetCategories(classText);
    if (store().readFailed())
        return -1;
    pKVCategories = lists.criteria;
    pKVCategoriesSuperCat = lists.superCategories;
    return 0;
}

int App::GetSuperCategories(const QString& classText)
{
    const QString list = store().GetSuperCategories(classText);
    if (store().readFailed())
        return -1;
    pKVSuperCategories = list;
    return 0;
}

// These forwarders return the store's text only; callers learn of a failed read through
// lastReadFailed.
QString App::GetMainCats(const QString& classText, const QString& superCategory)
{
    return store().GetMainCats(classText, superCategory);
}

QString App::GetSubCats(const QString& classText, const QString& superCategory, const QString& category)
{
    return store().GetSubCats(classText, superCategory, category);
}

QString App::GetSubCatSections(const QString& classText, const QString& superCategory, const QString& category,
                               const QString& subCategory)
{
    return store().GetSubCatSections(classText, superCategory, category, subCategory);
}

QString App::GetSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu, bool numbered)
{
    return store().GetSentences2Category(criterionAndLevel, classNo, useDu, numbered);
}

QString App::GetSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                                   const QString& level, int classNo, bool useDu, bool numbered)
{
    return store().GetSentences2Category(superCategory, category, subCategory, level, classNo, useDu, numbered);
}

QString App::GetSentences2CatNumber(int number, const QString& classText, bool useDu)
{
    return store().GetSentences2CatNumber(number, classText, useDu);
}

SentenceStore::BlockWrite App::PutSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu,
                                                     const QByteArray& loaded, const QString& text)
{
    // loaded is passed so the store writes only if the block is still as it was read. Any failure
    // is returned to the caller without a message here.
    return store().putSentencesIfUnchanged(criterionAndLevel, classNo, useDu, loaded, text);
}

SentenceStore::BlockWrite App::PutSentences2Category(const QString& superCategory, const QString& category,
                                                     const QString& subCategory, const QString& level, int classNo,
                                                     bool useDu, const QByteArray& loaded, const QString& text)
{
    return store().putSentencesIfUnchanged(superCategory, category, subCategory, level, classNo, useDu, loaded, text);
}

QString App::KV_formSentence(const QString& sentence, bool firstAlternative, const QString& firstName)
{
    return SentenceForming::KV_formSentence(sentence, firstAlternative, firstName);
}

QString App::KV_getPart(const QString& span, bool firstAlternative)
{
    return SentenceForming::KV_getPart(span, firstAlternative);
}

QString App::getSentence2Number(int block, int variant, const QString& classText, bool useDu)
{
    return store().getSentence2Number(block, variant, classText, useDu);
}

QString App::getSentences2NumList(const QString& numList, const QString& classText)
{
    // Without settings, the non-Du sentences are used.
    const bool du = pPrefs ? pPrefs->pUseDuSentences : false;
    return store().getSentences2NumList(numList, classText, du);
}

QString App::GetRandSentence2Category(const QString& superCategory, const QString& category,
                                      const QString& subCategory, const QString& level, int classNo, bool useDu)
{
    return store().GetRandSentence2Category(superCategory, category, subCategory, level, classNo, useDu);
}

int App::GetStdCategories()
{
    const QString list = store().GetStdCategories();
    if (store().readFailed())
        return -1;
    pStdKVCategories = list;
    return 0;
}

QString App::GetSentences2CategoryStd(const QString& category)
{
    return store().GetSentences2CategoryStd(category);
}

QString App::GetAppendices2StdSentences(const QString& category, int sentenceNo)
{
    return store().GetAppendices2StdSentences(category, sentenceNo);
}

QString App::GetKopfnotenMainCats()
{
    return store().GetKopfnotenMainCats();
}

QString App::GetKopfnotenSubCats(const QString& mainCategory)
{
    return store().GetKopfnotenSubCats(mainCategory);
}

QString App::getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isMale, bool useDu)
{
    return store().getKopfnotenSentence(sentenceGroup, rating, isMale, useDu);
}

SentenceStore::GroupHeadWrite App::PutGewicht2SGN(const QString& mainCategory, const QString& subCategory,
                                                  const QString& sentenceGroup, double loaded, double weight)
{
    const SentenceStore::GroupHeadWrite write =
        store().putGewichtIfUnchanged(mainCategory, subCategory, sentenceGroup, loaded, weight);
    // The failure is shown as an error box, and the result is still returned so the caller can
    // react as well.
    if (!write.failure.isEmpty())
        ShowMessageDialog(QStringLiteral("FEHLER"), write.failure, QStringLiteral("OK"), QString(), QString(), nullptr);
    return write;
}

SentenceStore::GroupHeadWrite App::PutSatz2SGN(const QString& mainCategory, const QString& subCategory,
                                               const QString& sentenceGroup, const QString& loaded, const QString& text)
{
    const SentenceStore::GroupHeadWrite write =
        store().putSatzIfUnchanged(mainCategory, subCategory, sentenceGroup, loaded, text);
    if (!write.failure.isEmpty())
        ShowMessageDialog(QStringLiteral("FEHLER"), write.failure, QStringLiteral("OK"), QString(), QString(), nullptr);
    return write;
}

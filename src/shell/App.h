#pragma once
#include "SentenceStore.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PreferencesClass;
class VersionInfo;
class SentenceDatabase;
class QAbstractButton;
class QTimer;
class QWidget;
class SentenceWindowLink;
class RatingWindowLink;
namespace RecoveryCopies {
struct Copy;
}
class SentenceListPrinterLink;

// The application object: one instance for the whole run, reached through App::instance().
// It owns the settings, the open sentence database, the version record, the start-up flags and
// the category lists the sentence window shows, and carries the store's queries under their
// historic names so every window asks the same object.
//
// The definition is split by concern:
//   App.cpp          creation, start-up, shutdown, application events, window closing
//   AppMenus.cpp     application menu handlers
//   AppMessages.cpp  message helpers, settings file load/save, product web page
//   AppStore.cpp     sentence database open/choose/create, queries, forming, import
//   AppTarget.cpp    target application choice, detection, link lock and text transfer
class App final : public QObject
{
    Q_OBJECT
public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    // The one instance; null before it was created and after it was destroyed.
    static App* instance();

    // The sentence window lives in a library above the shell; main() registers its accessor.
    using SentenceWindowAccessor = std::function<SentenceWindowLink*()>;
    static void setSentenceWindowAccessor(SentenceWindowAccessor accessor);
    // The sentence window (created on first use); null when no accessor is registered.
    SentenceWindowLink* sentenceWindow() const;

    // ---- fields -------------------------------------------------------------------------
    QString pKVAddr;
    QString pKVCategories;
    QString pTargetProcess;
    QString pTargetProcessCreator;
    std::unique_ptr<VersionInfo> pVersionInfo;
    std::unique_ptr<PreferencesClass> pPrefs;
    bool pIsStartingUp = false;
    bool pFirstLaunch = false;
    std::unique_ptr<SentenceDatabase> pSentenceDB;
    QString pStdKVCategories;
    bool pAppIsStartingUp = false;
    int mutex = 0;
    QString pKVSuperCategories;
    QString pKVMainCategories;
    QString pKVSubCategories;
    QString pKVSubCatSections;
    QString pKVCategoriesSuperCat;
    bool pAppIsQuitting = false;

    // ---- application events and quitting (App.cpp) --------------------------------------
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();
    void Event_Deactivate();
    void Event_OpenDocument(const QString& file);
    void DoQuit();
    // DoQuit for a quit signal: nobody may be there to answer, so a settings write that fails is only logged.
    void quitOnSignal();
    void DoCloseWindow();
    void TestMutex();
    void CloseMutex();

    // True while a quit asks the windows to close: the sentence window closes then instead of hiding.
    bool isQuitting() const { return m_quitInProgress; }
    // The quit itself: asks every visible window to close (front first); when all agree, closes the
    // database, runs Event_Close and ends the event loop with exitCode. False when a window refused.
    bool quitApplication(int exitCode = 0);
    // Whether the event loop was asked to end, and with which status.
    bool hasQuit() const { return m_hasQuit; }
    int exitCode() const { return m_exitCode; }
    // How the loop is ended; tests replace it (the default is QCoreApplication::exit).
    void setExitFunction(std::function<void(int)> exitFunction);
    // Closing the last visible window (the sentence window only hides) quits through quitApplication.
    void setQuitWhenNoWindowVisible(bool on);
    // A pupil document handed over (command line, second start); opened once start-up is over and a
    // rating window can be made.
    void openDocumentWhenReady(const QString& path);
    // What a later start handed over: its documents, or with none just the program to the front.
    void openHandedOver(const QStringList& paths);
    // The visible rating window showing the pupil document at path (compared as canonical paths), or null.
    RatingWindowLink* ratingWindowShowing(const QString& path) const;
    // Raises and activates the window that shows that document; false when none does.
    bool bringDocumentToFront(const QString& path);

    // Windows in front-to-back order (0 is the frontmost), as the desktop last activated them.
    QList<QWidget*> windowList() const;
    QWidget* frontWindow() const;

    // Windows of the libraries above the shell, registered by main() once they are built; until
    // then their menu items stay disabled and handed-over pupil documents wait.
    using RatingWindowFactory = std::function<RatingWindowLink*()>;
    static void setRatingWindowFactory(RatingWindowFactory factory);
    static bool hasRatingWindow();
    using WindowAccessor = std::function<QWidget*()>;
    static void setPrefsDialogAccessor(WindowAccessor accessor);
    static bool hasPrefsDialog();
    // The update check (fetch and dialog) lives above the shell; Search4Updates runs what main() registers.
    using UpdateCheck = std::function<void()>;
    static void setUpdateCheck(UpdateCheck check);
    static bool hasUpdateCheck();
    // True while an update check runs; no second one starts meanwhile.
    bool isUpdateCheckRunning() const { return m_updateCheckRunning; }
    // The sentence-list printer: the accessor returns its one window, made when there is none.
    using SentenceListPrinterAccessor = std::function<SentenceListPrinterLink*()>;
    static void setSentenceListPrinterAccessor(SentenceListPrinterAccessor accessor);
    static bool hasSentenceListPrinter();
    // Null when no printer is registered.
    static SentenceListPrinterLink* sentenceListPrinter();

    // ---- application menu handlers (AppMenus.cpp) ---------------------------------------
    bool _AboutMenuItem_Action();
    bool _EditPrefsMenuItem_Action();
    bool _AppleWWWSupport_Action();
    bool _FileImportTabText_Action();
    bool _FileQuit_Action();
    bool _Search4UpdatesItem_Action();
    bool _kFileMenuSNew_Action();
    bool _kFileMenuSchueleroeffnen_Action();
    bool _kFileMenuFormulierungshilfenoeffnen_Action();
    bool _kFileMenuClose_Action();
    // Offers a menu command to App's handler of that item; false when App has none or it said so.
    bool runMenuHandler(const QString& itemName, bool* handled = nullptr);
    bool hasMenuHandler(const QString& itemName) const;

    // ---- messages, settings file, web page (AppMessages.cpp) -----------------------------
    // Stands on parent's window; without one on the active window.
    void ShowOKDialog(const QString& header, const QString& text, const QString& caption, QWidget* parent = nullptr);
    void ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption);
    int ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                          const QString& alternateCaption, const QString& cancelCaption, QWidget* parent);
    // A recovery copy could not be written (cause, German): told once per run, as every later copy
    // would fail alike, and the teacher can go on working and saving. Told by a notice inside every
    // rating window, which takes no key and holds up no other program.
    void tellRecoveryCopiesFail(const QString& cause);
    // The notice's text while it stands (told and not closed), for a rating window opened meanwhile;
    // empty otherwise.
    QString recoveryCopiesNotice() const;
    // The teacher closed the notice in one window: it goes from all and does not come back.
    void closeRecoveryCopiesNotice();
    // Reads the preferences file; a file that is there but cannot be read is told, and the defaults are used.
    std::unique_ptr<PreferencesClass> ReadPrefs();
    // Writes the preferences file; false with the reason in errorText when it could not be written
    // (the old file stays). Without a preferences folder there is nothing to write.
    bool SavePrefs(const PreferencesClass& prefs, QString* errorText = nullptr);
    // The preferences file's path, for messages; empty when there is no preferences folder.
    static QString preferencesFile();
    void ShowVTZhomepage();
    void Search4Updates();

    // ---- sentence store (AppStore.cpp) ---------------------------------------------------
    // The store object working on pSentenceDB (it follows every replacement of the database).
    SentenceStore& store();
    // The folder a bare database name refers to: the executable's folder.
    static QString applicationFolder();

    // Whether the store's last read failed (locked, damaged, no database), and why, in German.
    // A failed read is never an empty result: the lists keep what they show.
    bool lastReadFailed();
    QString lastReadFailureText();
    // What the teacher can do about it, a sentence with a leading blank: choose another library
    // under "Voreinstellungen", naming the file; empty when the cause itself says (wait a moment).
    QString lastReadFailureAdvice();

    bool OpenSentenceDBwithName(const QString& name);
    // Opens the named database on a connection of its own and only then lets the open one go; when
    // it cannot be opened the open database stays in use and failure (if given) gets the reason.
    bool reopenSentenceDBwithName(const QString& name, QString* failure = nullptr);
    // How the settings keep a database file: the bare name in the application's folder (where a
    // bare name points), else the full path.
    static QString storedDatabaseName(const QString& path);
    // The chosen file's path, or the empty text when the teacher cancels.
    QString ChooseDB();
    // Where the library chooser opens: the folder of the current library, else the program's folder.
    QString databaseChooserFolder() const;
    // Where a pupil-document chooser opens: the folder of the window's document, else the folder of
    // the pupil document last opened or saved in this run, else the documents folder (else home).
    QString pupilDocumentFolder(const QString& windowFile = QString()) const;
    static QString documentsFolder();
    // Notes the folder of a pupil document opened or saved.
    void notePupilDocument(const QString& path);
    bool CreateDB(const QString& path, bool createNew, bool withSaetze, bool withStandardsaetze,
                  bool withKopfnotensaetze);
    bool ImportSentencesFromTabDelimFile();
    bool InsertDBRec(const QString& Oberkategorie, const QString& Kategorie, const QString& Subkategorie, int Note,
                     int Startklasse, int Endklasse, int Nr, const QString& Sentences, const QString& DuSentences);
    bool InsertStdDBRec(const QString& Kategorie, int Katnr, int Satznr, int Appendixnr, const QString& Sentence);
    bool InsertKopfnotenDBRec(const QString& Kategorie, const QString& Unterkategorie, int Satzgruppennr,
                              int Satznr, const QString& Satz, const QString& DuSatz, const QString& Aenderbar);

    int GetCategories(const QString& classText);
    int GetSuperCategories(const QString& classText);
    QString GetMainCats(const QString& classText, const QString& superCategory);
    QString GetSubCats(const QString& classText, const QString& superCategory, const QString& category);
    QString GetSubCatSections(const QString& classText, const QString& superCategory, const QString& category,
                              const QString& subCategory);

    QString GetSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu, bool numbered);
    QString GetSentences2Category(const QString& superCategory, const QString& category,
                                  const QString& subCategory, const QString& level, int classNo, bool useDu,
                                  bool numbered);
    QString GetSentences2CatNumber(int number, const QString& classText, bool useDu);
    // Both write a block only while it still holds loaded (what the list's read of it found,
    // SentenceStore::lastBlockStored), so a save never undoes one made meanwhile elsewhere.
    SentenceStore::BlockWrite PutSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu,
                                                    const QByteArray& loaded, const QString& text);
    SentenceStore::BlockWrite PutSentences2Category(const QString& superCategory, const QString& category,
                                                    const QString& subCategory, const QString& level, int classNo,
                                                    bool useDu, const QByteArray& loaded, const QString& text);

    QString KV_formSentence(const QString& sentence, bool firstAlternative, const QString& firstName);
    QString KV_getPart(const QString& span, bool firstAlternative);

    QString getSentence2Number(int block, int variant, const QString& classText, bool useDu);
    QString getSentences2NumList(const QString& numList, const QString& classText);
    QString GetRandSentence2Category(const QString& superCategory, const QString& category,
                                     const QString& subCategory, const QString& level, int classNo, bool useDu);

    int GetStdCategories();
    QString GetSentences2CategoryStd(const QString& category);
    QString GetAppendices2StdSentences(const QString& category, int sentenceNo);

    QString GetKopfnotenMainCats();
    QString GetKopfnotenSubCats(const QString& mainCategory);
    QString getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isMale, bool useDu);
    // Both write only while the criterion row still holds loaded (what was read of it); a failure
    // has been shown as "FEHLER", a change made meanwhile is left to the caller to tell.
    SentenceStore::GroupHeadWrite PutGewicht2SGN(const QString& mainCategory, const QString& subCategory,
                                                 const QString& sentenceGroup, double loaded, double weight);
    SentenceStore::GroupHeadWrite PutSatz2SGN(const QString& mainCategory, const QString& subCategory,
                                              const QString& sentenceGroup, const QString& loaded, const QString& text);

    // ---- target application (AppTarget.cpp) ---------------------------------------------
    // from: the window the transfer came from; the boxes of the transfer stand on it.
    int TransferSentence(const QString& text, QWidget* from = nullptr);
    void setTargetProcessName();
    bool SelectTargetApp(QWidget* from = nullptr);
    bool chooseTargetProcessNameAndCreator(QString& name, QString& creator);
    void ToggleLinkLock();
    void SetLinkLock(QAbstractButton* button, bool locked);
    // Shows the lock state on every lock button: the sentence window's and each rating window's.
    void showLinkLockEverywhere(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    void openPendingDocuments();
    // Pupils a killed run left in the recovery folder: restored into rating windows or deleted
    // (AppRecovery.cpp, with showRecoveryCopy).
    void offerRecoveryCopies();
    // Shows a window that took a copy; the window already showing the copy's document gives way.
    void showRecoveryCopy(const RecoveryCopies::Copy& copy, const QString& names, RatingWindowLink* window);
    void checkVisibleWindows();
    void closeDatabase();
    // A settings write at quit that failed is told, unless nobody may be there to read it.
    void tellSettingsNotSavedAtQuit();
    // Connects db to path and checks its tables; empty on success, else why not (German).
    QString connectLibrary(SentenceDatabase& db, const QString& path);
    void showCannotOpen(const QString& path, const QString& why, bool chooserFollows);
    QString m_lastOpenFailure; // why the last OpenSentenceDBwithName failed, as the teacher was told
    QString m_lastPupilFolder; // the folder of the pupil document last opened or saved
    QList<QPointer<QWidget>> m_windowOrder;
    QPointer<QWidget> m_sentenceWidget;
    QStringList m_pendingDocuments;
    QStringList m_documentsOpening; // canonical paths whose window is reading them right now
    std::function<void(int)> m_exitFunction;
    Qt::ApplicationState m_lastState = Qt::ApplicationInactive;
    bool m_quitInProgress = false;
    bool m_hasQuit = false;
    bool m_closeEventDone = false;
    bool m_quitOnSignal = false;
    bool m_settingsSavedAtClose = true;
    bool m_recoveryCopiesFailTold = false;
    QString m_recoveryCopiesNotice;   // while the notice stands
    // Every rating window shows the notice as it stands now, or none.
    void showRecoveryCopiesNotice() const;
    QString m_settingsFailureAtClose; // why the settings write at quit failed
    bool m_startupDone = false;
    bool m_quitWhenNoWindowVisible = false;
    bool m_visibilityCheckPending = false;
    int m_exitCode = 0;
    static RatingWindowFactory s_ratingWindowFactory;
    static WindowAccessor s_prefsDialogAccessor;
    static UpdateCheck s_updateCheck;
    bool m_updateCheckRunning = false;
    static SentenceListPrinterAccessor s_sentenceListPrinterAccessor;

    // target link (AppTarget.cpp): detection rests while our own transfer fronts the target
    void askForTargetApp(QWidget* from);
    bool m_targetTransferRunning = false;
    qint64 m_targetDetectionResumesAt = 0;
    bool m_onlySomeProgramsExplained = false;

    static App* s_instance;
    static SentenceWindowAccessor s_sentenceWindowAccessor;
    std::unique_ptr<SentenceStore> m_store;
};

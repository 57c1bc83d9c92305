#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class PreferencesClass;
class VersionInfo;
class SentenceDatabase;
class SentenceStore;
class QAbstractButton;
class QWidget;
class SentenceWindowLink;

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
    void DoCloseWindow();
    void TestMutex();
    void CloseMutex();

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

    // ---- messages, settings file, web page (AppMessages.cpp) -----------------------------
    void ShowOKDialog(const QString& header, const QString& text, const QString& caption);
    void ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption);
    int ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                          const QString& alternateCaption, const QString& cancelCaption, QWidget* parent);
    std::unique_ptr<PreferencesClass> ReadPrefs();
    void SavePrefs(const PreferencesClass& prefs);
    void ShowVTZhomepage();
    void Search4Updates();

    // ---- sentence store (AppStore.cpp) ---------------------------------------------------
    // The store object working on pSentenceDB; created with the database.
    SentenceStore& store();

    bool OpenSentenceDBwithName(const QString& name);
    QString ChooseDB();
    bool CreateDB(const QString& name, bool createNew, bool createSaetze, bool createStandardsaetze,
                  bool createKopfnotensaetze);
    bool ImportSentencesFromTabDelimFile();
    bool InsertDBRec(const QString& superCategory, const QString& category, const QString& subCategory,
                     int startClass, int endClass, int note, int nr, const QString& sentences,
                     const QString& duSentences);
    bool InsertStdDBRec(const QString& category, int sentenceNo, int appendixNo, int kind, const QString& text);
    bool InsertKopfnotenDBRec(const QString& mainCategory, const QString& subCategory, int sentenceGroup,
                              int sentenceNo, const QString& sentence, const QString& duSentence,
                              const QString& changeable);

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
    void PutSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu, const QString& text);
    // Returns whether exactly one block was written.
    bool PutSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                               const QString& level, int classNo, bool useDu, const QString& text);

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
    QString getKopfnotenSentence(const QString& sentenceGroup, int rating, bool useDu, bool unused);
    void PutGewicht2SGN(const QString& mainCategory, const QString& subCategory, const QString& sentenceGroup,
                        double weight);
    void PutSatz2SGN(const QString& mainCategory, const QString& subCategory, const QString& sentenceGroup,
                     const QString& text);

    // ---- target application (AppTarget.cpp) ---------------------------------------------
    int TransferSentence(const QString& text);
    void setTargetProcessName();
    bool SelectTargetApp();
    bool chooseTargetProcessNameAndCreator(QString& name, QString& creator);
    void ToggleLinkLock();
    void SetLinkLock(QAbstractButton* button, bool locked);

private:
    static App* s_instance;
    static SentenceWindowAccessor s_sentenceWindowAccessor;
    std::unique_ptr<SentenceStore> m_store;
};

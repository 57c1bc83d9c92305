#pragma once
#include "FormScale.h"
#include "MenuCommandHandler.h"
#include "SentenceWindowLink.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <optional>

namespace Ui {
class SentenceWindow;
}
class QFont;
class KVListBox;
class QListWidgetItem;
class QPainter;
class QTimer;
class QWidget;
class Anchoring;

// The sentence window: pupil fields at the top, five pages of ways to find a sentence, and the
// transfer row at the foot. One instance for the whole run (instance()); closing only hides it.
//
// The definition is split by concern:
//   SentenceWindow.cpp             frame: creation, layout, fonts, window events, menu handlers
//   SentenceWindowPupil.cpp        first name, sex and class; getters of the pupil fields
//   SentenceWindowCascade.cpp      class change, category cascade, sentence list
//   SentenceWindowLegacyPopups.cpp the hidden criterion and level pop-ups
//   SentenceWindowEditing.cpp      edit mode of the sentence list, saving, actions menu
//   SentenceWindowNumbers.cpp      number entry and number list
//   SentenceWindowOrienting.cpp    orienting draft
//   SentenceWindowStandard.cpp     standard form
//   SentenceWindowTransfer.cpp     transfer text, transfer and lock buttons
class SentenceWindow final : public QMainWindow, public MenuCommandHandler, public SentenceWindowLink
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SentenceWindow)
public:
    // The one window, created (and opened) on first use.
    static SentenceWindow* instance();
    // Whether the window exists, without creating it.
    static bool exists();
    ~SentenceWindow() override;

    // The block the sentence list shows, as recorded by the last fill; a save goes to this block.
    struct BlockKey {
        QString superCategory;
        QString category;
        QString subCategory;
        QString level;
        int classNo = 0;
        bool useDu = false;
        bool valid = false; // false: the rows belong to no block that may be written to
        QByteArray loaded;  // the block's column as read for the list: a save must find it unchanged
        QString library;    // the library file the rows were read from
    };
    const BlockKey& shownBlock() const { return m_shownBlock; }

    // ---- fields ---------------------------------------------------------------------------
    QString pCurrCategory;
    QString pCurrCatSection;
    int pCurrClass = 0;
    bool pCurrUseDu = false;
    bool pHasDirtyCell = false;
    bool pOrientingListBoxNeedsUpdate = false;

    // ---- SentenceWindowLink / MenuCommandHandler -------------------------------------------
    QWidget* widget() override { return this; }
    bool getContent(int classNo) override;
    void ShowTargetProcessName() override;
    void ShowBusyGettingTargetName() override;
    void UpdateListFont() override;
    bool handleMenuCommand(const QString& itemName) override;
    void enableMenuItems() override;

    // ---- window events and menu handlers (SentenceWindow.cpp) ------------------------------
    void Event_Open();
    void Event_Close();
    bool _TransferMenuItem_Action();
    bool _PrintSentenceListItem_Action();
    bool _kFileMenuClose_Action();

    // ---- pupil fields (SentenceWindowPupil.cpp) ---------------------------------------------
    QString getName() const;
    QString getSex() const;
    QString getClass() const;
    void setClassPopUp(int classNo);
    // The stored last class, brought into 1..10 (a hand-edited preferences file may hold anything).
    static int storedLastClass();

    // ---- class change, cascade and sentence list (SentenceWindowCascade.cpp) ---------------
    void InitSuperCatList();
    void InitMainCatList();
    void InitSubCatList();
    void InitSubCatSectionList();
    void InitSentenceList(const QString& text);
    void FillSentenceListBox(const QString& superCategory, const QString& category, const QString& subCategory,
                             const QString& level, bool useDu);
    void updateSentenceFromList();
    void sentenceDoubleClick();
    QString getCurrSuperCategory() const;
    QString getCurrMainCategory() const;
    QString getCurrSubCategory() const;
    QString getCurrSection() const;
    void SetListFont(const QString& fontName, int fontSize);
    // The pupil's form of a template (sex, first name).
    QString formForPupil(const QString& text) const;

    // ---- hidden legacy pop-ups (SentenceWindowLegacyPopups.cpp) -----------------------------
    void InitCategoriesPopUp();
    void FillSentenceListBox();
    QString getCategory() const;
    QString getSection() const;

    // ---- editing (SentenceWindowEditing.cpp) ------------------------------------------------
    bool IsSentenceListEditable() const;
    void SetSentenceListEditable(bool editable);
    void SaveSentences();
    QString GetSentenceListBoxText() const;
    void InitActionsMenuItems();
    // Completes a cell edit still open in the sentence list, which saves it to the block the list
    // was filled from. Whatever is about to replace the database calls it first.
    void savePendingSentenceEdit();
    // The file of the library open now; empty when none is.
    static QString openLibraryFile();

    // ---- numbers (SentenceWindowNumbers.cpp) ------------------------------------------------
    void updateSentence2Number();
    int getCatNo() const;
    int getSubNo() const;

    // ---- orienting draft (SentenceWindowOrienting.cpp) ---------------------------------------
    void InitOrientingListBox();
    QString doOrientingListSentences();

    // ---- standard form (SentenceWindowStandard.cpp) ------------------------------------------
    void InitStdCategoriesPopUp();
    void FillSentenceListBoxStd();
    QString getCategoryStd() const;
    void FillSentenceListBoxStdAppendix();
    QString formCompleteStdSentence();
    void FillCompleteStdSentence(const QString& text);
    QString GetCompleteStdSentence() const;

    // ---- transfer (SentenceWindowTransfer.cpp) -----------------------------------------------
    void DoTransfer();
    QString GetTransferSentence();

protected:
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // Frame
    void TabPanel1_Change();
    void ClipReadyTimer_Action();
    // Pupil fields
    void PrenameEditField_TextChange();
    void SexPopupMenu_Change();
    void ClassesPopupMenu_Change();
    // Cascade and sentence list
    void SuperCatListBox_Change();
    void MainCatListBox_Change();
    void SubCatListBox_Change();
    void SubCatSectionListBox_Change();
    void SentenceListBox_Change();
    void SentenceListBox_SelectedRowClicked();
    void SentenceListBox_DoubleClick();
    // Hidden pop-ups
    void CategoriesPopupMenu_Change();
    void CatSectionPopupMenu_Change();
    // Editing
    void ActionsButton_Open();
    void ActionsButton_Action(const QString& item);
    void SentenceListBox_CellGotFocus(int row, int column);
    void SentenceListBox_CellTextChange(int row, int column);
    void SentenceListBox_CellAction(int row, int column);
    // Numbers
    bool CatNoEditField_KeyDown(const QString& key);
    void CatNoEditField_TextChange();
    bool SubNoEditField_KeyDown(const QString& key);
    void SubNoEditField_LostFocus();
    void SubNoEditField_TextChange();
    bool NumListEditField_KeyDown(const QString& key);
    void LittleArrows1_Up();
    void LittleArrows1_Down();
    // Standard form
    void StdCategoriesPopupMenu_Change();
    void StandardSentencesListBox_Change();
    void StandardAppendicesListBox_Change();
    void StandardSentencesListBox_DoubleClick(QListWidgetItem* item);
    void StandardAppendicesListBox_DoubleClick(QListWidgetItem* item);
    // Orienting draft
    bool OrientingListBox_KeyDown(const QString& key);
    void OrientingListBox_CellTextChange(int row, int column);
    void OrientingListBox_CellLostFocus(int row, int column);
    // Transfer
    void TransferNumListButton_Action();
    void LockBevelButton_Action();

private:
    SentenceWindow();
    // Control creation: form, fonts, scale, anchoring, then the handlers of each concern.
    void CreateControls();
    void scaleToScreen();
    void settleTabPages();
    void fitRowsToFonts();
    void connectPupilFields();
    void connectCascade();
    void connectLegacyPopups();
    void connectEditing();
    void connectNumbers();
    void connectOrienting();
    void connectStandard();
    // Orienting draft: one build of the table; false when the window went away meanwhile.
    bool buildOrientingListBox();
    bool OrientingListBox_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column);
    void validateOrientingLevel(int row, int column);
    // Standard form: the dragged text of a row (both lists).
    bool StandardSentencesListBox_DragRow(QString& dragText, int row);
    bool StandardAppendicesListBox_DragRow(QString& dragText, int row);
    void clearStandardForm();
    void connectTransfer();
    // The controls' open handlers, in creation order.
    void openControls();
    void SexPopupMenu_Open();
    void ClassesPopupMenu_Open();
    void CatSectionPopupMenu_Open();
    void LockBevelButton_Open();

    // Number entry: the lookup, with the "Nummer ungültig!" sheet at once (arrows, program), once
    // the teacher has typed the number (she leaves the field or presses Return or Enter), or
    // (pupil fields, class, database or Du form changed) as a mark in the fields alone.
    enum class NumberSheet { Now, AfterTyping, MarkOnly };
    void lookUpNumber(NumberSheet when);
    void markNumberFields(const QString& problem);
    QPalette m_plainNumberPalette;
    QPalette m_markedNumberPalette;
    void showPendingNumberSheet();
    void numberTypingEnded();

    // Empties the lists below a category list that has no selection, and the sentence list.
    void clearBelow(int level);
    void clearSentenceList();
    // A read of the library failed: the lists above keep what they show, the sentence list says so
    // and names no block, so nothing can be saved from it.
    void showReadFailure();
    static QString readFailureNotice();
    QString m_readFailureNotice; // the notice on show in the sentence list, empty otherwise
    int m_contentClass = 0;      // the class whose categories the lists show, 0 before the first read
    // A category list's read failed: its selection goes back to the row the lists below show.
    void categoryReadFailed(KVListBox* list, int level);
    QHash<const KVListBox*, int> m_cascadeShownRow; // per category list: the row the lists below belong to
    // The transfer field's sentences: the variants they were picked as, with the block and row (as
    // stored, notices not counted) each came from and what stood before it (nothing, or the blank
    // of a collecting click). A variant changes only by an edit of its own row in this window,
    // never by what a list shows or by the other form. The field's words are formed from
    // formedFrom: the variant, or its counterpart in the form chosen when formedInDu was set.
    struct FieldSentence
    {
        BlockKey block;
        int row = -1;
        QString variant;
        QString separator;
        bool formedInDu = false;
        QString formedFrom;
    };
    QList<FieldSentence> m_fieldSentences;
    // The block on show was saved from edit mode: before and after are its text as stored before
    // and as written.
    void followSavedRows(const QString& before, const QString& after);
    QString m_fieldFormed;            // the field's text as the program last put it there
    bool m_fieldHasTypedText = false; // typed text stands in front of collected sentences
    QString variantInForm(const FieldSentence& sentence, bool useDu) const;
    // The row of the block a row of the sentence list stands for: the notices above it are no rows.
    int storedRow(int listRow) const;
    // Whom the field's text stands for: the pupil (and form) it was formed or, changed by hand,
    // kept for. Text changed by hand is asked about before it stands for anyone else.
    struct FieldPupil
    {
        QString name;
        QString sex;
        bool useDu = false;
        bool operator==(const FieldPupil&) const = default;
    };
    FieldPupil shownPupil() const;
    FieldPupil m_fieldPupil;
    // Ask: text changed by hand for another pupil is asked about now. Later: the teacher is still
    // typing the first name or the sex; it is asked about once the field is left or the text
    // transferred.
    enum class HandEdited { Ask, Later };
    void reformTransferField(HandEdited handEdited = HandEdited::Ask);
    bool fieldWaitsForAnswer() const;
    bool fieldChangedByHand() const;
    void askAboutFieldChangedByHand();
    void pupilFieldLeft();
    bool m_sexTyped = false; // the sex change now arriving comes from a key
    // What the teacher chose in the lists, by text, while the class shown is loaded again.
    struct KeptChoices
    {
        QString superCategory;
        QString category;
        QString subCategory;
        QString level;
        QString stdCategory;
        QString stdSentence;
        QString stdAppendix;
    };
    KeptChoices currentChoices() const;
    KeptChoices m_keptChoices;
    // The orienting table was built from the lists App holds now, for this class and library.
    bool orientingTableCurrent() const;
    QString orientingSourceKey() const;
    QString m_orientingBuiltFrom;
    // The text the page hands on; none when it could not be read (the teacher was told).
    std::optional<QString> transferText();

    std::optional<QPoint> m_hiddenAt; // where the window's inside stood when it was hidden
    Ui::SentenceWindow* m_ui;
    QTimer* m_clipReadyTimer = nullptr;
    Anchoring* m_anchoring = nullptr;
    BlockKey m_shownBlock;
    FormScale m_scale; // designed points to this screen's pixels and fonts
    // The orienting table is being built (the build lets events run); a request that came in
    // meanwhile is kept and run once the build is done.
    bool m_orientingBuildRunning = false;
    bool m_orientingBuildPending = false;
    // The number whose sheet was shown: re-forming for the pupil does not show it again.
    struct NumberKey
    {
        int block = 0;
        int variant = 0;
        QString classText;
        bool useDu = false;
        bool operator==(const NumberKey&) const = default;
    };
    struct PendingNumberSheet
    {
        NumberKey key;
        QString header;
        QString message;
    };
    std::optional<NumberKey> m_numberSheetShownFor;
    std::optional<PendingNumberSheet> m_pendingNumberSheet;
    QTimer* m_numberSheetTimer = nullptr;
    bool m_numberTyped = false; // the text change now arriving was typed by the teacher
    // The sentence list's colours in normal and in edit mode.
    QPalette m_plainListPalette;
    QPalette m_editableListPalette;
};

#pragma once
#include "CriterionWriter.h"
#include "FormScale.h"
#include "KopfnotenLoad.h"
#include "MenuCommandHandler.h"
#include "PupilDocument.h"
#include "RatingWindowLink.h"
#include "RecoveryCopyWriter.h"
#include "SchuelerOwner.h"
#include "TargetNameView.h"

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace Ui {
class HeadRatingWindow;
}
class QAbstractButton;
class QKeyEvent;
class QDrag;
class QTimer;
class QTreeWidgetItem;
class Anchoring;
class NoticeBar;
class Schueler;

// The conduct-grade window of one pupil: names and sex at the top, the list of main categories,
// sub-categories and criteria with weights, ratings, results and transfer boxes, and the transfer
// row at the foot. One window per new or opened pupil; it owns its pupil record s.
//
// The definition is split by concern:
//   HeadRatingWindow.cpp          frame: creation, fonts, window events, menu handlers, target row
//   HeadRatingWindowDocument.cpp  the record's load (init), opening and saving the pupil document
//   HeadRatingWindowList.cpp      the criteria list: filling, folders, keys, edits, results
//   HeadRatingWindowTransfer.cpp  the sentences of the selected rows: button, menu item, row drag
class HeadRatingWindow final : public QMainWindow,
                               public MenuCommandHandler,
                               public RatingWindowLink,
                               public TargetNameView,
                               public SchuelerOwner,
                               public CriterionWriter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadRatingWindow)
public:
    // A new window, opened: its record is loaded from the open sentence database. It deletes
    // itself when closed.
    HeadRatingWindow();
    ~HeadRatingWindow() override;

    // ---- fields -----------------------------------------------------------------------------
    bool dirty = false;
    QString f; // the pupil document; empty until opened or first saved
    std::unique_ptr<Schueler> s;

    // ---- RatingWindowLink ---------------------------------------------------------------------
    QWidget* widget() override { return this; }
    void setFile(const QString& path) override;
    QString documentFile() const override { return f; }
    void openDocument(const QString& path) override;
    void initListBox() override;
    void writeRecoveryCopy() override;
    bool hasUnsavedChanges() const override { return dirty; }
    bool takeRecoveryCopy(const RecoveryCopies::Copy& copy, QString* names, QString* whyNot) override;
    void showRecoveryCopy() override;
    void showCopyNotice(const QString& text) override;

    // ---- TargetNameView / MenuCommandHandler / SchuelerOwner / CriterionWriter ---------------
    void ShowTargetProcessName() override;
    QAbstractButton* lockButton() override;
    bool handleMenuCommand(const QString& itemName) override;
    void enableMenuItems() override;
    void setDirty(bool flag) override;
    void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) override;
    bool PutGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, double loaded, double weight,
                        std::optional<double>* storedNow) override;
    bool PutSatz2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, const QString& loaded,
                     const QString& text, std::optional<QString>* storedNow) override;

    // ---- window events and menu handlers (HeadRatingWindow.cpp) -------------------------------
    void Event_Open();
    // True keeps the window open (the teacher cancelled, or saving failed).
    bool Event_CancelClose(bool appQuitting);
    bool _kFileMenuSchuelersichern_Action();
    // The conduct-grade form of this pupil, filled or blank (printed through the form's link).
    bool _kFileMenuDrucken_Action();
    bool _kFileMenuLeerformulardrucken_Action();
    void updateListFont();
    void setListFont(const QString& name, int size);

    // ---- record and document (HeadRatingWindowDocument.cpp) ----------------------------------
    void init();
    bool initKopfnotensaetzeTable();
    // True when the window has no unsaved changes afterwards.
    bool saveDocument();
    // Whether the criterion load found criteria; without them no document is opened or saved.
    bool hasCriteria() const { return m_load.found(); }

    // ---- the transfer (HeadRatingWindowTransfer.cpp) --------------------------------------------
    // Keys of the row shown at that index (top to bottom); empty for a row without them.
    QString getMainCat2Row(int row) const;
    QString getSubCat2Row(int row) const;
    // The row's sentence-group numbers, joined by "|": a category's criteria, or a criterion's own.
    QString getSGNs2Row(int row) const;
    // The formed sentences of the rated, transfer-flagged criteria of one row, each with a blank;
    // beeps twice for a row without criteria.
    QString getTransferSentences(int row);
    // The texts of the selected rows in list order, each followed by a blank. A criterion that
    // several selected rows cover (a category and its criterion rows) goes out once, with the first
    // of them; a row with nothing left to add adds nothing, not even its blank.
    QString getTransferSentences();
    void DoTransfer();
    bool _TransferMenuItem_Action();
    bool KatListBox_DragRow(QDrag* drag, int row);

    // ---- the list (HeadRatingWindowList.cpp) ---------------------------------------------------
    // Weight as the list shows it: whole numbers plain, others with one decimal (German comma).
    static QString weightText(double weight);
    // A typed weight: a number >= 0 with a decimal comma or point; false for anything else.
    static bool parseWeight(const QString& text, double* weight);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void openControls();
    void showLoadProblem();
    // Reads path into a fresh record and shows it; false (told to the teacher) when it was refused.
    bool readDocument(const QString& path);
    // Every change: the window is dirty, and its recovery copy catches up a few seconds later.
    void markChanged();
    // Whether the window holds changes a recovery copy must keep.
    bool needsRecoveryCopy() const;
    // The pupil and its record as the copy holds them.
    RecoveryCopyWriter::Snapshot recoverySnapshot() const;
    // The copy's catch-up after a change, written on the worker thread.
    void RecoveryCopyTimer_Action();
    // A copy that cannot be written is told (once per run).
    void recoveryCopyFailed(const QString& cause);
    // The window's changes are saved or discarded: its recovery copy is no longer needed.
    void dropRecoveryCopy();
    // What the reader took over goes into the fields (the record holds it already).
    void showReadFields(const PupilDocument::ReadResult& result);
    // subject names what was read: "Das Schülerdokument „anna.kvk“".
    void showRatingCountDiffers(const QString& subject, qsizetype ratings);
    // Questions before a save writes over a file; true to write.
    bool confirmReplacingUnchosen(const QString& path);
    bool confirmOverwritingChanged(const QString& path);
    // The save chooser, and the way to it when the document's file or medium is gone; empty when cancelled.
    QString askSavePath(const QString& suggestedName, const QString& folder);
    QString askSavePathForGone(const QString& path);

    // pupil fields
    void PrenameEditField_TextChange();
    void NameEditField_TextChange();
    void SexPopupMenu_Open();
    void SexPopupMenu_Change();
    void LockBevelButton_Open();
    void LockBevelButton_Action();
    void ClipReadyTimer_Action();
    void connectTransfer();
    // One row's text; with handedOn, only of the criteria (record rows) not in it yet, which are
    // then added. No value when every criterion of the row was handed on before.
    std::optional<QString> rowTransferText(int row, QSet<int>* handedOn);
    void TransferNumListButton_Action();

    // list handlers
    void KatListBox_Open();
    void KatListBox_ExpandRow(QTreeWidgetItem* row);
    void KatListBox_DoubleClick();
    void KatListBox_CellTextChange(QTreeWidgetItem* row, int column, const QString& text);
    void KatListBox_CellAction(QTreeWidgetItem* row, int column);
    bool KatListBox_KeyDown(QKeyEvent* event);
    bool mayEditCell(const QTreeWidgetItem* row, int column) const;
    QList<QTreeWidgetItem*> selectedRowsInOrder() const;

    Ui::HeadRatingWindow* m_ui;
    FormScale m_scale;
    Anchoring* m_anchoring = nullptr;
    QTimer* m_clipReadyTimer = nullptr;
    NoticeBar* m_copyNotice = nullptr; // the recovery copies cannot be written
    KopfnotenLoad m_load;
    PupilDocument::Stamp m_fileStamp; // what f held when this window last read or wrote it
    bool m_loadProblemShown = false;
    bool m_buildingList = false;
    std::unique_ptr<RecoveryCopyWriter> m_recoveryWriter; // this window's copy in the recovery folder
    QTimer* m_recoveryTimer = nullptr; // runs from a change until the copy has caught up with it
    qsizetype m_restoredRatings = -1;  // a restored copy's rating count, when it differs from the criteria
};

// Edit mode of the sentence list, saving it back, and the actions menu.
#include "SentenceWindow.h"

#include "App.h"
#include "LegacyText.h"
#include "Pictures.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "ui_SentenceWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <functional>
#include <limits>

namespace {
const QString kListEditable = QStringLiteral("Liste änderbar");
const QString kListNotEditable = QStringLiteral("Liste nicht änderbar");
const QString kPreferences = QStringLiteral("Voreinstellungen...");
// Marks the actions menu's own items among the button's children.
constexpr char kMenuItemProperty[] = "kvActionsMenuItem";

// What the fill shows in place of an empty Du block; it is no sentence of the block.
const QString kNoDuNotice = QStringLiteral(
    "*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den Voreinstellungen die Du-Form "
    "eingestellt! ***");

// The tint of the sentence list while it is editable, the note's colour.
const QColor kEditableRowColour(255, 240, 218);
const QColor kEditableAlternateRowColour(255, 228, 196);

// Every fill shows five empty rows below the variants, for new ones.
constexpr int kEmptyRowsAfterBlock = 5;

const QString kSaveFailedHeader = QStringLiteral("Speichern nicht möglich!");
const QString kSaveFailedNoBlock =
    QStringLiteral("Die geänderten Formulierungen konnten nicht gespeichert werden: Die Liste gehört zu "
                   "keinem Satzbaustein der "
                   "geöffneten Datenbank. Die Liste zeigt wieder den gespeicherten Stand.");
const QString kSaveFailedNotUnique =
    QStringLiteral("Die geänderten Formulierungen konnten nicht gespeichert werden: Der Satzbaustein wurde "
                   "in der Datenbank nicht "
                   "genau einmal gefunden. Die Liste zeigt wieder den gespeicherten Stand.");
// The database's own cause follows, and then kSaveFailedTail.
const QString kSaveFailedRefused =
    QStringLiteral("Die geänderten Formulierungen konnten nicht gespeichert werden: ");
// Two programs on one library (a shared folder, a second login): the other one saved this block
// after the list was read, and writing the list would take its lines away.
const QString kSaveFailedChanged =
    QStringLiteral("Die geänderten Formulierungen wurden nicht gespeichert: Ein anderes Programm hat diesen "
                   "Satzbaustein inzwischen geändert. Diese Änderung bleibt erhalten.");
const QString kSaveFailedTail = QStringLiteral(" Die Liste zeigt wieder den gespeicherten Stand.");
const QString kSaveFailedUnreadTail =
    QStringLiteral(" Auch der gespeicherte Stand kann gerade nicht gelesen werden: Bitte wählen Sie die Stufe "
                   "später erneut aus.");
const QString kSaveFailedTypedText = QStringLiteral("\n\nNicht gespeichert wurde:\n");
const QString kSaveFailedChooseAgainTail =
    QStringLiteral(" Die Datenbank konnte zuvor nicht gelesen werden: Bitte wählen Sie die Stufe erneut aus.");

// Edits one sentence-list cell in a one-line field and reports the cell events to the window:
// editing starts (the cell gets the focus), the teacher changes the text, the edit is completed.
// The view completes an edit on Return/Enter and when the field loses the focus; Escape cancels.
class SentenceCellDelegate final : public KVListBox::RowDelegate {
  public:
    using CellEvent = std::function<void(int row)>;
    SentenceCellDelegate(QObject* parent, CellEvent gotFocus, CellEvent textChange, CellEvent action)
        : KVListBox::RowDelegate(parent), m_gotFocus(std::move(gotFocus)), m_textChange(std::move(textChange)),
          m_action(std::move(action)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A variant may be long; the default limit would cut it when the cell is edited.
        editor->setMaxLength(std::numeric_limits<int>::max());
        const int row = index.row();
        QObject::connect(editor, &QLineEdit::textEdited, editor, [this, row] { m_textChange(row); });
        m_editor = editor;
        m_editDatabase = SentenceWindow::openLibraryFile();
        m_gotFocus(row);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        m_action(index.row());
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // The field of the edit in progress; null when no cell is being edited.
    QWidget* openEditor() const { return m_editor; }
    // The database that was open when the edit began.
    QString editDatabase() const { return m_editDatabase; }

  private:
    CellEvent m_gotFocus;
    CellEvent m_textChange;
    CellEvent m_action;
    mutable QPointer<QWidget> m_editor;
    mutable QString m_editDatabase;
};

SentenceCellDelegate* cellDelegate(const QAbstractItemView* view) {
    return dynamic_cast<SentenceCellDelegate*>(view->itemDelegate());
}

void setRowsEditable(QListWidget* list, bool editable) {
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!(item->flags() & Qt::ItemIsSelectable))
            continue; // a notice row is never edited
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
}

// Puts the rows of a fill back (the variants and the empty rows after them) in place, so a cell
// edit that is still being completed keeps its row and its field. A notice row becomes a plain row
// again; the caller marks the notice the rows now show.
void showStoredRows(QListWidget* list, const QString& stored, bool editable) {
    QStringList lines = stored.isEmpty() ? QStringList() : stored.split(legacy::EndOfLine());
    for (int i = 0; i < kEmptyRowsAfterBlock; ++i)
        lines << QString();
    const QSignalBlocker blocker(list);
    while (list->count() > lines.size())
        delete list->takeItem(list->count() - 1);
    const Qt::ItemFlags plainRow = QListWidgetItem().flags();
    for (int row = 0; row < lines.size(); ++row) {
        if (row < list->count()) {
            QListWidgetItem* item = list->item(row);
            item->setText(lines.at(row));
            if (KVListBox::isNoticeRow(item))
                item->setFlags(plainRow);
        } else {
            list->addItem(lines.at(row));
        }
    }
    setRowsEditable(list, editable);
}
} // namespace

void SentenceWindow::connectEditing() {
    KVListBox* list = m_ui->SentenceListBox;
    // The window opens in normal mode: the column is plain until "Liste änderbar".
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_plainListPalette = list->palette();
    m_editableListPalette = m_plainListPalette;
    m_editableListPalette.setColor(QPalette::Base, kEditableRowColour);
    m_editableListPalette.setColor(QPalette::AlternateBase, kEditableAlternateRowColour);
    auto* delegate = new SentenceCellDelegate(
        list, [this](int row) { SentenceListBox_CellGotFocus(row, 0); },
        [this](int row) { SentenceListBox_CellTextChange(row, 0); },
        [this](int row) { SentenceListBox_CellAction(row, 0); });
    list->setItemDelegate(delegate);
    // Escape ends an edit without completing it: the typed text is given up on purpose.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { pHasDirtyCell = false; });

    QToolButton* button = m_ui->ActionsButton;
    button->setIcon(QIcon(Pictures::Action()));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // The items belong to the button, so rebuilding the menu never deletes the item being run.
    auto* group = new QActionGroup(button);
    for (const QString& text : {kListEditable, kListNotEditable}) {
        auto* action = new QAction(text, button);
        action->setCheckable(true);
        action->setProperty(kMenuItemProperty, true);
        group->addAction(action);
    }
    auto* separator = new QAction(button);
    separator->setSeparator(true);
    separator->setProperty(kMenuItemProperty, true);
    (new QAction(kPreferences, button))->setProperty(kMenuItemProperty, true);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { ActionsButton_Action(action->text()); });
    ActionsButton_Open();
}

QString SentenceWindow::openLibraryFile()
{
    App* app = App::instance();
    return app && app->pSentenceDB ? app->pSentenceDB->databaseFile() : QString();
}

bool SentenceWindow::IsSentenceListEditable() const {
    return m_ui->SentenceListBox->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void SentenceWindow::SetSentenceListEditable(bool editable) {
    KVListBox* list = m_ui->SentenceListBox;
    if (!editable)
        savePendingSentenceEdit();
    list->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    setRowsEditable(list, editable);
    // The mode is seen at a glance: a double click edits now instead of handing the row on.
    list->setPalette(editable ? m_editableListPalette : m_plainListPalette);
    m_ui->EditModeNote->setVisible(editable);
    m_ui->CategoriesPopupMenu->setEnabled(!editable);
    m_ui->CatSectionPopupMenu->setEnabled(!editable);
    m_ui->ClassesPopupMenu->setEnabled(!editable);
    if (editable)
        m_ui->TabPanel1->setCurrentIndex(0);
    InitActionsMenuItems();
}

void SentenceWindow::savePendingSentenceEdit() {
    SentenceCellDelegate* delegate = cellDelegate(m_ui->SentenceListBox);
    QWidget* editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor)
        return;
    emit delegate->commitData(editor);
    if (delegate->openEditor() == editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SentenceWindow::SentenceListBox_CellGotFocus(int row, int column) {
    Q_UNUSED(row);
    Q_UNUSED(column);
    pHasDirtyCell = false;
}

void SentenceWindow::SentenceListBox_CellTextChange(int row, int column) {
    Q_UNUSED(row);
    Q_UNUSED(column);
    pHasDirtyCell = true;
}

void SentenceWindow::SentenceListBox_CellAction(int row, int column) {
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (!pHasDirtyCell)
        return;
    // Cleared first: the save may refill the list, and nothing of that may count as an edit.
    pHasDirtyCell = false;
    SaveSentences();
}

// Writes the whole list to the block it was filled from (recorded by the fill), never to a block
// selected since. A failure is told and the list goes back to what the database holds.
void SentenceWindow::SaveSentences() {
    const BlockKey& block = m_shownBlock;
    const bool namesBlock = !block.superCategory.isEmpty() && !block.category.isEmpty() &&
                            !block.subCategory.isEmpty() && !block.level.isEmpty();
    // The notice list of an empty Du block is where the teacher adds that block's first Du
    // variants: it may be written, only the notice row itself never.
    const bool writable = namesBlock && (block.valid || block.useDu);

    QString text;
    // What the teacher typed, without notice and empty rows: kept for the message should the save fail.
    QStringList typed;
    for (int row = 0; row < m_ui->SentenceListBox->count(); ++row) {
        const QListWidgetItem* item = m_ui->SentenceListBox->item(row);
        const QString line = item->text();
        if (line == kNoDuNotice)
            continue;
        text += line + legacy::EndOfLine();
        if ((item->flags() & Qt::ItemIsSelectable) && !line.isEmpty())
            typed << line;
    }
    while (text.endsWith(legacy::EndOfLine()))
        text.chop(legacy::EndOfLine().size());

    App* app = App::instance();
    SentenceCellDelegate* delegate = cellDelegate(m_ui->SentenceListBox);
    // An edit begun on another database may not land in the one open now.
    const bool sameDatabase = !delegate || !delegate->openEditor() || delegate->editDatabase() == openLibraryFile();
    QString failure;
    if (!app || !app->pSentenceDB || !writable || !sameDatabase) {
        failure = kSaveFailedNoBlock;
    } else {
        switch (app->store().putSentencesIfUnchanged(block.superCategory, block.category, block.subCategory,
                                                     block.level, block.classNo, block.useDu, block.loaded, text)) {
        case SentenceStore::BlockWrite::Written:
            followSavedRows(SentenceStore::fromStored(QString::fromUtf8(block.loaded)), text);
            // The next save of this list compares against what was written now.
            m_shownBlock.loaded = SentenceStore::storedBytes(text);
            return;
        case SentenceStore::BlockWrite::ChangedMeanwhile:
            failure = kSaveFailedChanged + kSaveFailedTail;
            break;
        case SentenceStore::BlockWrite::NotUnique:
            failure = kSaveFailedNotUnique;
            break;
        case SentenceStore::BlockWrite::Failed:
            failure = app->pSentenceDB->Error() ? kSaveFailedRefused + app->pSentenceDB->failureText() + kSaveFailedTail
                                                : kSaveFailedNotUnique;
            break;
        }
    }

    pHasDirtyCell = false;
    // The stored state of the block; the refill counts as no edit and saves nothing. It is on show
    // before the message, so the dialog never sits over rows that look saved.
    QString stored;
    bool storedRead = true;
    if (app && namesBlock && sameDatabase) {
        stored = app->GetSentences2Category(block.superCategory, block.category, block.subCategory,
                                            block.level, block.classNo, block.useDu, false);
        storedRead = !app->lastReadFailed();
        // The rows now show the stored block: a save of them goes against it.
        if (storedRead)
            m_shownBlock.loaded = app->store().lastBlockStored();
    }
    if (!storedRead) {
        // Not readable either (the same lock, say): the list must not pose as the stored block, and
        // it names no block from now on. The rows stay in place: an edit may still be completing.
        m_readFailureNotice = readFailureNotice();
        m_shownBlock = BlockKey{};
        stored = m_readFailureNotice;
        failure.replace(kSaveFailedTail, kSaveFailedUnreadTail);
    } else if (namesBlock && block.useDu && QString(stored).remove(legacy::EndOfLine()).isEmpty()) {
        stored = kNoDuNotice;
    } else if (!namesBlock && !m_readFailureNotice.isEmpty()) {
        // A list that shows why the library could not be read keeps saying it.
        stored = m_readFailureNotice;
        failure.replace(kSaveFailedTail, kSaveFailedChooseAgainTail);
    }
    showStoredRows(m_ui->SentenceListBox, stored, IsSentenceListEditable());
    if ((!m_readFailureNotice.isEmpty() && stored == m_readFailureNotice) || stored == kNoDuNotice)
        m_ui->SentenceListBox->markNoticeRow(0);
    // The list went back to the stored state: what was typed stays in the message, to copy.
    if (!typed.isEmpty())
        failure += kSaveFailedTypedText + typed.join(u'\n');
    if (app)
        app->ShowOKSheetDialog(kSaveFailedHeader, failure, QStringLiteral("OK"));
}

QString SentenceWindow::GetSentenceListBoxText() const {
    QString text;
    for (int row = m_ui->SentenceListBox->count() - 1; row >= 0; --row)
        text = m_ui->SentenceListBox->item(row)->text() + legacy::EndOfLine() + text;
    while (text.endsWith(legacy::EndOfLine()))
        text.chop(legacy::EndOfLine().size());
    return text;
}

void SentenceWindow::InitActionsMenuItems() {
    QToolButton* button = m_ui->ActionsButton;
    QMenu* menu = button->menu();
    if (!menu)
        return;
    menu->clear();
    QList<QAction*> items = button->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    items.removeIf([](const QAction* action) { return !action->property(kMenuItemProperty).toBool(); });
    // The two mode items first, then the separator and the settings item, as created.
    for (QAction* action : items)
        if (action->isCheckable())
            menu->addAction(action);
    const bool editable = IsSentenceListEditable();
    for (QAction* action : items) {
        if (action->text() == kListEditable)
            action->setChecked(editable);
        else if (action->text() == kListNotEditable)
            action->setChecked(!editable);
    }
    for (QAction* action : items)
        if (!action->isCheckable())
            menu->addAction(action);
}

void SentenceWindow::ActionsButton_Open() {
    InitActionsMenuItems();
}

void SentenceWindow::ActionsButton_Action(const QString& item) {
    if (item == kListEditable) {
        SetSentenceListEditable(true);
    } else if (item == kListNotEditable) {
        SetSentenceListEditable(false);
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    } else if (item == kPreferences) {
        // The settings may open another database or switch the Du form: the edit goes first.
        savePendingSentenceEdit();
        if (App* app = App::instance())
            app->_EditPrefsMenuItem_Action();
        InitActionsMenuItems();
    }
}

// Class change, the category cascade and the sentence list of the page "Satzliste".
#include "SentenceWindow.h"

#include "App.h"
#include "FieldText.h"
#include "KeyModifiers.h"
#include "LegacyText.h"
#include "PreferencesClass.h"
#include "SentenceStore.h"
#include "ui_SentenceWindow.h"

#include <QSignalBlocker>

namespace {
const QString kNoDuNotice = QStringLiteral(
    "*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den Voreinstellungen die Du-Form "
    "eingestellt! ***");
constexpr int kEmptyRowsAfterBlock = 5;

QString& appField(QString App::*field) {
    static QString none;
    App* app = App::instance();
    if (!app) {
        none.clear();
        return none;
    }
    return app->*field;
}

// Fills a category list with the non-empty lines of source and selects its first row, silently;
// the caller runs the change handler. Returns whether the list got rows.
bool fillCategoryList(KVListBox* list, const QString& source) {
    const QSignalBlocker blocker(list);
    list->clear();
    // All rows in one insertion: row by row, a long list cost the view a layout pass per row.
    list->addItems(source.split(legacy::EndOfLine(), Qt::SkipEmptyParts));
    if (list->count() > 0)
        list->setCurrentRow(0);
    return list->count() > 0;
}

QString selectedText(const KVListBox* list) {
    const int row = list->selectedRow();
    return row < 0 ? QString() : list->item(row)->text();
}

bool useDuSentences() {
    App* app = App::instance();
    return app && app->pPrefs && app->pPrefs->pUseDuSentences;
}

// The read-failure notice stands in the list as a row that can't be chosen, dragged or handed on.
bool isNoticeRow(const QListWidgetItem* item) {
    return item && !(item->flags() & Qt::ItemIsSelectable);
}
} // namespace

void SentenceWindow::connectCascade() {
    for (KVListBox* list :
         {m_ui->SuperCatListBox, m_ui->MainCatListBox, m_ui->SubCatListBox, m_ui->SubCatSectionListBox})
        list->setKeepSelection(true);
    connect(m_ui->SuperCatListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::SuperCatListBox_Change);
    connect(m_ui->MainCatListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::MainCatListBox_Change);
    connect(m_ui->SubCatListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::SubCatListBox_Change);
    connect(m_ui->SubCatSectionListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::SubCatSectionListBox_Change);

    KVListBox* sentences = m_ui->SentenceListBox;
    sentences->setRowColours(QColor(250, 250, 230), QColor(230, 250, 230));
    sentences->setDragTextProvider([this](int row) {
        QListWidgetItem* item = m_ui->SentenceListBox->item(row);
        return item && !isNoticeRow(item) ? formForPupil(item->text()) : QString();
    });
    connect(sentences, &QListWidget::itemSelectionChanged, this, &SentenceWindow::SentenceListBox_Change);
    connect(sentences, &QListWidget::itemDoubleClicked, this, &SentenceWindow::SentenceListBox_DoubleClick);
}

bool SentenceWindow::getContent(int classNo) {
    App* app = App::instance();
    if (app && app->pPrefs)
        app->pPrefs->SetLastClass(classNo);
    const QString classText = legacy::Format(classNo, QStringLiteral("##"));
    // A failed read keeps the category lists App holds, so the popups keep what they show.
    const bool categoriesRead = app && app->GetCategories(classText) == 0;
    if (categoriesRead)
        app->GetStdCategories();
    if (m_ui->TabPanel1->currentIndex() == 3)
        InitOrientingListBox();
    else
        pOrientingListBoxNeedsUpdate = true;
    InitCategoriesPopUp();
    InitStdCategoriesPopUp();
    if (app && app->GetSuperCategories(classText) != 0) {
        showReadFailure();
        // The lists still show the class read before: the pop-up and the stored class go back to
        // it, so every later click asks for the class that is shown.
        if (m_contentClass > 0 && m_contentClass != classNo) {
            {
                const QSignalBlocker blocker(m_ui->ClassesPopupMenu);
                setClassPopUp(m_contentClass);
            }
            if (app->pPrefs)
                app->pPrefs->SetLastClass(m_contentClass);
        }
        return false;
    }
    m_contentClass = classNo;
    InitSuperCatList();
    return categoriesRead;
}

void SentenceWindow::InitSuperCatList() {
    m_cascadeShownRow.remove(m_ui->SuperCatListBox);
    fillCategoryList(m_ui->SuperCatListBox, appField(&App::pKVSuperCategories));
    SuperCatListBox_Change();
}

void SentenceWindow::InitMainCatList() {
    m_cascadeShownRow.remove(m_ui->MainCatListBox);
    fillCategoryList(m_ui->MainCatListBox, appField(&App::pKVMainCategories));
    MainCatListBox_Change();
}

void SentenceWindow::InitSubCatList() {
    m_cascadeShownRow.remove(m_ui->SubCatListBox);
    fillCategoryList(m_ui->SubCatListBox, appField(&App::pKVSubCategories));
    SubCatListBox_Change();
}

void SentenceWindow::InitSubCatSectionList() {
    fillCategoryList(m_ui->SubCatSectionListBox, appField(&App::pKVSubCatSections));
    SubCatSectionListBox_Change();
}

// A list without a selection names no block: the lists below and the sentence list are emptied
// and nothing is asked of the database with an empty name. Level 1 is the category list.
void SentenceWindow::clearBelow(int level) {
    const QList<KVListBox*> lists{m_ui->MainCatListBox, m_ui->SubCatListBox, m_ui->SubCatSectionListBox};
    const QList<QString App::*> fields{&App::pKVMainCategories, &App::pKVSubCategories,
                                       &App::pKVSubCatSections};
    for (int i = level - 1; i < lists.size(); ++i) {
        const QSignalBlocker blocker(lists[i]);
        lists[i]->clear();
        appField(fields[i]).clear();
    }
    clearSentenceList();
}

void SentenceWindow::clearSentenceList() {
    SetSentenceListEditable(false);
    const QSignalBlocker blocker(m_ui->SentenceListBox);
    m_ui->SentenceListBox->clear();
    m_shownBlock = BlockKey{};
    m_readFailureNotice.clear();
}

QString SentenceWindow::readFailureNotice() {
    App* app = App::instance();
    const QString cause = app ? app->lastReadFailureText() : QString();
    return QStringLiteral("*** Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden! ") + cause +
           QStringLiteral(" ***");
}

void SentenceWindow::showReadFailure() {
    const QString notice = readFailureNotice();
    SetSentenceListEditable(false);
    KVListBox* list = m_ui->SentenceListBox;
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItem(notice);
    markNoticeRow(list->item(0));
    list->setCurrentRow(-1);
    m_shownBlock = BlockKey{};
    m_readFailureNotice = notice;
}

void SentenceWindow::markNoticeRow(QListWidgetItem* item) {
    item->setFlags(Qt::ItemIsEnabled);
    item->setToolTip(item->text()); // the cause is cut off in the list
}

// A category read failed: the lists below keep what they show, so the clicked list goes back to
// the row they belong to. A list refilled since has no such row: nothing below belongs to it.
void SentenceWindow::categoryReadFailed(KVListBox* list, int level) {
    const auto shown = m_cascadeShownRow.constFind(list);
    {
        const QSignalBlocker blocker(list);
        if (shown != m_cascadeShownRow.constEnd() && *shown >= 0 && *shown < list->count()) {
            list->setCurrentRow(*shown);
        } else {
            list->clearSelection();
            list->setCurrentRow(-1);
        }
    }
    if (list->selectedRow() < 0)
        clearBelow(level);
    showReadFailure();
}

void SentenceWindow::SuperCatListBox_Change() {
    KVListBox* clicked = m_ui->SuperCatListBox;
    if (clicked->selectedRow() < 0) {
        m_cascadeShownRow.remove(clicked);
        clearBelow(1);
        return;
    }
    if (App* app = App::instance()) {
        const QString list = app->GetMainCats(getClass(), getCurrSuperCategory());
        if (app->lastReadFailed())
            return categoryReadFailed(clicked, 1);
        app->pKVMainCategories = list;
    }
    m_cascadeShownRow.insert(clicked, clicked->selectedRow());
    InitMainCatList();
}

void SentenceWindow::MainCatListBox_Change() {
    KVListBox* clicked = m_ui->MainCatListBox;
    if (clicked->selectedRow() < 0) {
        m_cascadeShownRow.remove(clicked);
        clearBelow(2);
        return;
    }
    if (App* app = App::instance()) {
        const QString list = app->GetSubCats(getClass(), getCurrSuperCategory(), getCurrMainCategory());
        if (app->lastReadFailed())
            return categoryReadFailed(clicked, 2);
        app->pKVSubCategories = list;
    }
    m_cascadeShownRow.insert(clicked, clicked->selectedRow());
    InitSubCatList();
}

void SentenceWindow::SubCatListBox_Change() {
    KVListBox* clicked = m_ui->SubCatListBox;
    if (clicked->selectedRow() < 0) {
        m_cascadeShownRow.remove(clicked);
        clearBelow(3);
        return;
    }
    if (App* app = App::instance()) {
        const QString list = app->GetSubCatSections(getClass(), getCurrSuperCategory(), getCurrMainCategory(),
                                                    getCurrSubCategory());
        if (app->lastReadFailed())
            return categoryReadFailed(clicked, 3);
        app->pKVSubCatSections = list;
    }
    m_cascadeShownRow.insert(clicked, clicked->selectedRow());
    InitSubCatSectionList();
}

void SentenceWindow::SubCatSectionListBox_Change() {
    if (m_ui->SubCatSectionListBox->selectedRow() < 0) {
        clearSentenceList();
        return;
    }
    FillSentenceListBox(getCurrSuperCategory(), getCurrMainCategory(), getCurrSubCategory(), getCurrSection(),
                        useDuSentences());
}

QString SentenceWindow::getCurrSuperCategory() const {
    return selectedText(m_ui->SuperCatListBox);
}

QString SentenceWindow::getCurrMainCategory() const {
    return selectedText(m_ui->MainCatListBox);
}

QString SentenceWindow::getCurrSubCategory() const {
    return selectedText(m_ui->SubCatListBox);
}

QString SentenceWindow::getCurrSection() const {
    return selectedText(m_ui->SubCatSectionListBox);
}

void SentenceWindow::FillSentenceListBox(const QString& superCategory, const QString& category,
                                         const QString& subCategory, const QString& level, bool useDu) {
    SetSentenceListEditable(false);
    if (superCategory.isEmpty() || category.isEmpty() || subCategory.isEmpty() || level.isEmpty()) {
        clearSentenceList();
        return;
    }
    const int classNo = legacy::Val(getClass());
    App* app = App::instance();
    QString text =
        app ? app->GetSentences2Category(superCategory, category, subCategory, level, classNo, useDu, false)
            : QString();
    // A block that could not be read is not an empty block: nothing may be saved over it.
    if (app && app->lastReadFailed())
        return showReadFailure();
    pCurrCategory = category + QStringLiteral(" : ") + subCategory;
    pCurrCatSection = level;
    pCurrClass = classNo;
    pCurrUseDu = useDu;
    m_shownBlock = BlockKey{superCategory, category, subCategory, level, classNo, useDu, true};
    // The block as this read found it: a save of the list must find it still so.
    m_shownBlock.loaded = app ? app->store().lastBlockStored() : QByteArray();
    if (useDu && QString(text).remove(legacy::EndOfLine()).isEmpty()) {
        text = kNoDuNotice;
        // The notice is no sentence of the block: nothing may be written back from this list.
        m_shownBlock.valid = false;
    }
    InitSentenceList(text);
}

// An empty text empties the list too (then only the empty rows), so the rows on show always
// belong to the block that was recorded last.
void SentenceWindow::InitSentenceList(const QString& text) {
    KVListBox* list = m_ui->SentenceListBox;
    const QSignalBlocker blocker(list);
    list->clear();
    m_readFailureNotice.clear();
    if (!text.isEmpty()) {
        const QStringList lines = text.split(legacy::EndOfLine());
        for (const QString& line : lines)
            list->addItem(line);
    }
    for (int i = 0; i < kEmptyRowsAfterBlock; ++i)
        list->addItem(QString());
    list->clearSelection();
    list->setCurrentRow(-1);
}

QString SentenceWindow::formForPupil(const QString& text) const {
    App* app = App::instance();
    return app ? app->KV_formSentence(text, getSex() == QLatin1String("m"), getName()) : text;
}

// Only a click with the Option key collects: the name, the sex and every refill re-form the
// selected row in place, whatever keys are down while the teacher types (a capital's Shift).
void SentenceWindow::updateSentenceFromList() {
    const int row = m_ui->SentenceListBox->selectedRow();
    if (row < 0 || isNoticeRow(m_ui->SentenceListBox->item(row)))
        return;
    const QString formed = formForPupil(m_ui->SentenceListBox->item(row)->text());
    const auto click = m_ui->SentenceListBox->clickModifiers();
    if (click && isOptionModifier(*click))
        fieldtext::set(m_ui->SentenceFromListField,
                       fieldtext::get(m_ui->SentenceFromListField) + QLatin1Char(' ') + formed);
    else
        fieldtext::set(m_ui->SentenceFromListField, formed);
}

void SentenceWindow::sentenceDoubleClick() {
    const int row = m_ui->SentenceListBox->selectedRow();
    if (row < 0 || isNoticeRow(m_ui->SentenceListBox->item(row)))
        return;
    const QString formed = formForPupil(m_ui->SentenceListBox->item(row)->text());
    if (App* app = App::instance())
        app->TransferSentence(formed);
}

void SentenceWindow::SentenceListBox_Change() {
    updateSentenceFromList();
}

void SentenceWindow::SentenceListBox_DoubleClick() {
    if (!IsSentenceListEditable())
        sentenceDoubleClick();
}

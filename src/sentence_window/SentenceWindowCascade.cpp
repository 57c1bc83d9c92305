// Class change, the category cascade and the sentence list of the page "Satzliste".
#include "SentenceWindow.h"

#include "App.h"
#include "FieldText.h"
#include "KeyModifiers.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceStore.h"
#include "ui_SentenceWindow.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

namespace {
const QString kNoDuNotice = QStringLiteral(
    "*** Keine Formulierungen zu diesem Kriterium vorhanden! Sie haben bei den Voreinstellungen die Du-Form "
    "eingestellt! ***");
constexpr int kEmptyRowsAfterBlock = 5;
const QString kTypedTransferTextMessage = QStringLiteral("Der Text unter der Satzliste wurde von Hand geändert.");
const QString kTypedTransferTextExplanation = QStringLiteral(
    "Er ist noch für den bisherigen Schüler gebildet. „Neu bilden“ bildet die gewählten Sätze für den "
    "jetzigen Schüler neu; Ihre Änderungen gehen dabei verloren. „Behalten“ lässt den Text, wie er ist.");

QString& appField(QString App::*field) {
    static QString none;
    App* app = App::instance();
    if (!app) {
        none.clear();
        return none;
    }
    return app->*field;
}

// Fills a category list with the non-empty lines of source and selects the row showing kept, else
// its first row, silently; the caller runs the change handler. Returns whether the list got rows.
bool fillCategoryList(KVListBox* list, const QString& source, const QString& kept = QString()) {
    const QSignalBlocker blocker(list);
    list->clear();
    // All rows in one insertion: row by row, a long list cost the view a layout pass per row.
    list->addItems(source.split(legacy::EndOfLine(), Qt::SkipEmptyParts));
    if (list->count() > 0) {
        const QList<QListWidgetItem*> found =
            kept.isEmpty() ? QList<QListWidgetItem*>() : list->findItems(kept, Qt::MatchExactly);
        list->setCurrentRow(found.isEmpty() ? 0 : list->row(found.first()));
    }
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

// The same block of the same library file, however its column was read: libraries may share
// category names. The notice list of an empty Du block names its block too (its rows are typed there).
bool sameBlock(const SentenceWindow::BlockKey& a, const SentenceWindow::BlockKey& b)
{
    return !a.superCategory.isEmpty() && a.library == b.library && a.superCategory == b.superCategory &&
           a.category == b.category && a.subCategory == b.subCategory && a.level == b.level && a.classNo == b.classNo &&
           a.useDu == b.useDu;
}

// A block's rows as its column holds them, in the form asked for; none when it can't be read.
std::optional<QStringList> storedLines(const SentenceWindow::BlockKey& b, bool useDu)
{
    App* app = App::instance();
    if (!app)
        return std::nullopt;
    const QString text =
        app->GetSentences2Category(b.superCategory, b.category, b.subCategory, b.level, b.classNo, useDu, false);
    if (app->lastReadFailed())
        return std::nullopt;
    return text.split(legacy::EndOfLine());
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
        return item && !KVListBox::isNoticeRow(item) ? formForPupil(item->text()) : QString();
    });
    connect(sentences, &QListWidget::itemSelectionChanged, this, &SentenceWindow::SentenceListBox_Change);
    connect(sentences, &KVListBox::selectedRowClicked, this, &SentenceWindow::SentenceListBox_SelectedRowClicked);
    connect(sentences, &QListWidget::itemDoubleClicked, this, &SentenceWindow::SentenceListBox_DoubleClick);
}

bool SentenceWindow::getContent(int classNo) {
    App* app = App::instance();
    if (app && app->pPrefs)
        app->pPrefs->SetLastClass(classNo);
    // The class shown loaded again (the settings were saved): what the teacher chose stays chosen
    // where the lists still hold it.
    const KeptChoices kept = m_contentClass == classNo ? currentChoices() : KeptChoices{};
    const auto keepNoMore = qScopeGuard([this] { m_keptChoices = KeptChoices{}; });
    m_keptChoices = kept;
    // Sentences formed in the other form are formed again: from their counterparts, or as picked.
    const bool useDu = useDuSentences();
    if (std::any_of(m_fieldSentences.cbegin(), m_fieldSentences.cend(),
                    [useDu](const FieldSentence& sentence) { return sentence.formedInDu != useDu; }))
        reformTransferField();
    const QString classText = legacy::Format(classNo, QStringLiteral("##"));
    // A failed read keeps the category lists App holds, so the popups keep what they show.
    const bool categoriesRead = app && app->GetCategories(classText) == 0;
    if (categoriesRead)
        app->GetStdCategories();
    if (m_ui->TabPanel1->currentIndex() == 3 && !orientingTableCurrent())
        InitOrientingListBox();
    else if (!orientingTableCurrent())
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
    fillCategoryList(m_ui->SuperCatListBox, appField(&App::pKVSuperCategories), m_keptChoices.superCategory);
    SuperCatListBox_Change();
}

void SentenceWindow::InitMainCatList() {
    m_cascadeShownRow.remove(m_ui->MainCatListBox);
    fillCategoryList(m_ui->MainCatListBox, appField(&App::pKVMainCategories), m_keptChoices.category);
    MainCatListBox_Change();
}

void SentenceWindow::InitSubCatList() {
    m_cascadeShownRow.remove(m_ui->SubCatListBox);
    fillCategoryList(m_ui->SubCatListBox, appField(&App::pKVSubCategories), m_keptChoices.subCategory);
    SubCatListBox_Change();
}

void SentenceWindow::InitSubCatSectionList() {
    fillCategoryList(m_ui->SubCatSectionListBox, appField(&App::pKVSubCatSections), m_keptChoices.level);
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
    const QString cause = app ? app->lastReadFailureText() + app->lastReadFailureAdvice() : QString();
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
    list->markNoticeRow(0);
    list->setCurrentRow(-1);
    m_shownBlock = BlockKey{};
    m_readFailureNotice = notice;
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
    m_shownBlock.library = openLibraryFile();
    if (useDu && QString(text).remove(legacy::EndOfLine()).isEmpty()) {
        text = kNoDuNotice;
        // The notice is no sentence of the block: nothing may be written back from this list.
        m_shownBlock.valid = false;
        InitSentenceList(text);
        // Nor can it be picked, collected or handed on.
        m_ui->SentenceListBox->markNoticeRow(0);
        return;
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

// A click puts the selected row into the transfer field, formed for the pupil; a click with the
// Option key adds it to what the field holds. The variant and its block are kept, so the field can
// be formed again when the pupil changes.
void SentenceWindow::updateSentenceFromList() {
    const int row = m_ui->SentenceListBox->selectedRow();
    if (row < 0 || KVListBox::isNoticeRow(m_ui->SentenceListBox->item(row)))
        return;
    const QString variant = m_ui->SentenceListBox->item(row)->text();
    const QString formed = formForPupil(variant);
    const auto click = m_ui->SentenceListBox->clickModifiers();
    if (click && isOptionModifier(*click)) {
        const QString current = fieldtext::get(m_ui->SentenceFromListField);
        if (current.isEmpty()) {
            m_fieldSentences.clear();
            m_fieldHasTypedText = false;
        } else if (current != m_fieldFormed) {
            m_fieldHasTypedText = true; // typed by the teacher, kept in front of the collected ones
        }
        // Collected onto formed text: it still stands for whom that text stood for. The teacher's
        // own text stands for the pupil shown.
        if (current.isEmpty() || m_fieldSentences.isEmpty())
            m_fieldPupil = shownPupil();
        m_fieldSentences.append(
            {m_shownBlock, storedRow(row), variant, QStringLiteral(" "), m_shownBlock.useDu, variant});
        m_fieldFormed = current + QLatin1Char(' ') + formed;
    } else {
        m_fieldSentences = {{m_shownBlock, storedRow(row), variant, QString(), m_shownBlock.useDu, variant}};
        m_fieldHasTypedText = false;
        m_fieldFormed = formed;
        m_fieldPupil = shownPupil();
    }
    fieldtext::set(m_ui->SentenceFromListField, m_fieldFormed);
}

int SentenceWindow::storedRow(int listRow) const
{
    int notices = 0;
    for (int row = 0; row < listRow; ++row)
        notices += KVListBox::isNoticeRow(m_ui->SentenceListBox->item(row)) ? 1 : 0;
    return listRow - notices;
}

// The variant a sentence of the transfer field has in a form: as picked in its own form; in the
// other form the same row of its block, but only while the row it was picked from still holds
// what was picked. A row moved, rewritten or in another file is no counterpart: the sentence stays
// as picked.
QString SentenceWindow::variantInForm(const FieldSentence& sentence, bool useDu) const
{
    const BlockKey& b = sentence.block;
    if (b.useDu == useDu || sentence.variant.isEmpty() || b.library != openLibraryFile())
        return sentence.variant;
    const std::optional<QStringList> picked = storedLines(b, b.useDu);
    if (!picked || picked->value(sentence.row) != sentence.variant)
        return sentence.variant;
    const std::optional<QStringList> other = storedLines(b, useDu);
    const QString counterpart = other ? other->value(sentence.row) : QString();
    return counterpart.isEmpty() ? sentence.variant : counterpart;
}

SentenceWindow::FieldPupil SentenceWindow::shownPupil() const
{
    return {getName(), getSex(), useDuSentences()};
}

// The field's text was changed by hand and stands for a pupil other than the one shown now.
bool SentenceWindow::fieldWaitsForAnswer() const
{
    return !m_fieldSentences.isEmpty() && fieldChangedByHand() && m_fieldPupil != shownPupil();
}

// The field holds words of the teacher's own: changed after the program formed it, or typed before
// the sentences collected onto it.
bool SentenceWindow::fieldChangedByHand() const
{
    const QString current = fieldtext::get(m_ui->SentenceFromListField);
    return !current.isEmpty() && (current != m_fieldFormed || m_fieldHasTypedText);
}

// The teacher has finished with the first name (left the field, or transfers): text changed by
// hand for another pupil is asked about now, before anything hands it on.
void SentenceWindow::askAboutFieldChangedByHand()
{
    if (fieldWaitsForAnswer())
        reformTransferField(HandEdited::Ask);
}

// The first name, the sex or the Du form changed: the transfer field's sentences are formed again
// for the pupil now shown. Text the teacher changed by hand is replaced only when the teacher says
// so; the question waits while the first name is being typed, and Return keeps the text.
void SentenceWindow::reformTransferField(HandEdited handEdited)
{
    if (m_fieldSentences.isEmpty())
        return; // nothing the program formed: the teacher's own text, or none
    const QString current = fieldtext::get(m_ui->SentenceFromListField);
    if (current.isEmpty() && !m_fieldFormed.isEmpty()) {
        // Emptied by the teacher: nothing comes back.
        m_fieldSentences.clear();
        m_fieldFormed.clear();
        m_fieldHasTypedText = false;
        return;
    }
    if (current != m_fieldFormed || m_fieldHasTypedText) {
        if (m_fieldPupil == shownPupil() || handEdited == HandEdited::Later)
            return;
        // Esc and the close box keep the text too: only "Neu bilden" replaces the teacher's words.
        const int answer = PlatformServices::current().messageDialog(
            kTypedTransferTextMessage, kTypedTransferTextExplanation, QStringLiteral("Behalten"),
            QStringLiteral("Neu bilden"), QString(), this, 1);
        if (answer != 0) {
            // Kept for this pupil; the sentences stay, so the next pupil is asked about again.
            m_fieldPupil = shownPupil();
            return;
        }
    }
    // The typed text the first collected sentence was added to is gone, and so is its blank.
    if (m_fieldHasTypedText)
        m_fieldSentences.first().separator.clear();
    QString text;
    const bool useDu = useDuSentences();
    for (FieldSentence& sentence : m_fieldSentences) {
        // The counterpart is looked for when the form changes, not at every key of a name.
        if (sentence.formedInDu != useDu) {
            sentence.formedFrom = variantInForm(sentence, useDu);
            sentence.formedInDu = useDu;
        }
        text += sentence.separator + formForPupil(sentence.formedFrom);
    }
    m_fieldFormed = text;
    m_fieldHasTypedText = false;
    m_fieldPupil = shownPupil();
    fieldtext::set(m_ui->SentenceFromListField, text);
}

// A row saved here that holds what a field sentence was picked from is that sentence's own row
// (an empty row filled in, say): the sentence follows the edit. Other rows of that number, in
// another library or moved there since by another program, hold something else and change nothing.
// A field that holds only what the program formed shows the edit at once, as does one whose
// sentence was formed from the counterpart in the row edited.
void SentenceWindow::followSavedRows(const QString& before, const QString& after)
{
    if (m_shownBlock.library != openLibraryFile())
        return; // the rows on show are not those of the library just written
    const QStringList stored = before.split(legacy::EndOfLine());
    const QStringList written = after.split(legacy::EndOfLine());
    bool fieldFollows = false;
    for (FieldSentence& sentence : m_fieldSentences) {
        BlockKey otherForm = sentence.block;
        otherForm.useDu = !otherForm.useDu;
        if (sameBlock(sentence.block, m_shownBlock) && stored.value(sentence.row) == sentence.variant)
            sentence.variant = written.value(sentence.row);
        else if (!sameBlock(otherForm, m_shownBlock))
            continue;
        if (stored.value(sentence.row) == written.value(sentence.row))
            continue;
        sentence.formedFrom = variantInForm(sentence, sentence.formedInDu);
        fieldFollows = true;
    }
    if (fieldFollows && !fieldChangedByHand())
        reformTransferField();
}

void SentenceWindow::sentenceDoubleClick() {
    const int row = m_ui->SentenceListBox->selectedRow();
    if (row < 0 || KVListBox::isNoticeRow(m_ui->SentenceListBox->item(row)))
        return;
    const QString formed = formForPupil(m_ui->SentenceListBox->item(row)->text());
    if (App* app = App::instance())
        app->TransferSentence(formed, this);
}

void SentenceWindow::SentenceListBox_Change() {
    updateSentenceFromList();
}

// The row that looks selected is the one a click takes, also when it is selected already (filled in
// edit mode since, or the field emptied). Words the teacher changed in the field stay: the first
// click of a double click must not replace them. An Option click on it collects nothing twice.
void SentenceWindow::SentenceListBox_SelectedRowClicked()
{
    const auto click = m_ui->SentenceListBox->clickModifiers();
    if ((click && isOptionModifier(*click)) || fieldChangedByHand())
        return;
    updateSentenceFromList();
}

void SentenceWindow::SentenceListBox_DoubleClick() {
    if (!IsSentenceListEditable())
        sentenceDoubleClick();
}

SentenceWindow::KeptChoices SentenceWindow::currentChoices() const {
    const KVListBox* sentences = m_ui->StandardSentencesListBox;
    const KVListBox* appendices = m_ui->StandardAppendicesListBox;
    return {getCurrSuperCategory(),
            getCurrMainCategory(),
            getCurrSubCategory(),
            getCurrSection(),
            getCategoryStd(),
            selectedText(sentences),
            selectedText(appendices)};
}

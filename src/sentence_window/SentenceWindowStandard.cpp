// The standard form ("Standardisierte Form"): a category, one of its main sentences and
// optionally an appendix make the complete sentence.
#include "SentenceWindow.h"

#include "App.h"
#include "FieldText.h"
#include "KVListBox.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "ui_SentenceWindow.h"

#include <QSignalBlocker>
#include <algorithm>

namespace {
// A list whose read failed shows the notice alone, as a row that can't be chosen, dragged or
// handed on.
void showNoticeRow(KVListBox* list, const QString& notice)
{
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItem(notice);
    list->markNoticeRow(0);
    list->clearSelection();
    list->setCurrentRow(-1);
}

// The row showing a text kept while the class is loaded again; -1 when there is none.
int keptRow(const KVListBox* list, const QString& kept)
{
    if (kept.isEmpty())
        return -1;
    const QList<QListWidgetItem*> found = list->findItems(kept, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.first());
}
} // namespace

void SentenceWindow::connectStandard()
{
    connect(m_ui->StdCategoriesPopupMenu, &QComboBox::currentIndexChanged, this,
            &SentenceWindow::StdCategoriesPopupMenu_Change);
    connect(m_ui->StandardSentencesListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::StandardSentencesListBox_Change);
    connect(m_ui->StandardAppendicesListBox, &QListWidget::itemSelectionChanged, this,
            &SentenceWindow::StandardAppendicesListBox_Change);
    connect(m_ui->StandardSentencesListBox, &QListWidget::itemDoubleClicked, this,
            &SentenceWindow::StandardSentencesListBox_DoubleClick);
    connect(m_ui->StandardAppendicesListBox, &QListWidget::itemDoubleClicked, this,
            &SentenceWindow::StandardAppendicesListBox_DoubleClick);
    m_ui->StandardSentencesListBox->setDragTextProvider([this](int row) {
        QString text;
        StandardSentencesListBox_DragRow(text, row);
        return text;
    });
    m_ui->StandardAppendicesListBox->setDragTextProvider([this](int row) {
        QString text;
        StandardAppendicesListBox_DragRow(text, row);
        return text;
    });
}

void SentenceWindow::InitStdCategoriesPopUp()
{
    QComboBox* popup = m_ui->StdCategoriesPopupMenu;
    App* app = App::instance();
    const QString categories = app ? app->pStdKVCategories : QString();
    {
        const QSignalBlocker blocker(popup);
        popup->clear();
        for (const QString& line : categories.split(legacy::EndOfLine()))
            if (!line.isEmpty())
                popup->addItem(line);
        const int kept = m_keptChoices.stdCategory.isEmpty() ? -1 : popup->findText(m_keptChoices.stdCategory);
        popup->setCurrentIndex(kept >= 0 ? kept : popup->count() > 0 ? 0 : -1);
    }
    if (popup->count() > 0)
        StdCategoriesPopupMenu_Change();
    else
        clearStandardForm(); // nothing left to choose: no rows of another library stay on show
}

void SentenceWindow::FillSentenceListBoxStd()
{
    if (m_ui->StdCategoriesPopupMenu->currentIndex() < 0) {
        PlatformServices::current().messageBox(QStringLiteral("Runtime ERROR: FillStdSentenceListBox"));
        return;
    }
    App* app = App::instance();
    const QString text = app ? app->GetSentences2CategoryStd(getCategoryStd()) : QString();
    if (app && app->lastReadFailed()) {
        // Not "no sentences": the stored ones could not be read.
        clearStandardForm();
        showNoticeRow(m_ui->StandardSentencesListBox, readFailureNotice());
        return;
    }
    if (text.isEmpty()) {
        // The rows of the category chosen before must not stand under the new one's name.
        clearStandardForm();
        return;
    }
    KVListBox* list = m_ui->StandardSentencesListBox;
    {
        const QSignalBlocker blocker(list);
        list->clear();
        list->addItems(text.split(legacy::EndOfLine()));
        list->setCurrentRow(std::max(0, keptRow(list, m_keptChoices.stdSentence)));
    }
    StandardSentencesListBox_Change();
}

QString SentenceWindow::getCategoryStd() const
{
    return m_ui->StdCategoriesPopupMenu->currentIndex() < 0 ? QString()
                                                            : m_ui->StdCategoriesPopupMenu->currentText();
}

void SentenceWindow::FillSentenceListBoxStdAppendix()
{
    if (m_ui->StdCategoriesPopupMenu->currentIndex() < 0) {
        PlatformServices::current().messageBox(QStringLiteral("Runtime ERROR: FillSentenceListBoxStdAppendix"));
        return;
    }
    App* app = App::instance();
    // The store numbers the main sentences by their position, counted from 1; 0 means none.
    const int sentenceNo = m_ui->StandardSentencesListBox->selectedRow() + 1;
    const QString text = app ? app->GetAppendices2StdSentences(getCategoryStd(), sentenceNo) : QString();
    KVListBox* list = m_ui->StandardAppendicesListBox;
    if (app && app->lastReadFailed())
        return showNoticeRow(list, readFailureNotice());
    const QSignalBlocker blocker(list);
    list->clear();
    if (!text.isEmpty())
        list->addItems(text.split(legacy::EndOfLine()));
    list->clearSelection();
    list->setCurrentRow(keptRow(list, m_keptChoices.stdAppendix));
}

QString SentenceWindow::formCompleteStdSentence()
{
    const KVListBox* sentences = m_ui->StandardSentencesListBox;
    const KVListBox* appendices = m_ui->StandardAppendicesListBox;
    const int sentenceRow = sentences->selectedRow();
    QString complete;
    if (sentenceRow >= 0) {
        const QString sentence = sentences->item(sentenceRow)->text();
        const int appendixRow = appendices->selectedRow();
        const QString appendix = appendixRow >= 0 ? appendices->item(appendixRow)->text() : QString();
        if (!sentence.isEmpty())
            complete = appendix.isEmpty() ? sentence + QLatin1Char('.') : sentence + QStringLiteral(", ") + appendix;
    }
    return formForPupil(complete);
}

void SentenceWindow::FillCompleteStdSentence(const QString& text)
{
    fieldtext::set(m_ui->CompleteStdSentenceEditField, text);
}

QString SentenceWindow::GetCompleteStdSentence() const
{
    return fieldtext::get(m_ui->CompleteStdSentenceEditField);
}

// Both lists and the complete sentence emptied, without raising the lists' change handlers.
void SentenceWindow::clearStandardForm()
{
    {
        const QSignalBlocker sentencesBlocker(m_ui->StandardSentencesListBox);
        const QSignalBlocker appendicesBlocker(m_ui->StandardAppendicesListBox);
        m_ui->StandardSentencesListBox->clear();
        m_ui->StandardAppendicesListBox->clear();
    }
    FillCompleteStdSentence(QString());
}

void SentenceWindow::StdCategoriesPopupMenu_Change()
{
    FillSentenceListBoxStd();
    FillCompleteStdSentence(formCompleteStdSentence());
}

void SentenceWindow::StandardSentencesListBox_Change()
{
    FillSentenceListBoxStdAppendix();
    FillCompleteStdSentence(formCompleteStdSentence());
}

void SentenceWindow::StandardAppendicesListBox_Change()
{
    FillCompleteStdSentence(formCompleteStdSentence());
}

// A dragged row carries its own text alone, formed for the pupil, without a full stop.
bool SentenceWindow::StandardSentencesListBox_DragRow(QString& dragText, int row)
{
    const QListWidgetItem* item = m_ui->StandardSentencesListBox->item(row);
    dragText = formForPupil(item ? item->text() : QString());
    return true;
}

bool SentenceWindow::StandardAppendicesListBox_DragRow(QString& dragText, int row)
{
    const QListWidgetItem* item = m_ui->StandardAppendicesListBox->item(row);
    dragText = formForPupil(item ? item->text() : QString());
    return true;
}

// A double click hands on the row that was clicked, alone and formed for the pupil.
void SentenceWindow::StandardSentencesListBox_DoubleClick(QListWidgetItem* item)
{
    App* app = App::instance();
    if (item && app && !KVListBox::isNoticeRow(item))
        app->TransferSentence(formForPupil(item->text()), this);
}

void SentenceWindow::StandardAppendicesListBox_DoubleClick(QListWidgetItem* item)
{
    App* app = App::instance();
    if (item && app && !KVListBox::isNoticeRow(item))
        app->TransferSentence(formForPupil(item->text()), this);
}

// Transfer text by page, the "Übernehmen" button and the link-lock button.
#include "SentenceWindow.h"

#include "App.h"
#include "Pictures.h"
#include "PreferencesClass.h"
#include "TransferButton.h"
#include "ui_SentenceWindow.h"

#include <QIcon>

namespace {
enum Page { SatzlistePage = 0, NummerneingabePage, NummernlistePage, OrientierungsentwurfPage, StandardPage };
}

void SentenceWindow::connectTransfer() {
    TransferButton* transfer = m_ui->TransferNumListButton;
    transfer->setIcon(QIcon(Pictures::uebernhmenicon()));
    // The text is asked for only when a held press turns into a drag; a click computes it once,
    // in DoTransfer, so the orienting draft draws (and complains about an empty table) only once.
    transfer->setTextProvider([this] { return GetTransferSentence(); });
    connect(transfer, &TransferButton::transferRequested, this,
            &SentenceWindow::TransferNumListButton_Action);

    connect(m_ui->LockBevelButton, &QAbstractButton::clicked, this, &SentenceWindow::LockBevelButton_Action);
}

void SentenceWindow::LockBevelButton_Open() {
    App* app = App::instance();
    if (!app)
        return;
    app->SetLinkLock(m_ui->LockBevelButton, app->pPrefs && app->pPrefs->GetLinkLocked());
}

void SentenceWindow::LockBevelButton_Action() {
    if (App* app = App::instance())
        app->ToggleLinkLock();
}

void SentenceWindow::TransferNumListButton_Action() {
    DoTransfer();
}

QString SentenceWindow::GetTransferSentence() {
    return transferText().value_or(QString());
}

std::optional<QString> SentenceWindow::transferText() {
    App* app = App::instance();
    switch (m_ui->TabPanel1->currentIndex()) {
    case SatzlistePage:
        // Formed when the row was picked; the teacher may have edited it since. Text changed by
        // hand for another pupil is asked about first: it never goes out silently for this one.
        askAboutFieldChangedByHand();
        return m_ui->SentenceFromListField->toPlainText();
    case NummerneingabePage:
        return formForPupil(m_ui->SentenceEditField->toPlainText());
    case NummernlistePage: {
        if (!app)
            return QString();
        // Resolved here, at transfer, and formed as a whole.
        const QString list = app->getSentences2NumList(m_ui->NumListEditField->toPlainText(), getClass());
        if (app->lastReadFailed()) {
            // The list would carry the notice in place of the sentences: nothing is handed on.
            app->ShowOKSheetDialog(QStringLiteral("Datenbank nicht lesbar!"),
                                   QStringLiteral("Die Datenbank mit den Formulierungshilfen konnte nicht gelesen "
                                                  "werden. ") +
                                       app->lastReadFailureText(),
                                   QStringLiteral("OK"));
            return std::nullopt;
        }
        return formForPupil(list);
    }
    case OrientierungsentwurfPage: {
        const QString draft = doOrientingListSentences();
        return formForPupil(draft);
    }
    case StandardPage:
        // Formed when the field was filled.
        return GetCompleteStdSentence();
    default:
        return QString();
    }
}

void SentenceWindow::DoTransfer() {
    const std::optional<QString> text = transferText();
    App* app = App::instance();
    if (text && app)
        app->TransferSentence(*text, this);
}

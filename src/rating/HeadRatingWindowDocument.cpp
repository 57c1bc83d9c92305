// The rating window's record: its load from the criterion table, and the pupil document.
#include "HeadRatingWindow.h"

#include "App.h"
#include "FileTypes.h"
#include "PlatformServices.h"
#include "PupilDocument.h"
#include "RecoveryCopies.h"
#include "Schueler.h"
#include "SentenceDatabase.h"
#include "ui_HeadRatingWindow.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <utility>

void HeadRatingWindow::init()
{
    // The list's cells point at the record that is about to go.
    m_ui->KatListBox->clear();
    s = std::make_unique<Schueler>(this, this);
    initKopfnotensaetzeTable();
    updateListFont();
    dirty = false;
}

bool HeadRatingWindow::initKopfnotensaetzeTable()
{
    App* app = App::instance();
    m_load = KopfnotenLoad::load(app ? app->pSentenceDB.get() : nullptr, *s);
    if (!m_load.found())
        showLoadProblem();
    return m_load.status != KopfnotenLoad::Status::Failed;
}

// Said once per window: a window without criteria can rate nothing, and it neither opens nor saves
// documents, since an empty digit list would wipe a pupil's stored ratings.
void HeadRatingWindow::showLoadProblem()
{
    if (m_loadProblemShown)
        return;
    m_loadProblemShown = true;
    App* app = App::instance();
    if (!app)
        return;
    const QString consequence =
        QStringLiteral(" In diesem Fenster können keine Schülerdokumente geöffnet oder gesichert werden.");
    if (m_load.status == KopfnotenLoad::Status::NoCriteria)
        app->ShowOKDialog(QStringLiteral("Keine Kopfnotenkriterien"),
                          QStringLiteral("Die Satzdatenbank enthält keine Kopfnotenkriterien.") + consequence,
                          QString());
    else
        app->ShowOKDialog(QStringLiteral("Kopfnotenkriterien nicht lesbar"),
                          QStringLiteral("Die Kopfnotenkriterien konnten nicht aus der Satzdatenbank gelesen werden "
                                         "(%1).")
                                  .arg(m_load.errorText) +
                              consequence,
                          QString());
}

void HeadRatingWindow::openDocument(const QString& path)
{
    readDocument(path);
    dirty = false;
    initListBox();
}

bool HeadRatingWindow::readDocument(const QString& path)
{
    init();
    App* app = App::instance();
    if (!hasCriteria()) {
        // Refused: the window must not later save this pupil's document without its ratings.
        f.clear();
        return false;
    }
    const PupilDocument::ReadResult result = PupilDocument::readFile(path, *s);
    if (!result.accepted()) {
        if (app) {
            if (result.status == PupilDocument::ReadResult::Status::Unreadable)
                app->ShowOKDialog(QStringLiteral("Datei nicht lesbar"),
                                  QStringLiteral("Das Schülerdokument „%1“ konnte nicht geöffnet werden (%2).")
                                      .arg(QFileInfo(path).fileName(), result.errorText),
                                  QString());
            else
                app->ShowOKDialog(QStringLiteral("Ungültiges Format"),
                                  QStringLiteral("Dies ist kein gültiges Schülerdokument!"),
                                  QStringLiteral("OK") + QChar(13));
        }
        // The rejected file is no save target: the next save asks for one.
        f.clear();
        return false;
    }
    // The record holds the document's values already; the fields only show them.
    if (result.vorname) {
        const QSignalBlocker block(m_ui->PrenameEditField);
        m_ui->PrenameEditField->setText(s->getVorname());
    }
    if (result.name) {
        const QSignalBlocker block(m_ui->NameEditField);
        m_ui->NameEditField->setText(s->getName());
    }
    if (result.geschlecht) {
        const QSignalBlocker block(m_ui->SexPopupMenu);
        m_ui->SexPopupMenu->setCurrentIndex(s->getGeschlecht());
    }
    return true;
}

// ---- recovery copies ------------------------------------------------------------------------

void HeadRatingWindow::writeRecoveryCopy()
{
    // Without criteria the window cannot save the pupil either: there is nothing to keep.
    if (!dirty || !s || !hasCriteria())
        return;
    QString error;
    const QString copy = RecoveryCopies::prepare(m_recoveryCopy, f, &error);
    if (copy.isEmpty() || !PupilDocument::writeFile(*s, copy, &error)) {
        qWarning("Kopfnoten-Kopie nicht geschrieben: %s", qPrintable(error));
        return;
    }
    m_recoveryCopy = copy;
}

void HeadRatingWindow::restoreRecoveryCopy(const QString& copy, const QString& origin)
{
    // A copy this window cannot show stays in the folder for the next start.
    const bool restored = readDocument(copy);
    if (restored) {
        m_recoveryCopy = copy;
        f = origin;
    }
    initListBox();
    dirty = restored;
}

void HeadRatingWindow::dropRecoveryCopy()
{
    RecoveryCopies::remove(std::exchange(m_recoveryCopy, QString()));
}

bool HeadRatingWindow::saveDocument()
{
    App* app = App::instance();
    if (!s || !hasCriteria()) {
        if (app)
            app->ShowOKDialog(QStringLiteral("Sichern nicht möglich"),
                              QStringLiteral("Ohne Kopfnotenkriterien kann kein Schülerdokument gesichert werden."),
                              QString());
        return !dirty;
    }
    QString path = f;
    if (path.isEmpty()) {
        path = PlatformServices::current().chooseSaveFileIn(
            QStringLiteral("Schüler sichern"), PupilDocument::suggestedFileName(*s),
            FileTypes::filters({FileTypes::pKVDocSchuelerXML.name}), app ? app->pupilDocumentFolder(f) : QString());
        if (path.isEmpty())
            return !dirty;
        if (app)
            app->notePupilDocument(path);
        if (!path.endsWith(FileTypes::pKVDocSchuelerXML.extension, Qt::CaseInsensitive))
            path += FileTypes::pKVDocSchuelerXML.extension;
    }
    QString error;
    if (!PupilDocument::writeFile(*s, path, &error)) {
        // The window stays dirty, so closing it does not lose the ratings.
        if (app)
            app->ShowOKDialog(QStringLiteral("Sichern fehlgeschlagen"),
                              QStringLiteral("Das Schülerdokument „%1“ konnte nicht gesichert werden (%2).")
                                  .arg(QFileInfo(path).fileName(), error),
                              QString());
        return false;
    }
    f = path;
    dirty = false;
    dropRecoveryCopy();
    return true;
}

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

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>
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
        app->ShowOKDialog(
            QStringLiteral("Kopfnotenkriterien nicht lesbar"),
            QStringLiteral("Die Kopfnotenkriterien konnten nicht aus der Satzdatenbank gelesen werden. ") +
                m_load.errorText + consequence,
            QString());
}

void HeadRatingWindow::setFile(const QString& path)
{
    f = path;
    // Nothing of that file has been read yet.
    m_fileStamp = {};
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
    m_fileStamp = {};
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
    m_fileStamp = result.stamp;
    if (result.kopfnoten && result.ratings != s->criterionCount())
        showRatingCountDiffers(QStringLiteral("Das Schülerdokument „%1“").arg(QFileInfo(path).fileName()),
                               result.ratings);
    showReadFields(result);
    return true;
}

void HeadRatingWindow::showReadFields(const PupilDocument::ReadResult& result)
{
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
}

// ---- recovery copies ------------------------------------------------------------------------

void HeadRatingWindow::setDirty(bool flag)
{
    if (flag)
        markChanged();
    else
        dirty = false;
}

void HeadRatingWindow::markChanged()
{
    dirty = true;
    // Not restarted by later changes: typing without a pause still reaches the copy every few seconds.
    if (!m_recoveryTimer->isActive())
        m_recoveryTimer->start();
}

// For a quit: the copy is written here and now, after a write in flight, and a failure only logged,
// since the program is ending.
void HeadRatingWindow::writeRecoveryCopy()
{
    if (!needsRecoveryCopy())
        return;
    m_recoveryTimer->stop();
    QString error;
    (void)m_recoveryWriter->writeNow(recoverySnapshot(), &error);
}

bool HeadRatingWindow::needsRecoveryCopy() const
{
    // Without criteria the window cannot save the pupil either: there is nothing to keep.
    return dirty && s && hasCriteria();
}

RecoveryCopyWriter::Snapshot HeadRatingWindow::recoverySnapshot() const
{
    return {PupilDocument::toXml(*s), f, m_fileStamp.toText()};
}

void HeadRatingWindow::RecoveryCopyTimer_Action()
{
    // Written on the worker thread: a slow disk holds up no key.
    if (needsRecoveryCopy())
        m_recoveryWriter->writeLater(recoverySnapshot());
}

void HeadRatingWindow::recoveryCopyFailed(const QString& cause)
{
    if (App* app = App::instance())
        app->tellRecoveryCopiesFail(cause);
}

bool HeadRatingWindow::takeRecoveryCopy(const RecoveryCopies::Copy& copy, QString* names, QString* whyNot)
{
    // Without criteria no window can show a copy: it stays for a start with a usable library.
    if (!s || !hasCriteria())
        return false;
    // Another program may have taken the copy since the folder was read: it stays with that program.
    // Owned before anything else happens: a quit signalled from now on rewrites this copy, never a second one.
    if (!m_recoveryWriter->adopt(copy.path))
        return false;
    f = copy.origin;
    // What the window had read before the program ended: a change made since is asked about.
    m_fileStamp = PupilDocument::Stamp::fromText(copy.originState);
    const PupilDocument::ReadResult result = PupilDocument::readFile(copy.path, *s);
    if (!result.accepted()) {
        m_recoveryWriter->forget();
        f.clear();
        m_fileStamp = {};
        dirty = false;
        if (names)
            *names = PupilDocument::namesIn(copy.path);
        if (whyNot)
            *whyNot = result.errorText.isEmpty() ? QStringLiteral("kein gültiges Schülerdokument") : result.errorText;
        return false;
    }
    m_restoredRatings = result.kopfnoten && result.ratings != s->criterionCount() ? result.ratings : -1;
    showReadFields(result);
    initListBox();
    dirty = true;
    if (names)
        *names = (s->getVorname() + QLatin1Char(' ') + s->getName()).trimmed();
    return true;
}

void HeadRatingWindow::showRecoveryCopy()
{
    show();
    raise();
    activateWindow();
    if (m_restoredRatings < 0 || !s)
        return;
    const QString names = (s->getVorname() + QLatin1Char(' ') + s->getName()).trimmed();
    showRatingCountDiffers(
        QStringLiteral("Die wiederhergestellte Kopie der Kopfnoten %1").arg(RecoveryCopies::describe(names, f)),
        std::exchange(m_restoredRatings, -1));
}

void HeadRatingWindow::dropRecoveryCopy()
{
    m_recoveryTimer->stop();
    // After a write in flight, so no copy of the saved or discarded changes comes back.
    m_recoveryWriter->remove();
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
        path = askSavePath(PupilDocument::suggestedFileName(*s), app ? app->pupilDocumentFolder(f) : QString());
        if (path.isEmpty())
            return !dirty;
    } else {
        switch (PupilDocument::diskState(path, m_fileStamp)) {
        case PupilDocument::DiskState::Gone:
            // Re-created in the folder left behind, the pupil would lie where the teacher does not look.
            path = askSavePathForGone(path);
            if (path.isEmpty())
                return !dirty;
            break;
        case PupilDocument::DiskState::Changed:
            if (!confirmOverwritingChanged(path))
                return !dirty;
            break;
        case PupilDocument::DiskState::Unchanged:
        case PupilDocument::DiskState::Missing:
            break;
        }
    }
    QString error;
    PupilDocument::Stamp written;
    if (!PupilDocument::writeFile(*s, path, &error, &written)) {
        // The window stays dirty, so closing it does not lose the ratings.
        if (app)
            app->ShowOKDialog(QStringLiteral("Sichern fehlgeschlagen"),
                              QStringLiteral("Das Schülerdokument „%1“ konnte nicht gesichert werden (%2).")
                                  .arg(QFileInfo(path).fileName(), error),
                              QString());
        return false;
    }
    f = path;
    m_fileStamp = written;
    dirty = false;
    dropRecoveryCopy();
    return true;
}

// The save chooser; empty when the teacher cancels.
QString HeadRatingWindow::askSavePath(const QString& suggestedName, const QString& folder)
{
    App* app = App::instance();
    const QString extension = FileTypes::pKVDocSchuelerXML.extension;
    // With the suffix the chooser's own replace question sees the name that will be written.
    QString path = PlatformServices::current().chooseSaveFileIn(QStringLiteral("Schüler sichern"), suggestedName,
                                                                FileTypes::filters({FileTypes::pKVDocSchuelerXML.name}),
                                                                folder, extension.mid(1));
    if (path.isEmpty())
        return {};
    if (app)
        app->notePupilDocument(path);
    if (!path.endsWith(extension, Qt::CaseInsensitive)) {
        path += extension;
        // The chooser confirmed the name without ".kvk" ("Anna.txt"), not this one.
        if (QFileInfo::exists(path) && !confirmReplacingUnchosen(path))
            return {};
    }
    return path;
}

// The document's file or its medium is no longer there: the teacher says where the pupil goes.
QString HeadRatingWindow::askSavePathForGone(const QString& path)
{
    App* app = App::instance();
    if (!app)
        return {};
    const QFileInfo gone(path);
    const int answer = app->ShowMessageDialog(
        QStringLiteral("Schüler nicht gesichert"),
        QStringLiteral("Der Datenträger oder die Datei „%1“ ist nicht mehr vorhanden (zuletzt im Ordner „%2“). "
                       "Wählen Sie, wo das Schülerdokument gesichert werden soll.")
            .arg(gone.fileName(), QDir::toNativeSeparators(gone.absolutePath())),
        QStringLiteral("Sichern unter..."), QString(), QStringLiteral("Abbrechen"), this);
    if (answer != 1)
        return {};
    // The folder a pulled medium left behind is on the local disk: the chooser starts elsewhere.
    const bool sameMedium = !m_fileStamp.device || PupilDocument::folderDevice(path) == m_fileStamp.device;
    return askSavePath(gone.fileName(), sameMedium ? app->pupilDocumentFolder(path) : App::documentsFolder());
}

bool HeadRatingWindow::confirmReplacingUnchosen(const QString& path)
{
    App* app = App::instance();
    if (!app)
        return false;
    return app->ShowMessageDialog(QStringLiteral("„%1“ ist bereits vorhanden.").arg(QFileInfo(path).fileName()),
                                  QStringLiteral("Soll die Datei durch dieses Schülerdokument ersetzt werden? Ihr "
                                                 "bisheriger Inhalt geht dabei verloren."),
                                  QStringLiteral("Ersetzen"), QString(), QStringLiteral("Abbrechen"), this) == 1;
}

bool HeadRatingWindow::confirmOverwritingChanged(const QString& path)
{
    App* app = App::instance();
    if (!app)
        return false;
    return app->ShowMessageDialog(
               QStringLiteral("Die Datei wurde inzwischen verändert."),
               QStringLiteral("„%1“ wurde von einem anderen Programm oder Fenster verändert oder ersetzt, seit "
                              "dieses Fenster sie geöffnet oder gesichert hat. Beim Überschreiben gehen diese "
                              "Änderungen verloren.")
                   .arg(QFileInfo(path).fileName()),
               QStringLiteral("Überschreiben"), QString(), QStringLiteral("Abbrechen"), this) == 1;
}

// The document names criteria by position only, so with another count its ratings may sit on
// neighbouring criteria: the teacher hears it once, while opening.
void HeadRatingWindow::showRatingCountDiffers(const QString& subject, qsizetype ratings)
{
    App* app = App::instance();
    if (!app)
        return;
    const int criteria = s->criterionCount();
    const QString counts =
        QStringLiteral("%1 enthält %2, die Satzdatenbank hat %3. Die Bewertungen werden den "
                       "Kriterien der Reihe nach zugeordnet.")
            .arg(subject, ratings == 1 ? QStringLiteral("1 Bewertung") : QStringLiteral("%1 Bewertungen").arg(ratings),
                 criteria == 1 ? QStringLiteral("1 Kopfnotenkriterium")
                               : QStringLiteral("%1 Kopfnotenkriterien").arg(criteria));
    const QString consequence =
        ratings > criteria ? QStringLiteral(" Die übrigen Bewertungen bleiben im Dokument unverändert erhalten.")
                           : QStringLiteral(" Kriterien ohne Bewertung im Dokument bleiben unbewertet.");
    app->ShowOKDialog(QStringLiteral("Anzahl der Bewertungen weicht ab"), counts + consequence, QString());
}

#include "App.h"

#include "Pictures.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceWindowLink.h"
#include "TargetBridge.h"
#include "TargetNameView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QIcon>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kMainProductCreator = QStringLiteral("KVAg");
const QString kOwnCreator = QStringLiteral("KVAb");
const QString kFinderName = QStringLiteral("Finder");
const QString kNoTransferCreator = QStringLiteral("VQv2");
const QString kWordCreator = QStringLiteral("MSWD");
const QString kSelectionCreator = QStringLiteral("C#+A");
const QString kCustomConnection = QStringLiteral("ConectCustom");

const QString kChooserTitle = QStringLiteral("Zielanwendung wählen...");
const QString kChooserPrompt =
    QStringLiteral("Bitte wählen Sie das Programm aus, mit welchem Sie die Zeugnisse schreiben:");

// Our own transfer brings the target to the front, and the window manager tells us a moment
// later that we went into the background; that is no choice of the teacher's.
constexpr qint64 kDetectionPauseAfterTransferMs = 1500;

QIcon lockIcon(bool locked) {
    return QIcon(locked ? Pictures::closeLock() : Pictures::openlock());
}

QAbstractButton* sentenceWindowLockButton(const App& app) {
    SentenceWindowLink* link = app.sentenceWindow();
    QWidget* window = link ? link->widget() : nullptr;
    return window ? window->findChild<QAbstractButton*>(QStringLiteral("LockBevelButton")) : nullptr;
}

// The open windows besides the sentence window that show the target (the rating windows).
QList<TargetNameView*> targetNameViews(const App& app) {
    SentenceWindowLink* link = app.sentenceWindow();
    const QWidget* sentenceWindow = link ? link->widget() : nullptr;
    QList<TargetNameView*> views;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == sentenceWindow)
            continue;
        if (auto* view = dynamic_cast<TargetNameView*>(window))
            views.append(view);
    }
    return views;
}

// The chooser for the target program. It opens where the desktop keeps its program starters
// (.desktop entries); executables without extension are reached through "Alle Dateien". A file
// that names no program is refused and the chooser comes again. False when the teacher cancelled.
bool chooseApplicationFile(App& app, TargetApplication& chosen, QWidget* from)
{
    const QString systemStarters = QStringLiteral("/usr/share/applications");
    const QString ownStarters = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    for (;;) {
        const QString path = PlatformServices::current().chooseOpenFileIn(
            kChooserTitle, kChooserPrompt,
            {QStringLiteral("Programmstarter (*.desktop)"), QStringLiteral("Alle Dateien (*)")}, systemStarters,
            {systemStarters, ownStarters});
        if (path.isEmpty())
            return false;
        chosen = TargetBridge::applicationFromFile(path);
        if (!chosen.name.isEmpty())
            return true;
        app.ShowOKDialog(QStringLiteral("Kein Programm"),
                         QStringLiteral("„%1“ ist weder ein Programm noch ein Programmstarter (.desktop-Datei). "
                                        "Bitte wählen Sie das Programm aus, mit welchem Sie die Zeugnisse "
                                        "schreiben.")
                             .arg(QFileInfo(path).fileName()),
                         QString(), from);
    }
}

} // namespace

// Asks the teacher to open the target program, then lets them choose it.
void App::askForTargetApp(QWidget* from)
{
    ShowOKDialog(QStringLiteral("Bitte Zielanwendung öffnen"),
                 QStringLiteral("Bitte wählen Sie nun das Programm aus, mit welchem Sie Ihr Zeugnisformular "
                                "erstellen wollen bzw. erstellt haben."),
                 QString(), from);
    SelectTargetApp(from);
}

int App::TransferSentence(const QString& text, QWidget* from)
{
    if (!pPrefs)
        return 0;
    if (pPrefs->GetTargetProcessName().isEmpty()) {
        askForTargetApp(from);
    }
    // Read after the choice above, so a target chosen there is used at once.
    const QString creator = pPrefs->GetTargetProcessCreator();
    const QString name = pPrefs->GetTargetProcessName();
    if (creator == kNoTransferCreator)
        return 0;
    const auto custom = [this] { return pPrefs->GetConnectionType() == kCustomConnection; };

    TargetBridge& bridge = TargetBridge::current();
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_targetTransferRunning = true;
    const auto done = qScopeGuard([this] {
        m_targetTransferRunning = false;
        m_targetDetectionResumesAt = QDeadlineTimer::current().deadline() + kDetectionPauseAfterTransferMs;
    });

    bool reached = false;
    bool viaSelection = (creator == kWordCreator || creator == kSelectionCreator) && custom();
    if (name.isEmpty()) {
        // Still no target: without a program to receive it the text waits on the clipboard, and
        // no keystroke goes to whatever program happens to be in front.
        clipboard->setText(text);
    } else if (viaSelection) {
        reached = bridge.setSelectionText(name, creator, text);
        if (!reached)
            clipboard->setText(text);
    } else {
        clipboard->setText(text);
        reached = bridge.pasteClipboardInto(name, creator);
    }

    if (!reached) {
        // The text did not arrive; say where it is instead of reporting nothing.
        QString message =
            name.isEmpty() ? QStringLiteral("Es ist keine Zielanwendung gewählt.")
                           : QStringLiteral("Die Zielanwendung „%1“ konnte nicht erreicht werden.").arg(name);
        message +=
            QStringLiteral(" Der Text liegt in der Zwischenablage und kann mit Strg+V eingefügt werden.");
        if (bridge.reachesOnlySomePrograms() && !m_onlySomeProgramsExplained) {
            m_onlySomeProgramsExplained = true;
            message += QStringLiteral(" In einer Wayland-Sitzung erreicht das Programm nur Anwendungen, die "
                                      "über XWayland (X11) laufen.");
        }
        PlatformServices::current().beep();
        // Where the transfer came from: the desktop may have put another window in front meanwhile.
        ShowOKDialog(QStringLiteral("Text in der Zwischenablage"), message, QString(), from);
    }
    return 0;
}

void App::setTargetProcessName() {
    if (!pPrefs)
        return;
    if (m_targetTransferRunning || QDeadlineTimer::current().deadline() < m_targetDetectionResumesAt)
        return;

    SentenceWindowLink* sentenceWindowLink = sentenceWindow();
    if (sentenceWindowLink)
        sentenceWindowLink->ShowBusyGettingTargetName();

    const TargetApplication front = TargetBridge::current().frontApplication();
    const QString creator = front.identity;
    const QString name = front.name;
    if (creator != kMainProductCreator && creator != kOwnCreator && name != kFinderName && !name.isEmpty()) {
        pPrefs->SetTargetProcessCreator(creator);
        pPrefs->SetTargetProcessname(name);
    }

    if (sentenceWindowLink)
        sentenceWindowLink->ShowTargetProcessName();
    for (TargetNameView* view : targetNameViews(*this))
        view->ShowTargetProcessName();
}

bool App::SelectTargetApp(QWidget* from)
{
    if (!pPrefs)
        return false;
    TargetApplication chosen;
    if (!chooseApplicationFile(*this, chosen, from))
        return false;

    pPrefs->SetTargetProcessCreator(chosen.identity);
    pPrefs->SetTargetProcessname(chosen.name);
    pPrefs->SetLinkLocked(true);
    // Every window that shows the target follows the choice, not only the sentence window.
    showLinkLockEverywhere(true);
    if (SentenceWindowLink* link = sentenceWindow())
        link->ShowTargetProcessName();
    for (TargetNameView* view : targetNameViews(*this))
        view->ShowTargetProcessName();
    return true;
}

bool App::chooseTargetProcessNameAndCreator(QString& name, QString& creator) {
    TargetApplication chosen;
    chooseApplicationFile(*this, chosen, nullptr);
    name = chosen.name;
    if (name.isEmpty())
        return false;
    creator = chosen.identity;
    // Neither the main product nor this program itself can receive the reports.
    return creator != kMainProductCreator && creator != kOwnCreator;
}

void App::ToggleLinkLock() {
    if (!pPrefs)
        return;
    pPrefs->SetLinkLocked(!pPrefs->GetLinkLocked());
    showLinkLockEverywhere(pPrefs->GetLinkLocked());
}

void App::SetLinkLock(QAbstractButton* button, bool locked) {
    if (!button)
        return;
    button->setIcon(lockIcon(locked));
    button->repaint();
}

void App::showLinkLockEverywhere(bool locked) {
    SetLinkLock(sentenceWindowLockButton(*this), locked);
    for (TargetNameView* view : targetNameViews(*this))
        SetLinkLock(view->lockButton(), locked);
}

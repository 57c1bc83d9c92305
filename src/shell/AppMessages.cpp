// App's message helpers, the settings file and the product web page.
#include "App.h"

#include "MakerWeb.h"
#include "Menu.h"
#include "OKDialog.h"
#include "OKSheetDialog.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "RatingWindowLink.h"
#include "RecoveryCopies.h"
#include "VersionInfo.h"
#include "WaitMessagesWindow.h"

#include <QApplication>
#include <QDir>
#include <QtGlobal>
#include <utility>

namespace {

void showOwnOkDialog(const QString& header, const QString& text, const QString& caption, bool sheet, QWidget* owner)
{
    if (sheet) {
        OKSheetDialog dialog(owner);
        dialog.Constructor(header, text, caption);
        return;
    }
    OKDialog dialog(owner);
    dialog.InitOKDialog(header, text, caption);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

void showWaitWindow(const QString& text, QWidget* parent) {
    WaitMessagesWindow* wait = WaitMessagesWindow::instance(parent ? parent : QApplication::activeWindow());
    wait->setMessageText(text);
    wait->show();
    wait->raise();
}

void hideWaitWindow() {
    WaitMessagesWindow::instance()->hide();
}

// The platform layer shows our own message windows through these, since it cannot see the shell.
const bool g_shellWindowsRegistered = [] {
    PlatformServices::setShellWindows({&showOwnOkDialog, &showWaitWindow, &hideWaitWindow});
    return true;
}();

} // namespace

void App::ShowOKDialog(const QString& header, const QString& text, const QString& caption, QWidget* parent)
{
    Q_UNUSED(g_shellWindowsRegistered);
    PlatformServices::current().okDialog(header, text, caption, false, parent);
}

void App::ShowOKSheetDialog(const QString& header, const QString& text, const QString& caption) {
    PlatformServices::current().okDialog(header, text, caption, true);
}

int App::ShowMessageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                           const QString& alternateCaption, const QString& cancelCaption, QWidget* parent) {
    return PlatformServices::current().messageDialog(message, explanation, actionCaption, alternateCaption,
                                                     cancelCaption, parent);
}

void App::tellRecoveryCopiesFail(const QString& cause)
{
    // An ending program has no one left to read it.
    if (m_recoveryCopiesFailTold || m_quitInProgress || m_hasQuit)
        return;
    m_recoveryCopiesFailTold = true;
    m_recoveryCopiesNotice =
        QStringLiteral("<b>Kopfnoten werden nicht zwischengesichert!</b> Im Ordner „%1“ können keine Kopien "
                       "ungesicherter Kopfnoten angelegt werden (%2). Nach einem plötzlichen Programmende (Absturz, "
                       "Abmelden) können ungesicherte Kopfnoten deshalb verloren gehen. „Schüler sichern“ sichert "
                       "sie weiterhin im Schülerdokument.")
            .arg(QDir::toNativeSeparators(RecoveryCopies::folder()).toHtmlEscaped(),
                 (cause.isEmpty() ? QStringLiteral("unbekannter Fehler") : cause).toHtmlEscaped());
    // Inside the windows, not as a box: a teacher typing on loses no key to it.
    showRecoveryCopiesNotice();
}

QString App::recoveryCopiesNotice() const
{
    return m_recoveryCopiesNotice;
}

void App::closeRecoveryCopiesNotice()
{
    m_recoveryCopiesNotice.clear();
    showRecoveryCopiesNotice();
}

void App::showRecoveryCopiesNotice() const
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* rating = dynamic_cast<RatingWindowLink*>(window))
            rating->showCopyNotice(m_recoveryCopiesNotice);
}

std::unique_ptr<PreferencesClass> App::ReadPrefs() {
    const QString folder = PreferencesFile::location();
    // Made here so the first start can mark itself; a folder that cannot be made is told at the first save.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    PreferencesFile::Loaded loaded = PreferencesFile::load(folder);
    pFirstLaunch = loaded.firstLaunch;
    if (!loaded.problem.isEmpty()) {
        qWarning("%s", qUtf8Printable(loaded.problem));
        ShowOKDialog(QStringLiteral("Einstellungen nicht gelesen!"),
                     loaded.problem + QStringLiteral(" Das Programm startet mit den Grundeinstellungen."), QString());
    }
    return std::move(loaded.prefs);
}

QString App::preferencesFile()
{
    const QString folder = PreferencesFile::location();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(PreferencesFile::currentFileName());
}

bool App::SavePrefs(const PreferencesClass& prefs, QString* errorText) {
    const QString folder = PreferencesFile::location();
    if (folder.isEmpty())
        return true;
    const VersionInfo running;
    QString error;
    // The old file stays intact on failure; whoever asked for the save tells the teacher.
    if (!PreferencesFile::save(folder, prefs, pVersionInfo ? *pVersionInfo : running, &error)) {
        qWarning("Einstellungen nicht gesichert in %s: %s", qUtf8Printable(QDir::toNativeSeparators(preferencesFile())),
                 qUtf8Printable(error));
        if (errorText)
            *errorText = error;
        return false;
    }
    return true;
}

void App::ShowVTZhomepage() {
    PlatformServices::current().openUrl(MakerWeb::productPage());
}

void App::Search4Updates() {
    // The fetch keeps the event loop running, so the menu can be reached again meanwhile.
    if (!s_updateCheck || m_updateCheckRunning)
        return;
    m_updateCheckRunning = true;
    Menu::Search4UpdatesItem()->setEnabled(false);
    s_updateCheck();
    m_updateCheckRunning = false;
    Event_EnableMenuItems();
}

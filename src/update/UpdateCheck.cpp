#include "UpdateCheck.h"

#include "App.h"
#include "INetSupport.h"
#include "UpdateCheckDialog.h"
#include "VersionInfo.h"

void UpdateCheck::run()
{
    // Only App's menu command runs a check; its message helpers tell the teacher about failures.
    App* app = App::instance();
    if (!app)
        return;
    std::optional<VersionInfo> latest;
    std::optional<VersionInfo> updateFrom;
    QString downloadURL;
    QString failure;
    const int result =
        INetSupport::getLatestVersion(INetSupport::versionPageURL(), latest, updateFrom, downloadURL, &failure);
    if (result == INetSupport::FetchAborted)
        return;
    if (result != INetSupport::FetchOk) {
        // Half-read versions would mislead: the teacher learns only that the check failed and why.
        app->ShowOKDialog(QStringLiteral("Keine Auskunft über Aktualisierungen"), failure, QString());
        return;
    }
    const VersionInfo running;
    const VersionInfo& current = app->pVersionInfo ? *app->pVersionInfo : running;
    UpdateCheckDialog* dialog = UpdateCheckDialog::instance();
    dialog->SetContent(*latest, *updateFrom, current, downloadURL);
    dialog->ShowModal();
}

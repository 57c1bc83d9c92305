#include "UpdateCheck.h"

#include "App.h"
#include "INetSupport.h"
#include "PlatformServices.h"
#include "UpdateCheckDialog.h"
#include "VersionInfo.h"

void UpdateCheck::run()
{
    std::optional<VersionInfo> latest;
    std::optional<VersionInfo> updateFrom;
    QString downloadURL;
    QString failure;
    const int result =
        INetSupport::getLatestVersion(INetSupport::versionPageURL(), latest, updateFrom, downloadURL, &failure);
    if (result == INetSupport::FetchAborted)
        return;
    App* app = App::instance();
    if (result != INetSupport::FetchOk) {
        // Half-read versions would mislead: the teacher learns only that the check failed and why.
        const QString header = QStringLiteral("Keine Auskunft über Aktualisierungen");
        if (app)
            app->ShowOKDialog(header, failure, QString());
        else
            PlatformServices::current().okDialog(header, failure, QString(), false);
        return;
    }
    const VersionInfo running;
    const VersionInfo& current = app && app->pVersionInfo ? *app->pVersionInfo : running;
    UpdateCheckDialog* dialog = UpdateCheckDialog::instance();
    dialog->SetContent(*latest, *updateFrom, current, downloadURL);
    dialog->ShowModal();
}

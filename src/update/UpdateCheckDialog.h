#pragma once
#include <QDialog>
#include <QString>

class VersionInfo;

namespace Ui {
class UpdateCheckDialog;
}

// "Aktualisierungen": the running version, the newest one and what the teacher can do about it.
// One instance through instance(); closing it ends it, and the next check makes a new one.
class UpdateCheckDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCheckDialog)
public:
    ~UpdateCheckDialog() override;

    static UpdateCheckDialog* instance();

    // Fills the dialog from a check: current is the running program's version.
    void SetContent(const VersionInfo& latest, const VersionInfo& updateFrom, const VersionInfo& current,
                    const QString& downloadURL);
    // Shows the dialog application-modally; returns when it is closed.
    void ShowModal();

    // The address the Download button opens; empty when no download is offered.
    QString pDownloadURL;

private slots:
    void DownloadButton_Action();
    void CloseWindowButton_Action();
    void BevelButton1_Action();

private:
    explicit UpdateCheckDialog(QWidget* parent = nullptr);
    Ui::UpdateCheckDialog* m_ui;
};

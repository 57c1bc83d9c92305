#include "UpdateCheckDialog.h"
#include "ui_UpdateCheckDialog.h"

#include "FormScale.h"
#include "MakerWeb.h"
#include "MessageWindowParts.h"
#include "Pictures.h"
#include "PlatformServices.h"
#include "VersionInfo.h"
#include "VersionPage.h"
#include "WindowPlacement.h"

#include <QPointer>
#include <QUrl>

namespace {
QPointer<UpdateCheckDialog> g_instance;
}

// A fixed-size sheet: a title and a close box, nothing to minimise or maximise.
UpdateCheckDialog::UpdateCheckDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(new Ui::UpdateCheckDialog)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Laid out in points of the old layout, so the sheet keeps its physical size where the screen
    // holds it.
    const FormScale scale = FormScale::forWidget(this).fittedTo(size(), WindowPlacement::room(this));
    scale.applyFormFonts(this);
    scale.scaleChildren(this);
    setFixedSize(scale.scaled(size()));
    setWindowModality(Qt::ApplicationModal);
    m_ui->Canvas1->setPixmap(Pictures::kvicon());
    m_ui->BevelButton1->setText(QStringLiteral(" ") + MakerWeb::host());
    connect(m_ui->DownloadButton, &QPushButton::clicked, this, &UpdateCheckDialog::DownloadButton_Action);
    connect(m_ui->CloseWindowButton, &QPushButton::clicked, this, &UpdateCheckDialog::CloseWindowButton_Action);
    connect(m_ui->BevelButton1, &QPushButton::clicked, this, &UpdateCheckDialog::BevelButton1_Action);
}

UpdateCheckDialog::~UpdateCheckDialog()
{
    delete m_ui;
}

UpdateCheckDialog* UpdateCheckDialog::instance()
{
    if (!g_instance)
        g_instance = new UpdateCheckDialog();
    return g_instance;
}

void UpdateCheckDialog::SetContent(const VersionInfo& latest, const VersionInfo& updateFrom, const VersionInfo& current,
                                   const QString& downloadURL)
{
    const INetSupport::UpdateContent content = INetSupport::updateContent(latest, updateFrom, current, downloadURL);
    // The one caller passes App's own version record as current.
    m_ui->AppVersionText->setText(current.pShortVersion);
    m_ui->LatestVersionText->setText(latest.pShortVersion);
    m_ui->MessageText->setText(content.message);
    pDownloadURL = content.downloadURL;
    m_ui->DownloadButton->setEnabled(!pDownloadURL.isEmpty());
    m_ui->DownloadButton->setVisible(!pDownloadURL.isEmpty());
}

void UpdateCheckDialog::ShowModal()
{
    exec();
}

void UpdateCheckDialog::DownloadButton_Action()
{
    // Only an https address is ever kept in pDownloadURL.
    if (!pDownloadURL.isEmpty())
        PlatformServices::current().openUrl(QUrl(pDownloadURL));
}

void UpdateCheckDialog::CloseWindowButton_Action()
{
    close();
}

void UpdateCheckDialog::BevelButton1_Action()
{
    MessageWindowParts::openProductPage();
}

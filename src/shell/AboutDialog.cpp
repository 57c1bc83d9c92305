/*
 * The about box: one window kept through a guarded pointer, filled with the version each time it
 * is shown, and painted with a backdrop picture over a white background. Its link button turns
 * bold while the mouse is over it. Closing the box deletes it, which clears the pointer, so the
 * next instance() call builds a new one.
 */
#include "AboutDialog.h"
#include "ui_AboutDialog.h"

#include "App.h"
#include "LegacyText.h"
#include "MessageWindowParts.h"
#include "Pictures.h"
#include "VersionInfo.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {
// QPointer turns null when the dialog deletes itself on close (WA_DeleteOnClose), which is how
// instance() knows to create a new window.
QPointer<AboutDialog> g_instance;
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      m_ui(new Ui::AboutDialog) {
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixes the window at the size the form gave it, so it cannot be resized.
    setFixedSize(size());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    m_ui->Canvas1->setPixmap(Pictures::KvSchriftzug());
    // Routes the button's Enter and Leave events through eventFilter, which drives the bold hover
    // effect.
    m_ui->BevelButton1->installEventFilter(this);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &AboutDialog::OKButton_Action);
    connect(m_ui->BevelButton1, &QPushButton::clicked, this, &AboutDialog::BevelButton1_Action);
}

AboutDialog::~AboutDialog() {
    delete m_ui;
}

AboutDialog* AboutDialog::instance() {
    if (!g_instance)
        g_instance = new AboutDialog();
    return g_instance;
}

void AboutDialog::Event_Open() {
    const App* app = App::instance();
    // With no App or no version record yet, the text stays as the form set it; showEvent tries
    // again on the next showing.
    if (!app || !app->pVersionInfo)
        return;
    QString build = legacy::Format(app->pVersionInfo->pNonReleaseVersion, QStringLiteral("###"));
    // "###" leaves 0 empty; a build is never shown without its number.
    if (build.isEmpty())
        build = QStringLiteral("0");
    m_ui->VersionInfoText->setText(app->pVersionInfo->pShortVersion + QStringLiteral(" Build ") + build);
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The box is made at start-up, before the version record exists; filling it whenever it is shown
    // keeps it from showing "-" for the whole run.
    Event_Open();
    QDialog::showEvent(event);
}

void AboutDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const QPixmap& backdrop = Pictures::about_bg_vtz();
    if (!backdrop.isNull()) {
        QPainter painter(this);
        // Drawn after the base paint, so the picture lies over the white fill; a null picture
        // leaves just the white.
        painter.drawPixmap(0, 0, backdrop);
    }
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->BevelButton1) {
        if (event->type() == QEvent::Enter)
            BevelButton1_MouseEnter();
        else if (event->type() == QEvent::Leave)
            BevelButton1_MouseExit();
    }
    // Events are only observed, never consumed, so the button still gets its own hover handling.
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::OKButton_Action() {
    close();
}

void AboutDialog::BevelButton1_MouseEnter() {
    QFont font = m_ui->BevelButton1->font();
    font.setBold(true);
    m_ui->BevelButton1->setFont(font);
}

void AboutDialog::BevelButton1_MouseExit() {
    QFont font = m_ui->BevelButton1->font();
    font.setBold(false);
    m_ui->BevelButton1->setFont(font);
}

void AboutDialog::BevelButton1_Action() {
    MessageWindowParts::openProductPage();
}

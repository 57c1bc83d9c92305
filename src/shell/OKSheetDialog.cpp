/*
 * Shows one message as a sheet: setContent fills and sizes it, and Constructor also shows it
 * modally and blocks until it closes.
 */
#include "OKSheetDialog.h"
#include "ui_OKSheetDialog.h"

#include "Anchoring.h"
#include "MessageWindowParts.h"

OKSheetDialog::OKSheetDialog(QWidget* parent) : QDialog(parent), m_ui(new Ui::OKSheetDialog) {
    m_ui->setupUi(this);
    // Fixed at the form's size, so fitText grows it with setFixedSize rather than resize.
    setFixedSize(size());
    MessageWindowParts::setIcon(m_ui->Canvas1);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &OKSheetDialog::OKButton_Action);
    connect(m_ui->BevelButton1, &QPushButton::clicked, this, &OKSheetDialog::BevelButton1_Action);
    Anchoring::install(this);
}

OKSheetDialog::~OKSheetDialog() {
    delete m_ui;
}

void OKSheetDialog::OKButton_Action() {
    accept();
}

void OKSheetDialog::BevelButton1_Action() {
    MessageWindowParts::openProductPage();
}

void OKSheetDialog::setContent(const QString& header, const QString& text, const QString& caption) {
    MessageWindowParts::fill(m_ui->HeaderText, m_ui->SubText, m_ui->OKButton, header, text, caption);
    MessageWindowParts::fitText(this, m_ui->SubText);
}

void OKSheetDialog::Constructor(const QString& header, const QString& text, const QString& caption) {
    setContent(header, text, caption);
    // Modal to its parent window only; without a parent the whole application waits.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Blocks in a local event loop until OK accepts or the window is closed.
    exec();
}

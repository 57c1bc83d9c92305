/*
 * A modal message window built from its form; MessageWindowParts fills and sizes it, the OK button
 * accepts and the link button opens the product page.
 */
#include "OKDialog.h"
#include "ui_OKDialog.h"

#include "Anchoring.h"
#include "MessageWindowParts.h"

OKDialog::OKDialog(QWidget* parent) : QDialog(parent), m_ui(new Ui::OKDialog) {
    m_ui->setupUi(this);
    // Replaces all of the form's window flags, giving minimize, maximize and close buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    MessageWindowParts::setIcon(m_ui->Canvas1);
    connect(m_ui->OKButton, &QPushButton::clicked, this, &OKDialog::OKButton_Action);
    connect(m_ui->BevelButton1, &QPushButton::clicked, this, &OKDialog::BevelButton1_Action);
    Anchoring::install(this);
}

OKDialog::~OKDialog() {
    delete m_ui;
}

void OKDialog::OKButton_Action() {
    accept();
}

void OKDialog::BevelButton1_Action() {
    MessageWindowParts::openProductPage();
}

void OKDialog::InitOKDialog(const QString& header, const QString& text, const QString& caption) {
    MessageWindowParts::fill(m_ui->HeaderText, m_ui->SubText, m_ui->OKButton, header, text, caption);
    // Fitting must follow filling, since the needed height comes from the new text.
    MessageWindowParts::fitText(this, m_ui->SubText);
}

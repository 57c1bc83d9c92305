#pragma once
#include <QDialog>

namespace Ui {
class OKDialog;
}

// The program's modal message window: program icon, header, text, one button and a link to the
// product page. A fresh one is made for each message.
class OKDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OKDialog)
  public:
    explicit OKDialog(QWidget* parent = nullptr);
    ~OKDialog() override;

    // Header and text; a non-empty caption replaces "OK" on the button.
    void InitOKDialog(const QString& header, const QString& text, const QString& caption);

  private slots:
    void OKButton_Action();
    void BevelButton1_Action();

  private:
    Ui::OKDialog* m_ui;
};

#pragma once
#include <QDialog>

namespace Ui {
class OKSheetDialog;
}

// The sheet form of OKDialog: window-modal on its parent window.
class OKSheetDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OKSheetDialog)
  public:
    explicit OKSheetDialog(QWidget* parent = nullptr);
    ~OKSheetDialog() override;

    // Sets header, text and caption as OKDialog does, then shows the sheet and returns when it closes.
    void Constructor(const QString& header, const QString& text, const QString& caption);
    // The same without showing (tests and callers that show it themselves).
    void setContent(const QString& header, const QString& text, const QString& caption);

  private slots:
    void OKButton_Action();
    void BevelButton1_Action();

  private:
    Ui::OKSheetDialog* m_ui;
};

#pragma once
#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The about box: lettering, credit line, link to the maker and the running version.
// One instance through instance(); closing it ends it, and the next call makes a new one.
class AboutDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)
  public:
    ~AboutDialog() override;

    static AboutDialog* instance();

    // Shows the version of App's version record, "-" while there is none.
    void Event_Open();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void OKButton_Action();
    void BevelButton1_MouseEnter();
    void BevelButton1_MouseExit();
    void BevelButton1_Action();

  private:
    explicit AboutDialog(QWidget* parent = nullptr);
    Ui::AboutDialog* m_ui;
};

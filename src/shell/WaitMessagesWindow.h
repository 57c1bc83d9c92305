#pragma once
#include <QDialog>

class QLabel;

namespace Ui {
class WaitMessagesWindow;
}

// The small "Bitte warten" sheet shown over a window during long work. One instance, made on
// first use; it has no close box and ignores Esc, so only the caller hides it.
class WaitMessagesWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitMessagesWindow)
  public:
    ~WaitMessagesWindow() override;

    // The one instance. A given parent becomes the window it is shown over.
    static WaitMessagesWindow* instance(QWidget* parent = nullptr);

    QLabel* MessageText() const;
    void setMessageText(const QString& text);

    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    explicit WaitMessagesWindow(QWidget* parent);
    Ui::WaitMessagesWindow* m_ui;
};

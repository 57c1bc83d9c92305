#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;

namespace Ui {
class WaitMessagesWindow;
}

// The small "Bitte warten" sheet shown over a window during long work. One instance, made on
// first use; it has no close box and ignores Esc, so only the caller hides it. While it is shown
// the window below takes no input, and the keyboard stays where it was.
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

    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    explicit WaitMessagesWindow(QWidget* parent);
    Ui::WaitMessagesWindow* m_ui;
    QPointer<QWidget> m_blocked;     // the window below, which takes no input meanwhile
    QPointer<QWidget> m_returnFocus; // the control that had the keyboard before
};

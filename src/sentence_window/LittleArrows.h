#pragma once
#include <QWidget>

class QToolButton;

// Little up and down arrows beside a number field.
class LittleArrows final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LittleArrows)
  public:
    explicit LittleArrows(QWidget* parent = nullptr);

  signals:
    void up();
    void down();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* m_up;
    QToolButton* m_down;
};

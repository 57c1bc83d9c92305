#pragma once
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <functional>

class QDrag;

// The "Übernehmen" button: a click transfers, a press that is held blinks once and then drags the
// transfer text out as plain text. The waits are timers driven by the press and release events, so
// the event loop never blocks and the mouse state is never polled.
//
// A click (released over the button before the blink is over) emits transferRequested() once; the
// text is not asked for then, the receiver computes it when it transfers. Only a press that turns
// into a drag asks the text provider, once. A drag released over the button transfers as a click.
class TransferButton final : public QToolButton {
    Q_OBJECT
  public:
    // Gives the text to drag; asked only when a press becomes a drag.
    using TextProvider = std::function<QString()>;
    // Runs the drag of text and returns where it was released, in the button's coordinates.
    using DragStarter = std::function<QPoint(TransferButton* button, const QString& text)>;

    explicit TransferButton(QWidget* parent = nullptr);
    ~TransferButton() override;

    void setTextProvider(TextProvider provider) { m_textProvider = std::move(provider); }
    // Replaces the system drag (tests: QDrag::exec would wait for a real drop).
    void setDragStarter(DragStarter starter);

    // The pointer's picture all through the drag; a null pixmap leaves the system's own.
    void setDragCursor(const QPixmap& cursor) { m_dragCursor = cursor; }
    // The drag of text as a held press runs it; the caller owns it until it runs.
    QDrag* createDrag(const QString& text);

    // Pressed before the blink, released look of the blink, pressed look of the blink.
    void setTimings(int pressMs, int blinkOffMs, int holdMs);

    // Whether a press is being followed (pressed, blinking or dragging).
    bool isPressActive() const { return m_state != State::Idle; }

  signals:
    void transferRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class State { Idle, Pressed, BlinkOff, BlinkOn, Dragging };

    void onTimer();
    void startDrag();
    void cancelPress();
    void endPress();
    void watchWindow(bool on);
    QPoint runSystemDrag(const QString& text);

    State m_state = State::Idle;
    QTimer m_timer;
    int m_pressMs = 10;
    int m_blinkOffMs = 10;
    int m_holdMs = 400;
    QPoint m_pressPos;
    bool m_pressCancelled = false;
    bool m_dragRunning = false;
    bool m_releasedWhilePreparing = false;
    QPoint m_releasePos;
    QWidget* m_watchedWindow = nullptr;
    TextProvider m_textProvider;
    DragStarter m_dragStarter;
    QPixmap m_dragCursor;
};

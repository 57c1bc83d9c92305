#pragma once
#include <QFrame>

class QLabel;
class QToolButton;

// A notice inside a window, as editors show one when they cannot write their swap file: a tinted
// bar with a wrapped text and a close button. It never takes the keyboard focus, so a teacher who
// types on while it comes up loses no key, and it interrupts no other program.
class NoticeBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeBar)
public:
    explicit NoticeBar(QWidget* parent = nullptr);

    // Rich text; shown whole, wrapped at the bar's width.
    void setText(const QString& text);
    QLabel* label() const { return m_label; }
    QToolButton* closeButton() const { return m_close; }

signals:
    // The close button was clicked; the bar is hidden already.
    void closed();

private:
    QLabel* m_label;
    QToolButton* m_close;
};

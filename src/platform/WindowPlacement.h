#pragma once
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Every window opens wholly inside the available area of its screen: no larger than that area,
// and moved up or left (down or right) where it would reach past it. Window managers place a new
// window where they like, and some put it partly below the screen.
class WindowPlacement final : public QObject
{
    Q_OBJECT
public:
    // The frame rect, shrunk to available and then moved into it.
    static QRect fitted(const QRect& frame, const QRect& available);
    // The largest content that fits the available area of window's screen with its frame; an
    // empty size when there is no screen.
    static QSize room(const QWidget* window);
    // Fits window into the available area of its screen: its size always, its position once it has
    // one (moved by code, or placed by the window manager).
    static void fitToScreen(QWidget* window);
    // Fits each window of the application as it is shown, and again once the window manager has
    // placed, framed and mapped it.
    static void install(QObject* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPlacement(QObject* parent) : QObject(parent) {}

    int m_round = 0; // counts the showings, so a late look belongs to the showing it was made for
};

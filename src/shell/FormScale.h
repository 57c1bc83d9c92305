#pragma once
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Lays a window designed in the old layout's points out at the screen's physical size
// (layoutscale: logical DPI / 72, never below 1 nor below what the desktop font asks for). Fonts
// are named as in the forms ("System", "Smallsystem" at 85 %, or a family) with a designed size in
// points (0: the default size); they grow with the layout when the desktop font asks for more.
class FormScale
{
public:
    // The scale for the primary screen.
    static FormScale forDesktop();
    // The scale for the screen widget is shown on.
    static FormScale forWidget(const QWidget* widget);
    // The scale for a screen of logicalDpi whose default font is defaultFontPixels high.
    static FormScale forScreen(double logicalDpi, double defaultFontPixels);

    // This scale, made smaller where a window of designed points would not fit into room.
    FormScale fittedTo(const QSize& designed, const QSize& room) const;

    double scale() const { return m_scale; }
    int scaled(int designed) const;
    QSize scaled(const QSize& designed) const;
    // Each edge is scaled on its own, so controls that meet in the design still meet.
    QRect scaled(const QRect& designed) const;
    QFont font(const QString& name, int designedSize, bool bold = false) const;
    // Sets the font of every child that carries the form properties kvFont, kvFontSize, kvBold.
    void applyFormFonts(QWidget* root) const;
    // Moves and sizes the direct children of container from their designed geometry.
    void scaleChildren(QWidget* container) const;

private:
    double m_scale = 1.0;     // logical pixels per point of the designed layout
    double m_fontScale = 1.0; // font points per point of the designed layout
};

#pragma once
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

// Lays a window designed for the old 12-pixel system font out at the desktop's font size, so no
// text is cut off. Fonts are named as in the forms ("System", "Smallsystem" at 85 %, or a family)
// with a designed pixel size (0: the default size).
class FormScale
{
public:
    // The scale for the desktop's default font (never below 1).
    static FormScale forDesktop();

    double scale() const { return m_scale; }
    int scaled(int designed) const;
    QRect scaled(const QRect& designed) const;
    QFont font(const QString& name, int designedSize, bool bold = false) const;
    // Sets the font of every child that carries the form properties kvFont, kvFontSize, kvBold.
    void applyFormFonts(QWidget* root) const;
    // Moves and sizes the direct children of container from their designed geometry.
    void scaleChildren(QWidget* container) const;

private:
    double m_scale = 1.0;
    int m_defaultPixels = 12;
};

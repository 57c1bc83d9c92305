#pragma once
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

// Lays a window designed in the old layout's points out at the screen's physical size, as the
// sentence window is (layoutscale), and never smaller than the desktop font asks for. Fonts are
// named as in the forms ("System", "Smallsystem" at 85 %, or a family) with a designed size in
// points (0: the default size).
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

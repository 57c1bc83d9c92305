#pragma once

class QWidget;

// Window geometry and font sizes of the old layout are points (72 per inch). A window laid out at
// logical DPI / 72 times them has the physical size it was designed with.
namespace layoutscale {

// The factor for a screen of logicalDpi whose default font is defaultFontPixels high. It never
// drops below 1, nor below what a desktop font larger than the old 12-pixel system font asks
// for, so no text is cut off.
double factor(double logicalDpi, double defaultFontPixels);

// The factor for the screen widget is shown on, with the application's default font.
double factorFor(const QWidget* widget);

// A designed length in points, scaled and rounded to whole logical pixels.
int scaled(int points, double factor);

} // namespace layoutscale

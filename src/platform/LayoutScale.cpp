/*
 * Derives the scale from the old point layout to the screen and rounds scaled lengths to whole
 * pixels.
 */
#include "LayoutScale.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace layoutscale {

namespace {
constexpr double kPointsPerInch = 72.0;
constexpr double kOldSystemFontPixels = 12.0;
} // namespace

double factor(double logicalDpi, double defaultFontPixels)
{
    // At 96 DPI with a 16-pixel font, max(1, 1.33, 1.33) gives 1.33; at 144 DPI with 12 pixels, it
    // gives 2.
    return std::max({1.0, logicalDpi / kPointsPerInch, defaultFontPixels / kOldSystemFontPixels});
}

double factorFor(const QWidget* widget)
{
    const QFontInfo info(QApplication::font());
    const double pixels = info.pixelSize() > 0 ? info.pixelSize() : kOldSystemFontPixels;
    return factor(widget ? widget->logicalDpiY() : 96.0, pixels);
}

int scaled(int points, double factor)
{
    return int(std::lround(points * factor));
}

} // namespace layoutscale

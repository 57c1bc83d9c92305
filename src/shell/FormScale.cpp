/*
 * Turns a window designed in fixed points into pixel geometry and fonts for one screen. The
 * forScreen, forDesktop and forWidget builders read the screen's logical DPI and the application
 * font's pixel height, then keep two factors: m_scale for geometry and m_fontScale for point
 * sizes. fittedTo shrinks both together when the window would not fit its room; the scaled
 * overloads, font, applyFormFonts and scaleChildren only read them.
 */
#include "FormScale.h"

#include "LayoutScale.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {
// Points per inch; taking it out of m_scale turns a pixel factor into a point-size factor.
constexpr double kPointsPerInch = 72.0;
constexpr double kSmallSystemShare = 0.85;

double defaultFontPixels()
{
    const QFontInfo info(QApplication::font());
    // When the application font reports no positive pixel size, 12 pixels is used.
    return info.pixelSize() > 0 ? info.pixelSize() : 12.0;
}
} // namespace

FormScale FormScale::forScreen(double logicalDpi, double defaultFontPixels)
{
    FormScale s;
    // A zero or negative DPI is read as 96.
    const double dpi = logicalDpi > 0 ? logicalDpi : 96.0;
    // Example: at 96 DPI a factor of 1.5 gives a font scale of 1.5 × 72 / 96 = 1.125, so a
    // 10-point design font becomes 11.25 points.
    s.m_scale = layoutscale::factor(dpi, defaultFontPixels);
    // A font of n designed points gets n points, grown with the layout when the desktop's font
    // asks for more than the screen's DPI does.
    s.m_fontScale = s.m_scale * kPointsPerInch / dpi;
    return s;
}

FormScale FormScale::forDesktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return forScreen(screen ? screen->logicalDotsPerInchY() : 96.0, defaultFontPixels());
}

FormScale FormScale::forWidget(const QWidget* widget)
{
    if (!widget)
        return forDesktop();
    return forScreen(widget->logicalDpiY(), defaultFontPixels());
}

FormScale FormScale::fittedTo(const QSize& designed, const QSize& room) const
{
    FormScale s = *this;
    // An empty designed or room size returns this scale unchanged.
    if (designed.isEmpty() || room.isEmpty())
        return s;
    // fit is the largest factor at which both sides still fit; e.g. 400×300 into 600×300 gives
    // min(1.5, 1.0) = 1.0, and any scale above 1.0 drops to it.
    const double fit = std::min(double(room.width()) / designed.width(), double(room.height()) / designed.height());
    if (fit < s.m_scale) {
        // Text shrinks with the layout, so every control still holds its text.
        s.m_fontScale *= fit / s.m_scale;
        s.m_scale = fit;
    }
    return s;
}

int FormScale::scaled(int designed) const
{
    return layoutscale::scaled(designed, m_scale);
}

QSize FormScale::scaled(const QSize& designed) const
{
    return QSize(scaled(designed.width()), scaled(designed.height()));
}

QRect FormScale::scaled(const QRect& r) const
{
    const int left = scaled(r.x());
    const int top = scaled(r.y());
    // The right and bottom edges are scaled from x + width and y + height, and the size is their
    // difference from the scaled left and top.
    return QRect(left, top, scaled(r.x() + r.width()) - left, scaled(r.y() + r.height()) - top);
}

QFont FormScale::font(const QString& name, int designedSize, bool bold) const
{
    QFont font = QApplication::font();
    const bool small = name.compare(QLatin1String("Smallsystem"), Qt::CaseInsensitive) == 0;
    if (!name.isEmpty() && !small && name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(name);
    // A size of 0 or less takes the font's own point size without m_fontScale; "Smallsystem" is
    // still reduced below.
    double points = designedSize > 0 ? designedSize * m_fontScale : QFontInfo(font).pointSizeF();
    if (small)
        points *= kSmallSystemShare;
    font.setPointSizeF(std::max(1.0, points));
    font.setBold(bold);
    return font;
}

void FormScale::applyFormFonts(QWidget* root) const
{
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QVariant name = w->property("kvFont");
        // Children without kvFont keep their font; a missing kvFontSize reads as 0, the default
        // size, and a missing kvBold as not bold.
        if (name.isValid())
            w->setFont(font(name.toString(), w->property("kvFontSize").toInt(), w->property("kvBold").toBool()));
    }
}

void FormScale::scaleChildren(QWidget* container) const
{
    // The current geometry is read as designed, so a second call on the same container scales it
    // again.
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        w->setGeometry(scaled(w->geometry()));
}

#include "CellLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace celllabel {

namespace {
constexpr double kShare = 0.85;
// The frame's line lies 3 pixels inside the cell; the label keeps off it.
constexpr int kInset = 4;
} // namespace

QFont font(const QFont& listFont)
{
    QFont label = listFont;
    label.setBold(false);
    if (listFont.pixelSize() > 0)
        label.setPixelSize(std::max(1, int(listFont.pixelSize() * kShare)));
    else
        label.setPointSizeF(std::max(1.0, QFontInfo(listFont).pointSizeF() * kShare));
    return label;
}

int rowHeight(const QFont& listFont)
{
    const QFontMetrics metrics(font(listFont));
    return metrics.ascent() + metrics.descent() + 2 * kInset;
}

int baseline(const QFontMetrics& metrics, int cellHeight)
{
    const int room = cellHeight - 2 * kInset;
    return kInset + std::max(0, (room - metrics.ascent() - metrics.descent()) / 2) + metrics.ascent();
}

} // namespace celllabel

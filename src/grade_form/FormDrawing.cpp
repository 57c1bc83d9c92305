/*
 * Draws the grade form's pieces on a QPainter. Whole-unit positions are moved half a unit so
 * one-unit lines cover whole rows and columns, and the font and pen settings are changed in place
 * so they carry over to later calls. Texts are shortened by whole letters, found as grapheme
 * boundaries. letterBounds supplies letterCount, shortenedInTheMiddle and the halving search in
 * longestFitting. whole guards each real-to-int step, and drawResultBar combines the colour, size,
 * rounded-box and text calls into one bar.
 */
#include "FormDrawing.h"

#include "LegacyText.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>

namespace formdrawing {

// NaN gives 0. Values at or beyond the int limits give that limit, and the rest are truncated, for
// example -2.7 gives -2.
int whole(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value); // truncates toward zero
}

void begin(QPainter& g)
{
    // Square caps and miter joins make line ends and corners fill whole units. The current pen
    // colour is kept.
    g.setPen(QPen(g.pen().color(), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    g.setBrush(Qt::NoBrush);
}

void setTextSize(QPainter& g, int size)
{
    QFont font = g.font();
    // Sizes below 1 are raised to 1 pixel.
    font.setPixelSize(std::max(1, size));
    g.setFont(font);
}

void setBold(QPainter& g, bool bold)
{
    QFont font = g.font();
    font.setBold(bold);
    g.setFont(font);
}

void setColour(QPainter& g, const QColor& colour)
{
    QPen pen = g.pen();
    pen.setColor(colour);
    g.setPen(pen);
}

double stringWidth(const QPainter& g, const QString& text)
{
    // The metrics use the painter's device, so widths match the resolution of the screen or the
    // printer.
    return QFontMetricsF(g.font(), g.device()).horizontalAdvance(text);
}

namespace {
// Where the letters of text begin, and its end.
QList<qsizetype> letterBounds(const QString& text)
{
    // The list starts at 0 and gains one entry per grapheme end. An 'e' followed by a combining
    // accent gives {0, 2}, which is one letter. For empty text the list stays {0}, so the count is
    // 0.
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        bounds.append(finder.position());
    if (bounds.constLast() != text.size())
        bounds.append(text.size());
    return bounds;
}
} // namespace

int letterCount(const QString& text)
{
    return int(letterBounds(text).size()) - 1;
}

QString shortenedInTheMiddle(const QString& text, int keep)
{
    const QList<qsizetype> bounds = letterBounds(text);
    const int count = int(bounds.size()) - 1;
    if (keep >= count)
        return text;
    // A negative keep acts as 0 and leaves only "…".
    keep = std::max(keep, 0);
    // The odd letter goes to the head. With keep 5 on "abcdefgh", head is 3 and tail is 2, giving
    // "abc…gh".
    const int head = (keep + 1) / 2;
    const int tail = keep / 2;
    return text.left(bounds.at(head)) + QStringLiteral("…") + text.mid(bounds.at(count - tail));
}

QString longestFitting(const QString& text, const std::function<QString(const QString&)>& make,
                       const std::function<bool(const QString&)>& fits)
{
    // Fewer letters never make a text wider, so the longest that fits is searched by halves.
    QString best;
    int low = 0;
    // keep runs from 0 to one less than the letter count, so every candidate contains "…". For
    // empty text high is -1, the loop never runs, and the result is empty.
    int high = letterCount(text) - 1;
    while (low <= high) {
        const int keep = low + (high - low) / 2;
        const QString candidate = make(shortenedInTheMiddle(text, keep));
        if (fits(candidate)) {
            best = candidate;
            low = keep + 1;
        } else {
            high = keep - 1;
        }
    }
    return best;
}

void drawText(QPainter& g, int x, int baseline, const QString& text)
{
    g.drawText(QPointF(x, baseline), text);
}

// A one-unit pen hangs below and right of the coordinate it is given, so a line at y covers
// exactly the unit row y, as on the old drawing surfaces.
void drawLine(QPainter& g, int x1, int y1, int x2, int y2)
{
    g.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

void drawRect(QPainter& g, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // The half-unit shift and w - 1 keep the outline inside the box: x 0 and w 10 cover columns 0
    // to 9.
    g.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
}

void fillRoundRect(QPainter& g, int x, int y, int w, int h, int arc)
{
    if (w <= 0 || h <= 0)
        return;
    QPainterPath path;
    // Qt takes corner radii; the arc is a diameter.
    path.addRoundedRect(QRectF(x, y, w, h), arc / 2.0, arc / 2.0);
    // The fill uses the pen colour because begin leaves the brush empty.
    g.fillPath(path, g.pen().color());
}

void drawRoundRect(QPainter& g, int x, int y, int w, int h, int arc)
{
    if (w <= 0 || h <= 0)
        return;
    g.drawRoundedRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1), arc / 2.0, arc / 2.0);
}

int drawResultBar(QPainter& g, int x0, int y0, int w, int h, double value, int segments, int labelSize)
{
    if (segments <= 0)
        return 0;
    // Nine units of the width are reserved. For w 100 and 4 segments, 91 / 4 = 22.75, so s is 22.
    const int s = whole((w - 9) / double(segments));
    // An empty bar for NaN or a negative result, a full one above the top of the scale.
    const int p = std::clamp(whole(value * 100 / segments), 0, 100);
    // For value 2.5 of 4 segments and s 22, p is 62 and fillWidth is 62 · 22 · 4 / 100 = 54.56,
    // truncated to 54.
    const int fillWidth = whole(double(p) * s * segments / 100);

    setColour(g, QColor(0x00, 0xFF, 0x00));
    // The green fill is drawn first so the grey segment outlines lie on top of it.
    fillRoundRect(g, x0 + 3, y0 + 2, fillWidth, h - 9, 3);
    setTextSize(g, labelSize);
    for (int i = 0; i < segments; ++i) {
        setColour(g, QColor(0xCC, 0xCC, 0xCC));
        drawRoundRect(g, x0 + 3 + i * s, y0 + 1, s, h - 7, 3);
    }
    const QString labels = QStringLiteral("ubf,bfr,gut,sgt");
    for (int i = 0; i < segments; ++i) {
        setColour(g, QColor(0x33, 0x33, 0x33));
        const QString label = legacy::NthField(labels, QStringLiteral(","), i + 1);
        // The label's right end sits 6 units past its segment's right edge, with the baseline 10
        // units below y0.
        drawText(g, whole((x0 + 3 + i * s) + (s - stringWidth(g, label)) + 6), y0 + 10, label);
    }
    // The segment width is returned so that callers can align other marks with the segments.
    return s;
}

} // namespace formdrawing

#pragma once
#include <QString>
#include <functional>

class QColor;
class QPainter;

// Drawing services of the conduct-grade form on any QPainter. Positions and sizes are whole units
// of the painter (points on paper when printing); texts sit with their baseline's left end at the
// given point. Every setting (text size, bold, colour) stays for whatever is drawn next.
namespace formdrawing {

// Real to whole: truncated toward zero, clamped first, so NaN and out-of-range values can't reach
// an undefined conversion.
int whole(double value);

// Starts the form's drawing state on a fresh painter: a solid one-unit pen in its current colour,
// no brush.
void begin(QPainter& g);

// Text size in painter units; the painter is already scaled to points, so this is never a point size.
void setTextSize(QPainter& g, int size);
void setBold(QPainter& g, bool bold);
void setColour(QPainter& g, const QColor& colour);

double stringWidth(const QPainter& g, const QString& text);
// The number of letters as the reader sees them (a letter with its accents, a pair of surrogates).
int letterCount(const QString& text);
// text with its middle replaced by "…" so that keep letters stay, the first half of them before it;
// a letter is never cut.
QString shortenedInTheMiddle(const QString& text, int keep);
// The longest of make(text shortened in the middle) that fits, or an empty text when not even
// make("…") does.
QString longestFitting(const QString& text, const std::function<QString(const QString&)>& make,
                       const std::function<bool(const QString&)>& fits);
void drawText(QPainter& g, int x, int baseline, const QString& text);
void drawLine(QPainter& g, int x1, int y1, int x2, int y2);
// The outline of the box, drawn inside it.
void drawRect(QPainter& g, int x, int y, int w, int h);
// Rounded boxes: arc is the corner's arc width and height (a diameter).
void fillRoundRect(QPainter& g, int x, int y, int w, int h, int arc);
void drawRoundRect(QPainter& g, int x, int y, int w, int h, int arc);

// A result bar of segments labelled "ubf", "bfr", "gut", "sgt" in the box (x0, y0, w, h), filled
// green in proportion to value out of segments; the labels are labelSize high. Leaves the colour
// at #333333 and the text size at labelSize. Returns the segment width.
int drawResultBar(QPainter& g, int x0, int y0, int w, int h, double value, int segments, int labelSize);

} // namespace formdrawing

/*
 * Paints the result bar in designed units: the setters store state, and paintEvent scales the
 * painter, recovers the unscaled size, recomputes pSegmentWidth and hands the drawing to
 * formdrawing.
 */
#include "KNRatingBarCanvas.h"

#include "FormDrawing.h"

#include <QPainter>
#include <cmath>

KNRatingBarCanvas::KNRatingBarCanvas(QWidget* parent) : QWidget(parent) {}

void KNRatingBarCanvas::setValue(double v)
{
    value = v;
    update();
}

void KNRatingBarCanvas::setMax(int m)
{
    max = m;
}

void KNRatingBarCanvas::setLayoutScale(double factor)
{
    // A zero or negative factor is ignored, so the earlier scale stays.
    if (factor > 0)
        m_scale = factor;
}

void KNRatingBarCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.scale(m_scale, m_scale);
    formdrawing::begin(g);
    // The designed size back from the scaled one, which was rounded to whole pixels.
    const int w = int(std::lround(width() / m_scale));
    const int h = int(std::lround(height() / m_scale));
    // With max at 0 or below the width is 0 instead of a division by zero.
    pSegmentWidth = max > 0 ? formdrawing::whole((w - 9) / double(max)) : 0;
    formdrawing::drawResultBar(g, 0, 0, w, h, value, max, pFontSize);
}

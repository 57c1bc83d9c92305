#include "KNRatingBarCanvas.h"

#include "FormDrawing.h"

#include <QPainter>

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

void KNRatingBarCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    formdrawing::begin(g);
    pSegmentWidth = max > 0 ? formdrawing::whole((width() - 9) / double(max)) : 0;
    formdrawing::drawResultBar(g, 0, 0, width(), height(), value, max, pFontSize);
}

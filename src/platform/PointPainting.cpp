#include "PointPainting.h"

#include <QPaintDevice>
#include <QPainter>

namespace {
// A printer's and a PDF writer's logical resolution is the resolution they were set to.
double unitsPerPoint(const QPaintDevice& printer)
{
    return printer.logicalDpiX() / 72.0;
}
} // namespace

bool beginPointPainting(QPainter& painter, QPaintDevice& printer)
{
    if (!painter.begin(&printer))
        return false;
    const double scale = unitsPerPoint(printer);
    painter.scale(scale, scale);
    return true;
}

QSize printablePointSize(const QPaintDevice& printer)
{
    const double scale = unitsPerPoint(printer);
    return QSize(int(printer.width() / scale), int(printer.height() / scale));
}

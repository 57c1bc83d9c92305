#include "PointPainting.h"

#include <QPainter>
#include <QPrinter>

namespace {
double unitsPerPoint(const QPrinter& printer)
{
    return printer.resolution() / 72.0;
}
} // namespace

bool beginPointPainting(QPainter& painter, QPrinter& printer)
{
    if (!painter.begin(&printer))
        return false;
    const double scale = unitsPerPoint(printer);
    painter.scale(scale, scale);
    return true;
}

QSize printablePointSize(const QPrinter& printer)
{
    const double scale = unitsPerPoint(printer);
    return QSize(int(printer.width() / scale), int(printer.height() / scale));
}

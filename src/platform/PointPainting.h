#pragma once
#include <QSize>

class QPaintDevice;
class QPainter;

// Printed pages are laid out in points on paper (72 per inch), whatever the printer's resolution.

// Starts painting on a printer the print dialog accepted (or a PDF writer set up like it), scaled so
// one unit is one point and the origin is the printable area's top-left corner. False when the
// printer can't start (an unwritable PDF file, a printer gone away).
bool beginPointPainting(QPainter& painter, QPaintDevice& printer);

// The printable area in whole points (truncated, as the page arithmetic expects).
QSize printablePointSize(const QPaintDevice& printer);

#pragma once
#include <QFont>

class QFontMetrics;

// The labels of the rating selector's and the result bar's segments. They follow the list's font,
// so they shrink and grow with the window; the row grows to hold them inside the segment frames,
// which stand 3 pixels inside the cell's top and bottom with lines a pixel thick.
namespace celllabel {

// The list's font at 85 %, never bold.
QFont font(const QFont& listFont);
// The least row height whose segments hold a label of that list font whole.
int rowHeight(const QFont& listFont);
// The baseline that centres a label between the frame's lines in a cell of that height.
int baseline(const QFontMetrics& metrics, int cellHeight);

} // namespace celllabel

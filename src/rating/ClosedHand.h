#pragma once
#include <QPixmap>

class QDrag;

// The closed hand, a fist seen from its back: the cursor of the rating window's drags. A drag takes
// its cursors only as pictures, and Qt's closed hand is a shape without one, so it is drawn here,
// at the screen's pixel ratio.
QPixmap closedHandCursor();

// The drag shows the closed hand wherever the pointer is, over a drop target or not.
void setClosedHandCursor(QDrag* drag);

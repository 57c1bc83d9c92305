#include "MultiLineEditField.h"

#include "Menu.h"

#include <QAction>

MultiLineEditField::MultiLineEditField(QWidget* parent) : QPlainTextEdit(parent)
{
    // The frame is drawn one pixel inside the field's edge. At fractional scaling (135 %) a frame
    // on the very edge falls between device pixels, and the text area or the scroll bar, rounded
    // outwards, paints over it.
    setFrameRect(rect().adjusted(1, 1, -1, -1));
}

void MultiLineEditField::Event_EnableMenuItems()
{
    if (QAction* item = Menu::instance().item(QStringLiteral("EditSelectAll")))
        item->setEnabled(true);
}

bool MultiLineEditField::_EditSelectAll_Action()
{
    selectAll();
    return false;
}

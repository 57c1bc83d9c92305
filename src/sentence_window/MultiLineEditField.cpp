/*
 * Frames the multi-line field and answers the menu's select-all command while the field has the
 * focus.
 */
#include "MultiLineEditField.h"

#include "EdgeFrame.h"
#include "Menu.h"

#include <QAction>

MultiLineEditField::MultiLineEditField(QWidget* parent) : PasteGuarded<QPlainTextEdit>(parent)
{
    // Its frame survives fractional scaling.
    EdgeFrame::install(this);
    setViewportMargins(1, 1, 1, 1);
}

void MultiLineEditField::Event_EnableMenuItems()
{
    // If the menu has no such item, nothing is enabled.
    if (QAction* item = Menu::instance().item(QStringLiteral("EditSelectAll")))
        item->setEnabled(true);
}

bool MultiLineEditField::_EditSelectAll_Action()
{
    selectAll();
    return false;
}

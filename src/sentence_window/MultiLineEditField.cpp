#include "MultiLineEditField.h"

#include "Menu.h"

#include <QAction>

MultiLineEditField::MultiLineEditField(QWidget* parent) : QPlainTextEdit(parent) {}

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

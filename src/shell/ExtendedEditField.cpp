#include "ExtendedEditField.h"

#include "Menu.h"

#include <QAction>
#include <QKeyEvent>

namespace {
// On Linux a line edit deletes the whole line on Ctrl+U; the program's menu has "Übernehmen" there.
bool isTransferKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_U && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
} // namespace

ExtendedEditField::ExtendedEditField(QWidget* parent) : QLineEdit(parent) {}

void ExtendedEditField::Event_EnableMenuItems() {
    if (QAction* item = Menu::EditSelectAll())
        item->setEnabled(true);
}

bool ExtendedEditField::_EditSelectAll_Action() {
    setSelection(0, text().length());
    return false;
}

bool ExtendedEditField::event(QEvent* event) {
    // Leaving the override unaccepted lets the window's shortcut fire instead of the line edit's own.
    if (event->type() == QEvent::ShortcutOverride && isTransferKey(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void ExtendedEditField::keyPressEvent(QKeyEvent* event) {
    // Without a matching menu item the key still must not wipe the field.
    if (isTransferKey(event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

#pragma once

class QAbstractSpinBox;
class QLineEdit;
class QMenu;

// The context menus Qt gives an editable line edit and a spin box, item for item and in Qt's own
// words (so its German catalogue names them), but built without a question to the program that
// owns the clipboard: Qt's own menu asks it for its text before it opens, and waits for one that
// hangs. "Einfügen" is on whenever the clipboard may hold text, and asks the owner once when chosen.
namespace LineEditMenu {

// field is editable: a read-only one's menu offers no paste, so Qt's own asks nothing.
QMenu* create(QLineEdit* field);
// The line edit's menu with the spin box's own "Alles auswählen" and its step items, as Qt builds it.
QMenu* create(QAbstractSpinBox* spinBox);

} // namespace LineEditMenu

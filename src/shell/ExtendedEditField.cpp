#include "ExtendedEditField.h"

#include "ClipboardOffer.h"
#include "Menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>

namespace {
// On Linux a line edit deletes the whole line on Ctrl+U; the program's menu has "Übernehmen" there.
bool isTransferKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_U && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The key written beside a context menu item, as Qt writes it.
QString shortcutText(QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    if (sequence.isEmpty() || QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return {};
    return QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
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

void ExtendedEditField::contextMenuEvent(QContextMenuEvent* event)
{
    // A read-only field's menu offers no paste, so Qt's asks the clipboard nothing.
    if (isReadOnly()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createEditMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* ExtendedEditField::createEditMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [this, menu](const char* text, QKeySequence::StandardKey key, const char* name, const char* icon,
                                  bool enabled, auto slot) {
        // Qt's own texts, so its translation names them.
        QAction* action = menu->addAction(QLineEdit::tr(text) + shortcutText(key));
        action->setEnabled(enabled);
        action->setObjectName(QLatin1String(name));
        if (const QIcon themed = QIcon::fromTheme(QLatin1String(icon)); !themed.isNull())
            action->setIcon(themed);
        connect(action, &QAction::triggered, this, slot);
    };
    const bool canCopy = hasSelectedText() && echoMode() == QLineEdit::Normal;
    add("&Undo", QKeySequence::Undo, "edit-undo", "edit-undo", isUndoAvailable(), &QLineEdit::undo);
    add("&Redo", QKeySequence::Redo, "edit-redo", "edit-redo", isRedoAvailable(), &QLineEdit::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", "edit-cut", canCopy, &QLineEdit::cut);
    add("&Copy", QKeySequence::Copy, "edit-copy", "edit-copy", canCopy, &QLineEdit::copy);
    add("&Paste", QKeySequence::Paste, "edit-paste", "edit-paste", ClipboardOffer::mayHoldText(), [this] {
        if (ClipboardOffer::offersText())
            paste();
    });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", "edit-delete", hasSelectedText(), [this] { del(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", "edit-select-all",
        !text().isEmpty() && selectedText() != text(), &QLineEdit::selectAll);
    return menu;
}

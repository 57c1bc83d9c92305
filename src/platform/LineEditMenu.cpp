#include "LineEditMenu.h"

#include "ClipboardOffer.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

// Qt writes a key beside an item only when no active shortcut holds it; that is its shortcut map's
// answer, which no public call gives.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qshortcutmap_p.h>

namespace {

// What a spin box keeps for its subclasses: its line edit and which steps its value allows now.
struct SpinBoxAccess : QAbstractSpinBox
{
    using QAbstractSpinBox::lineEdit;
    using QAbstractSpinBox::stepEnabled;
};

QLineEdit* lineEditOf(const QAbstractSpinBox* spinBox)
{
    return (spinBox->*&SpinBoxAccess::lineEdit)();
}

QAbstractSpinBox::StepEnabled stepsOf(const QAbstractSpinBox* spinBox)
{
    return (spinBox->*&SpinBoxAccess::stepEnabled)();
}

// The key written beside a menu item, where Qt writes one: none while a shortcut that is active
// now holds the key (the menu bar's "Alles auswählen", say), since that one takes it.
QString shortcutText(QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    if (sequence.isEmpty() || QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        QGuiApplicationPrivate::instance()->shortcutMap.hasShortcutForKeySequence(sequence))
        return {};
    return QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

template <typename Slot>
QAction* addItem(QMenu* menu, QLineEdit* field, const char* text, QKeySequence::StandardKey key, const char* name,
                 const char* icon, bool enabled, Slot slot)
{
    // Qt's own texts, so its translation names them.
    QAction* action = menu->addAction(QLineEdit::tr(text) + shortcutText(key));
    action->setEnabled(enabled);
    action->setObjectName(QLatin1String(name));
    if (const QIcon themed = QIcon::fromTheme(QLatin1String(icon)); !themed.isNull())
        action->setIcon(themed);
    QObject::connect(action, &QAction::triggered, field, slot);
    return action;
}

} // namespace

namespace LineEditMenu {

QMenu* create(QLineEdit* field)
{
    auto* menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool canCopy = field->hasSelectedText() && field->echoMode() == QLineEdit::Normal;
    addItem(menu, field, "&Undo", QKeySequence::Undo, "edit-undo", "edit-undo", field->isUndoAvailable(),
            &QLineEdit::undo);
    addItem(menu, field, "&Redo", QKeySequence::Redo, "edit-redo", "edit-redo", field->isRedoAvailable(),
            &QLineEdit::redo);
    menu->addSeparator();
    addItem(menu, field, "Cu&t", QKeySequence::Cut, "edit-cut", "edit-cut", canCopy, &QLineEdit::cut);
    addItem(menu, field, "&Copy", QKeySequence::Copy, "edit-copy", "edit-copy", canCopy, &QLineEdit::copy);
    addItem(menu, field, "&Paste", QKeySequence::Paste, "edit-paste", "edit-paste", ClipboardOffer::mayHoldText(),
            [field] {
                if (ClipboardOffer::offersText())
                    field->paste();
            });
    addItem(menu, field, "Delete", QKeySequence::UnknownKey, "edit-delete", "edit-delete", field->hasSelectedText(),
            [field] { field->del(); });
    menu->addSeparator();
    addItem(menu, field, "Select All", QKeySequence::SelectAll, "select-all", "edit-select-all",
            !field->text().isEmpty() && field->selectedText() != field->text(), &QLineEdit::selectAll);
    return menu;
}

QMenu* create(QAbstractSpinBox* spinBox)
{
    QMenu* menu = create(lineEditOf(spinBox));
    // The spin box's own "Alles auswählen", which leaves out a prefix and a suffix, in place of the
    // line edit's.
    QAction* fieldSelectAll = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("select-all"))
            fieldSelectAll = action;
    auto* selectAll = new QAction(QAbstractSpinBox::tr("&Select All"), menu);
    selectAll->setObjectName(QStringLiteral("select-all"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    QObject::connect(selectAll, &QAction::triggered, spinBox, &QAbstractSpinBox::selectAll);
    menu->insertAction(fieldSelectAll, selectAll);
    if (fieldSelectAll) {
        menu->removeAction(fieldSelectAll);
        delete fieldSelectAll;
    }
    menu->addSeparator();
    const QAbstractSpinBox::StepEnabled steps = stepsOf(spinBox);
    QAction* up = menu->addAction(QAbstractSpinBox::tr("&Step up"));
    up->setEnabled(steps & QAbstractSpinBox::StepUpEnabled);
    QObject::connect(up, &QAction::triggered, spinBox, [spinBox] { spinBox->stepBy(1); });
    QAction* down = menu->addAction(QAbstractSpinBox::tr("Step &down"));
    down->setEnabled(steps & QAbstractSpinBox::StepDownEnabled);
    QObject::connect(down, &QAction::triggered, spinBox, [spinBox] { spinBox->stepBy(-1); });
    menu->addSeparator();
    return menu;
}

} // namespace LineEditMenu

/*
 * Builds one shared set of menu actions, gives each window a menu bar over them, and decides which
 * items are enabled and where a triggered command goes. A triggered item calls route, which offers
 * its name to the focused control and its parents, the front window, Qt's edit widgets and finally
 * App. Enabling runs in updateEnabling, directly when a menu is about to show or a Ctrl key comes,
 * or queued through scheduleEnabling after focus changes; each pass resets every item, then lets
 * App, the front window and the focus chain switch theirs back on. The one Menu lives in g_menu
 * from instance until release.
 */
#include "Menu.h"

#include "App.h"
#include "ClipboardOffer.h"
#include "MenuCommandHandler.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

namespace {
// The one Menu; made on the first instance() call and deleted by release().
Menu* g_menu = nullptr;

// The platform's edit commands, carried out on Qt's own edit widgets.
const QStringList kEditCommands = {QStringLiteral("EditUndo"), QStringLiteral("EditCut"),
                                   QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
                                   QStringLiteral("EditClear")};

// A handler named after the item ("_EditSelectAll_Action"), for controls that declare their
// handlers as slots rather than through MenuCommandHandler.
bool invokeNamedHandler(QObject* target, const QString& itemName, bool& result) {
    // E.g. "EditSelectAll" looks for a slot or invokable method named "_EditSelectAll_Action()".
    const QByteArray signature = "_" + itemName.toLatin1() + "_Action()";
    const int index = target->metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = target->metaObject()->method(index);
    // A handler that returns nothing leaves result false, so the command travels on after it runs.
    result = false;
    if (method.returnType() == QMetaType::Bool)
        method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    else
        method.invoke(target, Qt::DirectConnection);
    return true;
}

// Offers a command to one object; true when the object handled it (its handler returned true).
// A named handler that returns false passes the command on, as MenuCommandHandler does.
bool offer(QObject* target, const QString& itemName) {
    // An object that is a MenuCommandHandler is asked only through handleMenuCommand; its named
    // slots are not tried.
    if (auto* handler = dynamic_cast<MenuCommandHandler*>(target))
        return handler->handleMenuCommand(itemName);
    bool result = false;
    if (invokeNamedHandler(target, itemName, result))
        return result;
    return false;
}

void enableOn(QObject* target) {
    if (auto* handler = dynamic_cast<MenuCommandHandler*>(target)) {
        handler->enableMenuItems();
        return;
    }
    // Objects without MenuCommandHandler can still enable items through an Event_EnableMenuItems()
    // method; without one they are skipped.
    const int index = target->metaObject()->indexOfMethod("Event_EnableMenuItems()");
    if (index >= 0)
        target->metaObject()->method(index).invoke(target, Qt::DirectConnection);
}

QWidget* currentFrontWindow() {
    if (App* app = App::instance())
        return app->frontWindow();
    // Without an App, Qt's active window counts as front.
    return QApplication::activeWindow();
}

// The focused control and its parents inside the front window, innermost first.
QList<QWidget*> focusChain(QWidget* front) {
    QList<QWidget*> chain;
    QWidget* focus = QApplication::focusWidget();
    // No chain when nothing has focus or the focus sits in a window other than front.
    if (!focus || !front || focus->window() != front)
        return chain;
    // The walk stops before front, so the window itself is not in the chain and is not offered a
    // command twice.
    for (QWidget* w = focus; w && w != front; w = w->parentWidget())
        chain.append(w);
    return chain;
}
} // namespace

// Made lazily; after release() the next call builds a fresh Menu with fresh actions.
Menu& Menu::instance() {
    if (!g_menu)
        g_menu = new Menu;
    return *g_menu;
}

void Menu::release() {
    // The actions are the Menu's QObject children, so they are deleted with it.
    delete g_menu;
    g_menu = nullptr;
}

Menu::Menu() {
    build();
    // An application-wide filter, so eventFilter sees the ShortcutOverride of every widget.
    qApp->installEventFilter(this);
    // The front window or the focused control changed: its items may change.
    connect(qApp, &QApplication::focusChanged, this, [this] { scheduleEnabling(); });
    // Both signals may fire for one change; scheduleEnabling folds them into one pass.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { scheduleEnabling(); });
}

void Menu::build() {
    // Ablage
    addMenu(QStringLiteral("FileMenu"), QStringLiteral("Ablage"), false);
    // The last argument is autoEnable: a true item stays on after the reset only while App has a
    // handler for it.
    addItem("FileMenu", "kFileMenuSNew", "Neuer Schüler", "Ctrl+N", true);
    addItem("FileMenu", "kFileMenuSchueleroeffnen", "Schüler öffnen...", "Ctrl+O", true);
    addItem("FileMenu", "kFileMenuFormulierungshilfenoeffnen", "Satzbausteine öffnen", "Ctrl+Shift+O", true);
    addItem("FileMenu", "kFileMenuClose", "Schließen", "Ctrl+W", true);
    // Separators carry names too, so m_order and m_items list them; the "-" text is what makes
    // them separators.
    addItem("FileMenu", "UntitledItem01", "-", QString(), true);
    addItem("FileMenu", "kFileMenuSchuelersichern", "Schüler sichern", "Ctrl+S", true);
    addItem("FileMenu", "kFileMenuSchuelersichernunter", "Schüler sichern unter...", QString(), true);
    addItem("FileMenu", "UntitledSeparator", "-", QString(), true);
    addItem("FileMenu", "FileImportTabText", "Formulierungshilfen importieren...", QString(), true);
    addItem("FileMenu", "kFileMenuDrucken", "Drucken...", "Ctrl+P", true);
    addItem("FileMenu", "kFileMenuLeerformulardrucken", "Leerformular drucken...", "Ctrl+Shift+P", true);
    addItem("FileMenu", "PrintSentenceListItem", "Satzliste drucken...", QString(), true);
    addItem("FileMenu", "FileQuit", "Beenden", "Ctrl+Q", true);
    // Bearbeiten
    addMenu(QStringLiteral("EditMenu"), QStringLiteral("Bearbeiten"), false);
    addItem("EditMenu", "EditUndo", "Widerrufen", "Ctrl+Z", false);
    addItem("EditMenu", "UntitledMenu1", "-", QString(), false);
    addItem("EditMenu", "EditCut", "Ausschneiden", "Ctrl+X", false);
    addItem("EditMenu", "EditCopy", "Kopieren", "Ctrl+C", false);
    addItem("EditMenu", "EditPaste", "Einsetzen", "Ctrl+V", false);
    addItem("EditMenu", "EditClear", "Löschen", QString(), false);
    addItem("EditMenu", "EditSelectAll", "Alles auswählen", "Ctrl+A", false);
    addItem("EditMenu", "UntitledMenu0", "-", QString(), false);
    addItem("EditMenu", "EditPrefsMenuItem", "Voreinstellungen...", QString(), false);
    // Spezial
    addMenu(QStringLiteral("SpezialMenu"), QStringLiteral("Spezial"), false);
    addItem("SpezialMenu", "TransferMenuItem", "Übernehmen", "Ctrl+U", true);
    addItem("SpezialMenu", "AboutMenuItem", "Über dieses Programm...", QString(), false);
    // Hilfe
    addMenu(QStringLiteral("HilfeMenu"), QStringLiteral("Hilfe"), true);
    addItem("HilfeMenu", "AppleWWWSupport", "Internet-Support...", QString(), false);
    addItem("HilfeMenu", "Search4UpdatesItem", "Nach Aktualisierungen suchen...", QString(), true);
}

// Only name and title are kept; the item list fills as addItem names this menu.
void Menu::addMenu(const QString& name, const QString& title, bool /*autoEnable: menus stay enabled*/) {
    m_menus.append({name, title, {}});
}

void Menu::addItem(const QString& menuName, const QString& name, const QString& text, const QString& shortcut,
                   bool autoEnable) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    // Stored for separators as well; updateEnabling skips those by isSeparator before reading it.
    m_autoEnable.insert(name, autoEnable);
    if (text == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(text);
        // An empty shortcut string gives an empty key sequence, that is no shortcut.
        action->setShortcut(QKeySequence(shortcut));
        // The menu items carry their own roles; Qt must not move or rename any of them.
        action->setMenuRole(QAction::NoRole);
        // The result of route is dropped: an unhandled command simply does nothing.
        connect(action, &QAction::triggered, this, [this, name] { route(name); });
    }
    m_items.insert(name, action);
    m_order.append(name);
    // An item whose menuName matches no menu added before is kept but appears in no menu bar.
    for (MenuDef& menu : m_menus)
        if (menu.name == menuName)
            menu.items.append(name);
}

QAction* Menu::item(const QString& name) const {
    return m_items.value(name, nullptr);
}

QMenuBar* Menu::installMenuBar(QMainWindow* window) {
    // Each window gets its own bar, but the QActions are shared, so enabling an item shows in
    // every window's bar.
    auto* bar = new QMenuBar(window);
    for (const MenuDef& def : std::as_const(m_menus)) {
        QMenu* menu = bar->addMenu(def.title);
        menu->setObjectName(def.name);
        for (const QString& name : def.items)
            menu->addAction(m_items.value(name));
        // Direct rather than queued, so the menu opens with the state of this moment.
        connect(menu, &QMenu::aboutToShow, this, &Menu::updateEnabling);
    }
    window->setMenuBar(bar);
    // The new bar starts with current states rather than the actions' defaults.
    updateEnabling();
    return bar;
}

void Menu::scheduleEnabling() {
    // Several focus signals in one turn of the event loop lead to a single pass.
    if (m_enablingScheduled)
        return;
    m_enablingScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so a focus change during it schedules another.
            m_enablingScheduled = false;
            updateEnabling();
        },
        Qt::QueuedConnection);
}

void Menu::updateEnabling() {
    App* app = App::instance();
    // Resting state: App's own bound commands that enable themselves; everything else waits for
    // the rules below (a window's items are on only while that window is in front).
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value()->isSeparator())
            continue;
        // Example: "FileQuit" (autoEnable true) stays on when App has a handler for it; "EditCopy"
        // (false) is off until a later step switches it on.
        const bool on = m_autoEnable.value(it.key()) && app && app->hasMenuHandler(it.key());
        it.value()->setEnabled(on);
    }
    // Each later step runs after the earlier ones and may switch items on or off again.
    if (app)
        app->Event_EnableMenuItems();
    QWidget* front = currentFrontWindow();
    if (front)
        enableOn(front);
    const QList<QWidget*> chain = focusChain(front);
    // Reverse walk: outermost parent first, the focused control last, so it has the last word
    // among the handlers.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        enableOn(*it);
    // Runs last and only switches items on, so no handler can switch off an edit item the focused
    // field allows.
    enableEditItems();
}

void Menu::enableEditItems() {
    QWidget* focus = QApplication::focusWidget();
    bool undo = false, selection = false, paste = false;
    // This pass follows every focus change and command key: it must not wait for the program that
    // owns the clipboard, as asking what it holds (canPaste(), hasText()) does.
    const bool clipText = ClipboardOffer::mayHoldText();
    // Read once for all three edit widget kinds below.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        undo = line->isUndoAvailable();
        selection = line->hasSelectedText();
        paste = !line->isReadOnly() && clipText;
        // A read-only line edit may still hold undo history; it is not offered.
        if (line->isReadOnly())
            undo = false;
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        undo = !text->isReadOnly() && text->document()->isUndoAvailable();
        selection = text->textCursor().hasSelection();
        paste = !text->isReadOnly() && clipText;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        undo = !plain->isReadOnly() && plain->document()->isUndoAvailable();
        selection = plain->textCursor().hasSelection();
        paste = !plain->isReadOnly() && clipText;
    } else {
        // Any other focus: the edit items keep what the earlier steps gave them.
        return;
    }
    // QLineEdit, QTextEdit and QPlainTextEdit each have a readOnly property; Cut and Clear need it
    // false, Copy only a selection.
    const bool editable = !(focus->property("readOnly").toBool());
    // Only switches on; the reset at the start of updateEnabling does the switching off.
    if (undo)
        m_items.value("EditUndo")->setEnabled(true);
    if (selection) {
        m_items.value("EditCopy")->setEnabled(true);
        if (editable) {
            m_items.value("EditCut")->setEnabled(true);
            m_items.value("EditClear")->setEnabled(true);
        }
    }
    if (paste)
        m_items.value("EditPaste")->setEnabled(true);
}

bool Menu::runEditCommand(const QString& itemName) {
    // EditSelectAll is not among these and goes on to App.
    if (!kEditCommands.contains(itemName))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // which indexes kEditCommands: 0 undo, 1 cut, 2 copy, 3 paste, 4 clear; both switches below
    // rely on that order.
    const int which = kEditCommands.indexOf(itemName);
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (which) {
        case 0:
            line->undo();
            break;
        case 1:
            line->cut();
            break;
        case 2:
            line->copy();
            break;
        case 3:
            // Pastes only when ClipboardOffer::offersText() returns true; the command still counts
            // as handled either way.
            if (ClipboardOffer::offersText())
                line->paste();
            break;
        case 4:
            // QLineEdit::del removes the selection, or the character after the cursor when nothing
            // is selected.
            line->del();
            break;
        }
        return true;
    }
    // A generic lambda serves QTextEdit and QPlainTextEdit, which share these method names.
    auto apply = [which](auto* edit) {
        switch (which) {
        case 0:
            edit->undo();
            break;
        case 1:
            edit->cut();
            break;
        case 2:
            edit->copy();
            break;
        case 3:
            if (ClipboardOffer::offersText())
                edit->paste();
            break;
        case 4:
            // textCursor() returns a copy, but it edits the same document; with no selection
            // nothing is removed.
            edit->textCursor().removeSelectedText();
            break;
        }
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        apply(text);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        apply(plain);
        return true;
    }
    // Focus outside Qt's edit widgets: the command goes on to App.
    return false;
}

bool Menu::route(const QString& itemName) {
    QWidget* front = currentFrontWindow();
    // The focused control first, then the front window, then App: as the commands travel on the desktop
    // the program was written for.
    for (QWidget* w : focusChain(front))
        if (offer(w, itemName))
            return true;
    if (front && offer(front, itemName))
        return true;
    // After the windows, so a window's own handler for EditCopy and the like wins over the
    // built-in edit commands.
    if (runEditCommand(itemName))
        return true;
    // runMenuHandler reports through handled; without an App the command counts as unhandled.
    bool handled = false;
    if (App* app = App::instance())
        app->runMenuHandler(itemName, &handled);
    return handled;
}

bool Menu::eventFilter(QObject* watched, QEvent* event) {
    // A command key is matched against the actions' enabled state: bring it up to date first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys without Ctrl skip the pass.
        if (key->modifiers() & Qt::ControlModifier)
            updateEnabling();
    }
    // Never consumes the event, so the shortcut proceeds as usual.
    return QObject::eventFilter(watched, event);
}

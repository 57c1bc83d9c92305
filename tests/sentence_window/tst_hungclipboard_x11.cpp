// Another program owns the clipboard but hangs (stopped before it answered anything, as a
// stopped process or a word processor busy saving a large document), on a real X server with a
// window manager: moving the focus between the fields of the sentence and the rating window, a
// command key, the Edit menu, a field's context menu and a switch between the windows each leave
// the program answering; so do the context menus of the fields Qt builds itself (the list's cell
// editor, the file and print dialogs, spin boxes).
// A paste the teacher asks for waits for the owner once, as long as Qt's clipboard waits, and
// inserts nothing.
#include "FieldText.h"
#include "HeadRatingWindow.h"
#include "Menu.h"
#include "PasteTestSupport.h"
#include "SentenceWindowTestSupport.h"
#include "XSession.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {
XSession g_session;

// How long the program may go without answering while nothing was pasted.
constexpr qint64 kAnswersWithinMs = 1000;
// Qt's clipboard gives an owner 5 s for each question; a paste may ask once, never twice.
constexpr qint64 kOneQuestionMs = 7500;

enum class Action { FocusMove, CommandKey, EditMenu, ContextMenu, MenuKey, WindowSwitch };
// Where the field is: a window of ours, the sentence list's cell editor in edit mode, or one of
// Qt's dialogs as the program shows them.
enum class Which { Sentence, Rating, CellEditor, FileDialog, PrintDialog, PageSetup };

bool isDialog(Which which)
{
    return which == Which::FileDialog || which == Which::PrintDialog || which == Which::PageSetup;
}

// What the field shows; a spin box's text with its value.
QString textOf(const QWidget* field)
{
    if (auto* spinBox = qobject_cast<const QAbstractSpinBox*>(field))
        return spinBox->text();
    return fieldtext::get(field);
}

// A menu's items as the teacher reads them: text, key and whether it is on, "-" for a separator.
QStringList itemsOf(const QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
            continue;
        }
        QString item = action->text();
        if (!action->shortcut().isEmpty())
            item += QStringLiteral(" [%1]").arg(action->shortcut().toString(QKeySequence::NativeText));
        items << item + (action->isEnabled() ? QString() : QStringLiteral(" (aus)"));
    }
    return items;
}

bool wholeTextSelected(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->selectedText() == line->text();
    const QTextCursor cursor = qobject_cast<const QPlainTextEdit*>(field)->textCursor();
    return cursor.selectionStart() == 0 && cursor.selectionEnd() == fieldtext::get(field).size();
}

// Qt's own menu of the field as it stands now: a line edit's as Qt builds it, a spin box's as Qt's
// own handler shows it, in a loop of its own until it is closed.
QStringList qtsOwnMenu(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        const std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
        return itemsOf(menu.get());
    }
    struct SpinBoxHandler : QAbstractSpinBox
    {
        using QAbstractSpinBox::contextMenuEvent;
    };
    auto* spinBox = qobject_cast<QAbstractSpinBox*>(field);
    if (!spinBox)
        return {};
    QStringList items;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        items = itemsOf(menu);
        menu->close();
    });
    poll.start();
    const QPoint centre = spinBox->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, spinBox->mapToGlobal(centre));
    (spinBox->*&SpinBoxHandler::contextMenuEvent)(&event);
    return items;
}
} // namespace

class HungClipboardX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingWaitsForTheOwner_data();
    void nothingWaitsForTheOwner();
    void pasteAsksTheOwnerOnce_data();
    void pasteAsksTheOwnerOnce();
    void menuShowsKeysAsQtDoes_data();
    void menuShowsKeysAsQtDoes();
    void cleanup();

private:
    QWidget* windowOf(Which which) const
    {
        if (which == Which::Rating)
            return m_ratingWindow.data();
        if (isDialog(which))
            return m_dialog.get();
        return window();
    }
    // Shows Qt's dialog of that kind over the sentence window, as the program does.
    bool openDialog(Which which);
    // Turns "Liste änderbar" on and edits the list's first row; the editor, which has the focus.
    QWidget* openCellEditor();
    // Gives the window the keyboard and clicks the field (on its page, -1: above the pages) unless
    // it has the focus already.
    QWidget* focusField(Which which, const QString& name, int tab);
    bool clickInto(QWidget* field);
    bool activate(QWidget* window);
    // Clicks the Edit menu's title, then closes the menu with Escape.
    bool openAndCloseEditMenu(QWidget* window);

    std::unique_ptr<XInput> m_input;
    QPointer<HeadRatingWindow> m_ratingWindow;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QDialog> m_dialog;
};

void HungClipboardX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    // A block to edit in "Liste änderbar".
    QVERIFY(importer().InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", ""));
    QVERIFY(openWindow(Wait::Exposed));
    m_ratingWindow = new HeadRatingWindow;
    m_ratingWindow->show();
    m_ratingWindow->initListBox();
    QVERIFY(QTest::qWaitForWindowExposed(m_ratingWindow));
}

void HungClipboardX11Test::cleanupTestCase()
{
    if (m_ratingWindow) {
        m_ratingWindow->dirty = false;
        delete m_ratingWindow;
    }
    stopApp();
    m_input.reset();
}

void HungClipboardX11Test::cleanup()
{
    m_dialog.reset();
    m_printer.reset();
    // An edit of a row ends unsaved, the list as it was.
    if (window()->IsSentenceListEditable()) {
        if (QWidget* editor = QApplication::focusWidget();
            editor && editor->parentWidget() &&
            editor->parentWidget()->parentWidget() == control<QWidget>("SentenceListBox"))
            QTest::keyClick(editor, Qt::Key_Escape);
        actionsMenuItem(QStringLiteral("Liste nicht änderbar"))->trigger();
    }
}

bool HungClipboardX11Test::openDialog(Which which)
{
    if (which == Which::FileDialog) {
        // The program's choosers are Qt's own dialogs, not the desktop's.
        auto* chooser = new QFileDialog(window(), QStringLiteral("Schüler sichern"));
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        chooser->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog.reset(chooser);
    } else {
        m_printer = std::make_unique<QPrinter>();
        if (which == Which::PrintDialog)
            m_dialog = std::make_unique<QPrintDialog>(m_printer.get(), window());
        else
            m_dialog = std::make_unique<QPageSetupDialog>(m_printer.get(), window());
    }
    m_dialog->show();
    if (!QTest::qWaitForWindowExposed(m_dialog.get()))
        return false;
    // "Anzahl Exemplare" stands in the part of the print dialog that "Optionen >>" opens.
    if (which == Which::PrintDialog) {
        const auto* box = m_dialog->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::ResetRole)
                QTest::mouseClick(button, Qt::LeftButton);
    }
    return true;
}

QWidget* HungClipboardX11Test::openCellEditor()
{
    auto* list = control<QListWidget>("SentenceListBox");
    if (!window()->IsSentenceListEditable())
        actionsMenuItem(QStringLiteral("Liste änderbar"))->trigger();
    if (list->count() == 0 || !activate(window()))
        return nullptr;
    const auto editor = [list]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(focus) && focus->parentWidget() == list->viewport() ? focus : nullptr;
    };
    if (!editor()) {
        list->setCurrentRow(0);
        list->setFocus();
        m_input->key("F2");
    }
    return QTest::qWaitFor([&editor] { return editor() != nullptr; }, 30000) ? editor() : nullptr;
}

bool HungClipboardX11Test::activate(QWidget* window)
{
    g_session.activate(window->winId());
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

bool HungClipboardX11Test::clickInto(QWidget* field)
{
    m_input->click(screenCentreOf(field));
    return QTest::qWaitFor([field] { return field->hasFocus(); }, 30000);
}

QWidget* HungClipboardX11Test::focusField(Which which, const QString& name, int tab)
{
    if (which == Which::CellEditor)
        return openCellEditor();
    if (isDialog(which) && !m_dialog && !openDialog(which))
        return nullptr;
    return focusFieldIn(g_session, *m_input, windowOf(which), name, tab, 30000);
}

bool HungClipboardX11Test::openAndCloseEditMenu(QWidget* window)
{
    QMenuBar* bar = window->findChild<QMenuBar*>();
    QMenu* menu = bar ? bar->findChild<QMenu*>(QStringLiteral("EditMenu")) : nullptr;
    if (!menu)
        return false;
    const QRect title = bar->actionGeometry(menu->menuAction());
    m_input->click(bar->mapToGlobal(title.center()) * bar->devicePixelRatioF());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 30000))
        return false;
    m_input->key("Escape");
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 30000);
}

// What the teacher does while the owner hangs, starting in the first field; "to" is a field of
// the same window, or of the other one for a switch between the windows.
void HungClipboardX11Test::nothingWaitsForTheOwner_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Which>("which");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("fromTab");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("toTab");
    QTest::newRow("sentence window, Vorname to the transfer field and back")
        << Action::FocusMove << Which::Sentence << "PrenameEditField" << 0 << "SentenceFromListField" << 0;
    QTest::newRow("sentence window, category number to the sentence field and back")
        << Action::FocusMove << Which::Sentence << "CatNoEditField" << 1 << "SentenceEditField" << 1;
    QTest::newRow("rating window, Vorname to Name and back")
        << Action::FocusMove << Which::Rating << "PrenameEditField" << -1 << "NameEditField" << -1;
    QTest::newRow("sentence window, Ctrl+A in Vorname")
        << Action::CommandKey << Which::Sentence << "PrenameEditField" << 0 << QString() << 0;
    QTest::newRow("sentence window, Ctrl+A in the sentence field")
        << Action::CommandKey << Which::Sentence << "SentenceEditField" << 1 << QString() << 0;
    QTest::newRow("rating window, Ctrl+A in Name")
        << Action::CommandKey << Which::Rating << "NameEditField" << -1 << QString() << 0;
    QTest::newRow("sentence window, Edit menu opened and closed")
        << Action::EditMenu << Which::Sentence << "SentenceEditField" << 1 << QString() << 0;
    QTest::newRow("rating window, Edit menu opened and closed")
        << Action::EditMenu << Which::Rating << "NameEditField" << -1 << QString() << 0;
    QTest::newRow("sentence window, context menu of Vorname")
        << Action::ContextMenu << Which::Sentence << "PrenameEditField" << 0 << QString() << 0;
    QTest::newRow("sentence window, context menu of the sentence field")
        << Action::ContextMenu << Which::Sentence << "SentenceEditField" << 1 << QString() << 0;
    QTest::newRow("rating window, context menu of Name")
        << Action::ContextMenu << Which::Rating << "NameEditField" << -1 << QString() << 0;
    QTest::newRow("sentence window to rating window and back")
        << Action::WindowSwitch << Which::Sentence << "PrenameEditField" << 0 << "NameEditField" << -1;
    // Qt builds these fields and their menus itself.
    QTest::newRow("cell editor of the sentence list, context menu")
        << Action::ContextMenu << Which::CellEditor << QString() << -1 << QString() << 0;
    QTest::newRow("cell editor of the sentence list, Menu key")
        << Action::MenuKey << Which::CellEditor << QString() << -1 << QString() << 0;
    QTest::newRow("file dialog, context menu of the name field")
        << Action::ContextMenu << Which::FileDialog << "fileNameEdit" << -1 << QString() << 0;
    QTest::newRow("print dialog, context menu of Ausgabedatei")
        << Action::ContextMenu << Which::PrintDialog << "filename" << -1 << QString() << 0;
    QTest::newRow("print dialog, context menu of Anzahl Exemplare")
        << Action::ContextMenu << Which::PrintDialog << "copies" << -1 << QString() << 0;
    QTest::newRow("page setup, Menu key in the top margin")
        << Action::MenuKey << Which::PageSetup << "topMargin" << -1 << QString() << 0;
}

void HungClipboardX11Test::nothingWaitsForTheOwner()
{
    QFETCH(Action, action);
    QFETCH(Which, which);
    QFETCH(QString, from);
    QFETCH(int, fromTab);
    QFETCH(QString, to);
    QFETCH(int, toTab);
    const Which other =
        action == Action::WindowSwitch ? (which == Which::Sentence ? Which::Rating : Which::Sentence) : which;
    // Both fields are ready before the owner hangs; only the action itself is watched.
    QWidget* target = to.isEmpty() ? nullptr : focusField(other, to, toTab);
    QVERIFY(to.isEmpty() || target);
    QWidget* field = focusField(which, from, fromTab);
    QVERIFY(field);
    fieldtext::set(field, QStringLiteral("Schon da"));
    const QString before = textOf(field);
    SelectionOwner owner(QClipboard::Clipboard, QStringLiteral("Liest gern Bücher."));
    QVERIFY(owner.hung());
    QVERIFY(settled());

    StallWatch watch;
    switch (action) {
    case Action::FocusMove:
        QVERIFY(clickInto(target));
        QVERIFY(clickInto(field));
        break;
    case Action::CommandKey:
        m_input->key("a", Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([field] { return wholeTextSelected(field); }, 30000));
        break;
    case Action::EditMenu:
        QVERIFY(openAndCloseEditMenu(windowOf(which)));
        break;
    case Action::ContextMenu:
    case Action::MenuKey:
        QVERIFY(useContextMenu(
            *m_input, field, [this](QMenu*) { m_input->key("Escape"); }, 30000,
            action == Action::MenuKey ? MenuBy::MenuKey : MenuBy::RightButton));
        break;
    case Action::WindowSwitch:
        QVERIFY(activate(windowOf(other)));
        QVERIFY(QTest::qWaitFor([target] { return target->hasFocus(); }, 30000));
        QVERIFY(activate(windowOf(which)));
        QVERIFY(QTest::qWaitFor([field] { return field->hasFocus(); }, 30000));
        break;
    }
    QVERIFY(settled());
    const qint64 longest = watch.longestMs();
    QVERIFY2(longest < kAnswersWithinMs, qPrintable(QStringLiteral("the program stood still for %1 ms").arg(longest)));
    QCOMPARE(textOf(field), before);
    fieldtext::set(field, QString());
}

// Every way to paste, into one-line and multi-line fields of both windows; the middle button takes the
// selection, the others the clipboard.
void HungClipboardX11Test::pasteAsksTheOwnerOnce_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<Paste>("how");
    const QList<std::tuple<const char*, Which, int>> fields = {{"PrenameEditField", Which::Sentence, 0},
                                                               {"SentenceEditField", Which::Sentence, 1},
                                                               {"NameEditField", Which::Rating, -1}};
    const QList<std::pair<const char*, Paste>> pastes = {{"middle click", Paste::MiddleClick},
                                                         {"Ctrl+V", Paste::CtrlV},
                                                         {"Shift+Insert", Paste::ShiftInsert},
                                                         {"Einsetzen", Paste::MenuItem},
                                                         {"context menu", Paste::ContextMenu}};
    for (const auto& [name, which, tab] : fields)
        for (const auto& [what, how] : pastes)
            QTest::addRow("%s, %s", name, what) << which << QString::fromLatin1(name) << tab << how;
    // Fields Qt builds itself; its dialogs have no menu bar.
    QTest::newRow("cell editor, Ctrl+V") << Which::CellEditor << QString() << -1 << Paste::CtrlV;
    QTest::newRow("cell editor, Einsetzen") << Which::CellEditor << QString() << -1 << Paste::MenuItem;
    QTest::newRow("cell editor, context menu") << Which::CellEditor << QString() << -1 << Paste::ContextMenu;
    QTest::newRow("file dialog name field, context menu")
        << Which::FileDialog << "fileNameEdit" << -1 << Paste::ContextMenu;
    QTest::newRow("Ausgabedatei, context menu") << Which::PrintDialog << "filename" << -1 << Paste::ContextMenu;
    QTest::newRow("Anzahl Exemplare, Ctrl+V") << Which::PrintDialog << "copies" << -1 << Paste::CtrlV;
    QTest::newRow("Anzahl Exemplare, Shift+Insert") << Which::PrintDialog << "copies" << -1 << Paste::ShiftInsert;
    QTest::newRow("Anzahl Exemplare, context menu") << Which::PrintDialog << "copies" << -1 << Paste::ContextMenu;
    QTest::newRow("top margin, Ctrl+V") << Which::PageSetup << "topMargin" << -1 << Paste::CtrlV;
}

void HungClipboardX11Test::pasteAsksTheOwnerOnce()
{
    QFETCH(Which, which);
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(Paste, how);
    QWidget* field = focusField(which, name, tab);
    QVERIFY(field);
    fieldtext::set(field, QStringLiteral("Schon da"));
    const QString before = textOf(field);
    SelectionOwner owner(how == Paste::MiddleClick ? QClipboard::Selection : QClipboard::Clipboard,
                         QStringLiteral("Liest gern Bücher."));
    QVERIFY(owner.hung());
    QVERIFY(settled());
    if (how == Paste::MenuItem) {
        // Someone owns the clipboard: "Einsetzen" is on without asking it what it holds.
        Menu::instance().updateEnabling();
        QVERIFY(Menu::instance().item(QStringLiteral("EditPaste"))->isEnabled());
    }

    QElapsedTimer waited;
    waited.start();
    bool contextItemOn = false;
    QVERIFY(pasteInto(*m_input, field, how, 60000, &contextItemOn));
    QVERIFY(settled());
    const qint64 elapsed = waited.elapsed();
    QVERIFY2(elapsed < kOneQuestionMs, qPrintable(QStringLiteral("the paste took %1 ms").arg(elapsed)));
    // As "Einsetzen", the context menu's "Einfügen" is on.
    QVERIFY(how != Paste::ContextMenu || contextItemOn);
    QCOMPARE(textOf(field), before);
    QVERIFY(field->hasFocus());
    fieldtext::set(field, QString());
}

// With nobody owning the clipboard Qt's own menu asks nobody, so the two can be set side by side:
// the program's menu reads as Qt's, a key written beside an item only where Qt writes one (none
// where the menu bar holds the key and its item is on).
void HungClipboardX11Test::menuShowsKeysAsQtDoes_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Vorname, nothing selected") << Which::Sentence << "PrenameEditField" << 0 << false;
    QTest::newRow("Vorname, all selected") << Which::Sentence << "PrenameEditField" << 0 << true;
    QTest::newRow("rating window, Name, all selected") << Which::Rating << "NameEditField" << -1 << true;
    QTest::newRow("cell editor, all selected") << Which::CellEditor << QString() << -1 << true;
    QTest::newRow("file dialog, name field, all selected") << Which::FileDialog << "fileNameEdit" << -1 << true;
    // A spin box's menu: its own "Alles auswählen" and the step items after the line edit's.
    QTest::newRow("print dialog, Anzahl Exemplare") << Which::PrintDialog << "copies" << -1 << false;
    QTest::newRow("page setup, top margin") << Which::PageSetup << "topMargin" << -1 << false;
}

void HungClipboardX11Test::menuShowsKeysAsQtDoes()
{
    QFETCH(Which, which);
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(bool, selected);
    QWidget* field = focusField(which, name, tab);
    QVERIFY(field);
    auto* line = qobject_cast<QLineEdit*>(field);
    if (line) {
        line->setText(QStringLiteral("Schon da"));
        if (selected)
            line->selectAll();
    }
    QVERIFY(!g_session.selectionOwned("CLIPBOARD"));
    QVERIFY(settled());
    // A right click soon after the last one at the same place is a double click, which opens no menu.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);

    QStringList items;
    QVERIFY(useContextMenu(*m_input, field, [this, &items](QMenu* menu) {
        items = itemsOf(menu);
        m_input->key("Escape");
    }));
    QVERIFY(settled());
    QVERIFY(!line || line->hasSelectedText() == selected);
    QCOMPARE(items, qtsOwnMenu(field));
    if (line)
        line->clear();
}

int main(int argc, char** argv)
{
    return g_session.runTests<HungClipboardX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_hungclipboard_x11.moc"

// The menu bar: its items, the routing of a command (focused control, front window, App) and the
// enabling rules.
#include "App.h"
#include "ExtendedEditField.h"
#include "FakePlatformServices.h"
#include "Menu.h"
#include "MenuCommandHandler.h"
#include "RatingWindowLink.h"
#include "SentenceWindowLink.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

namespace {
// A window that serves one item and records every command offered to it.
class HandlerWindow final : public QMainWindow, public MenuCommandHandler {
  public:
    // Collects each item name that reaches handleMenuCommand, in arrival order; the tests read it
    // to see whether a command got to this window, and how many times.
    QStringList offered;
    QString serves;  // the item it handles (returns true for)
    QString enables; // the item it enables while in front
    // A true return ends the route here, so App never sees the item; any other name returns false
    // and the route goes on to App.
    bool handleMenuCommand(const QString& itemName) override {
        offered.append(itemName);
        return itemName == serves;
    }
    // Called in the enabling pass while this window is in front. It only switches its one item on
    // and never off, so every other item keeps the state the rest of the pass gave it.
    void enableMenuItems() override {
        if (!enables.isEmpty())
            Menu::instance().item(enables)->setEnabled(true);
    }
};

// Stands in for the sentence window App shows. Every hook does nothing and getContent reports
// success, so the test can see only whether the window was made visible.
class FakeSentenceWindow final : public QMainWindow, public SentenceWindowLink {
  public:
    // Returning itself means that showing through the link shows this QMainWindow, and
    // windowFirstThenApp checks that with isVisible.
    QWidget* widget() override { return this; }
    bool getContent(int) override { return true; }
    void ShowTargetProcessName() override {}
    void ShowBusyGettingTargetName() override {}
    void UpdateListFont() override {}
    void updateSentence2Number() override {}
    void savePendingSentenceEdit() override {}
};

// Returned by the rating factory. Installing that factory is what makes the rating-bound items
// count as bound in the enabling rows; the hooks themselves do nothing.
class FakeRatingWindow final : public QMainWindow, public RatingWindowLink {
  public:
    QWidget* widget() override { return this; }
    void setFile(const QString&) override {}
    void openDocument(const QString&) override {}
    void initListBox() override {}
};
} // namespace

class TestMenu : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void items_data();
    void items();
    void everyWindowHasItsOwnBar();
    void windowFirstThenApp();
    void focusedFieldGetsSelectAll();
    void commandKeyReachesFrontWindow();
    void enabling_data();
    void enabling();
    void importStaysDisabled();
    void enablingFollowsFrontWindow();
    void editItemsFollowTheField();

  private:
    // Created before m_app and reset after it in cleanup, so the fake services outlive App.
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<App> m_app;
    // QPointer turns null if a window is deleted elsewhere, and deleting a null pointer in cleanup
    // does nothing.
    QList<QPointer<QWidget>> m_windows;
    // Every test window gets its bar from Menu before it is shown and is recorded here so that
    // cleanup deletes it.
    template <typename W> W* makeWindow() {
        auto* w = new W;
        Menu::instance().installMenuBar(w);
        w->resize(300, 200);
        m_windows.append(w);
        return w;
    }
    // Waits until the window is really active, then runs the enabling pass by hand, so item states
    // match this window without waiting for the pass that activation starts.
    void bringToFront(QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Menu::instance().updateEnabling();
    }
};

// Runs before each test function with fresh services and a fresh App; the exit function becomes a
// no-op, so a quit command reaches this lambda instead of ending the test process.
void TestMenu::init() {
    m_fake = std::make_unique<FakePlatformServices>();
    m_app = std::make_unique<App>();
    m_app->setExitFunction([](int) {});
}

// Windows go first, while App still exists. The static factory and accessor are reset because they
// live on App, not on m_app, and would otherwise carry into the next test.
void TestMenu::cleanup() {
    for (const QPointer<QWidget>& w : m_windows)
        delete w.data();
    m_windows.clear();
    App::setRatingWindowFactory({});
    App::setSentenceWindowAccessor({});
    m_app.reset();
    m_fake.reset();
}

// One row per item, named after the item; within each menu the rows follow the menu's own order.
void TestMenu::items_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    // Menu titles and texts contain umlauts and so are read as UTF-8; item names and key strings
    // are plain ASCII.
    auto row = [](const char* menu, const char* name, const char* text, const char* keys) {
        QTest::newRow(name) << QString::fromUtf8(menu) << QString::fromLatin1(name) << QString::fromUtf8(text)
                            << QString::fromLatin1(keys);
    };
    row("Ablage", "kFileMenuSNew", "Neuer Schüler", "Ctrl+N");
    row("Ablage", "kFileMenuSchueleroeffnen", "Schüler öffnen...", "Ctrl+O");
    row("Ablage", "kFileMenuFormulierungshilfenoeffnen", "Satzbausteine öffnen", "Ctrl+Shift+O");
    row("Ablage", "kFileMenuClose", "Schließen", "Ctrl+W");
    // A text of "-" marks a separator; for these rows only isSeparator is checked, not text or
    // shortcut.
    row("Ablage", "UntitledItem01", "-", "");
    row("Ablage", "kFileMenuSchuelersichern", "Schüler sichern", "Ctrl+S");
    row("Ablage", "kFileMenuSchuelersichernunter", "Schüler sichern unter...", "");
    row("Ablage", "UntitledSeparator", "-", "");
    row("Ablage", "FileImportTabText", "Formulierungshilfen importieren...", "");
    row("Ablage", "kFileMenuDrucken", "Drucken...", "Ctrl+P");
    row("Ablage", "kFileMenuLeerformulardrucken", "Leerformular drucken...", "Ctrl+Shift+P");
    row("Ablage", "PrintSentenceListItem", "Satzliste drucken...", "");
    row("Ablage", "FileQuit", "Beenden", "Ctrl+Q");
    row("Bearbeiten", "EditUndo", "Widerrufen", "Ctrl+Z");
    row("Bearbeiten", "UntitledMenu1", "-", "");
    row("Bearbeiten", "EditCut", "Ausschneiden", "Ctrl+X");
    row("Bearbeiten", "EditCopy", "Kopieren", "Ctrl+C");
    row("Bearbeiten", "EditPaste", "Einsetzen", "Ctrl+V");
    row("Bearbeiten", "EditClear", "Löschen", "");
    row("Bearbeiten", "EditSelectAll", "Alles auswählen", "Ctrl+A");
    row("Bearbeiten", "UntitledMenu0", "-", "");
    row("Bearbeiten", "EditPrefsMenuItem", "Voreinstellungen...", "");
    row("Spezial", "TransferMenuItem", "Übernehmen", "Ctrl+U");
    row("Spezial", "AboutMenuItem", "Über dieses Programm...", "");
    row("Hilfe", "AppleWWWSupport", "Internet-Support...", "");
    row("Hilfe", "Search4UpdatesItem", "Nach Aktualisierungen suchen...", "");
}

void TestMenu::items() {
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    auto* window = makeWindow<QMainWindow>();
    QMenuBar* bar = window->menuBar();
    // The item sits in its menu, in the menu's order as given by the table.
    QMenu* found = nullptr;
    // Finds the menu by its title. If two titles were equal, the last one would win.
    for (QAction* menuAction : bar->actions())
        if (menuAction->text() == menu)
            found = menuAction->menu();
    QVERIFY2(found, qPrintable(menu));
    QStringList namesInMenu;
    for (QAction* a : found->actions())
        namesInMenu.append(a->objectName());
    // Checks membership only; the order is checked against itemNames below.
    QVERIFY(namesInMenu.contains(name));
    QAction* action = Menu::instance().item(name);
    QVERIFY(action);
    if (text == QLatin1String("-")) {
        QVERIFY(action->isSeparator());
    } else {
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    }
    // Rows come in menu order: the previous row of the same menu stands right before this one.
    const QStringList order = Menu::instance().itemNames();
    // The lambda is called on the spot to build the expected list.
    QCOMPARE(namesInMenu, [&] {
        QStringList expected;
        for (const QString& n : order)
            if (found->actions().contains(Menu::instance().item(n)))
                expected.append(n);
        return expected;
    }());
}

void TestMenu::everyWindowHasItsOwnBar() {
    auto* first = makeWindow<QMainWindow>();
    auto* second = makeWindow<QMainWindow>();
    QVERIFY(first->menuBar() != second->menuBar());
    QStringList titles;
    for (QAction* a : first->menuBar()->actions())
        titles.append(a->text());
    // The extra parentheses keep the commas in the braces from splitting the macro arguments.
    QCOMPARE(titles, (QStringList{"Ablage", "Bearbeiten", "Spezial", "Hilfe"}));
    // Both bars carry the same action objects, so enabling one enables it everywhere.
    QAction* quit = Menu::instance().item("FileQuit");
    // The first menu is Ablage, as the title check above shows.
    QVERIFY(first->menuBar()->actions().first()->menu()->actions().contains(quit));
    QVERIFY(second->menuBar()->actions().first()->menu()->actions().contains(quit));
}

void TestMenu::windowFirstThenApp() {
    auto fakeSentence = std::make_unique<FakeSentenceWindow>();
    // The accessor refers to the local fake window; cleanup clears it after this function has
    // returned.
    App::setSentenceWindowAccessor([&] { return fakeSentence.get(); });
    auto* window = makeWindow<HandlerWindow>();
    window->serves = QStringLiteral("TransferMenuItem");
    bringToFront(window);

    // The window handles its own item; App never sees it.
    QVERIFY(Menu::instance().route("TransferMenuItem"));
    QCOMPARE(window->offered, QStringList{"TransferMenuItem"});

    // The window declines "Satzbausteine öffnen": App's handler makes the sentence window visible.
    QVERIFY(!fakeSentence->isVisible());
    // Triggering the action takes the same path as route(), so the front window is offered the
    // item first.
    Menu::instance().item("kFileMenuFormulierungshilfenoeffnen")->trigger();
    QCOMPARE(window->offered.last(), QStringLiteral("kFileMenuFormulierungshilfenoeffnen"));
    QVERIFY(fakeSentence->isVisible());

    // "Schließen" declined by the window reaches App, which closes the front window.
    bringToFront(window);
    Menu::instance().item("kFileMenuClose")->trigger();
    QCOMPARE(window->offered.last(), QStringLiteral("kFileMenuClose"));
    QVERIFY(!window->isVisible());

    // An item nobody handles reports so.
    QVERIFY(!Menu::instance().route("kFileMenuSchuelersichernunter"));
}

void TestMenu::focusedFieldGetsSelectAll() {
    auto* window = makeWindow<HandlerWindow>();
    auto* field = new ExtendedEditField;
    window->setCentralWidget(field);
    field->setText(QStringLiteral("Ännchen"));
    bringToFront(window);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The cursor sits at 2 with nothing selected, so a full selection afterwards can only come
    // from the command.
    field->setCursorPosition(2);
    Menu::instance().updateEnabling();
    // The focused ExtendedEditField is what enables the item.
    QVERIFY(Menu::EditSelectAll()->isEnabled());
    Menu::EditSelectAll()->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("Ännchen"));
    // The field answered false: the command went on to the window as well.
    QCOMPARE(window->offered, QStringList{"EditSelectAll"});

    // Focus in a plain field: nothing enables Select All.
    auto* plain = new QLineEdit(window);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    plain->show();
    plain->setFocus();
    QTRY_VERIFY(plain->hasFocus());
    Menu::instance().updateEnabling();
    // A plain QLineEdit does not enable Select All, although editItemsFollowTheField shows that it
    // does enable Copy, Cut and Paste.
    QVERIFY(!Menu::EditSelectAll()->isEnabled());
}

void TestMenu::commandKeyReachesFrontWindow() {
    auto* back = makeWindow<HandlerWindow>();
    // Both windows serve and enable the same item, so only the order of activation decides which
    // one receives Ctrl+U.
    back->serves = back->enables = QStringLiteral("TransferMenuItem");
    auto* front = makeWindow<HandlerWindow>();
    front->serves = front->enables = QStringLiteral("TransferMenuItem");
    auto* field = new ExtendedEditField;
    front->setCentralWidget(field);
    field->setText(QStringLiteral("Satz"));
    bringToFront(back);
    bringToFront(front);
    QTest::keyClick(front, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(front->offered, QStringList{"TransferMenuItem"});
    // An empty list for the back window shows that the shortcut goes to the front window alone and
    // is not broadcast.
    QVERIFY(back->offered.isEmpty());
    // Also from inside an edit field, which keeps its text.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Pressed inside the field, the shortcut still reaches the window and types no character, as
    // the unchanged text below shows.
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(front->offered, (QStringList{"TransferMenuItem", "TransferMenuItem"}));
    QCOMPARE(field->text(), QStringLiteral("Satz"));

    // Cmd+Q runs App's quit, which asks the windows to close.
    bool exited = false;
    // The lambda captures the local flag by reference, so it is valid only within this test
    // function.
    m_app->setExitFunction([&](int) { exited = true; });
    QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(exited);
    // Both windows are hidden, so App's quit closed every window before it called the exit
    // function.
    QVERIFY(!front->isVisible());
    QVERIFY(!back->isVisible());
}

// A "plain" front window enables nothing. ratingBound installs the rating factory before the
// window is made.
void TestMenu::enabling_data() {
    QTest::addColumn<QString>("front"); // "plain", "serving" (enables TransferMenuItem)
    QTest::addColumn<bool>("ratingBound");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("quit") << "plain" << false << "FileQuit" << true;
    QTest::newRow("close") << "plain" << false << "kFileMenuClose" << true;
    QTest::newRow("sentence window") << "plain" << false << "kFileMenuFormulierungshilfenoeffnen" << true;
    QTest::newRow("about") << "plain" << false << "AboutMenuItem" << true;
    QTest::newRow("web support") << "plain" << false << "AppleWWWSupport" << true;
    // Import stays off even with the rating factory bound and a serving window in front.
    QTest::newRow("import") << "serving" << true << "FileImportTabText" << false;
    QTest::newRow("prefs unbound") << "plain" << false << "EditPrefsMenuItem" << false;
    QTest::newRow("updates unbound") << "plain" << false << "Search4UpdatesItem" << false;
    QTest::newRow("new pupil unbound") << "plain" << false << "kFileMenuSNew" << false;
    QTest::newRow("open pupil unbound") << "plain" << false << "kFileMenuSchueleroeffnen" << false;
    QTest::newRow("new pupil bound") << "plain" << true << "kFileMenuSNew" << true;
    QTest::newRow("open pupil bound") << "plain" << true << "kFileMenuSchueleroeffnen" << true;
    QTest::newRow("transfer, no server") << "plain" << false << "TransferMenuItem" << false;
    QTest::newRow("transfer, served") << "serving" << false << "TransferMenuItem" << true;
    QTest::newRow("save pupil") << "serving" << true << "kFileMenuSchuelersichern" << false;
    QTest::newRow("save as") << "serving" << true << "kFileMenuSchuelersichernunter" << false;
    QTest::newRow("print list") << "serving" << false << "PrintSentenceListItem" << false;
    QTest::newRow("select all, no field") << "serving" << false << "EditSelectAll" << false;
    QTest::newRow("copy, no field") << "serving" << false << "EditCopy" << false;
}

void TestMenu::enabling() {
    QFETCH(QString, front);
    QFETCH(bool, ratingBound);
    QFETCH(QString, item);
    QFETCH(bool, enabled);
    if (ratingBound)
        App::setRatingWindowFactory([] { return new FakeRatingWindow; });
    auto* window = makeWindow<HandlerWindow>();
    if (front == QLatin1String("serving"))
        window->enables = QStringLiteral("TransferMenuItem");
    bringToFront(window);
    // The pass also runs when a menu is about to show.
    QMenu* fileMenu = window->menuBar()->actions().first()->menu();
    // The item is set to the opposite state first, so the check below passes only if the
    // aboutToShow pass sets it, and not merely because of the pass bringToFront already ran.
    Menu::instance().item(item)->setEnabled(!enabled);
    // Emitting the signal runs the connected enabling pass without opening the menu.
    emit fileMenu->aboutToShow();
    QCOMPARE(Menu::instance().item(item)->isEnabled(), enabled);
}

void TestMenu::importStaysDisabled() {
    App::setRatingWindowFactory([] { return new FakeRatingWindow; });
    // An accessor that returns nullptr still counts as bound; binding alone is what the prefs and
    // updates items follow.
    App::setPrefsDialogAccessor([] { return nullptr; });
    App::setUpdateCheck([] {});
    auto* window = makeWindow<HandlerWindow>();
    window->enables = QStringLiteral("FileImportTabText"); // even a window that tries
    bringToFront(window);
    Menu::instance().updateEnabling();
    QVERIFY(Menu::EditPrefsMenuItem()->isEnabled());
    QVERIFY(Menu::Search4UpdatesItem()->isEnabled());
    App::setPrefsDialogAccessor({});
    App::setUpdateCheck({});
    // App's rule runs first, so a window could switch it on; ours never does, and App's own
    // rule keeps it off whatever else is bound.
    window->enables.clear();
    Menu::instance().updateEnabling();
    QVERIFY(!Menu::FileImportTabText()->isEnabled());
}

void TestMenu::enablingFollowsFrontWindow() {
    auto* serving = makeWindow<HandlerWindow>();
    serving->enables = QStringLiteral("TransferMenuItem");
    auto* other = makeWindow<HandlerWindow>();
    other->setCentralWidget(new QLineEdit);
    serving->show();
    other->show();
    QAction* transfer = Menu::instance().item("TransferMenuItem");
    // No explicit pass: the change of the front window runs it.
    serving->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(serving));
    // QTRY is needed because the pass that activation starts runs only after the activation event
    // has been delivered.
    QTRY_VERIFY(transfer->isEnabled());
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    // The item goes off when the other window comes to the front, so the pass switches off
    // anything the front window does not enable.
    QTRY_VERIFY(!transfer->isEnabled());
    serving->activateWindow();
    QTRY_VERIFY(transfer->isEnabled());
}

void TestMenu::editItemsFollowTheField() {
    auto* window = makeWindow<HandlerWindow>();
    auto* field = new QLineEdit;
    window->setCentralWidget(field);
    bringToFront(window);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The text is set while nothing is selected, so Copy must stay disabled at the next pass.
    field->setText(QStringLiteral("Satz"));
    Menu::instance().updateEnabling();
    QVERIFY(!Menu::instance().item("EditCopy")->isEnabled());
    field->selectAll();
    Menu::instance().updateEnabling();
    QVERIFY(Menu::instance().item("EditCopy")->isEnabled());
    QVERIFY(Menu::instance().item("EditCut")->isEnabled());
    // The menu's Cut works on the field.
    Menu::instance().item("EditCut")->trigger();
    QCOMPARE(field->text(), QString());
    Menu::instance().updateEnabling();
    // Paste is enabled now because the clipboard holds the text that was just cut.
    QVERIFY(Menu::instance().item("EditPaste")->isEnabled());
    Menu::instance().item("EditPaste")->trigger();
    QCOMPARE(field->text(), QStringLiteral("Satz"));
}

// QTEST_MAIN creates the QApplication that the widgets and the menu bars need.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"

// Another program owns the clipboard but hangs (stopped before it answered anything, as a
// stopped process or a word processor busy saving a large document), on a real X server with a
// window manager: moving the focus between the fields of the sentence and the rating window, a
// command key, the Edit menu, a field's context menu and a switch between the windows each leave
// the program answering.
// A paste the teacher asks for waits for the owner once, as long as Qt's clipboard waits, and
// inserts nothing.
#include "FieldText.h"
#include "HeadRatingWindow.h"
#include "Menu.h"
#include "PasteTestSupport.h"
#include "SentenceWindowTestSupport.h"
#include "XSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

namespace {
XSession g_session;

// How long the program may go without answering while nothing was pasted.
constexpr qint64 kAnswersWithinMs = 1000;
// Qt's clipboard gives an owner 5 s for each question; a paste may ask once, never twice.
constexpr qint64 kOneQuestionMs = 7500;

enum class Action { FocusMove, CommandKey, EditMenu, ContextMenu, WindowSwitch };
enum class Which { Sentence, Rating };

bool wholeTextSelected(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->selectedText() == line->text();
    const QTextCursor cursor = qobject_cast<const QPlainTextEdit*>(field)->textCursor();
    return cursor.selectionStart() == 0 && cursor.selectionEnd() == fieldtext::get(field).size();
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

private:
    QWidget* windowOf(Which which) const
    {
        return which == Which::Sentence ? static_cast<QWidget*>(window()) : m_ratingWindow.data();
    }
    // Gives the window the keyboard and clicks the field (on its page, -1: above the pages) unless
    // it has the focus already.
    QWidget* focusField(Which which, const QString& name, int tab);
    bool clickInto(QWidget* field);
    bool activate(QWidget* window);
    // Clicks the Edit menu's title, then closes the menu with Escape.
    bool openAndCloseEditMenu(QWidget* window);

    std::unique_ptr<XInput> m_input;
    QPointer<HeadRatingWindow> m_ratingWindow;
};

void HungClipboardX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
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
    QWidget* target = windowOf(which);
    if (tab >= 0)
        control<QTabWidget>("TabPanel1")->setCurrentIndex(tab);
    auto* field = target->findChild<QWidget*>(name);
    if (!field || !field->isVisible() || !activate(target))
        return nullptr;
    if (!field->hasFocus() && !clickInto(field))
        return nullptr;
    return field;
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
    case Action::ContextMenu: {
        QPointer<QMenu> menu = openContextMenu(*m_input, field, 30000);
        QVERIFY(menu);
        m_input->key("Escape");
        QVERIFY(QTest::qWaitFor([&menu] { return !menu || !menu->isVisible(); }, 30000));
        break;
    }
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
    const QString before = fieldtext::get(field);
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
    QCOMPARE(fieldtext::get(field), before);
    QVERIFY(field->hasFocus());
    fieldtext::set(field, QString());
}

int main(int argc, char** argv)
{
    return g_session.runTests<HungClipboardX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_hungclipboard_x11.moc"

// Pastes into the sentence window's text fields on a fresh X server with a window manager, where
// nobody owns the clipboard or the selection, as on a fresh login: a middle click, Ctrl+V,
// Shift+Insert or the context menu leaves the program running, the field as it was and
// "Einsetzen" off. Text that another program holds still arrives.
#include "FieldText.h"
#include "Menu.h"
#include "PasteTestSupport.h"
#include "SentenceWindowTestSupport.h"
#include "XSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace {
XSession g_session;
} // namespace

class EmptyClipboardX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void emptyClipboardPastesNothing_data();
    void emptyClipboardPastesNothing();
    void textStillPastes_data();
    void textStillPastes();

private:
    // Shows the field's page, gives the window the keyboard and clicks the field unless it has the
    // focus already: clicks on one spot in quick succession would select a word, which owns the
    // selection.
    QWidget* focusField(const QString& name, int tab);
    // Nobody owns the clipboard or the selection, and this program has noticed.
    static bool nobodyOwnsSelections();
    void paste(QWidget* field, Paste how) { QVERIFY(pasteInto(*m_input, field, how)); }
    static bool pasteEnabled()
    {
        Menu::instance().updateEnabling();
        return Menu::instance().item(QStringLiteral("EditPaste"))->isEnabled();
    }

    std::unique_ptr<XInput> m_input;
};

void EmptyClipboardX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    // The fields take pastes whatever the library holds: an empty one will do.
    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    QVERIFY(openWindow(Wait::Exposed));
}

void EmptyClipboardX11Test::cleanupTestCase()
{
    stopApp();
    m_input.reset();
}

QWidget* EmptyClipboardX11Test::focusField(const QString& name, int tab)
{
    return focusFieldIn(g_session, *m_input, window(), name, tab);
}

bool EmptyClipboardX11Test::nobodyOwnsSelections()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    return QTest::qWaitFor(
        [] {
            return !g_session.selectionOwned("CLIPBOARD") && !g_session.selectionOwned("PRIMARY") &&
                   offersNothing(QClipboard::Clipboard) && offersNothing(QClipboard::Selection);
        },
        5000);
}

// Every text field of the window, the multi-line ones first, on its own page (-1: above the
// pages). Ctrl+V also while another program owns the selection: it reads the clipboard.
void EmptyClipboardX11Test::emptyClipboardPastesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<Paste>("how");
    QTest::addColumn<bool>("selectionOwned");
    // The standard form's field is read-only; the last three are one-line fields.
    const QList<std::pair<const char*, int>> fields = {
        {"SentenceFromListField", 0}, {"SentenceEditField", 1},
        {"NumListEditField", 2},      {"CompleteStdSentenceEditField", 4},
        {"PrenameEditField", -1},     {"CatNoEditField", 1},
        {"SubNoEditField", 1}};
    const QList<std::tuple<const char*, Paste, bool>> pastes = {
        {"middle click", Paste::MiddleClick, false}, {"Ctrl+V", Paste::CtrlV, false},
        {"Shift+Insert", Paste::ShiftInsert, false}, {"Ctrl+V, selection owned", Paste::CtrlV, true},
        {"context menu", Paste::ContextMenu, false},
    };
    for (const auto& [name, tab] : fields)
        for (const auto& [what, how, selectionOwned] : pastes)
            QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name) << tab << how << selectionOwned;
}

void EmptyClipboardX11Test::emptyClipboardPastesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(Paste, how);
    QFETCH(bool, selectionOwned);
    QWidget* field = focusField(name, tab);
    QVERIFY(field);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
        multi->setPlainText(QStringLiteral("Schon da."));
    const QString before = fieldtext::get(field);
    QVERIFY(nobodyOwnsSelections());
    std::optional<SelectionOwner> owner;
    if (selectionOwned) {
        owner.emplace(QClipboard::Selection, QStringLiteral("markiert"));
        QVERIFY(owner->ready());
        QVERIFY(!g_session.selectionOwned("CLIPBOARD") && offersNothing(QClipboard::Clipboard));
    }
    QVERIFY(!pasteEnabled());

    paste(field, how);
    QCOMPARE(fieldtext::get(field), before);
    QVERIFY(field->hasFocus());
    QVERIFY(!pasteEnabled());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
        multi->clear();
}

// Text copied or marked in another program arrives in each field that takes typing, the one-line
// first name as the multi-line fields, also through "Einsetzen", which is on while the clipboard
// holds it, and through the context menu.
void EmptyClipboardX11Test::textStillPastes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<Paste>("how");
    const QList<std::pair<const char*, int>> fields = {
        {"SentenceFromListField", 0}, {"SentenceEditField", 1}, {"NumListEditField", 2}, {"PrenameEditField", -1}};
    const QList<std::pair<const char*, Paste>> pastes = {{"middle click", Paste::MiddleClick},
                                                         {"Ctrl+V", Paste::CtrlV},
                                                         {"Shift+Insert", Paste::ShiftInsert},
                                                         {"Einsetzen", Paste::MenuItem},
                                                         {"context menu", Paste::ContextMenu}};
    for (const auto& [name, tab] : fields)
        for (const auto& [what, how] : pastes)
            QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name) << tab << how;
}

void EmptyClipboardX11Test::textStillPastes()
{
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(Paste, how);
    const QString text = QStringLiteral("Liest gern Bücher.");
    const bool fromSelection = how == Paste::MiddleClick;
    QWidget* field = focusField(name, tab);
    QVERIFY(field);
    fieldtext::set(field, QString());
    QVERIFY(nobodyOwnsSelections());
    SelectionOwner owner(fromSelection ? QClipboard::Selection : QClipboard::Clipboard, text);
    QVERIFY(owner.ready());
    QCOMPARE(pasteEnabled(), !fromSelection);

    paste(field, how);
    QCOMPARE(fieldtext::get(field), text);
    fieldtext::set(field, QString());
}

int main(int argc, char** argv)
{
    return g_session.runTests<EmptyClipboardX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_emptyclipboard_x11.moc"

// Pastes into the sentence window's text fields on a fresh X server with a window manager, where
// nobody owns the clipboard or the selection, as on a fresh login: a middle click, Ctrl+V or
// Shift+Insert leaves the program running, the field as it was and "Einsetzen" off. Text that
// another program holds still arrives.
#include "Menu.h"
#include "SentenceWindowTestSupport.h"
#include "XSession.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace {
XSession g_session;

enum class Paste { MiddleClick, CtrlV, ShiftInsert };

// Notes when the button or key of a paste is released in one field: the paste itself has run by
// then (a key pastes on its press, the middle button on its release, which is handled right after).
class ReleaseWatch final : public QObject
{
public:
    ReleaseWatch(QWidget* field, Paste paste) : m_field(field), m_paste(paste)
    {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
            m_viewport = area->viewport();
        qApp->installEventFilter(this);
    }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field && watched != m_viewport)
            return false;
        if (event->type() == QEvent::MouseButtonRelease && m_paste == Paste::MiddleClick)
            released |= static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            released |= (m_paste == Paste::CtrlV && key == Qt::Key_V) ||
                        (m_paste == Paste::ShiftInsert && key == Qt::Key_Insert);
        }
        return false;
    }
    bool released = false;

private:
    QWidget* m_field;
    QWidget* m_viewport = nullptr;
    Paste m_paste;
};

// Another program holding text in the clipboard or the selection while it lives.
class SelectionOwner final
{
public:
    SelectionOwner(QClipboard::Mode mode, const QString& text) : m_mode(mode), m_text(text)
    {
        m_process.start(
            QStringLiteral(KV_SELECTION_OWNER),
            {mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard"), text});
    }
    ~SelectionOwner()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    // It owns the text, and this program has noticed: Qt keeps what it last read of the clipboard
    // until the X server's note of the new owner has been handled.
    bool ready()
    {
        return m_process.waitForReadyRead(5000) && m_process.readLine() == "ready\n" &&
               QTest::qWaitFor([this] { return QGuiApplication::clipboard()->text(m_mode) == m_text; }, 5000);
    }

private:
    QClipboard::Mode m_mode;
    QString m_text;
    QProcess m_process;
};

bool offersNothing(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
}

QString fieldText(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    return qobject_cast<const QPlainTextEdit*>(field)->toPlainText();
}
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
    void paste(QWidget* field, Paste how);
    // XTEST takes the screen's pixels; Qt hands out scaled ones.
    static QPoint centreOf(const QWidget* widget)
    {
        return widget->mapToGlobal(widget->rect().center()) * widget->devicePixelRatioF();
    }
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
    if (tab >= 0)
        control<QTabWidget>("TabPanel1")->setCurrentIndex(tab);
    auto* field = window()->findChild<QWidget*>(name);
    if (!field || !field->isVisible())
        return nullptr;
    g_session.activate(window()->winId());
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == window(); }, 5000))
        return nullptr;
    if (!field->hasFocus())
        m_input->click(centreOf(field));
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 5000))
        return nullptr;
    return field;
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

void EmptyClipboardX11Test::paste(QWidget* field, Paste how)
{
    ReleaseWatch watch(field, how);
    switch (how) {
    case Paste::MiddleClick:
        m_input->click(centreOf(field), Qt::MiddleButton);
        break;
    case Paste::CtrlV:
        m_input->key("v", Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        m_input->key("Insert", Qt::ShiftModifier);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(watch.released, 5000);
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
        {"middle click", Paste::MiddleClick, false},
        {"Ctrl+V", Paste::CtrlV, false},
        {"Shift+Insert", Paste::ShiftInsert, false},
        {"Ctrl+V, selection owned", Paste::CtrlV, true},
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
    const QString before = fieldText(field);
    QVERIFY(nobodyOwnsSelections());
    std::optional<SelectionOwner> owner;
    if (selectionOwned) {
        owner.emplace(QClipboard::Selection, QStringLiteral("markiert"));
        QVERIFY(owner->ready());
        QVERIFY(!g_session.selectionOwned("CLIPBOARD") && offersNothing(QClipboard::Clipboard));
    }
    QVERIFY(!pasteEnabled());

    paste(field, how);
    QCOMPARE(fieldText(field), before);
    QVERIFY(field->hasFocus());
    QVERIFY(!pasteEnabled());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
        multi->clear();
}

// Text copied or marked in another program arrives in each multi-line field that takes typing,
// and "Einsetzen" is on while the clipboard holds it.
void EmptyClipboardX11Test::textStillPastes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<Paste>("how");
    const QList<std::pair<const char*, int>> fields = {
        {"SentenceFromListField", 0}, {"SentenceEditField", 1}, {"NumListEditField", 2}};
    const QList<std::pair<const char*, Paste>> pastes = {
        {"middle click", Paste::MiddleClick}, {"Ctrl+V", Paste::CtrlV}, {"Shift+Insert", Paste::ShiftInsert}};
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
    auto* field = qobject_cast<QPlainTextEdit*>(focusField(name, tab));
    QVERIFY(field);
    field->clear();
    QVERIFY(nobodyOwnsSelections());
    SelectionOwner owner(fromSelection ? QClipboard::Selection : QClipboard::Clipboard, text);
    QVERIFY(owner.ready());
    QCOMPARE(pasteEnabled(), !fromSelection);

    paste(field, how);
    QCOMPARE(field->toPlainText(), text);
    field->clear();
}

int main(int argc, char** argv)
{
    return g_session.runTests<EmptyClipboardX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_emptyclipboard_x11.moc"

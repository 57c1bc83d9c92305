// The sentence window's keys on a real X server with a window manager: after the "Bitte warten"
// window the keyboard goes on reaching the window and the control that had it.
#include "OrientingListBox.h"
#include "PreferencesClass.h"
#include "SentenceWindowTestSupport.h"
#include "WaitMessagesWindow.h"
#include "XSession.h"

#include <QApplication>
#include <QWindow>
#include <QLineEdit>
#include <QTabBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

namespace {
XSession g_session;

enum Column { LevelColumn = 2 };
} // namespace

class SentenceWindowKeysX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysReachTableAfterItsBuild();
    void focusReturnsToItsControlAfterWaitWindow();

private:
    OrientingListBox* table() const { return control<OrientingListBox>("OrientingListBox"); }
    QLineEdit* prename() const { return control<QLineEdit>("PrenameEditField"); }
    // XTEST takes the screen's pixels; Qt hands out scaled ones.
    QPoint centreOf(const QWidget* widget, const QRect& rect) const
    {
        return widget->mapToGlobal(rect.center()) * widget->devicePixelRatioF();
    }
    void waitForWaitWindowGone();

    std::unique_ptr<XInput> m_input;
};

void SentenceWindowKeysX11Test::initTestCase()
{
    if (!g_session.installed())
        QSKIP("Xvfb is not installed");
    QVERIFY2(g_session.running() && g_session.windowManagerUp(), qPrintable(g_session.problem()));
    m_input = std::make_unique<XInput>(g_session.display());
    QVERIFY(m_input->open());

    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "m3", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 1, 1, 4, 3, "h1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Sorgfalt", "Heftführung", 4, 1, 4, 4, "h4", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 1, 1, 4, 5, "p1", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Pünktlichkeit", "Anwesenheit", 2, 1, 4, 6, "p2", ""));
    // Rows enough that the build lets events run while the wait window is up, as with the sample.
    for (int i = 1; i <= 40; ++i)
        QVERIFY(in.InsertDBRec("Weitere", QStringLiteral("K%1").arg(i), QStringLiteral("U%1").arg(i), 1, 1, 4, 10 + i,
                               QStringLiteral("e%1").arg(i), ""));
    // Shown as at start-up: the window manager gives it the keyboard, nobody asks for it.
    QVERIFY(openWindow(Wait::Exposed));
    QTRY_COMPARE(QApplication::activeWindow(), window());
}

void SentenceWindowKeysX11Test::cleanupTestCase()
{
    stopApp();
    m_input.reset();
}

void SentenceWindowKeysX11Test::waitForWaitWindowGone()
{
    QTRY_VERIFY(WaitMessagesWindow::instance()->isHidden());
    // The window manager hands the focus on only after the wait window is unmapped.
    QTest::qWait(500);
}

// The tab is clicked, the table is built behind the wait window, a row is clicked and rated by
// key; the arrows and typing into the first name follow.
void SentenceWindowKeysX11Test::keysReachTableAfterItsBuild()
{
    auto* tabs = control<QTabWidget>("TabPanel1");
    QTabBar* bar = tabs->tabBar();
    // The keyboard must never go to the wait window: a window manager that leaves the X focus in
    // place when it goes (matchbox in the program) strands Qt's keyboard with the hidden window.
    QStringList keyboardWent;
    const QMetaObject::Connection watch =
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [&keyboardWent](QWindow* to) { keyboardWent << (to ? to->objectName() : QStringLiteral("-")); });
    m_input->click(centreOf(bar, bar->tabRect(3)));
    QTRY_COMPARE(tabs->currentIndex(), 3);
    QTRY_COMPARE(table()->rowCount(), 43);
    waitForWaitWindowGone();
    disconnect(watch);
    QVERIFY2(!keyboardWent.contains(QStringLiteral("WaitMessagesWindowWindow")), qPrintable(keyboardWent.join(u' ')));
    QCOMPARE(QGuiApplication::focusWindow(), window()->windowHandle());

    m_input->click(centreOf(table()->viewport(), table()->visualItemRect(table()->item(2, 1))));
    QTRY_COMPARE(table()->currentRow(), 2);
    m_input->key("2");
    QTRY_COMPARE_WITH_TIMEOUT(table()->item(2, LevelColumn)->text(), QStringLiteral("2"), 3000);
    m_input->key("Up");
    QTRY_COMPARE_WITH_TIMEOUT(table()->currentRow(), 1, 3000);
    m_input->key("4");
    QTRY_COMPARE_WITH_TIMEOUT(table()->item(1, LevelColumn)->text(), QStringLiteral("4"), 3000);

    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());
    m_input->key("B");
    m_input->key("e");
    QTRY_COMPARE_WITH_TIMEOUT(prename()->text(), QStringLiteral("Be"), 3000);
}

// Any wait window: the keys go on into the control that had the focus before it, unclicked.
void SentenceWindowKeysX11Test::focusReturnsToItsControlAfterWaitWindow()
{
    prename()->clear();
    m_input->click(centreOf(prename(), prename()->rect()));
    QTRY_VERIFY(prename()->hasFocus());

    bool keyboardWentToWait = false;
    const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this, [&](QWindow* to) {
        keyboardWentToWait |= to && to->objectName() == QLatin1String("WaitMessagesWindowWindow");
    });
    WaitMessagesWindow* wait = WaitMessagesWindow::instance(window());
    wait->show();
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    QTest::qWait(300);
    wait->hide();
    waitForWaitWindowGone();
    disconnect(watch);
    QVERIFY(!keyboardWentToWait);

    QCOMPARE(QGuiApplication::focusWindow(), window()->windowHandle());
    m_input->key("M");
    m_input->key("i");
    QTRY_COMPARE_WITH_TIMEOUT(prename()->text(), QStringLiteral("Mi"), 3000);
    QCOMPARE(QApplication::activeWindow(), window());
}

int main(int argc, char** argv)
{
    // The X server must run before the application connects to it.
    g_session.start();
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", g_session.running() ? "xcb" : "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        SentenceWindowKeysX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    g_session.stop();
    return result;
}

#include "tst_sentencewindow_keys_x11.moc"

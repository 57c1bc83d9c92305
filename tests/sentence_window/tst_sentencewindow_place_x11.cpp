// Where the sentence window stands on a real X server with openbox, which places a window that
// names no position of its own wherever it finds room: hidden with "Schließen" and shown again
// with "Satzbausteine öffnen", the window comes back where the teacher left it, close to the
// screen's top edge as well, and pulled just inside the screen where she left it partly off it. And
// what stands in it: every control inside the window, at 100 % and 135 % alike (the line openbox
// draws below a resizable window, its resize handle, is the window manager's and no control of
// ours).
#include "Menu.h"
#include "SentenceWindowTestSupport.h"
#include "WindowPlacement.h"
#include "XSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

#include <X11/Xlib.h>
#undef None // Xlib's, not ours (Bridge::None)

namespace {
XSession g_session;

// Where the X server has the window's inside now, in screen pixels, asked over a connection of
// our own. The window manager's frame around it is the same each time it is shown, so this moves
// exactly when the frame moves.
std::optional<QPoint> insideOnScreen(const QWidget* window)
{
    Display* display = XOpenDisplay(qPrintable(g_session.display()));
    if (!display)
        return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    const bool known =
        window->windowHandle() &&
        XTranslateCoordinates(display, ::Window(window->winId()), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XCloseDisplay(display);
    if (!known)
        return std::nullopt;
    return QPoint(x, y);
}

// Moves the window so that its frame stands at frameAt, as another program does (xdotool
// windowmove): a request to move the window's inside, which the window manager frames there.
void moveFrameTo(const QWidget* window, QPoint frameAt, QPoint insideInFrame)
{
    Display* display = XOpenDisplay(qPrintable(g_session.display()));
    if (!display)
        return;
    const QPoint inside = frameAt + insideInFrame;
    XMoveWindow(display, ::Window(window->winId()), inside.x(), inside.y());
    XCloseDisplay(display);
}

// Waits until the window stands still on the screen (the window manager placed and framed it).
std::optional<QPoint> settledInside(const QWidget* window)
{
    std::optional<QPoint> last;
    int same = 0;
    for (int i = 0; i < 60 && same < 5; ++i) {
        QTest::qWait(50);
        const std::optional<QPoint> now = insideOnScreen(window);
        same = now && now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Where the window's inside stands in its frame, once the window manager has settled it.
std::optional<QPoint> insideInFrameOf(const QWidget* window)
{
    const std::optional<QPoint> placed = settledInside(window);
    const QRect frame = g_session.frameOf(window->winId());
    if (!placed || frame.isEmpty())
        return std::nullopt;
    return *placed - frame.topLeft();
}

// Moves the frame to frameAt and waits until it stays there. Just after the window was shown it is
// still being kept inside the screen and comes back at once; the teacher would move it once more.
bool frameLeftAt(const QWidget* window, QPoint frameAt, QPoint insideInFrame)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        moveFrameTo(window, frameAt, insideInFrame);
        if (settledInside(window) && g_session.frameOf(window->winId()).topLeft() == frameAt)
            return true;
    }
    return false;
}
} // namespace

class SentenceWindowPlaceX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void comesBackWhereItWas_data();
    void comesBackWhereItWas();
    void comesBackNearTheTopEdge_data();
    void comesBackNearTheTopEdge();
    void comesBackPulledInside_data();
    void comesBackPulledInside();
    void everyControlInsideTheWindow_data();
    void everyControlInsideTheWindow();

private:
    void activate(QWidget* window);
    // Shows the sentence window with "Satzbausteine öffnen" where it is hidden; false when it does
    // not come up.
    bool showSentenceWindow();
    // Ctrl+W in the sentence window hides it; Ctrl+Shift+O in the other window shows it again.
    void closeAndReopen(QWidget* sentences);
    // Twice closed and opened again, the window's inside stands at before each time.
    void comesBackTo(QWidget* sentences, QPoint before);

    std::unique_ptr<XInput> m_input;
    // A second window with the program's menu bar, as a rating window is: with it on screen
    // "Schließen" hides the sentence window instead of quitting.
    std::unique_ptr<QMainWindow> m_other;
};

void SentenceWindowPlaceX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    // As the program runs: every window is kept inside the screen.
    WindowPlacement::install(qApp);

    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    // "Satzbausteine öffnen" reaches the window as in the program.
    App::setSentenceWindowAccessor([]() -> SentenceWindowLink* { return SentenceWindow::instance(); });
    QVERIFY(importer().InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", ""));
    // Shown as at start-up: no position of its own, the window manager places it.
    QVERIFY(openWindow(Wait::Exposed));
    // Placed from where the window manager really put it, not from where Qt first thought it was.
    QVERIFY(settledInside(window()));
    // The other window opens over much of it, as a rating window does: where the sentence window
    // stood is no free room any more.
    m_other = std::make_unique<QMainWindow>();
    m_other->setWindowTitle(QStringLiteral("Schüler"));
    Menu::instance().installMenuBar(m_other.get());
    m_other->resize(window()->size());
    m_other->move(window()->pos() + QPoint(window()->width() / 3, window()->height() / 3));
    m_other->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
}

void SentenceWindowPlaceX11Test::cleanupTestCase()
{
    stopApp();
    App::setSentenceWindowAccessor(nullptr);
    m_other.reset();
    m_input.reset();
}

// Through the window manager: a click into the window could land on the other one, which the
// window manager may put over any part of it.
void SentenceWindowPlaceX11Test::activate(QWidget* window)
{
    g_session.activate(window->winId());
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

// Placed by the window manager, then moved by the teacher: either way the window comes back there,
// every time.
void SentenceWindowPlaceX11Test::comesBackWhereItWas_data()
{
    QTest::addColumn<bool>("movedByTeacher");
    QTest::newRow("where the window manager put it") << false;
    QTest::newRow("where the teacher moved it") << true;
}

void SentenceWindowPlaceX11Test::comesBackWhereItWas()
{
    QFETCH(bool, movedByTeacher);
    QVERIFY(showSentenceWindow());
    SentenceWindow* sentences = window();
    if (movedByTeacher)
        sentences->move(sentences->pos() + QPoint(60, 40));
    const std::optional<QPoint> before = settledInside(sentences);
    QVERIFY(before);
    comesBackTo(sentences, *before);
}

bool SentenceWindowPlaceX11Test::showSentenceWindow()
{
    if (!window()->isVisible())
        Menu::instance().item(QStringLiteral("kFileMenuFormulierungshilfenoeffnen"))->trigger();
    return QTest::qWaitForWindowExposed(window());
}

void SentenceWindowPlaceX11Test::comesBackTo(QWidget* sentences, QPoint before)
{
    for (int round = 0; round < 2; ++round) {
        closeAndReopen(sentences);
        if (QTest::currentTestFailed())
            return;
        const std::optional<QPoint> after = settledInside(sentences);
        QVERIFY(after);
        QCOMPARE(*after, before);
    }
}

void SentenceWindowPlaceX11Test::closeAndReopen(QWidget* sentences)
{
    activate(sentences);
    m_input->key("w", Qt::ControlModifier);
    QTRY_VERIFY(!sentences->isVisible());
    activate(m_other.get());
    m_input->key("O", Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(sentences->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(sentences));
}

// Once the window had been moved partly above the screen (and came back inside it), a frame left
// just below the top edge came back lower, by the frame's title bar, every time.
void SentenceWindowPlaceX11Test::comesBackNearTheTopEdge_data()
{
    QTest::addColumn<int>("top");
    for (const int top : {0, 5, 10, 13, 15})
        QTest::addRow("frame at y = %d", top) << top;
}

void SentenceWindowPlaceX11Test::comesBackNearTheTopEdge()
{
    QFETCH(int, top);
    QVERIFY(showSentenceWindow());
    SentenceWindow* sentences = window();
    const std::optional<QPoint> inFrame = insideInFrameOf(sentences);
    QVERIFY(inFrame);
    const QPoint insideInFrame = *inFrame;

    moveFrameTo(sentences, QPoint(30, -5), insideInFrame);
    QVERIFY(settledInside(sentences));
    closeAndReopen(sentences);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(settledInside(sentences));

    const QPoint target(9, top);
    moveFrameTo(sentences, target, insideInFrame);
    QTRY_COMPARE(insideOnScreen(sentences).value_or(QPoint()), target + insideInFrame);
    const std::optional<QPoint> before = settledInside(sentences);
    QVERIFY(before);
    QCOMPARE(*before, target + insideInFrame);
    comesBackTo(sentences, *before);
}

// A frame left partly off the screen, above it or past its right or bottom edge, comes back pulled
// just inside it, the other coordinate kept. Now and then it came back in the screen's corner
// instead, as the window manager was still framing the window when its position was read: each
// place is tried several times.
void SentenceWindowPlaceX11Test::comesBackPulledInside_data()
{
    QTest::addColumn<QPoint>("beyond"); // the edges the frame reaches past: -1 the top, 1 the right or bottom
    QTest::newRow("above the top edge") << QPoint(0, -1);
    QTest::newRow("past the right edge") << QPoint(1, 0);
    QTest::newRow("past the bottom edge") << QPoint(0, 1);
    QTest::newRow("past the right and bottom edges") << QPoint(1, 1);
}

void SentenceWindowPlaceX11Test::comesBackPulledInside()
{
    QFETCH(QPoint, beyond);
    QVERIFY(showSentenceWindow());
    SentenceWindow* sentences = window();
    const std::optional<QPoint> inFrame = insideInFrameOf(sentences);
    QVERIFY(inFrame);
    const QPoint insideInFrame = *inFrame;
    const QRect frame = g_session.frameOf(sentences->winId());
    // The screen in the X server's pixels, as the frame is.
    const qreal ratio = sentences->devicePixelRatioF();
    const QRect available = sentences->screen()->availableGeometry();
    const QRect screen(available.topLeft() * ratio, available.size() * ratio);
    // At 135 % a position goes through Qt's scaled pixels and may come back a pixel off.
    const int slack = ratio > 1 ? 1 : 0;

    QPoint at(29, 40);
    if (beyond.x() > 0)
        at.setX(screen.right() - frame.width() / 2);
    if (beyond.y() < 0)
        at.setY(-20);
    else if (beyond.y() > 0)
        at.setY(screen.bottom() - frame.height() / 2);
    const QPoint inside = WindowPlacement::fitted(QRect(at, frame.size()), screen).topLeft();

    for (int round = 0; round < 5; ++round) {
        QVERIFY(frameLeftAt(sentences, at, insideInFrame));
        closeAndReopen(sentences);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(settledInside(sentences));
        const QPoint back = g_session.frameOf(sentences->winId()).topLeft();
        QVERIFY2(qAbs(back.x() - inside.x()) <= slack && qAbs(back.y() - inside.y()) <= slack,
                 qPrintable(QStringLiteral("round %1: frame back at %2,%3, not at %4,%5")
                                .arg(round)
                                .arg(back.x())
                                .arg(back.y())
                                .arg(inside.x())
                                .arg(inside.y())));
    }
}

// Nothing of the window reaches past its edges or out of the control it stands in, on any page:
// such a control shows as a stray line along the window's border.
void SentenceWindowPlaceX11Test::everyControlInsideTheWindow_data()
{
    QTest::addColumn<int>("page");
    auto* tabs = control<QTabWidget>("TabPanel1");
    for (int i = 0; i < tabs->count(); ++i)
        QTest::newRow(qPrintable(tabs->tabText(i))) << i;
}

void SentenceWindowPlaceX11Test::everyControlInsideTheWindow()
{
    QFETCH(int, page);
    QVERIFY(showSentenceWindow());
    SentenceWindow* sentences = window();
    auto* tabs = control<QTabWidget>("TabPanel1");
    tabs->setCurrentIndex(page);
    QTRY_VERIFY(tabs->currentWidget()->isVisible());
    QTest::qWait(100); // the wait window of the orienting page, and the layout after it

    QStringList outside;
    const auto children = sentences->findChildren<QWidget*>();
    for (const QWidget* child : children) {
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect inWindow(child->mapTo(sentences, QPoint(0, 0)), child->size());
        const QWidget* parent = child->parentWidget();
        if (!sentences->rect().contains(inWindow) || (parent && !parent->rect().contains(child->geometry())))
            outside << QStringLiteral("%1 (%2) at %3,%4 %5x%6 in %7x%8")
                           .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()))
                           .arg(inWindow.x())
                           .arg(inWindow.y())
                           .arg(inWindow.width())
                           .arg(inWindow.height())
                           .arg(parent ? parent->width() : 0)
                           .arg(parent ? parent->height() : 0);
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

int main(int argc, char** argv)
{
    return g_session.runTests<SentenceWindowPlaceX11Test>(argc, argv, QSize(1280, 1024),
                                                          XSession::WindowManager::Openbox);
}

#include "tst_sentencewindow_place_x11.moc"

// Windows open wholly inside the available area of their screen: the fitting rule, and real
// windows on a small offscreen screen (1024 x 600), shown where code or the window manager put them.
#include "PrefsDialog.h"
#include "UpdateCheckDialog.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitted_data();
    void fitted();
    void shownWindowFits_data();
    void shownWindowFits();
    void windowManagersPlacementIsCorrected();
    void aWindowMovedLaterByTheTeacherStays();
    void fixedFormsShowWhole_data();
    void fixedFormsShowWhole();

private:
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

void TestWindowPlacement::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 600));
    WindowPlacement::install(qApp);
}

void TestWindowPlacement::fitted_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");

    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("inside stays") << QRect(100, 80, 700, 500) << fullHd << QRect(100, 80, 700, 500);
    // Seen on a 1080-pixel screen: the rating window at 1113,571, 524 pixels high.
    QTest::newRow("below the screen moves up") << QRect(1113, 571, 700, 524) << fullHd << QRect(1113, 556, 700, 524);
    // At 135 % the same screen is 800 logical pixels high.
    QTest::newRow("135 percent moves up")
        << QRect(300, 356, 548, 455) << QRect(0, 0, 1422, 800) << QRect(300, 345, 548, 455);
    QTest::newRow("past the right moves left")
        << QRect(900, 10, 300, 200) << QRect(0, 0, 1024, 600) << QRect(724, 10, 300, 200);
    QTest::newRow("behind a top panel moves down")
        << QRect(-20, 5, 300, 200) << QRect(0, 28, 1024, 572) << QRect(0, 28, 300, 200);
    QTest::newRow("larger than the area shrinks to it")
        << QRect(50, 50, 1100, 700) << QRect(0, 28, 1024, 572) << QRect(0, 28, 1024, 572);
    QTest::newRow("second screen") << QRect(2900, 900, 400, 300) << QRect(1920, 0, 1280, 1024)
                                   << QRect(2800, 724, 400, 300);
}

void TestWindowPlacement::fitted()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::fitted(frame, area), expected);
}

void TestWindowPlacement::shownWindowFits_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");

    QTest::newRow("moved below the screen") << QPoint(600, 400) << QSize(400, 300) << QSize(100, 100);
    QTest::newRow("taller than the screen") << QPoint(0, 0) << QSize(700, 720) << QSize(100, 100);
    QTest::newRow("minimum larger than the screen") << QPoint(200, 100) << QSize(1100, 700) << QSize(1050, 650);
    QTest::newRow("fixed size larger than the screen") << QPoint(10, 10) << QSize(1040, 720) << QSize(1040, 720);
}

void TestWindowPlacement::shownWindowFits()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);

    QWidget window;
    window.setMinimumSize(minimum);
    if (minimum == size)
        window.setFixedSize(size);
    window.resize(size);
    if (!position.isNull())
        window.move(position);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(available().contains(window.frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                          .arg(window.frameGeometry().x())
                                                                          .arg(window.frameGeometry().y())
                                                                          .arg(window.frameGeometry().width())
                                                                          .arg(window.frameGeometry().height())));
}

// A window manager that puts a new window partly below the screen: the window moves up.
void TestWindowPlacement::windowManagersPlacementIsCorrected()
{
    QWidget window;
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->setFramePosition(QPoint(700, 350));
    QTRY_COMPARE(window.frameGeometry().bottom(), available().bottom());
    QVERIFY(available().contains(window.frameGeometry()));
}

// Only the opening is fitted: a window the teacher drags partly off the screen later stays there.
void TestWindowPlacement::aWindowMovedLaterByTheTeacherStays()
{
    QWidget window;
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(1600);
    window.windowHandle()->setFramePosition(QPoint(700, 350));
    QTRY_COMPARE(window.pos(), QPoint(700, 350));
}

void TestWindowPlacement::fixedFormsShowWhole_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("settings") << "settings";
    QTest::newRow("update") << "update";
}

// A form of fixed size is laid out smaller where the screen is too small for it: wholly on the
// screen, with every control inside the window.
void TestWindowPlacement::fixedFormsShowWhole()
{
    QFETCH(QString, form);
    std::unique_ptr<QWidget> window;
    if (form == QLatin1String("settings"))
        window.reset(new PrefsDialog(QStringList{QStringLiteral("Sans")}));
    else
        window.reset(UpdateCheckDialog::instance());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(available().contains(window->frameGeometry()));
    const auto controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls)
        QVERIFY2(window->rect().contains(control->geometry()), qPrintable(control->objectName()));
}

int main(int argc, char* argv[])
{
    // A netbook-sized screen for the shown windows.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KV_FIXTURES_DIR "/small_screen.json");
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"

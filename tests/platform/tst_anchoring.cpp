// Controls follow their container's resizes as their lock flags say, in nested containers too,
// and a control or container that goes away leaves nothing behind that a later resize could touch.
#include "Anchoring.h"

#include <QGroupBox>
#include <QTest>
#include <QVariant>
#include <QWidget>

namespace {
// Creates a child owned by parent at the given geometry and sets four boolean lock properties from
// the letters L, T, R and B in locks; a letter that is absent sets its property to false.
QWidget* lockedChild(QWidget* parent, const QRect& geometry, const QString& locks)
{
    auto* w = new QWidget(parent);
    w->setGeometry(geometry);
    w->setProperty("lockLeft", locks.contains(u'L'));
    w->setProperty("lockTop", locks.contains(u'T'));
    w->setProperty("lockRight", locks.contains(u'R'));
    w->setProperty("lockBottom", locks.contains(u'B'));
    return w;
}
} // namespace

class TestAnchoring : public QObject
{
    Q_OBJECT
private slots:
    void followsTheLocks_data()
    {
        QTest::addColumn<QString>("locks");
        QTest::addColumn<QRect>("expected");
        // Designed at 20,30 100×40 in a 300×200 container that grows to 350×260.
        QTest::newRow("left top stays") << "LT" << QRect(20, 30, 100, 40);
        // The container grows by 50 wide and 60 high, so a right lock together with the left adds
        // 50 to the width (100 to 150), and a bottom lock adds 60 to y or, with the top, to the
        // height (40 to 100).
        QTest::newRow("left right stretches") << "LTR" << QRect(20, 30, 150, 40);
        // Without L the gap to the right edge is kept: 300 - 120 = 180, so at width 350 the
        // control starts at 350 - 180 - 100 = 70.
        QTest::newRow("right moves") << "TR" << QRect(70, 30, 100, 40);
        QTest::newRow("bottom moves") << "LB" << QRect(20, 90, 100, 40);
        QTest::newRow("top bottom stretches") << "LTB" << QRect(20, 30, 100, 100);
        QTest::newRow("all four stretch both ways") << "LTRB" << QRect(20, 30, 150, 100);
        QTest::newRow("right bottom moves both ways") << "RB" << QRect(70, 90, 100, 40);
    }

    void followsTheLocks()
    {
        QFETCH(QString, locks);
        QFETCH(QRect, expected);
        QWidget window;
        window.resize(300, 200);
        QWidget* control = lockedChild(&window, QRect(20, 30, 100, 40), locks);
        // A child with no lock properties at all, expected to keep its geometry through the
        // resize.
        auto* unlocked = new QWidget(&window);
        unlocked->setGeometry(5, 5, 10, 10);
        // Installed after the children exist and while the window has the designed size that the
        // expected rectangles start from.
        Anchoring::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.resize(350, 260);
        // QTRY_COMPARE polls until the geometry matches or a timeout passes, so the adjustment may
        // arrive through later events.
        QTRY_COMPARE(control->geometry(), expected);
        QCOMPARE(unlocked->geometry(), QRect(5, 5, 10, 10));
        // Back to the designed size: back to the designed place, nothing drifts.
        window.resize(300, 200);
        QTRY_COMPARE(control->geometry(), QRect(20, 30, 100, 40));
    }

    // The box is locked left, top and right, so the 80 extra width stretches it from 200 to 280;
    // the inner control, locked top and right, keeps its gap of 10 to the box's right edge: 280 -
    // 10 - 40 = 230.
    void nestedContainersFollowTheirOwnParent()
    {
        QWidget window;
        window.resize(300, 200);
        auto* box = new QGroupBox(&window);
        box->setGeometry(10, 10, 200, 100);
        box->setProperty("lockLeft", true);
        box->setProperty("lockTop", true);
        box->setProperty("lockRight", true);
        QWidget* inner = lockedChild(box, QRect(150, 20, 40, 20), QStringLiteral("TR"));
        Anchoring::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.resize(380, 240);
        QTRY_COMPARE(box->geometry(), QRect(10, 10, 280, 100));
        // A plain QCOMPARE: once the box shows its new width, the inner control is expected to
        // have followed it already.
        QCOMPARE(inner->geometry(), QRect(230, 20, 40, 20));
    }

    void controlsShownLaterStillFollow()
    {
        // A hidden container (a tab page not in front) gets its resize when it is shown.
        QWidget window;
        window.resize(300, 200);
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 300, 200);
        QWidget* control = lockedChild(page, QRect(10, 10, 100, 20), QStringLiteral("LTR"));
        page->hide();
        Anchoring::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Resized by 60 while hidden; once shown, the LTR control's width must grow from 100 to
        // 160.
        page->resize(360, 200);
        page->show();
        QTRY_COMPARE(control->width(), 160);
    }

    // Deleting a tracked control, and later its container, must not break later resizes; the kept
    // control's width counts from the designed 300, so 20 more gives 70 and 40 more gives 90.
    void deletedControlsAndContainersAreLeftOut()
    {
        QWidget window;
        window.resize(300, 200);
        auto* box = new QWidget(&window);
        box->setGeometry(0, 0, 300, 100);
        box->setProperty("lockLeft", true);
        box->setProperty("lockRight", true);
        QWidget* gone = lockedChild(box, QRect(10, 10, 50, 20), QStringLiteral("LTR"));
        QWidget* kept = lockedChild(&window, QRect(10, 150, 50, 20), QStringLiteral("LTR"));
        Anchoring::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        delete gone;
        window.resize(320, 200);
        QTRY_COMPARE(kept->width(), 70);
        // The container goes with every child it still has.
        delete box;
        window.resize(340, 200);
        QTRY_COMPARE(kept->width(), 90);
    }
};

QTEST_MAIN(TestAnchoring)
#include "tst_anchoring.moc"

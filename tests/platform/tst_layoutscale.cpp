// The factor that lays a window of the old layout (72 points per inch) out at its physical size.
#include "LayoutScale.h"

#include <QTest>

class TestLayoutScale : public QObject
{
    Q_OBJECT
private slots:
    void factor_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("fontPixels");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("windowWidth"); // the designed 543 points
        QTest::newRow("96 dpi") << 96.0 << 12.0 << 96.0 / 72.0 << 724;
        QTest::newRow("130 dpi") << 130.0 << 16.0 << 130.0 / 72.0 << 980;
        QTest::newRow("72 dpi keeps the points") << 72.0 << 12.0 << 1.0 << 543;
        QTest::newRow("never below 1") << 50.0 << 8.0 << 1.0 << 543;
        // A desktop font larger than the screen's DPI asks for still grows the layout.
        QTest::newRow("large desktop font") << 96.0 << 20.0 << 20.0 / 12.0 << 905;
    }
    void factor()
    {
        QFETCH(double, dpi);
        QFETCH(double, fontPixels);
        QFETCH(double, expected);
        QFETCH(int, windowWidth);
        const double f = layoutscale::factor(dpi, fontPixels);
        QCOMPARE(f, expected);
        QCOMPARE(layoutscale::scaled(543, f), windowWidth);
    }
};

QTEST_APPLESS_MAIN(TestLayoutScale)
#include "tst_layoutscale.moc"

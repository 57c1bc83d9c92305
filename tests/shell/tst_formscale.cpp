// The one scale every form window is laid out with: designed points to pixels and font points.
#include "FormScale.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <QWidget>

class TestFormScale : public QObject
{
    Q_OBJECT
private slots:
    // Controls that meet in the design still meet, and neither gap nor overlap opens between
    // them, whatever the rounding of the factor does to each one.
    void neighboursStayFlush_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("fontPixels");
        QTest::newRow("96 dpi") << 96.0 << 12.0;
        QTest::newRow("97 dpi") << 97.0 << 12.0;
        QTest::newRow("130 dpi") << 130.0 << 12.0;
        QTest::newRow("large desktop font") << 96.0 << 17.0;
    }
    void neighboursStayFlush()
    {
        QFETCH(double, dpi);
        QFETCH(double, fontPixels);
        const FormScale scale = FormScale::forScreen(dpi, fontPixels);
        for (int x = 0; x < 40; ++x) {
            const QRect left(x, 3, 7 + x % 5, 21);
            const QRect right(left.x() + left.width(), 3, 13, 21);
            const QRect below(x, left.y() + left.height(), 9, 20);
            const QRect l = scale.scaled(left);
            QCOMPARE(scale.scaled(right).left(), l.right() + 1);
            QCOMPARE(scale.scaled(below).top(), l.bottom() + 1);
        }
        QCOMPARE(scale.scaled(QSize(543, 327)), QSize(scale.scaled(543), scale.scaled(327)));
    }

    // A designed size is points: at a screen's own DPI it stays those points, and a desktop
    // font that asks for a larger layout grows the fonts with it.
    void fontSizes_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("fontPixels");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("points");
        QTest::newRow("System 10 at 96 dpi") << 96.0 << 12.0 << "System" << 10 << 10.0;
        QTest::newRow("System 10 at 144 dpi") << 144.0 << 12.0 << "system" << 10 << 10.0;
        QTest::newRow("72 dpi") << 72.0 << 12.0 << "System" << 11 << 11.0;
        QTest::newRow("large desktop font") << 96.0 << 20.0 << "System" << 9 << 9.0 * 20.0 / 16.0;
        QTest::newRow("Smallsystem 85 %") << 96.0 << 12.0 << "Smallsystem" << 10 << 8.5;
        QTest::newRow("small DPI never shrinks") << 48.0 << 12.0 << "System" << 12 << 18.0;
    }
    void fontSizes()
    {
        QFETCH(double, dpi);
        QFETCH(double, fontPixels);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(double, points);
        const QFont font = FormScale::forScreen(dpi, fontPixels).font(name, size);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.family(), QApplication::font().family());
    }

    // A window too large for the screen is laid out smaller, text with it; one that fits keeps
    // its physical size.
    void fittedToARoom_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("points");
        // The settings window, 457 x 448 points, at 96 dpi.
        QTest::newRow("fits") << QSize(1272, 990) << QSize(609, 597) << 9.0;
        QTest::newRow("too low") << QSize(1016, 560) << QSize(571, 560) << 9.0 * 560 / 597.33;
        QTest::newRow("too narrow") << QSize(457, 990) << QSize(457, 448) << 9.0 * 0.75;
        QTest::newRow("no screen") << QSize() << QSize(609, 597) << 9.0;
    }
    void fittedToARoom()
    {
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QFETCH(double, points);
        const FormScale scale = FormScale::forScreen(96.0, 12.0).fittedTo(QSize(457, 448), room);
        QCOMPARE(scale.scaled(QSize(457, 448)), size);
        QVERIFY(qAbs(scale.font(QStringLiteral("System"), 9).pointSizeF() - points) < 0.01);
    }

    void defaultSizeAndFamily()
    {
        const FormScale scale = FormScale::forScreen(96.0, 12.0);
        const double defaultPoints = QFontInfo(QApplication::font()).pointSizeF();
        QCOMPARE(scale.font(QStringLiteral("System"), 0).pointSizeF(), defaultPoints);
        QCOMPARE(scale.font(QStringLiteral("Smallsystem"), 0).pointSizeF(), defaultPoints * 0.85);
        const QFont named = scale.font(QStringLiteral("Courier"), 12, true);
        QCOMPARE(named.family(), QStringLiteral("Courier"));
        QCOMPARE(named.pointSizeF(), 12.0);
        QVERIFY(named.bold());
    }

    // Only controls that name a form font get one, however deep they sit.
    void applyFormFontsReachesNestedControls()
    {
        QWidget root;
        auto* box = new QWidget(&root);
        auto* marked = new QLabel(box);
        marked->setProperty("kvFont", QStringLiteral("System"));
        marked->setProperty("kvFontSize", 13);
        marked->setProperty("kvBold", true);
        auto* plain = new QLabel(&root);
        const QFont before = plain->font();
        FormScale::forScreen(96.0, 12.0).applyFormFonts(&root);
        QCOMPARE(marked->font().pointSizeF(), 13.0);
        QVERIFY(marked->font().bold());
        QCOMPARE(plain->font(), before);
    }

    void scaleChildrenMovesDirectChildrenOnly()
    {
        QWidget root;
        auto* child = new QWidget(&root);
        child->setGeometry(30, 60, 90, 15);
        auto* grandchild = new QWidget(child);
        grandchild->setGeometry(3, 3, 30, 6);
        FormScale::forScreen(144.0, 12.0).scaleChildren(&root);
        QCOMPARE(child->geometry(), QRect(60, 120, 180, 30));
        QCOMPARE(grandchild->geometry(), QRect(3, 3, 30, 6));
    }
};

QTEST_MAIN(TestFormScale)
#include "tst_formscale.moc"

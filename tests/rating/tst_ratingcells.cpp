// Pixel probes of the rating selector, the result bar and the selection gradient, each painted on
// an image of known size: segment boundaries, fills, and whole-pixel cuts.
#include "CustomCellListbox.h"
#include "RatingCell.h"
#include "RatingResultCell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
constexpr int kHeight = 24; // tall enough that row 17 lies below the labels and above the frame
constexpr int kProbeRow = 17;

const QColor kFrame(136, 136, 136);
const QColor kLight(221, 221, 221);
const QColor kUnrated(204, 204, 204);
const QColor kRated(0, 255, 0);
const QColor kPale(223, 255, 223);

QImage paintCell(CustomListboxCell& cell, int width)
{
    QImage image(width + 4, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    // The bar takes the surface's font, as the list hands it over.
    QFont font = g.font();
    font.setPixelSize(11);
    g.setFont(font);
    cell.cellPaint(g, QSize(width, kHeight), 0);
    return image;
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}
} // namespace

class TestRatingCells : public QObject
{
    Q_OBJECT
private slots:
    void selectorSegmentBoundaries_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("segment");
        QTest::newRow("69 wide") << 69 << 10;
        QTest::newRow("129 wide") << 129 << 20;
        QTest::newRow("cut, not rounded") << 80 << 11; // 71 / 6 = 11.83
    }
    void selectorSegmentBoundaries()
    {
        QFETCH(int, width);
        QFETCH(int, segment);
        RatingCell cell(2, "K", "s", "1", nullptr, nullptr);
        const QImage image = paintCell(cell, width);
        QCOMPARE(cell.pSegmentWidth, segment);
        // Every segment's dark frame starts at 3 + i * s; the last one ends a pixel before 3 + 6 * s,
        // where only its light outline shows.
        for (int i = 0; i <= 5; ++i)
            QCOMPARE(at(image, 3 + i * segment, kProbeRow), kFrame);
        QCOMPARE(at(image, 2 + 6 * segment, kProbeRow), kFrame);
        QCOMPARE(at(image, 3 + 6 * segment, kProbeRow), kLight);
        QCOMPARE(at(image, 4 + 6 * segment, kProbeRow), QColor(Qt::white));
        QCOMPARE(at(image, 1, kProbeRow), QColor(Qt::white));
    }

    void selectorFill_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QList<QColor>>("fills"); // segments 0 to 5
        QTest::newRow("unrated") << 0 << QList<QColor>{kUnrated, kPale, kPale, kPale, kPale, kPale};
        QTest::newRow("o") << 3 << QList<QColor>{kUnrated, kRated, kRated, kRated, kPale, kPale};
        QTest::newRow("++") << 5 << QList<QColor>{kUnrated, kRated, kRated, kRated, kRated, kRated};
    }
    void selectorFill()
    {
        QFETCH(int, rating);
        QFETCH(QList<QColor>, fills);
        RatingCell cell(rating, "K", "s", "1", nullptr, nullptr);
        const QImage image = paintCell(cell, 129);
        for (int i = 0; i <= 5; ++i)
            QCOMPARE(at(image, 3 + i * 20 + 2, kProbeRow), fills.at(i));
        // The green of a rated segment stays a pixel inside the frame's top.
        if (rating > 0)
            QCOMPARE(at(image, 3 + 20 + 2, 3), kFrame);
    }

    void selectorLabels()
    {
        // Rating 3: "--" and "-" white on green, "o" dark grey, "+" and "++" grey on pale green.
        RatingCell cell(3, "K", "s", "1", nullptr, nullptr);
        const QImage image = paintCell(cell, 129);
        const auto darkest = [&](int segment) {
            int best = 255;
            for (int x = 3 + segment * 20 + 2; x < 3 + segment * 20 + 18; ++x)
                for (int y = 4; y < 14; ++y)
                    best = std::min(best, at(image, x, y).red());
            return best;
        };
        // The thin dashes are smoothed into the green: near white counts.
        const auto hasWhite = [&](int segment) {
            for (int x = 3 + segment * 20 + 2; x < 3 + segment * 20 + 18; ++x)
                for (int y = 4; y < 14; ++y)
                    if (const QColor c = at(image, x, y); c.red() >= 200 && c.green() >= 200 && c.blue() >= 200)
                        return true;
            return false;
        };
        QVERIFY(hasWhite(1));
        QVERIFY(hasWhite(2));
        QVERIFY(darkest(3) <= 80);   // (51, 51, 51)
        QVERIFY(darkest(4) >= 120);  // (136, 136, 136) at darkest
        QVERIFY(darkest(4) <= 160);
        QCOMPARE(darkest(0), 204);   // no label on the unrated segment
    }

    void selectorWithoutRoom()
    {
        // Narrower than nine pixels: no segments, and a click afterwards divides by nothing.
        RatingCell cell(3, "K", "s", "1", nullptr, nullptr);
        const QImage image = paintCell(cell, 8);
        QCOMPARE(cell.pSegmentWidth, 0);
        QCOMPARE(at(image, 5, kProbeRow), QColor(Qt::white));
        QVERIFY(cell.cellClick(30, 5));
        QCOMPARE(cell.rating, 3.0);
    }

    void barFill_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("lastGreen"); // -1: nothing filled
        // 89 wide: segments of 20 from x = 3. The filled width is cut to whole pixels.
        QTest::newRow("0") << 0.0 << -1;
        QTest::newRow("1.0") << 1.0 << 22;  // one segment: 25 % of 80
        QTest::newRow("2.5") << 2.5 << 51;  // 62 % (62.5 cut), 49 pixels (49.6 cut)
        QTest::newRow("4.0") << 4.0 << 82;  // the whole bar
        QTest::newRow("above the top") << 5.0 << 82;
    }
    void barFill()
    {
        QFETCH(double, value);
        QFETCH(int, lastGreen);
        RatingResultCell bar(value, 4, "K", "", nullptr);
        const QImage image = paintCell(bar, 89);
        QCOMPARE(bar.pSegmentWidth, 20);
        for (int x = 4; x <= 84; ++x) {
            if (x % 20 == 3 || x % 20 == 2)
                continue; // the frames between the segments
            const bool green = at(image, x, kProbeRow) == kRated;
            QVERIFY2(green == (x <= lastGreen), qPrintable(QStringLiteral("x = %1").arg(x)));
        }
        // The four frames start at 3, 23, 43, 63; the last ends at 82.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(at(image, 3 + i * 20, kProbeRow), kFrame);
        QCOMPARE(at(image, 82, kProbeRow), kFrame);
    }

    void barLabelsEndInsideTheirSegments()
    {
        RatingResultCell bar(0.0, 4, "K", "", nullptr);
        const QImage image = paintCell(bar, 89);
        for (int i = 0; i < 4; ++i) {
            // Right-aligned: ink in the segment's right half, none in the 3 pixels before its frame.
            const int right = 3 + (i + 1) * 20 - 1;
            bool inkNearEnd = false;
            bool inkInMargin = false;
            for (int y = 6; y < 14; ++y) { // below the frame's rounded corner
                for (int x = right - 8; x < right - 3; ++x)
                    inkNearEnd |= at(image, x, y).red() < 150;
                for (int x = right - 2; x < right; ++x)
                    inkInMargin |= at(image, x, y).red() < 150;
            }
            QVERIFY2(inkNearEnd, qPrintable(QString::number(i)));
            QVERIFY2(!inkInMargin, qPrintable(QString::number(i)));
        }
    }

    void gradient()
    {
        CustomCellListbox list;
        QImage image(10, 20, QImage::Format_RGB32);
        const auto paint = [&] {
            image.fill(Qt::white);
            QPainter g(&image);
            list.gradient(g, image.size());
        };
        // Not in front: grey, cut to whole numbers (168 + 121) / 2 = 144.5.
        paint();
        QCOMPARE(image.pixelColor(5, 0), QColor(145, 145, 145));
        QCOMPARE(image.pixelColor(5, 1), QColor(165, 165, 165)); // 121 * 0.05 + 168 * 0.95 = 165.65
        QCOMPARE(image.pixelColor(5, 10), QColor(144, 144, 144));
        QCOMPARE(image.pixelColor(9, 19), QColor(123, 123, 123));

        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        paint();
        QCOMPARE(image.pixelColor(5, 0), QColor(150, 151, 160));
        QCOMPARE(image.pixelColor(5, 10), QColor(155, 170, 186)); // 170.5 and 186.5 cut

        // A row of no height must not divide by zero.
        QImage flat(10, 1, QImage::Format_RGB32);
        QPainter g(&flat);
        list.gradient(g, QSize(10, 0));
    }
};

QTEST_MAIN(TestRatingCells)
#include "tst_ratingcells.moc"

#include "FormDrawing.h"
#include "KNFormText.h"
#include "KNRatingBarCanvas.h"
#include "LayoutScale.h"
#include "PrintKopfnotenformularWindow.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
const QRgb kGreen = qRgb(0x00, 0xFF, 0x00);
const QRgb kGrey = qRgb(0xCC, 0xCC, 0xCC);

// Green pixels on one row of the image.
int greenOnRow(const QImage& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, y) == kGreen ? 1 : 0;
    return count;
}

int greenInColumn(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixel(x, y) == kGreen ? 1 : 0;
    return count;
}

int firstGreenOnRow(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == kGreen)
            return x;
    return -1;
}

// Paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

class ResultBarTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumbersTruncateAndClamp_data();
    void wholeNumbersTruncateAndClamp();
    void printedBarFill_data();
    void printedBarFill();
    void printedBarOutlinesAndState();
    void canvasPaintsTheSameBar();
    void canvasRepaintsOnNewValue();
    void canvasKeepsItsDesignWhenScaled();
    void formTextOpensAtSizeNine();
};

void ResultBarTest::wholeNumbersTruncateAndClamp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("half up") << 9.5 << 9;
    QTest::newRow("three quarters") << 6.75 << 6;
    QTest::newRow("negative toward zero") << -2.7 << -2;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("too large") << 1e30 << std::numeric_limits<int>::max();
    QTest::newRow("too small") << -1e30 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
}

void ResultBarTest::wholeNumbersTruncateAndClamp()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(formdrawing::whole(value), expected);
}

void ResultBarTest::printedBarFill_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("fillWidth");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("main 2.5") << 212 << 14 << 2.5 << 124;
    QTest::newRow("main full") << 212 << 14 << 4.0 << 200;
    QTest::newRow("main one step") << 212 << 14 << 1.0 << 50;
    QTest::newRow("main above the scale") << 212 << 14 << 9.0 << 200;
    QTest::newRow("main empty") << 212 << 14 << 0.0 << 0;
    QTest::newRow("main negative") << 212 << 14 << -1.0 << 0;
    QTest::newRow("main nan") << 212 << 14 << nan << 0;
    QTest::newRow("main huge") << 212 << 14 << 1e300 << 200;
    QTest::newRow("sub full") << 128 << 12 << 4.0 << 116;
    QTest::newRow("sub 2.5") << 128 << 12 << 2.5 << 71; // int(62 * 29 * 4 / 100)
}

// The bar drawn by the printed form's own routine onto an image, one pixel per point. The outlines
// are drawn after the fill and cover its edges; painted "destination over" on a transparent image,
// everything drawn later goes under what is there, so the whole fill shows.
void ResultBarTest::printedBarFill()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, value);
    QFETCH(int, fillWidth);
    const int x0 = 10, y0 = 10;
    QImage image(260, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        formdrawing::begin(g);
        g.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        PrintKopfnotenformularWindow::PrintRatingBar(g, x0, y0, w, h, value, 4, 6);
    }
    const int midRow = y0 + 2 + (h - 9) / 2;
    QCOMPARE(greenOnRow(image, midRow), fillWidth);
    if (fillWidth > 0) {
        QCOMPARE(firstGreenOnRow(image, midRow), x0 + 3);
        QCOMPARE(greenInColumn(image, x0 + 3 + fillWidth / 2), h - 9);
    }
}

// The bar as the page shows it, drawn at the origin of an image of the given size and background;
// with a scale, the image is that much larger than the bar.
static QImage printedBar(QSize size, QColor background, double value, int segments, int scale = 1, int labelSize = 6)
{
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(background);
    QPainter g(&image);
    g.scale(scale, scale);
    formdrawing::begin(g);
    PrintKopfnotenformularWindow::PrintRatingBar(g, 0, 0, size.width(), size.height(), value, segments, labelSize);
    return image;
}

void ResultBarTest::printedBarOutlinesAndState()
{
    const int x0 = 10, y0 = 10;
    QImage image(260, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    formdrawing::begin(g);
    formdrawing::setBold(g, true);
    PrintKopfnotenformularWindow::PrintRatingBar(g, x0, y0, 212, 14, 4.0, 4, 6);
    // What the page draws next keeps the bar's colour and label size; bold is untouched.
    QCOMPARE(g.pen().color(), QColor(0x33, 0x33, 0x33));
    QCOMPARE(g.font().pixelSize(), 6);
    QVERIFY(g.font().bold());
    g.end();

    // Four 50-wide outlines, 7 high, one unit above the fill; their left edges are grey at mid-height.
    const int mid = y0 + 1 + 7 / 2;
    for (int i = 0; i < 4; ++i)
        QCOMPARE(image.pixel(x0 + 3 + i * 50, mid), kGrey);
    QCOMPARE(image.pixel(x0 + 3 + 4 * 50 - 1, mid), kGrey);
    QCOMPARE(image.pixel(x0 + 3 + 25, y0 + 1), kGrey);
    QCOMPARE(image.pixel(x0 + 3 + 25, y0 + 7), kGrey);
    // Labels in dark grey below the outlines' baseline area, none left of the bar.
    bool dark = false;
    for (int x = x0; x < x0 + 220 && !dark; ++x)
        for (int y = y0 + 3; y <= y0 + 10 && !dark; ++y)
            dark = qGray(image.pixel(x, y)) < 0x80;
    QVERIFY(dark);
}

void ResultBarTest::canvasPaintsTheSameBar()
{
    KNRatingBarCanvas canvas;
    QCOMPARE(canvas.max, 4);
    QCOMPARE(canvas.value, 0.0);
    QCOMPARE(canvas.pFontSize, 6);
    canvas.resize(212, 14);
    const auto grabbed = [&canvas] { return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    QImage shown = grabbed();
    const QColor background = shown.pixelColor(0, 0);
    QCOMPARE(shown, printedBar(canvas.size(), background, 0, 4));
    QCOMPARE(greenOnRow(shown, 4), 0);
    QCOMPARE(canvas.pSegmentWidth, 50);

    canvas.setValue(2.5);
    shown = grabbed();
    QCOMPARE(shown, printedBar(canvas.size(), background, 2.5, 4));
    QVERIFY(greenOnRow(shown, 4) > 0);

    // Two segments, 101 wide: 2.5 of 2 is a full bar.
    canvas.setMax(2);
    QCOMPARE(canvas.max, 2);
    shown = grabbed();
    QCOMPARE(canvas.pSegmentWidth, 101);
    QCOMPARE(shown, printedBar(canvas.size(), background, 2.5, 2));

    // No segments: nothing to divide by, an empty control.
    canvas.setMax(0);
    shown = grabbed();
    QCOMPARE(canvas.pSegmentWidth, 0);
    QCOMPARE(greenOnRow(shown, 4), 0);
}

void ResultBarTest::canvasRepaintsOnNewValue()
{
    KNRatingBarCanvas canvas;
    canvas.resize(128, 12);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    canvas.setValue(4);
    QTRY_VERIFY(counter.paints > 0);
    const int paints = counter.paints;
    canvas.setMax(3);
    QTest::qWait(50);
    QCOMPARE(counter.paints, paints);
}

// In a layout scaled by 2 the bar is the designed bar, twice as large: same segments, same labels.
void ResultBarTest::canvasKeepsItsDesignWhenScaled()
{
    KNRatingBarCanvas canvas;
    canvas.pFontSize = 8;
    canvas.setLayoutScale(2);
    canvas.resize(2 * 128, 2 * 12);
    canvas.setValue(3);
    const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(canvas.pSegmentWidth, 29);
    QCOMPARE(shown, printedBar(QSize(128, 12), shown.pixelColor(0, 0), 3, 4, 2, 8));
}

void ResultBarTest::formTextOpensAtSizeNine()
{
    QWidget window;
    auto* text = new KNFormText(&window);
    QFont large = text->font();
    large.setPointSize(14);
    text->setFont(large);
    text->setText(QStringLiteral("Sorgfalt"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(text->font().pixelSize(), layoutscale::scaled(9, layoutscale::factorFor(text)));
    // Later changes stay.
    large.setPointSize(12);
    text->setFont(large);
    text->hide();
    text->show();
    QCOMPARE(text->font().pointSize(), 12);
}

QTEST_MAIN(ResultBarTest)
#include "tst_resultbar.moc"

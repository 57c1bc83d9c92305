/*
 * Checks that a page laid out in points lands on paper at those same points. The fake services
 * answer the page setup and print dialogs and send the output to a PDF file. printablePointSize
 * gives the area to draw in, and beginPointPainting sets up the painter over it. pdfprobe and
 * pdfinfo then read back the page count, the paper size and where each word landed. A PDF path
 * that cannot be written must keep painting from starting at all.
 */
#include "FakePlatformServices.h"
#include "PdfProbe.h"
#include "PointPainting.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A page laid out in points must land on paper at those points, whatever the printer's
// resolution and margins, in either orientation.
class TestPointPainting : public QObject
{
    Q_OBJECT
private slots:
    void textLandsAtItsPoints_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<QString>("pageSize");
        // Qt takes A4 as 595 x 842 points; the fake's margins take 20 on each side.
        QTest::newRow("portrait") << false << QSize(555, 802) << "595 x 842 pts";
        QTest::newRow("landscape") << true << QSize(802, 555) << "842 x 595 pts";
    }
    void textLandsAtItsPoints()
    {
        QFETCH(bool, landscape);
        QFETCH(QSize, printable);
        QFETCH(QString, pageSize);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("seite.pdf"));
        FakePlatformServices fake;
        // The queued answer is what the fake's print dialog gives: print, into this PDF file.
        fake.printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdf));

        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QVERIFY(fake.pageSetupDialog(printer, nullptr));
        QCOMPARE(fake.printDialog(printer, nullptr), PlatformServices::PrintChoice::Print);
        // A4 portrait is 595 x 842 points; less 20 on each side, that leaves 555 x 802. Landscape
        // swaps the two.
        QCOMPARE(printablePointSize(printer), printable);

        QPainter painter;
        QVERIFY(beginPointPainting(painter, printer));
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(100, 200, QStringLiteral("Probe"));
        // The second word sits 60 points from the printable area's right edge and 10 above its
        // bottom. A wrong scale, or width and height swapped, shows there and not only near the
        // origin.
        painter.drawText(printable.width() - 60, printable.height() - 10, QStringLiteral("Ecke"));
        QVERIFY(painter.end());

        QCOMPARE(pdfprobe::pageCount(pdf), 1);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        // pdfinfo must be on the PATH. Its page-size line shows whether the orientation reached
        // the PDF itself.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(pageSize));

        const double margin = FakePlatformServices::printMarginPoints;
        const QList<pdfprobe::Word> words = pdfprobe::words(pdf);
        QCOMPARE(words.size(), 2);
        // Coordinates are measured from the printable corner, so each expected point is shifted by
        // the margin. In portrait the corner word lands at 20 + 555 - 60 = 515 and 20 + 802 - 10 =
        // 812.
        const QPointF expected[] = {{margin + 100, margin + 200},
                                    {margin + printable.width() - 60, margin + printable.height() - 10}};
        for (int i = 0; i < 2; ++i) {
            const QRectF box = words[i].box;
            // One point of slack allows for rounding between device pixels and PDF points.
            QVERIFY2(qAbs(box.left() - expected[i].x()) <= 1, qPrintable(words[i].text));
            // The baseline lies between the word's top and bottom, near the bottom (the descent).
            QVERIFY(box.top() < expected[i].y() && box.bottom() > expected[i].y());
            QVERIFY(box.bottom() - expected[i].y() < 4);
        }
    }

    void unwritablePdfDoesNotStart()
    {
        FakePlatformServices fake;
        fake.printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(QStringLiteral("/kein/ordner/seite.pdf")));
        QPrinter printer;
        QCOMPARE(fake.printDialog(printer, nullptr), PlatformServices::PrintChoice::Print);
        QPainter painter;
        // The folder does not exist, so the PDF cannot be opened. beginPointPainting must report
        // false before anything is painted.
        QVERIFY(!beginPointPainting(painter, printer));
    }
};

QTEST_MAIN(TestPointPainting)
#include "tst_pointpainting.moc"

// A field's frame at 135 % scaling (the test runs with QT_SCALE_FACTOR=1.35): every edge keeps a
// line of device pixels, wherever the field lands between them.
#include "EdgeFrame.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace {
class FramedField final : public QPlainTextEdit
{
public:
    explicit FramedField(QWidget* parent) : QPlainTextEdit(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        EdgeFrame::install(this);
        setViewportMargins(1, 1, 1, 1);
    }
};

bool isLine(QRgb pixel)
{
    return qGray(pixel) < 215; // the frame against the white text area and the window's grey
}

// Whether one of the device rows (or columns) near an edge is a line along its whole length.
bool edgeDrawn(const QImage& image, const QRect& device, Qt::Edge edge)
{
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    const int at = edge == Qt::TopEdge      ? device.top()
                   : edge == Qt::BottomEdge ? device.bottom()
                   : edge == Qt::LeftEdge   ? device.left()
                                            : device.right();
    for (int offset = -1; offset <= 1; ++offset) {
        const int line = at + offset;
        const int from = (horizontal ? device.left() : device.top()) + 3;
        const int to = (horizontal ? device.right() : device.bottom()) - 3;
        int drawn = 0;
        for (int i = from; i <= to; ++i)
            drawn += isLine(horizontal ? image.pixel(i, line) : image.pixel(line, i)) ? 1 : 0;
        if (drawn == to - from + 1)
            return true;
    }
    return false;
}
} // namespace

class TestEdgeFrame : public QObject
{
    Q_OBJECT
private slots:
    void everyEdgeSurvivesFractionalScaling()
    {
        const qreal ratio = qApp->devicePixelRatio();
        if (qFuzzyCompare(ratio, qRound(ratio)))
            QSKIP("needs a fractional scale (QT_SCALE_FACTOR=1.35)");
        QWidget window;
        window.resize(420, 330);
        QList<QWidget*> fields;
        // Positions and sizes that fall between device pixels in different ways.
        for (int i = 0; i < 6; ++i) {
            auto* field = new FramedField(&window);
            field->setGeometry(10 + i * 3, 10 + i * 51, 300 + i, 40 + i % 2);
            fields << field;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame follows a resize made after the field is shown.
        fields.first()->resize(307, 43);
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QWidget* field : fields) {
            const QRectF g = QRectF(field->geometry());
            const QRect device(QPoint(qRound(g.left() * ratio), qRound(g.top() * ratio)),
                               QPoint(qRound(g.right() * ratio) - 1, qRound(g.bottom() * ratio) - 1));
            for (Qt::Edge edge : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge})
                QVERIFY2(edgeDrawn(image, device, edge),
                         qPrintable(QStringLiteral("field at %1,%2 edge %3").arg(g.x()).arg(g.y()).arg(int(edge))));
        }
    }
};

QTEST_MAIN(TestEdgeFrame)
#include "tst_edgeframe.moc"

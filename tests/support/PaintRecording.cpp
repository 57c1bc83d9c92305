/*
 * Renders a widget into a paint device whose engine draws nothing but records text boxes and path
 * outlines. recordPainting builds a PaintRecorder with the widget's size and its logical vertical
 * DPI. It lets the widget render into it, then copies the Painting the engine collected. Text
 * items and paths are recorded; the overridden pixmap, polygon, rect, line, ellipse and image
 * calls record nothing.
 */
#include "PaintRecording.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QTransform>
#include <QWidget>
#include <climits>

namespace {
// Takes what a widget paints without drawing it: every text with its place, and the outline of every
// shape.
class RecordingEngine final : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from wrapping this engine in its emulation layer, so
    // calls arrive as the widget made them.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // Only the transform is kept, because it is all that is needed to map text and path
    // coordinates to widget pixels; each text's font comes from its item.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QFontMetrics metrics(item.font());
        // With ascent 12, descent 3, a baseline point mapped to (40, 100) and an advance of 50,
        // the box is (40, 88) sized 50×15; its size is not scaled by the transform.
        const QPoint at = m_transform.map(p).toPoint();
        painted.texts.append(
            {item.text(), QRect(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                                metrics.ascent() + metrics.descent())});
    }
    void drawPath(const QPainterPath& path) override
    {
        // The path's bounding rectangle is mapped and then rounded outwards to whole pixels, so a
        // rotated path yields its enclosing axis-aligned box.
        painted.shapes.append(m_transform.mapRect(path.boundingRect()).toAlignedRect());
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

    Painting painted;

private:
    QTransform m_transform;
};

class PaintRecorder final : public QPaintDevice
{
public:
    explicit PaintRecorder(const QWidget* widget) : m_size(widget->size()), m_dpi(widget->logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const Painting& recorded() const { return m_engine.painted; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Converts pixels to millimetres using integer arithmetic at 25.4 mm per inch: 800 px
            // at 96 dpi gives 800*254/960 = 211 mm.
            return m_size.width() * 254 / (m_dpi * 10);
        case PdmHeightMM:
            return m_size.height() * 254 / (m_dpi * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Mutable because the const paintEngine() must hand out a non-const engine.
    mutable RecordingEngine m_engine;
    QSize m_size;
    int m_dpi;
};

} // namespace

Painting recordPainting(QWidget* widget)
{
    PaintRecorder recorder(widget);
    // render paints the widget, and by default its children, through the recorder's engine.
    widget->render(&recorder);
    return recorder.recorded();
}

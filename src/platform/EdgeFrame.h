#pragma once
#include <QWidget>

class QAbstractScrollArea;

// A one-pixel frame drawn on top of a scroll area's own parts. At fractional scaling (135 %) the
// style's frame line falls between device pixels and the text area or the scroll bar, rounded
// outwards, paints over it; edges filled one logical pixel wide always cover a device pixel.
class EdgeFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EdgeFrame)
public:
    // Replaces area's own frame. The area keeps its contents off the frame with viewport margins
    // of 1 (a protected setting only the area can make).
    static EdgeFrame* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit EdgeFrame(QAbstractScrollArea* area);
    void follow();
};

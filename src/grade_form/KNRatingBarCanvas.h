#pragma once
#include <QWidget>

// A result bar painted over the control's own size with the printed form's drawing rule: `max`
// segments labelled "ubf", "bfr", "gut", "sgt", filled green for `value` out of `max`.
class KNRatingBarCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit KNRatingBarCanvas(QWidget* parent = nullptr);

    int max = 4;
    double value = 0;
    int pSegmentWidth = 0; // worked out at every paint
    int pFontSize = 6;

    // Stores the value and has the bar painted again.
    void setValue(double v);
    // Stores the segment count; it shows at the next paint.
    void setMax(int m);
    // A bar in a scaled window layout is drawn in the layout's units, so it keeps its designed look.
    void setLayoutScale(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale = 1.0;
};

#pragma once
// What a widget paints, taken without drawing it: every text with its place and the outline of every
// shape, so a test can tell whether a text stands whole where it belongs.
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// A text as painted: where its font's box (ascent above the baseline, descent below) and its
// advance put it, in the painted widget's pixels.
struct PaintedText
{
    QString text;
    QRect box;
};

struct Painting
{
    QList<PaintedText> texts;
    QList<QRect> shapes;
};

// The texts and shapes a widget paints, in its own pixels.
Painting recordPainting(QWidget* widget);

#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps child controls anchored to the edges of their container as the old layout's lock flags
// said. Each control carries the dynamic properties lockLeft, lockTop, lockRight, lockBottom
// (set in the .ui form). A control locked left and right stretches; locked right only, it moves.
class Anchoring final : public QObject
{
    Q_OBJECT
public:
    // Records the designed geometry of every direct child of container (recursively for
    // children inside group boxes and tab pages) and follows the container's resizes.
    static Anchoring* install(QWidget* container);

    // Re-records the designed geometry (after code moved controls).
    void capture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Anchoring(QWidget* container);
    void captureChildren(QWidget* parent);
    void apply(QWidget* parent);

    struct Designed {
        QPointer<QWidget> widget;
        QRect rect;
        QSize parentSize;
        bool left = false;
        bool top = false;
        bool right = false;
        bool bottom = false;
    };
    QWidget* m_container;
    // The anchored controls by the parent whose resizes move them; the lock flags are read once,
    // as a resize of a large form would otherwise look each of them up again for every control.
    QHash<QObject*, QList<Designed>> m_byParent;
};

#include "Anchoring.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

Anchoring* Anchoring::install(QWidget* container)
{
    auto* a = new Anchoring(container);
    return a;
}

Anchoring::Anchoring(QWidget* container) : QObject(container), m_container(container)
{
    capture();
}

void Anchoring::capture()
{
    for (auto it = m_designed.keyBegin(); it != m_designed.keyEnd(); ++it)
        if (*it)
            (*it)->parentWidget()->removeEventFilter(this);
    m_designed.clear();
    captureChildren(m_container);
}

void Anchoring::captureChildren(QWidget* parent)
{
    parent->installEventFilter(this);
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        // Only controls that carry a lock are ours to move; the inner parts of composite widgets
        // (a list's viewport, a tab panel's pages) are laid out by their owners.
        const bool locked = child->property("lockLeft").toBool() || child->property("lockTop").toBool() ||
                            child->property("lockRight").toBool() || child->property("lockBottom").toBool();
        if (locked)
            m_designed.insert(child, {child->geometry(), parent->size()});
        captureChildren(child);
    }
}

bool Anchoring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void Anchoring::apply()
{
    for (auto it = m_designed.constBegin(); it != m_designed.constEnd(); ++it) {
        QWidget* w = it.key();
        if (!w || !w->parentWidget())
            continue;
        const QRect r = it.value().rect;
        const QSize designedParent = it.value().parentSize;
        const QSize now = w->parentWidget()->size();
        const int dx = now.width() - designedParent.width();
        const int dy = now.height() - designedParent.height();
        const bool left = w->property("lockLeft").toBool();
        const bool right = w->property("lockRight").toBool();
        const bool top = w->property("lockTop").toBool();
        const bool bottom = w->property("lockBottom").toBool();
        int x = r.x(), width = r.width(), y = r.y(), height = r.height();
        if (right && left)
            width = qMax(0, r.width() + dx);
        else if (right)
            x = r.x() + dx;
        if (bottom && top)
            height = qMax(0, r.height() + dy);
        else if (bottom)
            y = r.y() + dy;
        w->setGeometry(x, y, width, height);
    }
}

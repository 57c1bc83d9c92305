/*
 * Moves and stretches locked child controls when their parent is resized. install parents the
 * Anchoring to the container, so it is deleted with it. capture records each locked control's
 * geometry and its parent's size, grouped by parent, and filters that parent's events; on each
 * Resize, apply shifts the controls by the parent's change in size since capture.
 */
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
    // Old filters and destroyed-connections come off first, so a second capture never filters or
    // connects a parent twice.
    for (auto it = m_byParent.keyBegin(); it != m_byParent.keyEnd(); ++it) {
        (*it)->removeEventFilter(this);
        disconnect(*it, &QObject::destroyed, this, nullptr);
    }
    m_byParent.clear();
    captureChildren(m_container);
}

void Anchoring::captureChildren(QWidget* parent)
{
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Separate windows such as dialogs parented here keep their own geometry.
        if (child->isWindow())
            continue;
        // Only controls that carry a lock are ours to move; the inner parts of composite widgets
        // (a list's viewport, a tab panel's pages) are laid out by their owners.
        Designed d{child, child->geometry(), parent->size()};
        d.left = child->property("lockLeft").toBool();
        d.top = child->property("lockTop").toBool();
        d.right = child->property("lockRight").toBool();
        d.bottom = child->property("lockBottom").toBool();
        if (d.left || d.top || d.right || d.bottom) {
            auto& list = m_byParent[parent];
            if (list.isEmpty()) {
                parent->installEventFilter(this);
                // A parent that goes away takes its entry along: no filter is left on a dead one.
                connect(parent, &QObject::destroyed, this, [this](QObject* gone) { m_byParent.remove(gone); });
            }
            list.append(d);
        }
        // The recursion covers every child, so a locked control inside an unlocked group box is
        // still found.
        captureChildren(child);
    }
}

bool Anchoring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        apply(static_cast<QWidget*>(watched));
    // The base call returns false, so the resize still reaches the parent.
    return QObject::eventFilter(watched, event);
}

void Anchoring::apply(QWidget* parent)
{
    const auto entry = m_byParent.constFind(parent);
    if (entry == m_byParent.constEnd())
        return;
    const QSize now = parent->size();
    for (const Designed& d : *entry) {
        QWidget* w = d.widget;
        // Skips controls deleted since capture or moved to another parent.
        if (!w || w->parentWidget() != parent)
            continue;
        const QRect& r = d.rect;
        const int dx = now.width() - d.parentSize.width();
        const int dy = now.height() - d.parentSize.height();
        int x = r.x(), width = r.width(), y = r.y(), height = r.height();
        // Example: designed at x 400 with width 80 in a parent 480 wide that grows to 600, dx is
        // 120; a right-only lock moves it to x 520, and a left-and-right lock widens it to 200.
        // qMax keeps widths from going negative when the parent shrinks.
        if (d.right && d.left)
            width = qMax(0, r.width() + dx);
        else if (d.right)
            x = r.x() + dx;
        if (d.bottom && d.top)
            height = qMax(0, r.height() + dy);
        else if (d.bottom)
            y = r.y() + dy;
        w->setGeometry(x, y, width, height);
    }
}

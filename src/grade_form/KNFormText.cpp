#include "KNFormText.h"

#include "LayoutScale.h"

#include <QEvent>

KNFormText::KNFormText(QWidget* parent) : QLabel(parent) {}

bool KNFormText::event(QEvent* event)
{
    // Polish comes once, after the creator has set the control's properties and before it shows.
    if (event->type() == QEvent::Polish)
        Event_Open();
    return QLabel::event(event);
}

void KNFormText::Event_Open()
{
    // Size 9 of the old layout, scaled like the window's geometry.
    QFont f = font();
    f.setPixelSize(layoutscale::scaled(9, layoutscale::factorFor(this)));
    setFont(f);
}

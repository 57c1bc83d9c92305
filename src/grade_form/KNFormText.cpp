#include "KNFormText.h"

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
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
}

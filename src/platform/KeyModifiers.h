#pragma once
#include <Qt>

// The old keyboard's Option key is Alt here, and Shift counts too, because many window managers
// take Alt+click for themselves.
inline bool isOptionModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
}

#pragma once
#include "OrientingListBox.h"

// The form's name for the orienting-draft table class: the control itself is called
// OrientingListBox, and a form member can't share its name with its class.
using OrientingTableWidget = OrientingListBox;

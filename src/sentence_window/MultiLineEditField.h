#pragma once
#include "PasteGuarded.h"

#include <QPlainTextEdit>

// The multi-line form of the window's edit field: a plain-text field that serves "Alles
// auswählen" like the one-line ExtendedEditField does, and takes no paste of an empty clipboard.
class MultiLineEditField final : public PasteGuarded<QPlainTextEdit>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MultiLineEditField)
public:
    explicit MultiLineEditField(QWidget* parent = nullptr);

public slots:
    // Run by the menu enabling pass while this field has the focus.
    void Event_EnableMenuItems();
    // Selects the whole text; false lets the command travel on, as the menu router expects.
    bool _EditSelectAll_Action();
};

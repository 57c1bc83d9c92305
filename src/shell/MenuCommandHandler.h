#pragma once
#include <QString>

// A window that takes part in menu command routing. The router offers a command to the front
// window first; when it returns false (or the window has no handler) the command reaches App.
class MenuCommandHandler
{
public:
    virtual ~MenuCommandHandler() = default;
    // itemName is the menu item's name (the QAction's objectName), e.g. "TransferMenuItem".
    virtual bool handleMenuCommand(const QString& itemName) = 0;
    // Enables the items this window serves; the enabling pass calls it while the window is in front,
    // after App's own rules.
    virtual void enableMenuItems() {}
};

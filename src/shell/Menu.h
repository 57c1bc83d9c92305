#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenuBar;
class QWidget;

// The menu bar: one shared set of actions, named by item (objectName = item name, e.g.
// "FileQuit", "TransferMenuItem", "EditSelectAll"). Linux has no global menu bar, so every window
// gets its own QMenuBar built from these actions. Triggering an action routes the command to the
// front window's MenuCommandHandler, then to App.
class Menu final : public QObject
{
    Q_OBJECT
public:
    static Menu& instance();

    // The action of a menu item by name; null for an unknown name.
    QAction* item(const QString& name) const;

    // Builds a menu bar from the shared actions and installs it in window.
    QMenuBar* installMenuBar(QMainWindow* window);

    // Runs the enabling pass now (menus about to show, front window changed).
    void updateEnabling();

    // Releases the shared actions at the end of the run.
    static void release();

private:
    Menu();
    void build();
    void route(const QString& itemName);

    QHash<QString, QAction*> m_items;
};

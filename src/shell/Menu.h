#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar: one shared set of actions, named by item (objectName = item name, e.g.
// "FileQuit", "TransferMenuItem", "EditSelectAll"). Linux has no global menu bar, so every window
// gets its own QMenuBar built from these actions. Triggering an action routes the command to the
// focused control and the front window (MenuCommandHandler), then to App.
//
// Enabling: each pass first disables every item except App's own commands, then App's
// Event_EnableMenuItems, the front window's enableMenuItems and the focused control's run; so a
// window enables the items it serves (TransferMenuItem, the pupil items) while it is in front.
class Menu final : public QObject {
    Q_OBJECT
  public:
    static Menu& instance();

    // The action of a menu item by name; null for an unknown name.
    QAction* item(const QString& name) const;
    // The items other code enables, by name.
    static QAction* Search4UpdatesItem() { return instance().item(QStringLiteral("Search4UpdatesItem")); }
    static QAction* AppleWWWSupport() { return instance().item(QStringLiteral("AppleWWWSupport")); }
    static QAction* AboutMenuItem() { return instance().item(QStringLiteral("AboutMenuItem")); }
    static QAction* EditPrefsMenuItem() { return instance().item(QStringLiteral("EditPrefsMenuItem")); }
    static QAction* EditSelectAll() { return instance().item(QStringLiteral("EditSelectAll")); }
    static QAction* FileImportTabText() { return instance().item(QStringLiteral("FileImportTabText")); }

    // Item names in menu order, separators included (the menus themselves are not items).
    QStringList itemNames() const { return m_order; }

    // Builds a menu bar from the shared actions and installs it in window.
    QMenuBar* installMenuBar(QMainWindow* window);

    // Runs the enabling pass now (menus about to show, front window changed).
    void updateEnabling();

    // Offers the command of itemName along the handler chain; false when nobody handled it.
    bool route(const QString& itemName);

    // Releases the shared actions at the end of the run.
    static void release();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Menu();
    void build();
    void addMenu(const QString& name, const QString& title, bool autoEnable);
    void addItem(const QString& menuName, const QString& name, const QString& text, const QString& shortcut,
                 bool autoEnable);
    bool runEditCommand(const QString& itemName);
    void enableEditItems();
    void scheduleEnabling();

    struct MenuDef {
        QString name;
        QString title;
        QStringList items;
    };
    QList<MenuDef> m_menus;
    QStringList m_order;
    QHash<QString, QAction*> m_items;
    QHash<QString, bool> m_autoEnable;
    bool m_enablingScheduled = false;
};

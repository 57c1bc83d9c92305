#pragma once
// What the sentence-window tests share around the window: an App with default preferences, scripted
// platform services (and, where transfers are read back, a scripted target link), a temporary folder
// for the sentence database, and small helpers to read and click the window's lists.
#include "App.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "SentenceImport.h"
#include "SentenceWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QAction;
class QComboBox;
class QListWidget;

class SentenceWindowTestBase : public QObject
{
protected:
    enum class Bridge { None, Scripted };
    enum class Wait { Exposed, Active };

    // Makes the folder, the fakes and the App; false when the folder could not be made.
    bool startApp(Bridge bridge);
    // Deletes the window, then what startApp made: the App before the fakes it talks to.
    void stopApp();

    // startApp, the stored class, and a new, empty sentence database in the folder; importer() fills it.
    bool startWithEmptyDatabase(Bridge bridge, int lastClass);
    SentenceImport importer();
    // A target that takes the text into its selection: every transfer is recorded with its text.
    void useSelectionTarget();
    // The texts handed to the target, oldest first.
    QStringList transferred() const;
    // The item of the window's gear button menu with that text ("Liste änderbar").
    QAction* actionsMenuItem(const QString& text) const;

    // Makes the window as at start-up, shows it and waits until it is exposed or active.
    SentenceWindow* openWindow(Wait wait);
    SentenceWindow* window() const { return SentenceWindow::instance(); }
    template <typename T> T* control(const char* name) const
    {
        T* c = window()->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("control %s missing", name);
        return c;
    }

    static QStringList rows(const QListWidget* list);
    static QStringList items(const QComboBox* box);
    // A sentence list always ends in five empty rows to type into.
    static QStringList withEmptyRows(QStringList lines);
    static void clickRow(QListWidget* list, int row);
    // A double click arrives as a click followed by the double-click event.
    static void doubleClickRow(QListWidget* list, int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<FakeTargetBridge> m_bridge;
    std::unique_ptr<App> m_app;
    QPointer<SentenceWindow> m_window;
};

#pragma once
#include <QObject>

class App;
class QSocketNotifier;

// Ends the program through App's quit path when the desktop session ends or SIGTERM/SIGINT
// arrives, so windows with unsaved changes ask first and the settings are written. The signal
// handler only writes a byte to a pipe; the quit runs on the event loop.
class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers for app; call once, after the application object exists.
    static QuitSignals* install(App& app);
    ~QuitSignals() override;

private:
    explicit QuitSignals(App& app);
    void onSignal();

    App& m_app;
    QSocketNotifier* m_notifier = nullptr;
};

#pragma once
#include <QObject>

class App;
class QSocketNotifier;

// Ends the program through App's quit path when the desktop session ends or SIGTERM, SIGINT or
// SIGHUP arrives, so windows with unsaved changes ask first and the settings are written. Unsaved
// pupils are copied to the recovery folder before that, and a second signal while a window still
// asks ends the program at once. A signal during long work under "Bitte warten" takes effect when
// the work is done. The signal handler only writes a byte to a pipe; the quit runs on the event loop.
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
    void quitWhenIdle();
    [[noreturn]] void endNow(int signalNumber);
    // Every rating window with unsaved changes writes its recovery copy.
    void writeRecoveryCopies();

    App& m_app;
    QSocketNotifier* m_notifier = nullptr;
    bool m_quitWaiting = false; // a signal's quit waits for the work under "Bitte warten" to end
};

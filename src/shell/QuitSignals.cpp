#include "QuitSignals.h"

#include "App.h"
#include "RatingWindowLink.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

extern "C" void onQuitSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    // Only async-signal-safe work here; the socket never blocks, and a full one has a quit pending.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

QuitSignals* QuitSignals::install(App& app)
{
    return new QuitSignals(app);
}

QuitSignals::QuitSignals(App& app) : QObject(&app), m_app(app)
{
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] >= 0) {
        m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    // The session is ending: ask as "Beenden" does; a window that is cancelled keeps the session.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (!manager.allowsInteraction())
                return; // aboutToQuit still writes the settings
            // The session may kill us while the question waits for an answer.
            writeRecoveryCopies();
            const bool quit = m_app.quitApplication(0);
            manager.release();
            if (!quit)
                manager.cancel();
        });
    }
}

QuitSignals::~QuitSignals()
{
    // Back to the default handling: nobody reads the pipe any more.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void QuitSignals::onSignal()
{
    char bytes[16];
    const ssize_t got = ::read(g_pipe[1], bytes, sizeof bytes);
    const int signalNumber = got > 0 ? bytes[got - 1] : SIGTERM;
    // Whoever sent it may kill us next, while a window asks whether to save: keep the ratings first.
    writeRecoveryCopies();
    if (m_app.isQuitting()) {
        // Told again while the quit waits for an answer: end now, the copies stay for the next start.
        m_app.Event_Close();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        ::_exit(128 + signalNumber);
    }
    m_app.quitOnSignal();
}

void QuitSignals::writeRecoveryCopies()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* rating = dynamic_cast<RatingWindowLink*>(window))
            rating->writeRecoveryCopy();
}

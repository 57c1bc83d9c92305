#include "QuitSignals.h"

#include "App.h"
#include "RatingWindowLink.h"
#include "WaitMessagesWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

// SIGHUP comes right after SIGTERM at logout, to every process of the session.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int signalNumber)
{
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // Only async-signal-safe work here; the socket never blocks, and a full one has a quit pending.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

// The "Bitte warten" window is up while long work lets events run: a quit then would close the
// windows under the work, and the wait window refuses to close anyway.
bool workInHand()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<WaitMessagesWindow*>(window) && window->isVisible())
            return true;
    return false;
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
        for (const int signalNumber : kQuitSignals)
            sigaction(signalNumber, &action, nullptr);
    }
    // The session is ending: ask as "Beenden" does; a window that is cancelled keeps the session.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            // The session may kill us while the question waits for an answer, or right after we
            // return when it may not ask at all: the copies need no answer.
            writeRecoveryCopies();
            if (!manager.allowsInteraction())
                return; // aboutToQuit still writes the settings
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
    for (const int signalNumber : kQuitSignals)
        std::signal(signalNumber, SIG_DFL);
}

void QuitSignals::onSignal()
{
    char bytes[16];
    const ssize_t got = ::read(g_pipe[1], bytes, sizeof bytes);
    if (got <= 0)
        return;
    // Whoever sent it may kill us next, while a window asks whether to save: keep the ratings first.
    writeRecoveryCopies();
    // Each byte is a signal of its own: a second one ends the program, even when both came at once.
    if (m_app.isQuitting() || m_quitWaiting || got > 1)
        endNow(bytes[got - 1]);
    if (workInHand()) {
        // Kept, and carried out once the work is done and the program waits for input again.
        m_quitWaiting = true;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &QuitSignals::quitWhenIdle,
                    Qt::UniqueConnection);
        return;
    }
    m_app.quitOnSignal();
}

void QuitSignals::quitWhenIdle()
{
    // A message shown during the work waits with its own event loop: the work is not done yet.
    if (!m_quitWaiting || workInHand())
        return;
    disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
               &QuitSignals::quitWhenIdle);
    // Not from inside the dispatcher's wait: as a posted call, on the event loop that was about to wait.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_quitWaiting = false;
            m_app.quitOnSignal();
        },
        Qt::QueuedConnection);
}

void QuitSignals::endNow(int signalNumber)
{
    // Told again while the quit waits for an answer or for the work: end now, the copies stay for
    // the next start.
    m_app.Event_Close();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void QuitSignals::writeRecoveryCopies()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* rating = dynamic_cast<RatingWindowLink*>(window))
            rating->writeRecoveryCopy();
}

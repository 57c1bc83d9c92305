/*
 * Runs tests under a private X server. It starts Xvfb on a free display plus a window manager,
 * points DISPLAY and Qt's platform at it, and stops both when the tests end. runInApplication is
 * the entry: it either starts a fresh session or, in a child launched by runRowInOwnProcess, joins
 * the parent's display named in an environment variable. It then builds the QApplication and runs
 * the tests. The other members open short-lived Xlib connections to activate windows and to query
 * selections and frames. XInput synthesizes clicks and key presses through XTest.
 */
#include "XSession.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

#include <csignal>
#include <cctype>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace {

// Set for a row's own process: the display of the server it joins.
constexpr char kJoinDisplay[] = "KV_X_SESSION_JOIN_DISPLAY";

// Starts a program with stdin/stdout/stderr on /dev/null, keeping keepFd open for it.
pid_t spawn(const QList<QByteArray>& args, int keepFd = -1)
{
    // argv borrows the QByteArrays' buffers; they stay valid in the child because fork copies the
    // parent's memory and the child execs or exits without returning.
    std::vector<char*> argv;
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    // The parent gets the child's pid, or -1 when fork fails, returned as is.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The server and the window manager go with the test, even when it crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // Closing descriptors 3 to 255, except keepFd, keeps the test's own files and pipes out of the
    // child; keepFd is how Xvfb receives the display pipe.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Sends SIGTERM and polls up to 100 times at 20 ms, about 2 seconds, before SIGKILL. Zeroing pid
// makes a second call do nothing.
void stopProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // waitpid also reaps the child, so no zombie remains.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

bool hasWindowProperty(Display* display, Window window, Atom name)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads at most one WINDOW-typed item; the property counts as present only with exactly one
    // item. data is freed whenever Xlib returned it.
    const bool found = XGetWindowProperty(display, window, name, 0, 1, False, XA_WINDOW, &actual, &format, &count,
                                          &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

void XSession::start(QSize screen, WindowManager manager)
{
    startServer(screen);
    // No window manager is started when running() reports no server.
    if (running())
        m_wmUp = startWindowManager(manager);
}

void XSession::startServer(QSize screen)
{
    m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Without Xvfb on the path, nothing is started and no problem text is set.
    if (m_xvfb.isEmpty())
        return;
    int fds[2];
    if (pipe(fds) != 0) {
        m_problem = QStringLiteral("pipe failed");
        return;
    }
    // -displayfd: the server takes a free display and writes its number to the pipe.
    const QByteArray geometry = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
    // The write end is passed as keepFd so it survives spawn's descriptor closing in the child.
    m_serverPid = spawn(
        {m_xvfb.toLocal8Bit(), "-displayfd", QByteArray::number(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp"},
        fds[1]);
    // The parent closes its own write end so that, if the server dies, read returns end of file
    // and the loop stops before the deadline.
    close(fds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    // Reads one byte at a time with 100 ms polls until a newline ends the number or 15 seconds
    // pass; "99\n" gives display ":99".
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        m_problem = QStringLiteral("Xvfb did not report a display");
        stopProcess(m_serverPid);
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    // Setting DISPLAY here makes the QApplication built later, and every child started afterwards,
    // use this server.
    qputenv("DISPLAY", m_display.toLocal8Bit());
}

// The server and its window manager are the starting process's: it checked them and stops them.
void XSession::joinServer(const QString& display)
{
    m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Nothing is spawned here; the display comes from the variable the parent set.
    m_display = display;
    m_wmUp = true;
    qputenv("DISPLAY", m_display.toLocal8Bit());
}

bool XSession::joinedServer()
{
    // Only a child launched by runRowInOwnProcess carries kJoinDisplay, so its presence alone
    // marks a joined process.
    return qEnvironmentVariableIsSet(kJoinDisplay);
}

bool XSession::runRowInOwnProcess(QString* report, int timeoutMs) const
{
    // The row is named "function" or "function:tag", the form QTest accepts as an argument to run
    // just that row.
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits this environment plus the display to join, so it joins instead of
    // starting its own server.
    environment.insert(QString::fromLatin1(kJoinDisplay), m_display);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {row});
    const bool finished = process.waitForFinished(timeoutMs);
    // A child that outlives the timeout is killed and reaped before its output is read.
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    const bool passed = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!passed && report) {
        // The first matching case names how the child ended: a timeout, then a crash, then a
        // non-zero exit code.
        const QString end = !finished ? QStringLiteral("did not end within %1 ms").arg(timeoutMs)
                            : process.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("was ended by signal %1").arg(process.exitCode())
                                : QStringLiteral("exited with code %1").arg(process.exitCode());
        // Indented, so its lines do not read as the rows of this process.
        const QString output =
            QString::fromLocal8Bit(process.readAll()).trimmed().replace(QLatin1Char('\n'), QLatin1String("\n    "));
        *report = QStringLiteral("the row's own process %1:\n    %2").arg(end, output);
    }
    return passed;
}

// Waits until the window manager has announced itself on the root window.
bool XSession::startWindowManager(WindowManager manager)
{
    // matchbox is told not to use title bars; openbox runs with its defaults.
    const QByteArray program = manager == WindowManager::Openbox ? "openbox" : "matchbox-window-manager";
    if (manager == WindowManager::Openbox)
        m_wmPid = spawn({program});
    else
        m_wmPid = spawn({program, "-use_titlebar", "no"});
    // A separate connection polls the root window every 50 ms, for up to 15 seconds, for
    // _NET_SUPPORTING_WM_CHECK, which an EWMH window manager sets once it manages the screen.
    Display* d = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    bool up = false;
    const QDeadlineTimer deadline(15000);
    while (!up && !deadline.hasExpired()) {
        up = hasWindowProperty(d, DefaultRootWindow(d), check);
        if (!up)
            QThread::msleep(50);
    }
    XCloseDisplay(d);
    if (!up)
        m_problem = QString::fromLatin1(program) + QStringLiteral(" did not start");
    return up;
}

void XSession::activate(WId window) const
{
    Display* display = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!display)
        return;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(window);
    // A _NET_ACTIVE_WINDOW client message sent to the root window with the substructure masks is
    // the EWMH way to ask the window manager to focus a window.
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // asked for by the user's own tool, not by a program
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(display);
}

bool XSession::selectionOwned(const char* selection) const
{
    Display* display = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!display)
        return false;
    // None means no client owns the selection, for example when its owner has quit.
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None;
    XCloseDisplay(display);
    return owned;
}

QRect XSession::frameOf(WId window) const
{
    Display* display = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!display)
        return QRect();
    ::Window frame = ::Window(window);
    // Walks up the parent chain to the window just below the root. That is the frame a reparenting
    // window manager puts around the client; an unreparented window is its own frame.
    for (;;) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes = {};
    QRect rect;
    if (XGetWindowAttributes(display, frame, &attributes))
        rect = QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                     attributes.height + 2 * attributes.border_width);
    XCloseDisplay(display);
    return rect;
}

void XSession::stop()
{
    // The window manager is stopped before the server it is connected to.
    stopProcess(m_wmPid);
    stopProcess(m_serverPid);
}

int XSession::runInApplication(int& argc, char** argv, QSize screen, WindowManager manager,
                               const std::function<int()>& run)
{
    if (joinedServer())
        joinServer(qEnvironmentVariable(kJoinDisplay));
    else
        start(screen, manager);
    // Unsetting WAYLAND_DISPLAY keeps Qt off Wayland, and without a server the offscreen platform
    // still lets the tests run.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", running() ? "xcb" : "offscreen");
    // Test mode makes QStandardPaths return test-only locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = run();
    }
    stop();
    return result;
}

// m_display is null when the display cannot be opened; the destructor closes it only if it was
// opened.
XInput::XInput(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}

XInput::~XInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XInput::click(QPoint global, Qt::MouseButton button)
{
    // Qt's middle and right buttons map to X buttons 2 and 3; every other button becomes 1.
    const unsigned int number = button == Qt::MiddleButton ? 2 : button == Qt::RightButton ? 3 : 1;
    // Screen -1 means the current screen; the pointer moves first so that press and release land
    // at that global point.
    XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), 0);
    XTestFakeButtonEvent(m_display, number, True, 0);
    XTestFakeButtonEvent(m_display, number, False, 0);
    XFlush(m_display);
}

void XInput::key(const char* keysymName, Qt::KeyboardModifiers modifiers)
{
    const KeySym sym = XStringToKeysym(keysymName);
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    // A single uppercase letter such as "A" adds Shift, because the keycode found for its keysym
    // types the lowercase letter without Shift.
    if (keysymName[0] && !keysymName[1] && std::isupper(static_cast<unsigned char>(keysymName[0])))
        modifiers |= Qt::ShiftModifier;
    QList<KeyCode> held;
    if (modifiers & Qt::ControlModifier)
        held << XKeysymToKeycode(m_display, XK_Control_L);
    if (modifiers & Qt::ShiftModifier)
        held << XKeysymToKeycode(m_display, XK_Shift_L);
    if (modifiers & Qt::AltModifier)
        held << XKeysymToKeycode(m_display, XK_Alt_L);
    // Modifiers go down in Control, Shift, Alt order and come up in reverse, around one press and
    // release of the key.
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(m_display, modifier, True, 0);
    XTestFakeKeyEvent(m_display, code, True, 0);
    XTestFakeKeyEvent(m_display, code, False, 0);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, 0);
    // XFlush sends the queued fake events at once, without waiting for a reply.
    XFlush(m_display);
}

#include "X11TargetBridge.h"

#include <QByteArray>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>

#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool, Status ...) collide with Qt's names: include it after Qt.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A window that vanishes between two requests raises BadWindow; Xlib's default handler would end
// the program. The trap swallows errors for as long as it lives.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display) : m_display(display) { m_previous = XSetErrorHandler(ignoreXError); }
    ~ErrorTrap() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// A 32-bit property (CARDINAL, WINDOW, ATOM lists); Xlib hands those out as longs.
std::vector<unsigned long> longProperty(Display* d, Window w, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actualType == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

struct WindowClass {
    QString instance;
    QString className;
};

WindowClass windowClass(Display* d, Window w) {
    WindowClass result;
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(d, w, &hint)) {
        if (hint.res_name) {
            result.instance = QString::fromLocal8Bit(hint.res_name);
            XFree(hint.res_name);
        }
        if (hint.res_class) {
            result.className = QString::fromLocal8Bit(hint.res_class);
            XFree(hint.res_class);
        }
    }
    return result;
}

// The executable's file name; comm is cut at 15 characters and only the fallback.
QString executableName(long pid) {
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    return {};
}

QString commName(long pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

void pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

X11TargetBridge::~X11TargetBridge() {
    closeDisplay();
}

_XDisplay* X11TargetBridge::display() {
    if (!m_display) {
        m_display = XOpenDisplay(nullptr);
        m_atoms.clear();
    }
    return m_display;
}

// Each request opens its own connection: requests are rare, and a connection kept open would
// outlive a restarted X server and break at the program's end.
void X11TargetBridge::closeDisplay() {
    if (m_display)
        XCloseDisplay(m_display);
    m_display = nullptr;
    m_atoms.clear();
}

unsigned long X11TargetBridge::atom(const char* name) {
    const QByteArray key(name);
    auto it = m_atoms.constFind(key);
    if (it != m_atoms.constEnd())
        return *it;
    const Atom a = XInternAtom(m_display, name, False);
    m_atoms.insert(key, a);
    return a;
}

static long windowPid(Display* d, Window w, Atom pidAtom) {
    const auto pid = longProperty(d, w, pidAtom, XA_CARDINAL);
    return pid.empty() ? 0 : static_cast<long>(pid.front());
}

// The window's parent; 0 when the server cannot tell (the window is gone).
static Window parentWindow(Display* d, Window w) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &n))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// The client window that holds the given window (focus may sit on a child or on a frame).
static Window clientWindowOf(Display* d, Window w, Atom wmState) {
    const Window root = DefaultRootWindow(d);
    while (w && w != root) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success) {
            if (data)
                XFree(data);
            if (type != 0)
                return w;
        }
        const Window parent = parentWindow(d, w);
        if (!parent)
            return 0;
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

unsigned long X11TargetBridge::activeWindow() {
    Display* d = m_display;
    const auto active = longProperty(d, DefaultRootWindow(d), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!active.empty() && active.front() != 0)
        return active.front();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return 0;
    return clientWindowOf(d, focus, atom("WM_STATE"));
}

bool X11TargetBridge::isDesktopOrPanel(unsigned long window) {
    const Atom desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    for (unsigned long type : longProperty(m_display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM))
        if (type == desktop || type == dock)
            return true;
    return false;
}

TargetApplication X11TargetBridge::frontApplication() {
    Display* d = display();
    if (!d)
        return {};
    const auto closing = qScopeGuard([this] { closeDisplay(); });
    ErrorTrap trap(d);
    const Atom pidAtom = atom("_NET_WM_PID");
    const long ownPid = static_cast<long>(getpid());

    // Our own deactivation reaches us before the window manager has moved the active window on.
    Window window = 0;
    const QDeadlineTimer deadline(500);
    for (;;) {
        window = activeWindow();
        if ((window && windowPid(d, window, pidAtom) != ownPid) || deadline.hasExpired())
            break;
        pause(20);
    }

    TargetApplication app;
    if (!window)
        return app;
    const WindowClass cls = windowClass(d, window);
    app.identity = cls.className;
    if (isDesktopOrPanel(window)) {
        app.name = desktopName();
        return app;
    }
    const long pid = windowPid(d, window, pidAtom);
    if (pid > 0) {
        app.name = executableName(pid);
        if (app.name.isEmpty())
            app.name = commName(pid);
    }
    if (app.name.isEmpty())
        app.name = cls.instance;
    if (pid == ownPid)
        app.identity = ownIdentity();
    return app;
}

bool X11TargetBridge::matches(unsigned long window, const QString& name, const QString& identity) {
    const WindowClass cls = windowClass(m_display, window);
    TargetWindow target{cls.instance, cls.className, {}};
    const long pid = windowPid(m_display, window, atom("_NET_WM_PID"));
    if (pid > 0)
        target.processNames << executableName(pid) << commName(pid);
    return TargetBridge::windowBelongsTo(target, name, identity);
}

unsigned long X11TargetBridge::findTargetWindow(const QString& name, const QString& identity) {
    Display* d = m_display;
    const Window root = DefaultRootWindow(d);
    std::vector<unsigned long> windows = longProperty(d, root, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (windows.empty())
        windows = longProperty(d, root, atom("_NET_CLIENT_LIST"), XA_WINDOW);
    if (windows.empty()) {
        // No EWMH window manager: the root's children in stacking order, each down to its client.
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, root, &rootReturn, &parent, &children, &n) && children) {
            for (unsigned int i = 0; i < n; ++i)
                if (const Window client = clientWindowOf(d, children[i], atom("WM_STATE")))
                    windows.push_back(client);
            XFree(children);
        }
    }
    const long ownPid = static_cast<long>(getpid());
    const Atom pidAtom = atom("_NET_WM_PID");
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window w = *it;
        if (windowPid(d, w, pidAtom) == ownPid || isDesktopOrPanel(w))
            continue;
        if (matches(w, name, identity))
            return w;
    }
    return 0;
}

bool X11TargetBridge::hasFocus(unsigned long window) {
    Display* d = m_display;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    // The focus may rest on a child of the target's window.
    while (focus && focus != PointerRoot && focus != root) {
        if (focus == window)
            return true;
        focus = parentWindow(d, focus);
    }
    return false;
}

bool X11TargetBridge::activate(unsigned long window) {
    Display* d = m_display;
    const Window root = DefaultRootWindow(d);
    const Atom activeAtom = atom("_NET_ACTIVE_WINDOW");
    bool ewmh = false;
    for (unsigned long a : longProperty(d, root, atom("_NET_SUPPORTED"), XA_ATOM))
        ewmh = ewmh || a == activeAtom;

    if (ewmh) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = activeAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // asked for by the user through a tool, not by a stray program
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMapRaised(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    XFlush(d);

    const QDeadlineTimer deadline(3000);
    bool forced = false;
    while (!hasFocus(window)) {
        if (deadline.hasExpired())
            return false;
        // A window manager that ignores the request gets the focus set directly once.
        if (!forced && deadline.remainingTime() < 1500) {
            forced = true;
            XRaiseWindow(d, window);
            XSetInputFocus(d, window, RevertToParent, CurrentTime);
            XFlush(d);
        }
        pause(20);
    }
    return true;
}

bool X11TargetBridge::sendPasteKeys() {
    Display* d = m_display;
    // A modifier still held by the teacher (the command key of "Übernehmen") would change Ctrl+V.
    char keys[32] = {};
    XQueryKeymap(d, keys);
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        for (int i = 0; i < 8 * map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[i];
            if (code && (keys[code / 8] & (1 << (code % 8))))
                XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        XFreeModifiermap(map);
    }
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(d, XK_v);
    if (!control || !v)
        return false;
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, v, True, CurrentTime);
    XTestFakeKeyEvent(d, v, False, CurrentTime);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool X11TargetBridge::pasteClipboardInto(const QString& name, const QString& identity) {
    if (name.isEmpty() && identity.isEmpty())
        return false;
    Display* d = display();
    if (!d)
        return false;
    const auto closing = qScopeGuard([this] { closeDisplay(); });
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor))
        return false;
    ErrorTrap trap(d);
    const Window window = findTargetWindow(name, identity);
    if (!window || !activate(window))
        return false;
    return sendPasteKeys();
}

bool X11TargetBridge::setSelectionText(const QString& name, const QString& identity, const QString& text) {
    // X11 has no general way to write into another program's selection: paste instead.
    QGuiApplication::clipboard()->setText(text);
    return pasteClipboardInto(name, identity);
}

bool X11TargetBridge::reachesOnlySomePrograms() {
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

TargetBridge& x11TargetBridge() {
    static X11TargetBridge instance;
    return instance;
}

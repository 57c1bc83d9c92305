#pragma once
// A private X server with a window manager for tests that need real window activation and real
// key and mouse events: offscreen has no window manager to take the focus away.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>
#include <Qt>
#include <functional>
#include <memory>
#include <sys/types.h>

class XSession
{
public:
    // matchbox leaves the X focus where it was when a window goes; openbox focuses what is clicked.
    enum class WindowManager { Matchbox, Openbox };

    // Starts Xvfb with a screen of that size on a display it picks itself and points DISPLAY at it
    // (everything started from then on uses it); then the window manager. Call before the
    // QApplication is made.
    void start(QSize screen = QSize(1280, 1024), WindowManager manager = WindowManager::Matchbox);
    void stop();

    // The whole main() of an X11 test program: starts the server before the application connects
    // to it (offscreen where there is none, so the test can skip), runs the tests of a Test object
    // and stops the server again. Environment the test needs beyond that is set before the call.
    template <typename Test>
    int runTests(int& argc, char** argv, QSize screen = QSize(1280, 1024),
                 WindowManager manager = WindowManager::Matchbox)
    {
        return runInApplication(argc, argv, screen, manager, [&] {
            Test test;
            return QTest::qExec(&test, argc, argv);
        });
    }

    // Asks the window manager to raise the window and give it the keyboard, as a task bar does when
    // it is clicked. A window mapped while the window manager was still starting is not focused by
    // itself, and a click into a window may land on another one put over it.
    void activate(WId window) const;
    // The frame the window manager put the window in, in screen pixels, as the X server has it (the
    // window's ancestor that is a child of the root); empty when the server cannot tell. Qt's own
    // idea of the frame can stay wrong for seconds when it asked while the window was being framed.
    QRect frameOf(WId window) const;

    // Whether any client of the server owns the selection ("PRIMARY", "CLIPBOARD").
    bool selectionOwned(const char* selection) const;

    // Runs the test row under way again in a process of its own on this server: this same program,
    // told to join the server instead of starting one (see KV_RUN_ROW_IN_OWN_PROCESS). A row that
    // ends its process then fails alone. False, with how it ended and what it printed, when the
    // row failed there.
    bool runRowInOwnProcess(QString* report, int timeoutMs = 120000) const;
    // Whether this process is such a row's: it joined a server instead of starting one.
    static bool joinedServer();

    bool installed() const { return !m_xvfb.isEmpty(); }
    bool running() const { return !m_display.isEmpty(); }
    bool windowManagerUp() const { return m_wmUp; }
    QString display() const { return m_display; }
    QString problem() const { return m_problem; }

private:
    int runInApplication(int& argc, char** argv, QSize screen, WindowManager manager, const std::function<int()>& run);
    void startServer(QSize screen);
    void joinServer(const QString& display);
    bool startWindowManager(WindowManager manager);

    QString m_xvfb;
    QString m_display;
    QString m_problem;
    pid_t m_serverPid = 0;
    pid_t m_wmPid = 0;
    bool m_wmUp = false;
};

// The start of a test row that may end the process it runs in: the row runs in a process of its
// own, and fails here when it failed there.
#define KV_RUN_ROW_IN_OWN_PROCESS(session)                                                                             \
    do {                                                                                                               \
        if (!XSession::joinedServer()) {                                                                               \
            QString report_;                                                                                           \
            QVERIFY2((session).runRowInOwnProcess(&report_), qPrintable(report_));                                     \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// Real input through XTEST, as a teacher's hand gives it: the server routes it to whatever window
// it finds under the pointer or holding the keyboard focus.
class XInput
{
public:
    explicit XInput(const QString& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool open() const { return m_display != nullptr; }
    void click(QPoint global, Qt::MouseButton button = Qt::LeftButton);
    // A key by its X keysym name ("2", "Escape", "Down", "B"); Shift is added for capitals. The
    // modifiers (Control, Shift, Alt) are held down around it.
    void key(const char* keysymName, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

private:
    struct _XDisplay* m_display = nullptr;
};

// The start of an X11 test's initTestCase: skips without Xvfb, fails when the server or its window
// manager did not come up, and opens the test's XTEST input (a std::unique_ptr<XInput>) on it.
#define KV_OPEN_X_INPUT(session, input)                                                                                \
    do {                                                                                                               \
        if (!(session).installed())                                                                                    \
            QSKIP("Xvfb is not installed");                                                                            \
        QVERIFY2((session).running() && (session).windowManagerUp(), qPrintable((session).problem()));                 \
        (input) = std::make_unique<XInput>((session).display());                                                       \
        QVERIFY((input)->open());                                                                                      \
    } while (false)

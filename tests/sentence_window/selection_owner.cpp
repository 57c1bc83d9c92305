// Another program that owns the clipboard or the selection, as the word processor does once the
// teacher has copied or marked text: "kv_selection_owner clipboard|primary TEXT [leave]". It says
// "ready" once it owns it and serves it until it is ended. With "leave" it is a program quitting
// just as the teacher pastes: asked for its formats, it gives the selection up, answers, and exits.
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

class LeaveOnFirstAnswer final : public QAbstractNativeEventFilter
{
public:
    explicit LeaveOnFirstAnswer(xcb_connection_t* connection) : m_connection(connection)
    {
        static const char kTargets[] = "TARGETS";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, sizeof kTargets - 1, kTargets), nullptr);
        if (atom)
            m_targets = atom->atom;
        std::free(atom);
    }
    bool valid() const { return m_targets != XCB_NONE; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (m_left || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->target != m_targets)
            return false;
        m_left = true;
        // Nobody owns it before the asker has the answer, so its next look finds it gone.
        xcb_set_selection_owner(m_connection, XCB_NONE, request->selection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        // Qt answers the request once this returns; the quit comes after that.
        QMetaObject::invokeMethod(
            qApp,
            [connection = m_connection] {
                xcb_flush(connection);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_targets = XCB_NONE;
    bool m_left = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool primary = qstrcmp(argv[1], "primary") == 0;
    const bool leave = argc > 3 && qstrcmp(argv[3], "leave") == 0;
    std::unique_ptr<LeaveOnFirstAnswer> leaving;
    if (leave) {
        auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return 3;
        leaving = std::make_unique<LeaveOnFirstAnswer>(x11->connection());
        if (!leaving->valid())
            return 3;
        app.installNativeEventFilter(leaving.get());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(argv[2]), primary ? QClipboard::Selection : QClipboard::Clipboard);
    if (!(primary ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

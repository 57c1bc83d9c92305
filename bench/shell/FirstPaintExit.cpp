// Linked into the two programs bench_startup starts: ends the process as soon as a window of the
// class named by KV_BENCH_WINDOW has painted for the first time, so the start-up is timed from
// outside, as a process, to the first painted window.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {
class FirstPaintExit final : public QObject
{
public:
    explicit FirstPaintExit(QByteArray windowClass) : m_windowClass(std::move(windowClass)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->inherits(m_windowClass.constData())) {
            m_done = true;
            // Once the painting has reached the screen; the teardown is no part of the start.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    QByteArray m_windowClass;
    bool m_done = false;
};

void installFirstPaintExit()
{
    const QByteArray windowClass = qgetenv("KV_BENCH_WINDOW");
    if (!windowClass.isEmpty())
        QCoreApplication::instance()->installEventFilter(new FirstPaintExit(windowClass));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintExit)

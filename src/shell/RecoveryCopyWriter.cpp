#include "RecoveryCopyWriter.h"

#include "RecoveryCopies.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// The one thread that writes the copies of all windows, in the order they were handed over.
class RecoveryCopyWorker final
{
public:
    static RecoveryCopyWorker& instance()
    {
        static RecoveryCopyWorker worker;
        return worker;
    }

    ~RecoveryCopyWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (RecoveryCopyWriter* writer : m_queue)
                writer->m_waiting.reset();
            m_queue.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void enqueue(RecoveryCopyWriter* writer, RecoveryCopyWriter::Snapshot snapshot)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            // A writer waits once in the queue: a newer snapshot takes the place of the older one.
            if (!writer->m_waiting)
                m_queue.push_back(writer);
            writer->m_waiting = std::move(snapshot);
        }
        m_wake.notify_one();
    }

    // Nothing of writer is waiting or being written afterwards.
    void settle(RecoveryCopyWriter* writer)
    {
        std::unique_lock lock(m_mutex);
        std::erase(m_queue, writer);
        writer->m_waiting.reset();
        m_idle.wait(lock, [&] { return m_running != writer; });
    }

private:
    RecoveryCopyWorker() = default;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            RecoveryCopyWriter* writer = m_queue.front();
            m_queue.pop_front();
            const RecoveryCopyWriter::Snapshot snapshot = std::move(*writer->m_waiting);
            writer->m_waiting.reset();
            m_running = writer;
            lock.unlock();
            QString error;
            // Told on the writer's own thread; a writer gone meanwhile takes the call with it.
            if (!writer->apply(snapshot, &error))
                QMetaObject::invokeMethod(
                    writer,
                    [writer, cause = error.isEmpty() ? QStringLiteral("unbekannter Fehler") : std::move(error)] {
                        emit writer->failed(cause);
                    },
                    Qt::QueuedConnection);
            lock.lock();
            m_running = nullptr;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<RecoveryCopyWriter*> m_queue;
    RecoveryCopyWriter* m_running = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};

RecoveryCopyWriter::RecoveryCopyWriter(QObject* parent) : QObject(parent) {}

RecoveryCopyWriter::~RecoveryCopyWriter()
{
    RecoveryCopyWorker::instance().settle(this);
}

void RecoveryCopyWriter::writeLater(Snapshot snapshot)
{
    RecoveryCopyWorker::instance().enqueue(this, std::move(snapshot));
}

bool RecoveryCopyWriter::writeNow(Snapshot snapshot, QString* errorText)
{
    RecoveryCopyWorker::instance().settle(this);
    return apply(snapshot, errorText);
}

void RecoveryCopyWriter::remove()
{
    RecoveryCopyWorker::instance().settle(this);
    RecoveryCopies::remove(std::exchange(m_copy, QString()), &m_lock);
    m_lock.release();
}

bool RecoveryCopyWriter::adopt(const QString& copy)
{
    RecoveryCopyWorker::instance().settle(this);
    // Another program may have taken the copy since the folder was read: it stays with that program.
    if (!m_lock.acquire(copy) && RecoveryCopyLock::isHeld(copy))
        return false;
    m_copy = copy;
    return true;
}

void RecoveryCopyWriter::forget()
{
    RecoveryCopyWorker::instance().settle(this);
    m_copy.clear();
    m_lock.release();
}

bool RecoveryCopyWriter::apply(const Snapshot& snapshot, QString* errorText)
{
    // A record no write of ours may replace (a FIFO or a folder in its name) would fail every copy:
    // the copy moves to a new name, and the old one stays locked until the new one is written.
    RecoveryCopyLock previousLock;
    QString previous;
    if (RecoveryCopies::recordBlocked(m_copy)) {
        previousLock.swap(m_lock);
        previous = std::exchange(m_copy, QString());
    }
    const QString copy = RecoveryCopies::prepare(m_copy, snapshot.origin, snapshot.originState, errorText, &m_lock);
    if (copy.isEmpty() || !RecoveryCopies::write(copy, snapshot.document, errorText)) {
        qWarning("Kopfnoten-Kopie nicht geschrieben: %s", qPrintable(*errorText));
        // A first copy that failed leaves no record or lock file behind; an earlier copy stays.
        if (m_copy.isEmpty())
            RecoveryCopies::remove(copy, &m_lock);
        if (!previous.isEmpty()) {
            m_copy = previous;
            m_lock.swap(previousLock);
        }
        return false;
    }
    m_copy = copy;
    RecoveryCopies::remove(previous, &previousLock);
    return true;
}

#pragma once
// A FIFO named like a document. Opening it to read waits for a writer for ever; after a few
// seconds a watchdog thread plays that writer and closes at once, so code that waits gets an
// empty read and its test fails instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class BlockingFifo
{
public:
    explicit BlockingFifo(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : m_name(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_name.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_watchdog = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (m_stop.wait_for(lock, patience, [this] { return m_stopping; }))
                return;
            // Only a waiting reader lets a non-blocking writer in; release each one that comes.
            while (!m_stop.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopping; })) {
                const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_waitedOn = true;
                    ::close(fd);
                }
            }
        });
    }
    ~BlockingFifo()
    {
        if (m_watchdog.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            m_stop.notify_all();
            m_watchdog.join();
        }
    }
    BlockingFifo(const BlockingFifo&) = delete;
    BlockingFifo& operator=(const BlockingFifo&) = delete;

    bool isMade() const { return m_made; }
    // Whether someone opened it to read and waited until the watchdog let them go.
    bool wasWaitedOn() const { return m_waitedOn; }

private:
    QByteArray m_name;
    bool m_made = false;
    std::atomic<bool> m_waitedOn = false;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_watchdog;
};

#pragma once
#include <QString>
#include <QtGlobal>

#include <utility>

// A running window's hold on its recovery copy. A second program that reads the same recovery
// folder (another login with the same home, a start with its own runtime folder) neither offers nor
// deletes a copy whose lock is held. The lock ends with the process, so a killed program's copies
// are offered at the next start.
class RecoveryCopyLock final
{
    Q_DISABLE_COPY_MOVE(RecoveryCopyLock)
public:
    RecoveryCopyLock() = default;
    // Lets go; the lock file stays with the copy it guards.
    ~RecoveryCopyLock();

    // Holds copy's lock (a lock on another copy is let go first); false when another window or
    // program holds it already (code EWOULDBLOCK) or the lock file cannot be opened, with the
    // system's error code of the failed call in code.
    bool acquire(const QString& copy, int* code = nullptr);
    void release();
    // Trades holds with other: a window moving its copy to a new name keeps the old one locked meanwhile.
    void swap(RecoveryCopyLock& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        m_copy.swap(other.m_copy);
    }
    // Whether this object holds copy's lock.
    bool holds(const QString& copy) const { return m_fd >= 0 && m_copy == copy; }

    // Whether a running window, here or in another program, holds copy's lock.
    static bool isHeld(const QString& copy);
    // "<id>.lock" beside the copy "<id>.kvk".
    static QString lockFile(const QString& copy);

private:
    int m_fd = -1;
    QString m_copy;
};

#include "RecoveryCopyLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int openLockFile(const QString& copy, int flags)
{
    const QByteArray name = QFile::encodeName(RecoveryCopyLock::lockFile(copy));
    int fd = -1;
    do
        fd = ::open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}
} // namespace

RecoveryCopyLock::~RecoveryCopyLock()
{
    release();
}

bool RecoveryCopyLock::acquire(const QString& copy, int* code)
{
    if (holds(copy))
        return true;
    release();
    const auto fail = [code](int error) {
        if (code)
            *code = error;
        return false;
    };
    const int fd = openLockFile(copy, O_RDWR | O_CREAT);
    if (fd < 0)
        return fail(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno; // before close() may set its own
        ::close(fd);
        return fail(error);
    }
    // The owner's alone, as everything in the recovery folder, whatever the umask made of it.
    struct stat made = {};
    if (::fstat(fd, &made) == 0 && (made.st_mode & 0777) != 0600)
        (void)::fchmod(fd, 0600);
    m_fd = fd;
    m_copy = copy;
    return true;
}

void RecoveryCopyLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_copy.clear();
}

bool RecoveryCopyLock::isHeld(const QString& copy)
{
    // A copy without a lock file was never live, or its program ended before it made one.
    const int fd = openLockFile(copy, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString RecoveryCopyLock::lockFile(const QString& copy)
{
    const QFileInfo info(copy);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lock"));
}

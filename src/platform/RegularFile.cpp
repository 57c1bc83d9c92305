#include "RegularFile.h"

#include "FileCause.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString notRegularText()
{
    return QStringLiteral("keine gewöhnliche Datei");
}

QString readingCause(int code)
{
    return FileCause::text(code, FileCause::Access::Reading);
}
} // namespace

bool RegularFile::isRegular(const QString& path)
{
    struct stat st = {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RegularFile::openForReading(QFile& file, QString* errorText)
{
    const auto fail = [errorText](const QString& reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    const QByteArray name = QFile::encodeName(file.fileName());
    // Devices are not even opened: opening one can have effects of its own.
    struct stat found = {};
    if (name.isEmpty() || ::stat(name.constData(), &found) != 0)
        return fail(readingCause(name.isEmpty() ? ENOENT : errno));
    if (!S_ISREG(found.st_mode))
        return fail(notRegularText());
    // Without waiting, in case the name was swapped for a FIFO since the check; the type decides again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(readingCause(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegularText());
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(readingCause(EIO));
    }
    return true;
}

QString RegularFile::readFailedText()
{
    // A read of a regular file fails only when the medium does.
    return readingCause(EIO);
}

#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRandomLength = 6;

QString randomLetters()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString letters;
    for (int i = 0; i < kRandomLength; ++i)
        letters += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return letters;
}

// A link is followed, as QSaveFile did: the link stays and the file it names gets the new contents.
QString finalPath(const QString& path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// What the system said, in the words a teacher can act on.
QString causeText(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("der Datenträger ist voll");
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Schreibrechte im Ordner der Datei");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("der Ordner ist nicht mehr vorhanden");
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
        return QStringLiteral("der Datenträger ist nicht mehr verbunden");
    case EIO:
        return QStringLiteral("der Datenträger meldet einen Schreibfehler");
    case EISDIR:
        return QStringLiteral("unter diesem Namen gibt es einen Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("die Datei ist zu groß für den Datenträger");
    default:
        return QStringLiteral("unbekannter Fehler (Code %1)").arg(code);
    }
}

// A temporary file whose save is still running (in this or another program) is locked by it; one
// left by a killed save is not, as the lock ended with its process.
bool removeUnlessLocked(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool idle = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = idle && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

QString SafeSave::temporaryMarker()
{
    return QStringLiteral(".kvsave-");
}

bool SafeSave::write(const QString& path, const QByteArray& bytes, QString* errorText)
{
    const auto fail = [errorText](const QString& reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    const QString target = finalPath(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old = {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(causeText(EISDIR));
    // A FIFO or device (a link to /dev/null) is never replaced by a file of ours.
    if (exists && !S_ISREG(old.st_mode))
        return fail(QStringLiteral("unter diesem Namen gibt es keine gewöhnliche Datei"));
    // A write-protected file stays as it is, though its folder would let the rename replace it.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return fail(errno == EACCES ? QStringLiteral("die Datei ist schreibgeschützt") : causeText(errno));

    // Our own name beside the file, so that the clean-up after a killed save removes nothing else.
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = QFile::encodeName(target + temporaryMarker() + randomLetters());
        // Private until the old file's permissions are copied over.
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(causeText(errno));
    }
    if (fd < 0)
        return fail(causeText(EEXIST));
    // Held until the rename: another program's clean-up beside the same file leaves a live save alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    const auto discard = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        return fail(causeText(code));
    };

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return discard(written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
    }
    if (exists)
        (void)::fchmod(fd, old.st_mode & 0777);
    // Every byte on the disk before the rename: a crash then leaves the old file or the new, whole.
    if (::fsync(fd) != 0)
        return discard(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return discard(errno);
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return discard(errno);
    return true;
}

int SafeSave::removeLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString prefix = target.fileName() + temporaryMarker();
    int removed = 0;
    // Only the name, our marker and six letters or digits: anything else is someone's file.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (name.size() != prefix.size() + kRandomLength || !name.startsWith(prefix))
            continue;
        bool ours = true;
        for (const QChar c : QStringView(name).sliced(prefix.size()))
            ours = ours && c.unicode() < 128 && c.isLetterOrNumber();
        if (ours && removeUnlessLocked(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

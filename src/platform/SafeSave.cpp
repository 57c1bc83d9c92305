#include "SafeSave.h"

#include "FileCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRandomLength = 6;

SafeSave::TestHooks& testHooks()
{
    static SafeSave::TestHooks hooks;
    return hooks;
}

void reach(SafeSave::Step step, const QByteArray& tempName)
{
    if (testHooks().atStep)
        testHooks().atStep(step, QFile::decodeName(tempName));
}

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

QString causeText(int code)
{
    return FileCause::text(code, FileCause::Access::Writing);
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

// The longest name a file may have in this folder.
int nameLimit(const QByteArray& folder)
{
    const long limit = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    return limit > 0 && limit < NAME_MAX ? int(limit) : NAME_MAX;
}

// "<name>.kvsave-", where the letters follow. A name that leaves no room for it is cut short, on a
// character's boundary, so that a document with a name near the limit can still be saved; the
// clean-up cuts it the same way.
QString temporaryPrefix(QString fileName, int limit)
{
    const qsizetype room = limit - QFile::encodeName(SafeSave::temporaryMarker()).size() - kRandomLength;
    while (!fileName.isEmpty() && QFile::encodeName(fileName).size() > room)
        fileName.chop(fileName.size() > 1 && fileName.back().isLowSurrogate() ? 2 : 1);
    return fileName + SafeSave::temporaryMarker();
}

// A new temporary file named prefix plus random letters, opened for writing and locked: the
// descriptor, or -1 with errno set.
int makeLockedTemporary(const QByteArray& folder, const QString& prefix, mode_t mode, QByteArray* name)
{
    if (!testHooks().namedFromTheStart) {
        // Made without a name and locked before it gets one: a clean-up never meets it unlocked.
        const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            reach(SafeSave::Step::Made, {});
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            for (int attempt = 0; attempt < 100; ++attempt) {
                *name = QFile::encodeName(prefix + randomLetters());
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name->constData(), AT_SYMLINK_FOLLOW) == 0)
                    return fd;
                if (errno != EEXIST)
                    break;
            }
            ::close(fd);
        }
        // The file system has no such files, or /proc is missing: the named way, which also tells
        // the cause should the folder refuse new files.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QFile::encodeName(prefix + randomLetters());
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        reach(SafeSave::Step::Made, *name);
        // Until the lock, a clean-up may take the empty file: then the name is no longer ours and
        // another is made.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat made = {};
        struct stat named = {};
        if (!taken && ::fstat(fd, &made) == 0 && ::stat(name->constData(), &named) == 0 &&
            made.st_dev == named.st_dev && made.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void SafeSave::setTestHooks(TestHooks hooks)
{
    testHooks() = std::move(hooks);
}

QString SafeSave::temporaryMarker()
{
    return QStringLiteral(".kvsave-");
}

bool SafeSave::write(const QString& path, const QByteArray& bytes, QString* errorText, Access access)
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
    const QFileInfo targetInfo(target);
    const QByteArray folderName = QFile::encodeName(targetInfo.path());
    const QString prefix =
        QDir(targetInfo.path()).filePath(temporaryPrefix(targetInfo.fileName(), nameLimit(folderName)));
    QByteArray tempName;
    const bool ownerOnly = access == Access::OwnerOnly;
    // Private until the old file's permissions are copied over.
    const int fd = makeLockedTemporary(folderName, prefix, exists || ownerOnly ? 0600 : 0666, &tempName);
    if (fd < 0)
        return fail(causeText(errno));
    const auto discard = [&](int code) {
        ::unlink(tempName.constData());
        ::close(fd);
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
    // Set outright: a umask may have taken the owner's own rights as well.
    if (ownerOnly)
        (void)::fchmod(fd, 0600);
    else if (exists)
        (void)::fchmod(fd, old.st_mode & 0777);
    // Every byte on the disk before the rename: a crash then leaves the old file or the new, whole.
    if (::fsync(fd) != 0)
        return discard(errno);
    reach(Step::Written, tempName);
    // Still open, so still locked: a clean-up meanwhile leaves the file to its rename.
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return discard(errno);
    // The bytes reached the disk with the fsync; closing has nothing left to report.
    (void)::close(fd);
    return true;
}

int SafeSave::removeLeftovers(const QString& path)
{
    // Where a save of path writes its temporary file: beside the file a link names.
    const QFileInfo target(finalPath(path));
    const QDir dir = target.absoluteDir();
    const QString prefix = temporaryPrefix(target.fileName(), nameLimit(QFile::encodeName(dir.path())));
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

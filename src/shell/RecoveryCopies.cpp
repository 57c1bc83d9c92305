#include "RecoveryCopies.h"

#include "FileCause.h"
#include "RecoveryCopyLock.h"
#include "RegularFile.h"
#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String kCopySuffix(".kvk");
const QLatin1String kOriginSuffix(".path");

const QLatin1String kAsideSuffix(".unlesbar");
// A pupil document is a few hundred bytes; a copy far larger is compared as unequal.
constexpr qint64 kMaxCopyBytes = 1024 * 1024;

QString originFile(const QString& copy)
{
    return copy.chopped(kCopySuffix.size()) + kOriginSuffix;
}

QString copyFile(const QString& origin)
{
    return origin.chopped(kOriginSuffix.size()) + kCopySuffix;
}

// Only a regular file is read: a FIFO named like a record would wait for a writer for ever.
QByteArray readRegular(const QString& path, qint64 limit, bool* ok)
{
    QFile file(path);
    *ok = RegularFile::openForReading(file) && file.size() <= limit;
    if (!*ok)
        return {};
    const QByteArray bytes = file.read(limit + 1);
    *ok = file.error() == QFileDevice::NoError && bytes.size() <= limit;
    return bytes;
}

bool isPlainLine(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The record as prepare() wrote it: UTF-8, the state line, then an absolute path or nothing. Anything
// else names no document the copy may be saved to.
void readRecord(RecoveryCopies::Copy& c)
{
    bool ok = false;
    const QByteArray bytes = readRegular(originFile(c.path), 64 * 1024, &ok);
    if (!ok)
        return;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString record = utf8.decode(bytes);
    const qsizetype lineEnd = record.indexOf(QLatin1Char('\n'));
    if (utf8.hasError() || lineEnd < 0)
        return;
    const QString state = record.left(lineEnd);
    const QString origin = record.mid(lineEnd + 1);
    if (!isPlainLine(state) || !isPlainLine(origin) || (!origin.isEmpty() && !QDir::isAbsolutePath(origin)))
        return;
    c.originState = state;
    c.origin = origin;
}

QString identity(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The folder and the one above it ("kvsatzpult") are ours and the owner's alone, as the base directory
// rules ask: each folder on the way that is missing is made 0700, and one of ours that an earlier
// version made wider is narrowed. Folders above ours that are there are left as they are. Without
// create nothing is made. False, with the reason, when the folder is not there afterwards.
bool ensureFolder(const QString& dir, bool create, QString* errorText)
{
    const auto fail = [errorText](const QString& reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    QStringList way;
    for (QString path = QDir::cleanPath(dir);; path = QFileInfo(path).path()) {
        way.prepend(path);
        if (QFileInfo(path).path() == path)
            break;
    }
    for (const QString& path : std::as_const(way)) {
        const QByteArray name = QFile::encodeName(path);
        struct stat found = {};
        const auto notMade = [&](int code) {
            return fail(QStringLiteral("Ordner „%1“ nicht anlegbar: %2")
                            .arg(QDir::toNativeSeparators(path), FileCause::text(code, FileCause::Access::Writing)));
        };
        const auto noFolder = [&] {
            return fail(QStringLiteral("„%1“ ist kein Ordner").arg(QDir::toNativeSeparators(path)));
        };
        if (::stat(name.constData(), &found) == 0) {
            if (!S_ISDIR(found.st_mode))
                return noFolder();
            continue;
        }
        if (const int code = errno; code != ENOENT || !create)
            return notMade(code);
        if (::mkdir(name.constData(), 0700) == 0) {
            (void)::chmod(name.constData(), 0700); // a umask may have taken the owner's own rights
        } else if (const int code = errno; code != EEXIST) {
            return notMade(code);
        } else if (::stat(name.constData(), &found) != 0) {
            // Not made meanwhile by another program: a link to nothing holds the name.
            return notMade(errno);
        } else if (!S_ISDIR(found.st_mode)) {
            return noFolder();
        }
    }
    for (const QString& path : {QDir::cleanPath(dir), QFileInfo(QDir::cleanPath(dir)).path()}) {
        // Opened, checked and narrowed as one: not through a link, and not another user's folder.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat own = {};
        if (::fstat(fd, &own) == 0 && S_ISDIR(own.st_mode) && own.st_uid == ::geteuid() && (own.st_mode & 077) != 0)
            (void)::fchmod(fd, own.st_mode & 07700);
        ::close(fd);
    }
    return true;
}

// Narrows an open regular file of the folder to its owner, whatever an earlier version or a umask made it.
void narrowToOwner(int fd, const struct stat& found)
{
    if (S_ISREG(found.st_mode) && (found.st_mode & 0777) != 0600)
        (void)::fchmod(fd, 0600);
}

// Narrows a regular file (not a link) of the folder to its owner.
void makeOwnerOnly(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat found = {};
    if (::fstat(fd, &found) == 0)
        narrowToOwner(fd, found);
    ::close(fd);
}

// Whether the record at path holds these bytes already: then it is not written again, as that would
// cost a second flush to the disk for every copy. One that is wider than its owner is narrowed.
bool recordHolds(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat found = {};
    bool same = ::fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && found.st_size == bytes.size();
    QByteArray held(bytes.size(), Qt::Uninitialized);
    qsizetype got = 0;
    while (same && got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, size_t(held.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        same = n > 0;
        got += n > 0 ? n : 0;
    }
    same = same && held == bytes;
    if (same)
        narrowToOwner(fd, found);
    ::close(fd);
    return same;
}

// Names past these lengths are shortened in their middle, so a message breaks its lines between
// words and the beginning and the ending (".kvk") still show whose they are.
constexpr qsizetype kShownNames = 40;
constexpr qsizetype kShownFileName = 36;

QString shortened(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype head = (most - 1) / 2;
    qsizetype tail = most - 1 - head;
    // A character outside the basic plane is kept whole or left out whole.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

// Removes path when it is a regular file (not a link): what the program wrote there itself.
void removeOwn(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}
} // namespace

QString RecoveryCopies::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is invalid by the base directory rules and is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("kvsatzpult/recovery"));
}

QString RecoveryCopies::prepare(const QString& copy, const QString& origin, const QString& originState,
                                QString* errorText, RecoveryCopyLock* lock)
{
    const QString dir = folder();
    if (!ensureFolder(dir, true, errorText))
        return {};
    const QString path =
        copy.isEmpty() ? QDir(dir).filePath(QUuid::createUuid().toString(QUuid::Id128) + kCopySuffix) : copy;
    // Locked first: another program must never see the copy of a running window unlocked.
    if (int code = 0; lock && !lock->acquire(path, &code)) {
        if (errorText)
            *errorText =
                QStringLiteral("Sperrdatei nicht anlegbar: %1").arg(FileCause::text(code, FileCause::Access::Writing));
        return {};
    }
    const QByteArray record = (QString(originState).remove(QLatin1Char('\n')) + QLatin1Char('\n') + origin).toUtf8();
    // Written when it changes (the first copy, another document, another state of it), not with every copy.
    if (!recordHolds(originFile(path), record) &&
        !SafeSave::write(originFile(path), record, errorText, SafeSave::Access::OwnerOnly)) {
        // A new name that got no record leaves no lock file behind either.
        if (copy.isEmpty() && lock) {
            QFile::remove(RecoveryCopyLock::lockFile(path));
            lock->release();
        }
        return {};
    }
    return path;
}

bool RecoveryCopies::write(const QString& copy, const QByteArray& document, QString* errorText)
{
    return SafeSave::write(copy, document, errorText, SafeSave::Access::OwnerOnly);
}

bool RecoveryCopies::recordBlocked(const QString& copy)
{
    struct stat found = {};
    return !copy.isEmpty() && ::lstat(QFile::encodeName(originFile(copy)).constData(), &found) == 0 &&
           !S_ISREG(found.st_mode);
}

QList<RecoveryCopies::Copy> RecoveryCopies::list()
{
    // An earlier version's folder, wider than its owner, is narrowed before anything is read from it.
    if (!ensureFolder(folder(), false, nullptr))
        return {};
    const QDir dir(folder());
    QList<Copy> copies;
    QFileInfoList found = dir.entryInfoList({QStringLiteral("*") + kCopySuffix}, QDir::Files);
    std::sort(found.begin(), found.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& info : found) {
        Copy c{info.absoluteFilePath(), {}, {}};
        // Its window still runs and keeps it current; the copy and its leftovers are that program's.
        if (RecoveryCopyLock::isHeld(c.path))
            continue;
        SafeSave::removeLeftovers(c.path);
        SafeSave::removeLeftovers(originFile(c.path));
        readRecord(c);
        copies.append(c);
    }
    // A copy written twice for one document: the newer one is offered, an equal older one goes.
    QHash<QString, QList<QByteArray>> newer;
    for (qsizetype i = copies.size() - 1; i >= 0; --i) {
        if (copies[i].origin.isEmpty())
            continue;
        bool ok = false;
        const QByteArray bytes = readRegular(copies[i].path, kMaxCopyBytes, &ok);
        QList<QByteArray>& same = newer[identity(copies[i].origin)];
        if (ok && same.contains(bytes)) {
            RecoveryCopies::remove(copies[i].path);
            copies.removeAt(i);
        } else if (ok) {
            same.append(bytes);
        }
    }
    // A record whose copy was never written (the write failed, or the end came between the two).
    for (const QFileInfo& record : dir.entryInfoList({QStringLiteral("*") + kOriginSuffix}, QDir::Files))
        // A running window locks its copy before it writes the record: its copy may be just coming.
        if (const QString copy = copyFile(record.absoluteFilePath());
            !QFileInfo::exists(copy) && !RecoveryCopyLock::isHeld(copy))
            removeOwn(record.absoluteFilePath());
    return copies;
}

void RecoveryCopies::remove(const QString& copy, RecoveryCopyLock* own)
{
    if (copy.isEmpty())
        return;
    RecoveryCopyLock taken;
    RecoveryCopyLock* lock = own && own->holds(copy) ? own : &taken;
    // Held until the files are gone, so no other program takes the copy for an ended one meanwhile.
    if (!lock->acquire(copy))
        return;
    QFile::remove(copy);
    removeOwn(originFile(copy));
    QFile::remove(RecoveryCopyLock::lockFile(copy));
    lock->release();
}

QString RecoveryCopies::setAside(const QString& copy)
{
    QString aside = copy + kAsideSuffix;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = copy + kAsideSuffix + QString::number(n);
    if (!QFile::rename(copy, aside))
        return {};
    // An earlier version wrote copies as the umask said.
    makeOwnerOnly(aside);
    // The window that tried to read it let its lock go; nothing will lock that name again.
    if (!RecoveryCopyLock::isHeld(copy))
        QFile::remove(RecoveryCopyLock::lockFile(copy));
    const QString record = originFile(copy);
    if (QFileInfo(record).isFile() && QFile::rename(record, record + aside.mid(copy.size())))
        makeOwnerOnly(record + aside.mid(copy.size()));
    return aside;
}

QString RecoveryCopies::asideEnding(const QString& aside)
{
    const qsizetype at = aside.lastIndexOf(kCopySuffix + kAsideSuffix);
    return at < 0 ? QString() : aside.mid(at);
}

QString RecoveryCopies::describe(const QString& names, const QString& origin)
{
    const QString who = names.trimmed().isEmpty()
                            ? QStringLiteral("eines Schülers ohne Namen")
                            : QStringLiteral("von %1").arg(shortened(names.trimmed(), kShownNames));
    const QString where =
        origin.isEmpty()
            ? QStringLiteral("noch nie gesichert")
            : QStringLiteral("Schülerdokument „%1“").arg(shortened(QFileInfo(origin).fileName(), kShownFileName));
    return QStringLiteral("%1 (%2)").arg(who, where);
}

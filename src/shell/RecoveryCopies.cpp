#include "RecoveryCopies.h"

#include "RecoveryCopyLock.h"
#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace {
const QLatin1String kCopySuffix(".kvk");
const QLatin1String kOriginSuffix(".path");

QString originFile(const QString& copy)
{
    return copy.chopped(kCopySuffix.size()) + kOriginSuffix;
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
    if (!QDir().mkpath(dir)) {
        if (errorText)
            *errorText = QStringLiteral("Ordner %1 nicht anlegbar").arg(dir);
        return {};
    }
    const QString path =
        copy.isEmpty() ? QDir(dir).filePath(QUuid::createUuid().toString(QUuid::Id128) + kCopySuffix) : copy;
    // Locked first: another program must never see the copy of a running window unlocked.
    if (lock && !lock->acquire(path)) {
        if (errorText)
            *errorText = QStringLiteral("Sperrdatei %1 nicht anlegbar").arg(RecoveryCopyLock::lockFile(path));
        return {};
    }
    const QString record = QString(originState).remove(QLatin1Char('\n')) + QLatin1Char('\n') + origin;
    if (!SafeSave::write(originFile(path), record.toUtf8(), errorText)) {
        // A new name that got no record leaves no lock file behind either.
        if (copy.isEmpty() && lock) {
            QFile::remove(RecoveryCopyLock::lockFile(path));
            lock->release();
        }
        return {};
    }
    return path;
}

QList<RecoveryCopies::Copy> RecoveryCopies::list()
{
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
        QFile origin(originFile(c.path));
        if (origin.open(QIODevice::ReadOnly)) {
            const QString record = QString::fromUtf8(origin.read(64 * 1024));
            const qsizetype lineEnd = record.indexOf(QLatin1Char('\n'));
            c.originState = record.left(lineEnd);
            c.origin = lineEnd < 0 ? QString() : record.mid(lineEnd + 1);
        }
        copies.append(c);
    }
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
    QFile::remove(originFile(copy));
    QFile::remove(RecoveryCopyLock::lockFile(copy));
    lock->release();
}

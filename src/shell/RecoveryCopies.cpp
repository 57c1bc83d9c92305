#include "RecoveryCopies.h"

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
                                QString* errorText)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir)) {
        if (errorText)
            *errorText = QStringLiteral("Ordner %1 nicht anlegbar").arg(dir);
        return {};
    }
    const QString path =
        copy.isEmpty() ? QDir(dir).filePath(QUuid::createUuid().toString(QUuid::Id128) + kCopySuffix) : copy;
    const QString record = QString(originState).remove(QLatin1Char('\n')) + QLatin1Char('\n') + origin;
    if (!SafeSave::write(originFile(path), record.toUtf8(), errorText))
        return {};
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

void RecoveryCopies::remove(const QString& copy)
{
    if (copy.isEmpty())
        return;
    QFile::remove(copy);
    QFile::remove(originFile(copy));
}

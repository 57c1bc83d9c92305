#include "SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool SafeSave::write(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        if (errorText)
            *errorText = reason;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    // write() only fills a buffer: on a full disk the last write fails inside commit(), and Qt 6.4
    // renames the truncated temporary file over the good one all the same. Flush first.
    if (!file.flush())
        return fail(file.errorString());
    if (!file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

int SafeSave::removeLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString prefix = target.fileName() + QLatin1Char('.');
    int removed = 0;
    // Only QSaveFile's own pattern: the name, a dot and six letters or digits. Anything else is someone's file.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        bool ours = true;
        for (const QChar c : QStringView(name).sliced(prefix.size()))
            ours = ours && c.unicode() < 128 && c.isLetterOrNumber();
        if (ours && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

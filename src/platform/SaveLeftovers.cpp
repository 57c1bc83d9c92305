#include "SaveLeftovers.h"

#include <QDir>
#include <QFileInfo>

namespace SaveLeftovers {

int remove(const QString& filePath)
{
    const QFileInfo target(filePath);
    const QDir dir = target.absoluteDir();
    const QString prefix = target.fileName() + QLatin1Char('.');
    int removed = 0;
    // Only Qt's own pattern: the name, a dot and six letters or digits. Anything else is someone's file.
    const QStringList candidates = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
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

} // namespace SaveLeftovers

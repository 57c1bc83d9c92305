#include "SafeSave.h"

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

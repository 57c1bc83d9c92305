#pragma once
#include <QString>

class QFile;

// Files the teacher names are read only when they are regular files, after following links:
// opening a FIFO waits for a writer for ever, a device or socket is no document.
namespace RegularFile {

bool isRegular(const QString& path);

// Opens file (its name set) for reading when it is a regular file; a FIFO is never waited for.
// False, with the reason in German in errorText, otherwise.
bool openForReading(QFile& file, QString* errorText = nullptr);

// The reason for a read of an open file that failed.
QString readFailedText();

} // namespace RegularFile

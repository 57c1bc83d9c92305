#pragma once
#include <QByteArray>
#include <QString>

// The one way this program replaces a file: the new contents go to a temporary file beside it,
// which takes the old file's place only once every byte has reached the disk. A failure (a full
// disk, a write-protected folder) leaves the old file as it was.
namespace SafeSave {

// False, with the reason in errorText, when the file could not be replaced.
bool write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

// A save cut short by a crash or a kill leaves its temporary file ("<name>.XXXXXX") behind;
// whoever loads the file next removes such leftovers with this. Gives how many went.
int removeLeftovers(const QString& path);

} // namespace SafeSave

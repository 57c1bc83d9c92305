#pragma once
#include <QByteArray>
#include <QString>

// The one way this program replaces a file: the new contents go to a temporary file beside it,
// which takes the old file's place only once every byte has reached the disk. A failure (a full
// disk, a write-protected folder) leaves the old file as it was.
namespace SafeSave {

// False, with the reason in German in errorText, when the file could not be replaced.
bool write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

// A save cut short by a crash or a kill leaves its temporary file ("<name>.kvsave-XXXXXX") behind;
// whoever loads the file next removes such leftovers with this. Only that pattern goes: a
// teacher's "<name>.backup" is no leftover, nor the file of a save still running in another
// program on the same folder. Gives how many went.
int removeLeftovers(const QString& path);

// The part of a temporary file's name between the file's name and its random letters.
QString temporaryMarker();

} // namespace SafeSave

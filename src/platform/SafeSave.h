#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// The one way this program replaces a file: the new contents go to a temporary file beside it,
// which takes the old file's place only once every byte has reached the disk. A failure (a full
// disk, a write-protected folder) leaves the old file as it was.
namespace SafeSave {

// Who may read the new file: whom the old one let (a new file as the umask says), or its owner alone
// whatever the umask and the old file (files that hold pupils' ratings in a folder of ours).
enum class Access { AsBefore, OwnerOnly };

// False, with the reason in German in errorText, when the file could not be replaced.
bool write(const QString& path, const QByteArray& bytes, QString* errorText = nullptr,
           Access access = Access::AsBefore);

// A save cut short by a crash or a kill leaves its temporary file ("<name>.kvsave-XXXXXX", the name
// cut short where the whole would be too long) behind, beside the file a link names; whoever loads
// the file next removes such leftovers with this, given the path it opens. Only that pattern goes:
// a teacher's "<name>.backup" is no leftover, nor the file of a save still running in another
// program on the same folder. Gives how many went.
int removeLeftovers(const QString& path);

// The part of a temporary file's name between the file's name and its random letters.
QString temporaryMarker();

// For tests: the moments of a save in this process, so a test can act between two of them.
enum class Step {
    Made,    // the temporary file exists and is not yet locked
    Written, // every byte is on the disk, the rename is next
};
struct TestHooks
{
    // Called at each step with the temporary file's path (empty while the file has no name yet).
    std::function<void(Step, const QString&)> atStep;
    // Saves as on a file system that cannot make a file without a name.
    bool namedFromTheStart = false;
};
void setTestHooks(TestHooks hooks);

} // namespace SafeSave

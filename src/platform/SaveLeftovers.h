#pragma once
#include <QString>

// QSaveFile writes beside the file, into "<name>.XXXXXX", and renames that over the file at the
// end. A save cut short by a crash or a kill leaves the temporary file behind; the next load of
// the file clears it away.
namespace SaveLeftovers {

// Removes the temporary files of interrupted saves of filePath; gives how many went.
int remove(const QString& filePath);

} // namespace SaveLeftovers

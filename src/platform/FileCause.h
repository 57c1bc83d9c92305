#pragma once
#include <QString>

// Why a file could not be read or written, in the words a teacher can act on: the one table for
// every message that names a system cause.
namespace FileCause {

enum class Access { Reading, Writing };

// The cause for the system's error code (errno) met while reading or writing a file.
QString text(int code, Access access);

} // namespace FileCause

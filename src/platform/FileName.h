#pragma once
#include <QString>

// File names the program offers from what the teacher typed (a pupil's name, a job's name).
namespace FileName {

// text as one file name: a slash would name a folder, a NUL would end the name.
QString fromText(const QString& text);

} // namespace FileName

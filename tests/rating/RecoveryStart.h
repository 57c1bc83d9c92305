#pragma once
// The start the recovery tests make, in the test and in the child it signals: settings that open
// the library, and real rating windows for the copies the start offers back.
#include "App.h"
#include "HeadRatingWindow.h"
#include "PreferencesFile.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace RecoveryStart {

// Settings that open this library at the next start; false when they could not be written.
inline bool writeSettings(const QString& database)
{
    QFile prefs(QDir(PreferencesFile::folder()).filePath(PreferencesFile::currentFileName()));
    return QDir().mkpath(PreferencesFile::folder()) && prefs.open(QIODevice::WriteOnly) &&
           prefs.write("Version=10.0.3\nSentencesDBName=" + database.toUtf8() + "\n") > 0;
}

// Everything Event_Open needs to offer the recovery folder: the settings and the rating windows.
inline bool prepare(const QString& database)
{
    if (!writeSettings(database))
        return false;
    App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
    return true;
}

} // namespace RecoveryStart

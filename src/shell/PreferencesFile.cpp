/*
 * Finds the user's configuration folder, then loads and saves the preferences file there. load
 * clears leftovers from an interrupted save, reads the current file or else the previous
 * version's, and marks a first launch with an empty file. save formats the settings in memory
 * before it creates the folder and writes the file.
 */
#include "PreferencesFile.h"

#include "PreferencesClass.h"
#include "RegularFile.h"
#include "SafeSave.h"
#include "VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

QString PreferencesFile::location()
{
    QString path;
    if (QStandardPaths::isTestModeEnabled()) {
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    } else {
        // Qt would fall back to "/.config" without a home folder; we treat that as no folder at all.
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString home = qEnvironmentVariable("HOME");
        // A relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
        if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
            path = xdg;
        else if (!home.isEmpty())
            path = home + QStringLiteral("/.config");
    }
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString PreferencesFile::folder()
{
    const QString path = location();
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

namespace {
// The file a start reads: the current version's, else the previous one's.
QString fileToLoad(const QDir& dir)
{
    const QString path = dir.filePath(PreferencesFile::currentFileName());
    // When neither file exists, this still returns the previous version's path, and load places
    // its first-launch marker there.
    return QFileInfo::exists(path) ? path : dir.filePath(PreferencesFile::previousFileName());
}
} // namespace

PreferencesFile::Loaded PreferencesFile::load(const QString& folder) {
    Loaded result;
    result.prefs = std::make_unique<PreferencesClass>();
    if (folder.isEmpty())
        return result;

    const QDir dir(folder);
    // Leftovers are removed before a file is chosen, so a half-written save is never taken for the
    // settings.
    SafeSave::removeLeftovers(dir.filePath(currentFileName()));
    const QString path = fileToLoad(dir);
    // Example: in a folder holding no file, the path is the kv9 name, the flag is true and an
    // empty kv9 file is made. At the next start that file exists, so Read finds no line and the
    // defaults stay.
    result.firstLaunch = !QFileInfo::exists(path);
    if (result.firstLaunch) {
        // The empty file only records that the program has been started here before.
        QFile marker(path);
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
        return result;
    }

    QFile file(path);
    QString why;
    if (!RegularFile::openForReading(file, &why)) {
        result.problem = QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden (%2).")
                             .arg(QDir::toNativeSeparators(path), why);
        return result;
    }
    QTextStream in(&file);
    result.prefs->Read(in);
    return result;
}

bool PreferencesFile::loadsSettings(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QFile file(fileToLoad(QDir(folder)));
    // The size test tells the empty first-launch marker apart from a real settings file.
    return RegularFile::openForReading(file) && file.size() > 0;
}

bool PreferencesFile::save(const QString& folder, const PreferencesClass& prefs, const VersionInfo& version,
                           QString* errorText) {
    auto fail = [errorText](const QString& text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("Kein Ordner für die Einstellungen"));

    QByteArray bytes;
    {
        QTextStream out(&bytes);
        if (!prefs.Write(out, version))
            return fail(QStringLiteral("Die Einstellungen konnten nicht aufbereitet werden"));
    }

    // The folder is made only now, so a folder that cannot be made fails this save, not the start.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("der Ordner „%1“ kann nicht angelegt werden").arg(QDir::toNativeSeparators(folder)));

    QString reason;
    if (!SafeSave::write(QDir(folder).filePath(currentFileName()), bytes, &reason))
        return fail(reason);
    return true;
}

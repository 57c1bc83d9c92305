#pragma once
#include <QString>
#include <memory>

class PreferencesClass;
class VersionInfo;

// Where the preferences file lives and how it is loaded and replaced. Free of widgets, and every
// operation takes the folder, so tests point it at a temporary one.
class PreferencesFile {
  public:
    static QString currentFileName() { return QStringLiteral("de.ostrelin.kv10.prf"); }
    static QString previousFileName() { return QStringLiteral("de.ostrelin.kv9.prf"); }

    // Where the user's configuration folder is ($XDG_CONFIG_HOME, else ~/.config; QStandardPaths'
    // test folder in test mode), made or not. Empty only when there is none: no home folder.
    static QString location();
    // The same folder, created when missing. Empty when there is none or it cannot be created.
    static QString folder();

    struct Loaded {
        std::unique_ptr<PreferencesClass> prefs;
        bool firstLaunch = false;
        // Why a file that is there could not be read, naming it (German); the defaults are used then.
        QString problem;
    };
    // Reads the current file, else the previous version's; when neither exists this is the first
    // launch and an empty previous-version file marks it as seen. An empty folder gives defaults.
    // What an interrupted save left beside the current file is removed first.
    static Loaded load(const QString& folder);
    // Whether load would now take settings from a file in folder; false when it would start with the
    // defaults (no file, an empty one, or one that cannot be read).
    static bool loadsSettings(const QString& folder);

    // Replaces the current file atomically, creating the folder when missing. False (with the
    // reason in errorText) when it could not be written; the old file is then left as it was.
    static bool save(const QString& folder, const PreferencesClass& prefs, const VersionInfo& version,
                     QString* errorText = nullptr);
};

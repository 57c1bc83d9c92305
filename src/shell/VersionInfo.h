#pragma once
#include <QString>

// Version record of the running program or of a version text (the update check's pages).
class VersionInfo {
  public:
    // The running program's own version, from the build's version information.
    VersionInfo();
    // A version given as texts; the build number stays 0 in every record made this way.
    VersionInfo(const QString& longVersion, const QString& major, const QString& minor, const QString& bugFix,
                const QString& shortVersion);

    QString pShortVersion;
    QString pLongVersion;
    int pMajorVersion = 0;
    int pMinorVersion = 0;
    int pNonReleaseVersion = 0;
    int pBugFixVersion = 0;
};

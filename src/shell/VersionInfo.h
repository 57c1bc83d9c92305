#pragma once
#include <QString>

// Version record of the running program or of a version text.
class VersionInfo
{
public:
    QString pShortVersion;
    QString pLongVersion;
    int pMajorVersion = 0;
    int pMinorVersion = 0;
    int pNonReleaseVersion = 0;
    int pBugFixVersion = 0;
};

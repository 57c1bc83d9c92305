/*
 * Builds version records: the default constructor fills every field from the build's version
 * macros, and the text constructor converts the major, minor and bug-fix texts with legacy::Val.
 */
#include "VersionInfo.h"

#include "LegacyText.h"
#include "version_config.h"

// The long text is joined to KV_VERSION_STRING at compile time, so that macro must expand to a
// string literal.
VersionInfo::VersionInfo()
    : pShortVersion(QStringLiteral(KV_VERSION_STRING)),
      pLongVersion(QStringLiteral("KV Satzpult " KV_VERSION_STRING)), pMajorVersion(KV_VERSION_MAJOR),
      pMinorVersion(KV_VERSION_MINOR), pNonReleaseVersion(KV_BUILD_NUMBER),
      pBugFixVersion(KV_VERSION_BUGFIX) {}

VersionInfo::VersionInfo(const QString& longVersion, const QString& major, const QString& minor,
                         const QString& bugFix, const QString& shortVersion)
    : pShortVersion(shortVersion), pLongVersion(longVersion), pMajorVersion(legacy::Val(major)),
      pMinorVersion(legacy::Val(minor)), pBugFixVersion(legacy::Val(bugFix)) {}

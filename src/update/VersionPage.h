#pragma once
#include "VersionInfo.h"

#include <QString>
#include <QStringView>
#include <optional>

// What the maker's version page names: the newest version, the oldest one that may update to it,
// and where the newest one is downloaded. Unset or empty where the page names nothing.
struct VersionPage
{
    std::optional<VersionInfo> latest;
    std::optional<VersionInfo> updateFrom;
    QString downloadURL;
};

// Reading the version page and judging its answer. Plain functions over texts: no network, no
// window, so any page, however broken, can be fed straight in.
namespace INetSupport {

// The body of the page and in it the first <vtzlatest>, <vtzupdatefrom> and <url>, each taken
// unchanged; an empty element counts as missing. Never fails.
VersionPage readVersionPage(QStringView page);

// Field `index` (from 1) of text split at separator, as legacy::NthField gives it, without
// splitting the whole text (a page can be large).
QStringView fieldOf(QStringView text, QStringView separator, int index);

// The text after the first `open` up to the next `close`, the next `open` or the end, whichever
// comes first; empty when `open` does not occur.
QStringView cutElement(QStringView text, QStringView open, QStringView close);

// A version record from a version text: its first three "."-fields as numbers, the text itself
// as short and long version, build number 0.
VersionInfo versionFromText(const QString& text);

// Whether a version text starts with a number at all; "x.y" would otherwise read as 0.0.0.
bool hasVersionNumber(QStringView text);

// Orders two versions by major, minor and bug-fix number; the build number plays no part.
// Negative, 0 or positive as a is older than, equal to or newer than b.
int compareVersions(const VersionInfo& a, const VersionInfo& b);

// The download address the dialog may offer: trimmed, and only an https address with a host;
// anything else gives an empty text.
QString offeredDownloadURL(const QString& address);

// What the update dialog says for a check.
struct UpdateContent
{
    QString message;
    QString downloadURL; // empty: no Download button
};
UpdateContent updateContent(const VersionInfo& latest, const VersionInfo& updateFrom, const VersionInfo& current,
                            const QString& downloadURL);

} // namespace INetSupport

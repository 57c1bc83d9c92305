/*
 * Reads the maker's version page from plain text and decides what the update dialog says.
 * readVersionPage cuts out the body, then each element, with cutElement, which chains fieldOf
 * twice; versionFromText turns an element into a version record. updateContent compares latest,
 * updateFrom and current with compareVersions, and offers a download address only once
 * offeredDownloadURL accepts it.
 */
#include "VersionPage.h"

#include "LegacyText.h"
#include "MakerWeb.h"

#include <QUrl>
#include <tuple>

namespace INetSupport {

QStringView fieldOf(QStringView text, QStringView separator, int index)
{
    // An index below 1 or an empty separator gives an empty view; an empty separator would match
    // at every position.
    if (index < 1 || separator.isEmpty())
        return {};
    qsizetype start = 0;
    // Skips index-1 separators; e.g. "1.2.3" split at "." for index 3: start moves to 2, then to
    // 4, no further dot is found, so the field is "3".
    for (int i = 1; i < index; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return {};
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    // With no separator after start, the field runs to the end of text.
    return text.mid(start, end < 0 ? text.size() - start : end - start);
}

QStringView cutElement(QStringView text, QStringView open, QStringView close)
{
    // Field 2 at open runs from the first open to the next open; field 1 of that ends at close.
    // E.g. "<a>x</a>y<a>" gives "x".
    return fieldOf(fieldOf(text, open, 2), close, 1);
}

VersionInfo versionFromText(const QString& text)
{
    const QStringView dot(u".");
    // Blanks and line ends around a number are the page's layout, not part of the number.
    auto number = [&](int index) { return fieldOf(text, dot, index).trimmed().toString(); };
    return VersionInfo(text, number(1), number(2), number(3), text);
}

bool hasVersionNumber(QStringView text)
{
    const QStringView first = text.trimmed();
    return !first.isEmpty() && first.front() >= u'0' && first.front() <= u'9';
}

VersionPage readVersionPage(QStringView page)
{
    const QStringView body = cutElement(page, u"<body>", u"</body>");
    VersionPage result;
    const QStringView latest = cutElement(body, u"<vtzlatest>", u"</vtzlatest>");
    // An empty element leaves the optional unset.
    if (!latest.isEmpty())
        result.latest = versionFromText(latest.toString());
    const QStringView updateFrom = cutElement(body, u"<vtzupdatefrom>", u"</vtzupdatefrom>");
    if (!updateFrom.isEmpty())
        result.updateFrom = versionFromText(updateFrom.toString());
    result.downloadURL = cutElement(body, u"<url>", u"</url>").toString();
    return result;
}

int compareVersions(const VersionInfo& a, const VersionInfo& b)
{
    const auto key = [](const VersionInfo& v) {
        // Tuples compare in order: major decides first, then minor, then bug-fix; e.g. 1.2.0 is
        // older than 1.3.0.
        return std::make_tuple(v.pMajorVersion, v.pMinorVersion, v.pBugFixVersion);
    };
    if (key(a) < key(b))
        return -1;
    return key(a) == key(b) ? 0 : 1;
}

QString offeredDownloadURL(const QString& address)
{
    const QString trimmed = address.trimmed();
    // StrictMode rejects malformed addresses instead of repairing them; the trimmed text, not the
    // parsed URL, is what gets returned.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return trimmed;
}

UpdateContent updateContent(const VersionInfo& latest, const VersionInfo& updateFrom, const VersionInfo& current,
                            const QString& downloadURL)
{
    const QString& eol = legacy::EndOfLine();
    UpdateContent content;
    // Latest not newer than the running version: no update and no Download button.
    if (compareVersions(latest, current) <= 0) {
        content.message = QStringLiteral("Keine Aktualisierungen verfügbar.") + eol;
        return content;
    }
    content.message = QStringLiteral("Es steht eine aktualisierte Version zur Verfügung!") + eol;
    // The running version is older than the oldest that may update: the teacher must order, and no
    // download is offered.
    if (compareVersions(current, updateFrom) < 0) {
        content.message += QStringLiteral("Bestellen Sie Ihr Update über ") + MakerWeb::host();
        return content;
    }
    content.downloadURL = offeredDownloadURL(downloadURL);
    // An unusable address leaves only the "update available" line, with no button.
    if (content.downloadURL.isEmpty())
        return content;
    content.message +=
        QStringLiteral("Klicken Sie auf \"Download\" um die neueste Version auf Ihren Computer herunterzuladen.") +
        eol + QStringLiteral("Das Update ist für Sie kostenlos. ");
    return content;
}

} // namespace INetSupport

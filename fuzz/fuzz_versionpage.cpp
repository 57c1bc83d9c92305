// The version page reader against a plain reference: split the whole text at the separator and
// take the field, the way the old platform's NthField did.
#include "FuzzSupport.h"
#include "LegacyText.h"
#include "VersionPage.h"

namespace {

QString refField(const QString& text, const QString& separator, int index)
{
    if (index < 1 || separator.isEmpty())
        return {};
    const QStringList parts = text.split(separator);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

QString refCut(const QString& text, const QString& open, const QString& close)
{
    return refField(refField(text, open, 2), close, 1);
}

QString describe(const std::optional<VersionInfo>& v)
{
    if (!v)
        return QStringLiteral("<unset>");
    return QStringLiteral("%1|%2|%3.%4.%5.%6")
        .arg(v->pShortVersion, v->pLongVersion)
        .arg(v->pMajorVersion)
        .arg(v->pMinorVersion)
        .arg(v->pBugFixVersion)
        .arg(v->pNonReleaseVersion);
}

// The reference reading of one version element: "."-fields as numbers, blanks around them ignored.
QString refVersion(const QString& element)
{
    if (element.isEmpty())
        return QStringLiteral("<unset>");
    const auto number = [&](int i) { return legacy::Val(refField(element, QStringLiteral("."), i).trimmed()); };
    return QStringLiteral("%1|%2|%3.%4.%5.%6")
        .arg(element, element)
        .arg(number(1))
        .arg(number(2))
        .arg(number(3))
        .arg(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int flags = input.flags();
    // Most inputs are a page; some test the field cutter alone with their own separator.
    if (flags & 1) {
        const QString separator = input.text();
        const QString text = input.rest();
        const int index = (flags >> 1) % 8;
        fuzz::expectEqual("fieldOf", INetSupport::fieldOf(text, separator, index).toString(),
                          refField(text, separator, index));
        return 0;
    }
    const QString page = input.rest();
    const VersionPage read = INetSupport::readVersionPage(page);
    const QString body = refCut(page, QStringLiteral("<body>"), QStringLiteral("</body>"));
    fuzz::expectEqual("latest", describe(read.latest),
                      refVersion(refCut(body, QStringLiteral("<vtzlatest>"), QStringLiteral("</vtzlatest>"))));
    fuzz::expectEqual("update from", describe(read.updateFrom),
                      refVersion(refCut(body, QStringLiteral("<vtzupdatefrom>"), QStringLiteral("</vtzupdatefrom>"))));
    fuzz::expectEqual("url", read.downloadURL, refCut(body, QStringLiteral("<url>"), QStringLiteral("</url>")));

    // What the dialog would offer: never anything but an https address (any letter case, as URLs go).
    const QString offered = INetSupport::offeredDownloadURL(read.downloadURL);
    fuzz::expect("offered address is https",
                 offered.isEmpty() || offered.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive));
    if (read.latest && read.updateFrom) {
        const INetSupport::UpdateContent content =
            INetSupport::updateContent(*read.latest, *read.updateFrom, VersionInfo(), read.downloadURL);
        fuzz::expect("download only when offered", content.downloadURL.isEmpty() || content.downloadURL == offered);
    }
    return 0;
}

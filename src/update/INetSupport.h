#pragma once
#include "VersionInfo.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>

// Fetching the maker's version page. Free functions; nothing is kept between calls.
namespace INetSupport {

enum FetchResult {
    FetchOk = 0,
    FetchFailed = 1,  // the reason is in *failure, in German, for the teacher
    FetchAborted = 2, // the program quit meanwhile: nothing is to be shown
};

// The whole fetch may take this long, however slowly the server trickles its answer.
constexpr int kTimeLimitSeconds = 15;

// The address of the version page: https to the maker's server.
QUrl versionPageURL();

// Fetches url over https (anything else is refused) and reads the page. The event loop keeps
// running meanwhile. FetchOk only for a 2xx answer that names both a latest and an update-from
// version; then latest and updateFrom are set and downloadURL holds the page's <url> unchanged.
// On failure the three are left as they were.
int getLatestVersion(const QUrl& url, std::optional<VersionInfo>& latest, std::optional<VersionInfo>& updateFrom,
                     QString& downloadURL, QString* failure = nullptr);

// Tests only: a local TLS server in place of the maker's, the certificate it is trusted by, and a
// shorter time limit.
struct TestServer
{
    QString host;
    quint16 port = 0;
    QList<QSslCertificate> trustedCertificates;
    int timeLimitMs = kTimeLimitSeconds * 1000;
};
void setTestServer(std::optional<TestServer> server);

} // namespace INetSupport

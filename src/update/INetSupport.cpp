/*
 * Fetches the maker's version page over https and reads the latest version and the version to
 * update from, for the update check. versionPageURL gives the address, and getLatestVersion
 * fetches it while a local event loop waits for the reply. The wait ends on finish, on a time
 * limit or on a page above the size limit. The result is FetchOk, FetchFailed with a German
 * message for the teacher, or FetchAborted. setTestServer's value, shared by both functions, swaps
 * the host and port, adds certificates to trust and sets its own time limit in milliseconds.
 */
#include "INetSupport.h"

#include "MakerWeb.h"
#include "VersionPage.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace INetSupport {

namespace {

// Empty unless setTestServer gave a server; getLatestVersion reads it on every call, so it must be
// set before the check starts.
std::optional<TestServer> g_testServer;

// The version page is a few lines; anything far larger is not one, and is not held in memory.
constexpr qint64 kMaxPageBytes = 1024 * 1024;

QString unreachableText()
{
    return QStringLiteral("Der Server des Herstellers ist nicht erreichbar oder hat die Verbindung "
                          "abgebrochen. Bitte prüfen Sie die Internetverbindung und versuchen Sie es "
                          "später noch einmal.");
}

QString noVersionsText()
{
    return QStringLiteral("Die Versionsseite des Herstellers enthält keine gültigen Versionsangaben. "
                          "Bitte versuchen Sie es später noch einmal.");
}

// The certificate and redirect errors are named first. Otherwise any nonzero status outside 200 to
// 299 is reported with its number, so 404 gives the HTTP-status text. Status 0 means no HTTP
// answer arrived and gives the unreachable text.
QString errorText(QNetworkReply::NetworkError error, int status)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Die sichere Verbindung zum Server des Herstellers ist fehlgeschlagen: "
                              "Sein Zertifikat konnte nicht bestätigt werden. Es wurden keine Daten "
                              "übernommen.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Der Server des Herstellers hat auf eine andere, nicht sichere Adresse "
                              "umgeleitet. Die Verbindung wurde abgebrochen.");
    default:
        break;
    }
    if (status != 0 && (status < 200 || status > 299))
        return QStringLiteral("Der Server des Herstellers hat die Anfrage nicht beantwortet "
                              "(HTTP-Status %1). Bitte versuchen Sie es später noch einmal.")
            .arg(status);
    return unreachableText();
}

} // namespace

void setTestServer(std::optional<TestServer> server)
{
    g_testServer = std::move(server);
}

QUrl versionPageURL()
{
    QUrl url = MakerWeb::versionPage();
    if (g_testServer) {
        url.setHost(g_testServer->host);
        url.setPort(g_testServer->port);
    }
    return url;
}

int getLatestVersion(const QUrl& url, std::optional<VersionInfo>& latest, std::optional<VersionInfo>& updateFrom,
                     QString& downloadURL, QString* failure)
{
    auto fail = [failure](const QString& text) {
        if (failure)
            *failure = text;
        return FetchFailed;
    };
    // Checked before any request is made, so no connection is opened to a plain http or hostless
    // address.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return fail(QStringLiteral("Die Adresse der Versionsseite ist keine sichere https-Adresse."));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects stay on the same https server; one elsewhere, or to plain http, ends the check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // With no extra certificates the request keeps Qt's default SSL configuration.
    if (g_testServer && !g_testServer->trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(g_testServer->trustedCertificates);
        request.setSslConfiguration(ssl);
    }

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool finished = false;
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray page;
    QNetworkReply* reply = manager.get(request);
    // Collects the page as it arrives. Past 1048576 bytes it aborts, and tooLarge later keeps the
    // last readAll from growing the page further.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        page += reply->readAll();
        if (page.size() > kMaxPageBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // setTransferTimeout only limits a silence; a server trickling bytes must not hold us longer.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // A test server's limit is already in milliseconds; the default is kTimeLimitSeconds converted
    // to milliseconds.
    limit.start(g_testServer ? g_testServer->timeLimitMs : kTimeLimitSeconds * 1000);
    if (!finished)
        loop.exec();
    limit.stop();
    if (!finished) {
        // The program quit while we waited: its event loops end, and so does this check.
        reply->abort();
        delete reply;
        return FetchAborted;
    }
    // Picks up bytes that arrived after the last readyRead.
    if (!tooLarge)
        page += reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;

    // Tested before the error code, because the abort leaves an error of its own that would
    // otherwise give the generic unreachable text.
    if (timedOut)
        return fail(QStringLiteral("Der Server des Herstellers hat nicht innerhalb von %1 Sekunden "
                                   "geantwortet. Bitte versuchen Sie es später noch einmal.")
                        .arg(kTimeLimitSeconds));
    if (tooLarge)
        return fail(noVersionsText());
    if (error != QNetworkReply::NoError || status < 200 || status > 299)
        return fail(errorText(error, status));

    // Both versions must be present and carry a version number; otherwise the page counts as
    // having no valid versions.
    const VersionPage read = readVersionPage(QString::fromUtf8(page));
    if (!read.latest || !read.updateFrom || !hasVersionNumber(read.latest->pShortVersion) ||
        !hasVersionNumber(read.updateFrom->pShortVersion))
        return fail(noVersionsText());
    // The outputs are assigned only here, so a failed or aborted fetch leaves the caller's values
    // as they were.
    latest = read.latest;
    updateFrom = read.updateFrom;
    downloadURL = read.downloadURL;
    return FetchOk;
}

} // namespace INetSupport

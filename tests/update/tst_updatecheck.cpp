/*
 * Tests the update check against the local TLS server. INetSupport::setTestServer points the
 * version page at the server and trusts its CA, with a time limit. Low-level cases call
 * INetSupport::getLatestVersion directly and compare its result, failure text and outputs against
 * per-path scripted answers. The App cases run the whole flow through
 * App::setUpdateCheck(&UpdateCheck::run), with FakePlatformServices recording opened URLs and
 * shown messages. init() resets requests, replies and trust before each case. cleanup() undoes the
 * hooks, deletes leftover dialogs and waits until the server has no open connection.
 */
#include "App.h"
#include "FakePlatformServices.h"
#include "INetSupport.h"
#include "Menu.h"
#include "TlsTestServer.h"
#include "UpdateCheck.h"
#include "UpdateCheckDialog.h"
#include "VersionInfo.h"
#include "VersionPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {
const QByteArray kPath = "/products/korven/versioninfo_10_mac.php";
// A valid version page: latest 10.1.0, update allowed from 10.0.0, with an https download address.
const QByteArray kPage = "<html><head><title>KV</title></head><body>\n<vtzlatest>10.1.0</vtzlatest>\n"
                         "<vtzupdatefrom>10.0.0</vtzupdatefrom>\n<url>https://www.ostrelin.de/dl/kv.dmg</url>\n"
                         "</body></html>";
using Mode = TlsTestServer::Mode;

// Every top-level UpdateCheckDialog, so tests can check that none is shown and cleanup() can
// delete them.
QList<UpdateCheckDialog*> updateDialogs()
{
    QList<UpdateCheckDialog*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<UpdateCheckDialog*>(w))
            found.append(dialog);
    return found;
}
} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fetch_data();
    void fetch();
    void timeLimitIsTotal();
    void untrustedCertificate();
    void plainHttpRefused();
    void menuCheckShowsDialogOnce();
    void failureIsSaidNotShownAsVersions();
    void quitDuringCheckEndsIt();

private:
    int fetch(QString* failure, std::optional<VersionInfo>* latest = nullptr,
              std::optional<VersionInfo>* updateFrom = nullptr, QString* url = nullptr);
    void trustServer(int timeLimitMs = 5000);
    QByteArray address(const QByteArray& scheme, const QByteArray& host, const QByteArray& path) const;
    TlsTestServer* m_server = nullptr;
};

void TestUpdateCheck::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QSslSocket::supportsSsl());
    // One server with one set of certificates serves every case; it is never deleted before the
    // process ends.
    m_server = new TlsTestServer;
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void TestUpdateCheck::init()
{
    m_server->requests.clear();
    m_server->setReply({Mode::Answer, TlsTestServer::http(200, kPage)});
    // The default time limit is 5000 ms; timeLimitIsTotal shortens it.
    trustServer();
}

void TestUpdateCheck::cleanup()
{
    INetSupport::setTestServer(std::nullopt);
    App::setUpdateCheck({});
    qDeleteAll(updateDialogs());
    // Let the server side of finished connections wind down before the next case.
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void TestUpdateCheck::trustServer(int timeLimitMs)
{
    INetSupport::setTestServer(INetSupport::TestServer{
        QStringLiteral("localhost"), m_server->port(), {m_server->caCertificate()}, timeLimitMs});
}

QByteArray TestUpdateCheck::address(const QByteArray& scheme, const QByteArray& host, const QByteArray& path) const
{
    return scheme + "://" + host + ":" + QByteArray::number(m_server->port()) + path;
}

int TestUpdateCheck::fetch(QString* failure, std::optional<VersionInfo>* latest, std::optional<VersionInfo>* updateFrom,
                           QString* url)
{
    std::optional<VersionInfo> l, u;
    // A marker value: a failed fetch must leave the URL output untouched, which fetch() checks
    // against "vorher".
    QString d = QStringLiteral("vorher");
    const int result = INetSupport::getLatestVersion(INetSupport::versionPageURL(), l, u, d, failure);
    if (latest)
        *latest = l;
    if (updateFrom)
        *updateFrom = u;
    if (url)
        *url = d;
    return result;
}

void TestUpdateCheck::fetch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("answer");
    // Each row's failure text only has to be contained in the reported message; requests is how
    // many request lines the server must see.
    QTest::addColumn<QString>("failure"); // empty: the check succeeds with 10.1.0 / 10.0.0
    QTest::addColumn<int>("requests");

    const QString status = QStringLiteral("HTTP-Status %1");
    const QString insecure = QStringLiteral("nicht sichere Adresse");
    const QString broken = QStringLiteral("hat die Verbindung abgebrochen");
    const QString noVersions = QStringLiteral("keine gültigen Versionsangaben");
    QTest::newRow("success") << int(Mode::Answer) << TlsTestServer::http(200, kPage) << "" << 1;
    // The answer without "</body>" still yields both versions.
    QTest::newRow("body end missing") << int(Mode::Answer)
                                      << TlsTestServer::http(200, kPage.left(kPage.indexOf("</body>"))) << "" << 1;
    QTest::newRow("status 404") << int(Mode::Answer) << TlsTestServer::http(404, kPage) << status.arg(404) << 1;
    QTest::newRow("status 500") << int(Mode::Answer) << TlsTestServer::http(500, kPage) << status.arg(500) << 1;
    QTest::newRow("status 204, empty") << int(Mode::Answer) << TlsTestServer::http(204, "") << noVersions << 1;
    // Truncate sends half the answer: the headers and part of kPage plus 4000 padding spaces.
    QTest::newRow("truncated body") << int(Mode::Truncate) << TlsTestServer::http(200, kPage + QByteArray(4000, ' '))
                                    << broken << 1;
    QTest::newRow("redirect to http") << int(Mode::Answer)
                                      << TlsTestServer::http(
                                             302, "", "Location: " + address("http", "localhost", kPath) + "\r\n")
                                      << insecure << 1;
    QTest::newRow("redirect to another host")
        << int(Mode::Answer)
        << TlsTestServer::http(302, "", "Location: " + address("https", "127.0.0.1", kPath) + "\r\n") << insecure << 1;
    // A relative redirect to "/neu" on the same host is followed, so two requests arrive, and
    // "/neu" answers with kPage in fetch().
    QTest::newRow("redirect on the same server")
        << int(Mode::Answer) << TlsTestServer::http(301, "", "Location: /neu\r\n") << "" << 2;
    QTest::newRow("no update-from") << int(Mode::Answer)
                                    << TlsTestServer::http(
                                           200,
                                           "<body><vtzlatest>10.1.0</vtzlatest><vtzupdatefrom></vtzupdatefrom></body>")
                                    << noVersions << 1;
    QTest::newRow("versions without numbers")
        << int(Mode::Answer)
        << TlsTestServer::http(200, "<body><vtzlatest>x.y</vtzlatest><vtzupdatefrom>1.0</vtzupdatefrom></body>")
        << noVersions << 1;
    QTest::newRow("error page") << int(Mode::Answer) << TlsTestServer::http(200, "<html><body>Wartung</body></html>")
                                << noVersions << 1;
    QByteArray binary;
    // Because 197 is odd, i*197+3 mod 256 runs through all 256 byte values every 256 steps, so the
    // 70000 bytes contain every value.
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 197 + 3) % 256));
    QTest::newRow("binary bytes") << int(Mode::Answer) << TlsTestServer::http(200, binary) << noVersions << 1;
    // 10 << 20 is 10485760 dots after an unclosed "<vtzlatest>1".
    QTest::newRow("10 MB page") << int(Mode::Answer)
                                << TlsTestServer::http(200, "<body><vtzlatest>1" + QByteArray(10 << 20, '.'))
                                << noVersions << 1;
}

void TestUpdateCheck::fetch()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    QFETCH(int, requests);
    m_server->setReply(kPath, {Mode(mode), answer});
    // Serves the target of the same-server redirect row; other rows never ask for it.
    m_server->setReply("/neu", {Mode::Answer, TlsTestServer::http(200, kPage)});
    QString said;
    std::optional<VersionInfo> latest, updateFrom;
    QString url;
    const int result = fetch(&said, &latest, &updateFrom, &url);
    QCOMPARE(m_server->requests.size(), requests);
    QVERIFY(m_server->requests.first().startsWith("GET " + kPath + " HTTP/1.1"));
    if (failure.isEmpty()) {
        QCOMPARE(result, int(INetSupport::FetchOk));
        QVERIFY(latest && updateFrom);
        QCOMPARE(latest->pShortVersion, QStringLiteral("10.1.0"));
        QCOMPARE(updateFrom->pShortVersion, QStringLiteral("10.0.0"));
        QCOMPARE(url, QStringLiteral("https://www.ostrelin.de/dl/kv.dmg"));
        return;
    }
    QCOMPARE(result, int(INetSupport::FetchFailed));
    QVERIFY2(said.contains(failure), qPrintable(said));
    // Nothing half-read comes back.
    QVERIFY(!latest && !updateFrom);
    QCOMPARE(url, QStringLiteral("vorher"));
}

void TestUpdateCheck::timeLimitIsTotal()
{
    // A byte every 100 ms never lets an idle time-out fire; the whole fetch still ends in time.
    trustServer(700);
    // With no path set per case, every path trickles.
    m_server->setReply({Mode::Trickle, {}});
    QElapsedTimer clock;
    clock.start();
    QString said;
    QCOMPARE(fetch(&said), int(INetSupport::FetchFailed));
    // At least the 700 ms limit, less a margin, has passed, and far less than a stalled read would
    // take.
    QVERIFY2(clock.elapsed() >= 650 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(said.contains(QStringLiteral("nicht innerhalb von 15 Sekunden")), qPrintable(said));
}

void TestUpdateCheck::untrustedCertificate()
{
    // An empty CA list trusts nothing, so the handshake fails before any request line reaches the
    // server.
    INetSupport::setTestServer(INetSupport::TestServer{QStringLiteral("localhost"), m_server->port(), {}, 5000});
    QString said;
    QCOMPARE(fetch(&said), int(INetSupport::FetchFailed));
    QVERIFY2(said.contains(QStringLiteral("Zertifikat")), qPrintable(said));
    QVERIFY(m_server->requests.isEmpty());
}

void TestUpdateCheck::plainHttpRefused()
{
    std::optional<VersionInfo> latest, updateFrom;
    QString url, said;
    // Each non-https scheme is refused before any connection, so the server sees no request at
    // all.
    for (const QByteArray& scheme : {QByteArray("http"), QByteArray("file"), QByteArray("ftp")}) {
        const QUrl plain(QString::fromLatin1(address(scheme, "localhost", kPath)));
        QCOMPARE(INetSupport::getLatestVersion(plain, latest, updateFrom, url, &said), int(INetSupport::FetchFailed));
        QVERIFY2(said.contains(QStringLiteral("https")), qPrintable(said));
    }
    QVERIFY(m_server->requests.isEmpty());
    // The program's own address is https to the maker's server.
    INetSupport::setTestServer(std::nullopt);
    QCOMPARE(INetSupport::versionPageURL().toString(),
             QStringLiteral("https://www.ostrelin.de/products/korven/versioninfo_10_mac.php"));
}

void TestUpdateCheck::menuCheckShowsDialogOnce()
{
    FakePlatformServices fake;
    App app;
    app.pVersionInfo = std::make_unique<VersionInfo>(INetSupport::versionFromText(QStringLiteral("10.0.3")));
    App::setUpdateCheck(&UpdateCheck::run);
    Menu::instance();
    // The answer comes after 300 ms, so the timer at 100 ms fires while the check is still
    // running.
    m_server->setReply(kPath, {Mode::Delay, TlsTestServer::http(200, kPage)});

    bool itemDisabledMeanwhile = false;
    QTimer::singleShot(100, this, [&] {
        app.Event_EnableMenuItems();
        itemDisabledMeanwhile = !Menu::Search4UpdatesItem()->isEnabled() && app.isUpdateCheckRunning();
        app.Search4Updates(); // a second check while the first runs does nothing
    });
    QString shownLatest, shownMessage, shownRunning;
    bool modal = false;
    // Polls every 20 ms until the modal dialog appears, reads its labels, then clicks Download and
    // Close. The std::function is captured by reference so it can reschedule itself.
    std::function<void()> closeWhenShown = [&] {
        auto* dialog = qobject_cast<UpdateCheckDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(20, this, closeWhenShown);
            return;
        }
        modal = dialog->isModal();
        shownRunning = dialog->findChild<QLabel*>(QStringLiteral("AppVersionText"))->text();
        shownLatest = dialog->findChild<QLabel*>(QStringLiteral("LatestVersionText"))->text();
        shownMessage = dialog->findChild<QLabel*>(QStringLiteral("MessageText"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("DownloadButton"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("CloseWindowButton"))->click();
    };
    QTimer::singleShot(0, this, closeWhenShown);
    // All the timers above fire before this returns, since no event loop runs between it and the
    // checks below.
    app.runMenuHandler(QStringLiteral("Search4UpdatesItem"));

    QVERIFY(itemDisabledMeanwhile);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(modal);
    QCOMPARE(shownRunning, QStringLiteral("10.0.3"));
    QCOMPARE(shownLatest, QStringLiteral("10.1.0"));
    QVERIFY2(shownMessage.startsWith(QStringLiteral("Es steht eine aktualisierte Version zur Verfügung!")),
             qPrintable(shownMessage));
    // The Download click opened the page's URL through the fake, and no message box was shown.
    QCOMPARE(fake.openedUrls, QStringList{QStringLiteral("https://www.ostrelin.de/dl/kv.dmg")});
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(!app.isUpdateCheckRunning());
    app.Event_EnableMenuItems();
    QVERIFY(Menu::Search4UpdatesItem()->isEnabled());
}

void TestUpdateCheck::failureIsSaidNotShownAsVersions()
{
    FakePlatformServices fake;
    App app;
    app.pVersionInfo = std::make_unique<VersionInfo>();
    App::setUpdateCheck(&UpdateCheck::run);
    m_server->setReply(kPath, {Mode::Answer, TlsTestServer::http(503, kPage)});
    // Returns only after the check has ended, since the message is checked right after.
    app.Search4Updates();
    QCOMPARE(fake.shown.size(), 1);
    // A failed check reports one message box with the server's status and opens no update dialog.
    QCOMPARE(fake.shown.first().kind, QStringLiteral("ok"));
    QCOMPARE(fake.shown.first().header, QStringLiteral("Keine Auskunft über Aktualisierungen"));
    QVERIFY2(fake.shown.first().text.contains(QStringLiteral("HTTP-Status 503")), qPrintable(fake.shown.first().text));
    QVERIFY(updateDialogs().isEmpty());
}

void TestUpdateCheck::quitDuringCheckEndsIt()
{
    // The teacher quits while the server keeps silent: the check ends at once, shows nothing, and
    // the program's event loop ends as asked.
    FakePlatformServices fake;
    App app;
    app.pVersionInfo = std::make_unique<VersionInfo>();
    App::setUpdateCheck(&UpdateCheck::run);
    m_server->setReply(kPath, {Mode::Hang, {}});
    bool checkReturned = false;
    // The check starts from inside the application's event loop, as a menu command would.
    QTimer::singleShot(0, &app, [&] {
        app.Search4Updates();
        checkReturned = true;
    });
    // Quits while the server still holds the request unanswered.
    QTimer::singleShot(300, &app, [&] { app.quitApplication(0); });
    QElapsedTimer clock;
    clock.start();
    const int status = QApplication::exec();
    QCOMPARE(status, 0);
    QVERIFY(checkReturned);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(fake.shown.isEmpty());
    QVERIFY(updateDialogs().isEmpty());
    QCOMPARE(m_server->requests.size(), 1);
    // The client must also have closed its end, so the server's socket disconnects.
    QTRY_COMPARE(m_server->openConnections(), 0);
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"

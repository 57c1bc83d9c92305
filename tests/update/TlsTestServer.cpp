#include "TlsTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {
// Runs openssl in the folder and waits up to 30 s. A time-out, a crash or a nonzero exit code all
// count as failure, and *error then names the arguments, Qt's process error and openssl's stderr.
bool runOpenssl(const QString& folder, const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2%3")
                     .arg(arguments.join(u' '), openssl.errorString(),
                          QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

// An unreadable file gives an empty array, which makes the certificate or key built from it null,
// so start() reports "certificates not readable".
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TlsTestServer::TlsTestServer()
{
    // Until setReply() is called, every path gets a 404 page.
    m_default.bytes = http(404, "nicht da");
}

bool TlsTestServer::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = m_dir.path();
    // The same EC P-256 key options, unencrypted (-nodes), are used for both the CA key and the
    // server key.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(d + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n") < 0) {
        *error = QStringLiteral("cannot write server.ext");
        return false;
    }
    ext.close();
    // Three steps in order: a self-signed CA, a key and signing request for CN=localhost, then the
    // CA signs that request with server.ext. The || stops at the first failure and leaves that
    // step's error in *error.
    if (!runOpenssl(d,
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                    QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=KV Satzpult Test CA"),
                                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    error) ||
        !runOpenssl(d,
                    QStringList{QStringLiteral("req")} + ecKey +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                    QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=localhost")},
                    error) ||
        !runOpenssl(d,
                    {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                     QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                     QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                     QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                    error))
        return false;

    m_ca = QSslCertificate(readFile(d + QStringLiteral("/ca.crt")), QSsl::Pem);
    const QSslCertificate serverCertificate(readFile(d + QStringLiteral("/server.crt")), QSsl::Pem);
    const QSslKey key(readFile(d + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
    if (m_ca.isNull() || serverCertificate.isNull() || key.isNull()) {
        *error = QStringLiteral("certificates not readable");
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(serverCertificate);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate; only the client checks the server.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // Drains every pending connection each time the signal fires, since more than one can be
    // waiting.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(static_cast<QSslSocket*>(socket));
    });
    // Listens on any free port of the loopback address; port() reports which one.
    if (!m_server.listen(QHostAddress::LocalHost)) {
        *error = m_server.errorString();
        return false;
    }
    return true;
}

quint16 TlsTestServer::port() const
{
    return m_server.serverPort();
}

int TlsTestServer::openConnections() const
{
    int open = 0;
    for (const QPointer<QSslSocket>& socket : m_sockets)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

QByteArray TlsTestServer::http(int status, const QByteArray& body, const QByteArray& extraHeaders)
{
    // The reason phrase is always "Status", and Connection: close tells the client that each
    // connection carries one answer. For example, http(404, "nicht da") gives a Content-Length of
    // 8.
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Status\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void TlsTestServer::serve(QSslSocket* socket)
{
    // The socket is reparented to the server so it lives as long as the server at most. The
    // QPointer in m_sockets turns null once deleteLater removes it after the disconnect.
    m_sockets.append(socket);
    socket->setParent(this);
    // Heap buffer shared by the lambdas below; it is freed when the socket is destroyed.
    auto* received = new QByteArray;
    connect(socket, &QObject::destroyed, this, [received] { delete received; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, this, [this, socket, received] {
        // Only the first complete header is answered. Data arriving after "\r\n\r\n" was already
        // seen is appended and ignored. A request split as "GET / HTTP/1.1\r\nHost" and ":
        // x\r\n\r\n" returns on the first read and is answered on the second.
        const bool hadRequest = received->contains("\r\n\r\n");
        *received += socket->readAll();
        if (hadRequest || !received->contains("\r\n\r\n"))
            return;
        const QByteArray line = received->left(received->indexOf("\r\n"));
        requests.append(line);
        // The second space-separated field of the request line, e.g. "/neu" from "GET /neu
        // HTTP/1.1". A line without a space gives an empty path, which falls back to the default
        // reply.
        const QByteArray path = line.split(' ').value(1);
        const Reply reply = m_byPath.value(path, m_default);
        switch (reply.mode) {
        case Mode::Answer:
            socket->write(reply.bytes);
            socket->disconnectFromHost();
            break;
        case Mode::Hang:
            break;
        case Mode::Delay:
            // The timer is parented to the socket, so it is dropped if the client goes away first.
            QTimer::singleShot(300, socket, [socket, reply] {
                socket->write(reply.bytes);
                socket->disconnectFromHost();
            });
            break;
        case Mode::Truncate:
            // Sends only the first half of the answer, so the client gets fewer body bytes than
            // Content-Length announces.
            socket->write(reply.bytes.left(reply.bytes.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            break;
        case Mode::Trickle: {
            // Announces 100000 body bytes and then writes one dot every 100 ms without end. The
            // timer is the socket's child and stops when the socket is deleted.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<body>");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("."); });
            timer->start(100);
            break;
        }
        }
    });
}

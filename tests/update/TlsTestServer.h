#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

class QSslSocket;

// A local HTTPS server for the update check's tests: a CA and a server certificate for
// "localhost" made with openssl at test time, and scripted answers per request path.
class TlsTestServer final : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Answer,   // sends the answer and closes
        Hang,     // reads the request and never answers
        Trickle,  // sends headers of a long body, then one byte every 100 ms
        Truncate, // promises a longer body than it sends, then closes
        Delay,    // sends the answer after 300 ms
    };
    struct Reply
    {
        Mode mode = Mode::Answer;
        QByteArray bytes; // the whole HTTP answer (headers and body)
    };

    TlsTestServer();
    // Makes the certificates and listens on 127.0.0.1; false with *error on failure.
    bool start(QString* error);
    quint16 port() const;
    QSslCertificate caCertificate() const { return m_ca; }

    // The answer for every path (dropping those set per path), or for one path ("/products/...").
    void setReply(const Reply& reply)
    {
        m_default = reply;
        m_byPath.clear();
    }
    void setReply(const QByteArray& path, const Reply& reply) { m_byPath.insert(path, reply); }

    // Request lines received ("GET /path HTTP/1.1"), and connections still open.
    QList<QByteArray> requests;
    int openConnections() const;

    static QByteArray http(int status, const QByteArray& body, const QByteArray& extraHeaders = {});

private:
    void serve(QSslSocket* socket);
    QTemporaryDir m_dir;
    QSslServer m_server;
    QSslCertificate m_ca;
    Reply m_default;
    QHash<QByteArray, Reply> m_byPath;
    QList<QPointer<QSslSocket>> m_sockets;
};

#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <sys/socket.h>

namespace {
constexpr int kTimeoutMs = 2000;
// A running program answers at once, even while a dialog of its own waits; one that is stopped never does.
constexpr int kAnswerMs = 3000;
constexpr char kConfirmation = 'k';

// Whether the start at the other end still waits for our answer: one that gave up has closed its end.
bool peerStillWaiting(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return false;
    char byte = 0;
    const ssize_t got = ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}
} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), m_serverName(serverName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    // The runtime folder is the user's own (0700); without it Qt's temp folder, named per user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("kvsatzpult.socket"));
    return QStringLiteral("kvsatzpult-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTimeoutMs))
        return HandOver::NoneRunning;
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    // One path per line; a file name cannot hold a line end that a file manager would hand us.
    QByteArray message = absolute.join(QLatin1Char('\n')).toUtf8();
    message.append('\0');
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        socket.abort();
        return HandOver::NoAnswer;
    }
    // Written is not taken: a stopped program's socket accepts the paths and never reads them.
    const QDeadlineTimer deadline(kAnswerMs);
    QByteArray answer;
    while (answer.isEmpty() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer = socket.read(1);
    // Closed unanswered: the running program sees that and leaves the paths alone when it wakes.
    socket.abort();
    return answer == QByteArray(1, kConfirmation) ? HandOver::Confirmed : HandOver::NoAnswer;
}

QString SingleInstance::noAnswerText(const QStringList& paths)
{
    QString text = QStringLiteral("Das bereits laufende KV Satzpult antwortet nicht.");
    QStringList names;
    for (const QString& path : paths)
        names.append(QStringLiteral("„%1“").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    if (names.size() == 1)
        text += QStringLiteral(" Das Schülerdokument %1 wurde nicht geöffnet.").arg(names.first());
    else if (!names.isEmpty())
        text += QStringLiteral(" Die Schülerdokumente %1 wurden nicht geöffnet.").arg(names.join(QStringLiteral(", ")));
    text += QStringLiteral(" Wenn es nicht wieder reagiert, beenden Sie es und starten Sie KV Satzpult erneut.");
    return text;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left behind by a crashed run: nobody answered handOver, so it is stale.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto deliver = [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf('\0');
                if (end < 0)
                    return;
                const QString text = QString::fromUtf8(buffer->left(end));
                buffer->clear();
                // A start that gave up waiting has told the teacher that nothing opened: so it stays.
                const bool answered = peerStillWaiting(socket);
                if (answered) {
                    socket->write(&kConfirmation, 1);
                    socket->flush();
                }
                socket->disconnectFromServer();
                socket->deleteLater();
                if (answered)
                    emit pathsReceived(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
            };
            connect(socket, &QLocalSocket::readyRead, this, deliver);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

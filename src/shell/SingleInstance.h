#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running program per user: a second start hands its document paths to the first over a
// local socket and ends. The running one receives them through pathsReceived.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    // serverName: the socket's name; the default is one per user in the runtime folder.
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    enum class HandOver {
        NoneRunning, // nobody listens: this start is the running program
        Confirmed,   // the running program took the paths and said so
        NoAnswer,    // one listens but did not answer in time (stopped, hung): it will not act on them
    };
    // Hands paths (made absolute) to a running instance and waits a few seconds for its answer.
    HandOver handOver(const QStringList& paths);
    // What a start whose hand-over went unanswered tells the teacher (German), naming the documents.
    static QString noAnswerText(const QStringList& paths);
    // Starts listening for later starts; false when the socket cannot be made.
    bool listen();

  signals:
    // Paths a later start handed over; empty when it was started without documents.
    void pathsReceived(const QStringList& paths);

  private:
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

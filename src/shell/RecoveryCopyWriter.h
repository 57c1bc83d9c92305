#pragma once
#include "RecoveryCopyLock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// Keeps one window's recovery copy (RecoveryCopies) current. The copy a few seconds after a change
// is written on a worker thread shared by all windows, so a slow disk never holds up a key: the
// window hands over a snapshot of the pupil and goes on. One write at a time, in the order handed
// over; a snapshot still waiting when a newer one comes is dropped. The write at a quit and the
// removal of the copy run on the calling thread, after the write in flight, so neither is undone
// by an older snapshot.
class RecoveryCopyWriter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryCopyWriter)
public:
    // What the copy holds: the pupil document and the record beside it.
    struct Snapshot
    {
        QByteArray document;
        QString origin;      // the window's own document, empty when it had none
        QString originState; // what the window had read or written of origin
    };

    explicit RecoveryCopyWriter(QObject* parent = nullptr);
    // Drops a snapshot still waiting and waits for this writer's write in flight.
    ~RecoveryCopyWriter() override;

    // Written on the worker thread; a failure comes back through failed().
    void writeLater(Snapshot snapshot);
    // Written here, after the write in flight; false with the reason in errorText.
    bool writeNow(Snapshot snapshot, QString* errorText);
    // The copy and its record and lock go, after the write in flight; nothing waiting is written.
    void remove();
    // Takes over a copy an earlier run left: locked by this writer from now on. False when another
    // program holds it.
    bool adopt(const QString& copy);
    // Lets an adopted copy go without touching it (it could not be read).
    void forget();

signals:
    // A write on the worker thread failed; cause in German. Emitted on the writer's own thread.
    void failed(const QString& cause);

private:
    friend class RecoveryCopyWorker;
    // Brings the copy to snapshot; false, with the reason, when it could not.
    bool apply(const Snapshot& snapshot, QString* errorText);

    // Touched by the worker only while it writes this writer's snapshot; the writer's own thread
    // waits for that write before it touches them.
    QString m_copy;          // this window's copy in the recovery folder, if it wrote or took one
    RecoveryCopyLock m_lock; // held on m_copy while the window lives
    // The snapshot waiting for the worker; guarded by the worker's queue.
    std::optional<Snapshot> m_waiting;
};

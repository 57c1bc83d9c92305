#pragma once
// A tiny tmpfs the test mounts (tests run as root) and can fill to the last byte, so the next
// write meets a full disk as on a teacher's full volume. Unmounted when it goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    explicit SmallDisk(const QString& size = QStringLiteral("512k"))
    {
        if (!m_dir.isValid())
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!m_mounted)
            m_why = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why mounting was refused (no root, no mount in this container).
    QString refusal() const { return QStringLiteral("a tmpfs could not be mounted: ") + m_why; }
    QString filePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // As a write-protected stick: every later write is refused.
    bool remountReadOnly()
    {
        return m_mounted
            && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"),
                                                           m_dir.path()}) == 0;
    }

    // As a stick pulled while mounted: gone at once, its mount folder left behind, empty.
    bool pull()
    {
        if (!m_mounted || QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()}) != 0)
            return false;
        m_mounted = false;
        return true;
    }

    // Writes a filler file until the disk takes no more.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) > 0) {
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

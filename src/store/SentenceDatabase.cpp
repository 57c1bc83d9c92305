#include "SentenceDatabase.h"

#include "RegularFile.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include <cerrno>
#include <sys/stat.h>

namespace {
// How long a statement waits for another program's lock before it gives up.
constexpr int kBusyTimeoutMs = 1000;

bool fileIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

// Why the system refuses the file, asked directly: SQLite says only that it could not open it.
QString openingCause(const QString& path)
{
    QFile file(path);
    QString why;
    return RegularFile::openForReading(file, &why) ? QString() : why;
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kv_sentences_%1").arg(counter.fetchAndAddOrdered(1));
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// The file's first 100 bytes against its size: the format's magic text, a valid page size, and
// at least the pages the header counts, or whole pages where an older writer left that count
// stale (SQLite then trusts the size). A check of every page would cost more the larger the
// library; this one reads the same 100 bytes for any file.
bool headerShowsWholeDatabase(const QString& path, qint64 fileSize)
{
    QFile file(path);
    if (!RegularFile::openForReading(file))
        return false;
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3", 16); // with its closing zero byte
    if (header.size() < 100 || !header.startsWith(magic))
        return false;
    const quint32 rawPageSize = bigEndian(header, 16, 2);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // The page count at 28 holds only when the change counter at 24 equals the one at 92
    // (older writers left it stale); else the file must at least be whole pages.
    const quint32 pageCount = bigEndian(header, 28, 4);
    const bool countValid = pageCount > 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    // With a write-ahead log not yet copied back, the file may lag its header until SQLite
    // recovers it from the log: only whole pages are asked for then.
    const bool pendingLog = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    if (pendingLog)
        return fileSize >= pageSize;
    if (countValid)
        return fileSize >= qint64(pageCount) * pageSize;
    return fileSize >= pageSize && fileSize % pageSize == 0;
}

// SQLite's default page cache is 2 MB; a larger library was read from the file again on every
// query. Room for the whole library, at most 64 MB; SQLite takes the memory only as pages are read.
void sizePageCache(QSqlDatabase& db, qint64 fileSize)
{
    constexpr qint64 kDefaultKiB = 2000;
    constexpr qint64 kMostKiB = 64 * 1024;
    const qint64 kib = std::clamp(fileSize / 1024 * 2, kDefaultKiB, kMostKiB);
    QSqlQuery pragma(db);
    // A computed whole number: PRAGMA takes no bound values.
    pragma.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}
} // namespace

SentenceDatabase::SentenceDatabase() : m_connectionName(nextConnectionName()) {}

SentenceDatabase::~SentenceDatabase()
{
    Close();
}

bool SentenceDatabase::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase SentenceDatabase::connection() const
{
    return QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

bool SentenceDatabase::Connect(bool readOnly)
{
    Close();
    m_error = QSqlError();
    const QFileInfo info(m_path);
    m_fileDevice = m_fileInode = 0;
    m_openCause.clear();
    if (!RegularFile::isRegular(m_path)) {
        m_error = QSqlError(QString(), QStringLiteral("unable to open database file"), QSqlError::ConnectionError,
                            QStringLiteral("14"));
        m_openCause = openingCause(m_path);
        return false;
    }
    // SQLite takes a zero-byte file for an empty database; for us it is no sentence library.
    if (info.size() == 0) {
        m_error = QSqlError(QString(), QStringLiteral("file is not a database"), QSqlError::ConnectionError,
                            QStringLiteral("26"));
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // mode=rw never creates a missing file, unlike the driver's default.
        QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        uri += readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
        db.setDatabaseName(uri);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open()) {
            m_error = db.lastError();
            m_openCause = openingCause(m_path);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
        // A lock of another program is waited for briefly, then reported (the driver's default of 5 s
        // froze the window for each query).
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
        // The driver accepts any file until its first statement: prove it is an intact database now.
        QSqlQuery probe(db);
        // The statement first: it lets SQLite roll back an interrupted write before the header
        // is read.
        const bool ok = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next() &&
                        headerShowsWholeDatabase(info.absoluteFilePath(), QFileInfo(info.absoluteFilePath()).size());
        if (!ok) {
            m_error = probe.lastError().isValid() && probe.lastError().type() != QSqlError::NoError
                ? probe.lastError()
                : QSqlError(QString(), QStringLiteral("file is not a database"), QSqlError::ConnectionError,
                            QStringLiteral("26"));
            probe = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
        sizePageCache(db, info.size());
    }
    if (!fileIdentity(info.absoluteFilePath(), &m_fileDevice, &m_fileInode))
        m_fileDevice = m_fileInode = 0;
    return true;
}

bool SentenceDatabase::CreateDatabaseFile()
{
    Close();
    m_error = QSqlError();
    if (m_path.isEmpty() || QFileInfo::exists(m_path))
        return false;
    bool ok = false;
    const QString name = m_connectionName + QStringLiteral("_create");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        if (db.open()) {
            // A database file gets its header only with its first write.
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA user_version = 0"))
                && q.exec(QStringLiteral("CREATE TABLE kv_init (x)")) && q.exec(QStringLiteral("DROP TABLE kv_init"));
            if (!ok)
                m_error = q.lastError();
            q = QSqlQuery();
            db.close();
        } else {
            m_error = db.lastError();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool SentenceDatabase::SQLExecute(const QString& statement, const QVariantList& values)
{
    m_rowsAffected = 0;
    if (!isConnected()) {
        m_error = QSqlError(QString(), QStringLiteral("database not open"), QSqlError::ConnectionError,
                            QStringLiteral("21"));
        return false;
    }
    QSqlQuery q(connection());
    bool ok = q.prepare(statement);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    m_error = q.lastError();
    if (ok)
        m_rowsAffected = q.numRowsAffected();
    return ok;
}

QSqlQuery SentenceDatabase::SQLSelect(const QString& statement, const QVariantList& values)
{
    if (!isConnected()) {
        m_error = QSqlError(QString(), QStringLiteral("database not open"), QSqlError::ConnectionError,
                            QStringLiteral("21"));
        return QSqlQuery();
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (q.prepare(statement)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.exec();
    }
    m_error = q.lastError();
    return q;
}

bool SentenceDatabase::Commit()
{
    // Every statement, and every write transaction once committed, is durable by then.
    return isConnected();
}

bool SentenceDatabase::beginWrite()
{
    return SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SentenceDatabase::commitWrite()
{
    if (SQLExecute(QStringLiteral("COMMIT")))
        return true;
    rollbackWrite();
    return false;
}

void SentenceDatabase::rollbackWrite()
{
    const QSqlError cause = m_error;
    const int rows = m_rowsAffected;
    // SQLite may have rolled back already (a full disk, say): then this only fails harmlessly.
    SQLExecute(QStringLiteral("ROLLBACK"));
    m_error = cause;
    m_rowsAffected = rows;
}

void SentenceDatabase::Close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

int SentenceDatabase::ErrorCode() const
{
    if (!Error())
        return 0;
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QString SentenceDatabase::ErrorMessage() const
{
    if (!Error())
        return {};
    const QString driverText = m_error.driverText();
    const QString dbText = m_error.databaseText();
    return dbText.isEmpty() ? driverText : dbText;
}

bool SentenceDatabase::fileMoved() const
{
    if (m_fileInode == 0 && m_fileDevice == 0)
        return false;
    quint64 device = 0;
    quint64 inode = 0;
    return !fileIdentity(QFileInfo(m_path).absoluteFilePath(), &device, &inode) || device != m_fileDevice ||
           inode != m_fileInode;
}

void SentenceDatabase::noteFailedStep(const QSqlQuery& query)
{
    if (query.lastError().type() != QSqlError::NoError)
        m_error = query.lastError();
}

SentenceDatabase::Failure SentenceDatabase::failure() const
{
    if (!Error())
        return Failure::None;
    // SQLite keeps working on a deleted file and calls a moved one read-only: look at the disk first.
    if (isConnected() && fileMoved())
        return Failure::Gone;
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return Failure::Other;
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Failure::Busy;
    case 13: // SQLITE_FULL
        return Failure::Full;
    case 8: // SQLITE_READONLY
        return Failure::ReadOnly;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Failure::Damaged;
    case 14: { // SQLITE_CANTOPEN
        // A file behind a folder that may not be entered is there, though it cannot be seen.
        struct stat st = {};
        const bool absent =
            ::stat(QFile::encodeName(m_path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return absent ? Failure::Gone : Failure::CannotOpen;
    }
    case 10: // SQLITE_IOERR: the system refused a read or write of the file
        return Failure::InputOutput;
    default:
        return Failure::Other;
    }
}

QString SentenceDatabase::failureText() const
{
    const Failure cause = failure();
    if (cause == Failure::CannotOpen && !m_openCause.isEmpty())
        return QStringLiteral("Die Datei lässt sich nicht öffnen (%1).").arg(m_openCause);
    return failureText(cause, ErrorMessage() + QStringLiteral(" (%1)").arg(ErrorCode()));
}

QString SentenceDatabase::failureText(Failure failure, const QString& engineMessage)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Busy:
        return QStringLiteral("Ein anderes Programm benutzt die Datenbank gerade. Bitte versuchen Sie es in einem "
                              "Moment noch einmal.");
    case Failure::Full:
        return QStringLiteral("Der Datenträger ist voll.");
    case Failure::ReadOnly:
        return QStringLiteral("Die Datenbank ist schreibgeschützt.");
    case Failure::Gone:
        return QStringLiteral("Die Datenbankdatei wurde gelöscht, verschoben oder ersetzt.");
    case Failure::Damaged:
        return QStringLiteral("Die Datei ist beschädigt oder keine Datenbank.");
    case Failure::CannotOpen:
        return QStringLiteral("Die Datei lässt sich nicht öffnen.");
    case Failure::InputOutput:
        return QStringLiteral("Das System verweigert das Lesen oder Schreiben der Datei (Fehler beim Zugriff auf "
                              "den Datenträger).");
    case Failure::Other:
        break;
    }
    return QStringLiteral("Die Datenbank meldet einen Fehler: ") + engineMessage + u'.';
}

QString SentenceDatabase::textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

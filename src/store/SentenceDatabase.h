#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The open sentence database: one SQLite connection to one file.
// It opens an existing file only (never creates one by accident), proves at once that the file
// is a database, and keeps the error state of the last statement the way the callers test it.
class SentenceDatabase
{
public:
    SentenceDatabase();
    virtual ~SentenceDatabase();
    SentenceDatabase(const SentenceDatabase&) = delete;
    SentenceDatabase& operator=(const SentenceDatabase&) = delete;

    // The database file, set before connecting.
    void setDatabaseFile(const QString& path) { m_path = path; }
    QString databaseFile() const { return m_path; }

    // Opens the existing file (read-write, or read-only) and runs a probe; false for a missing
    // file or one that is not an intact database. A connection made before is closed first.
    bool Connect(bool readOnly = false);
    // Makes a new, empty database file at the path (the file must not exist).
    bool CreateDatabaseFile();
    bool isConnected() const;

    // Runs a statement with bound values; true when the engine accepted it.
    bool SQLExecute(const QString& statement, const QVariantList& values = {});
    // Runs a query with bound values. The query is not active when the engine refused it.
    QSqlQuery SQLSelect(const QString& statement, const QVariantList& values = {});
    // Rows the last SQLExecute changed.
    int rowsAffected() const { return m_rowsAffected; }

    bool Commit();
    void Close();

    // A write that first reads what it replaces: the write lock is taken at once, so nobody can
    // change the rows between that read and the commit. A failed commit is rolled back; a rollback
    // keeps the error state of the failure that led to it.
    bool beginWrite();
    bool commitWrite();
    void rollbackWrite();

    // Why the last operation failed, as SQLite says it; Gone when the file on disk is no longer
    // the one that was opened (deleted, moved or replaced).
    enum class Failure { None, Busy, Full, ReadOnly, Gone, Damaged, CannotOpen, InputOutput, Other };
    Failure failure() const;
    // The cause in a sentence for the teacher (German); empty when nothing failed.
    QString failureText() const;
    static QString failureText(Failure failure, const QString& engineMessage = QString());
    // A query that broke off while its rows were read: its error becomes the last operation's.
    void noteFailedStep(const QSqlQuery& query);
    // The file at the path is not the one this connection opened.
    bool fileMoved() const;

    // Error state of the last operation.
    bool Error() const { return m_error.isValid() && m_error.type() != QSqlError::NoError; }
    int ErrorCode() const;
    QString ErrorMessage() const;

    // The underlying connection, for the few windows that read it directly.
    QSqlDatabase connection() const;

    // A database text column as the program's text: BLOBs hold UTF-8 bytes.
    static QString textOf(const QVariant& value);

private:
    QString m_path;
    QString m_connectionName;
    QSqlError m_error;
    int m_rowsAffected = 0;
    // Device and inode of the file when it was opened.
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    // The system's cause (German) when the file could not be opened; SQLite names none.
    QString m_openCause;
};

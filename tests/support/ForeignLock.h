#pragma once
// Another program holding a SQLite file: a second connection of its own that keeps an exclusive
// lock (BEGIN EXCLUSIVE) until release() or its end.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class ForeignLock
{
public:
    explicit ForeignLock(const QString& path)
        : m_name(QStringLiteral("foreign-lock-") + QString::number(reinterpret_cast<quintptr>(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_locked = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~ForeignLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool isLocked() const { return m_locked; }
    void release()
    {
        if (!QSqlDatabase::contains(m_name))
            return;
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_locked)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        m_locked = false;
        db.close();
    }

private:
    QString m_name;
    bool m_locked = false;
};

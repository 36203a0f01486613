#include "db/direct.h"

#include "db/rowstore.h"
#include "db/sql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#ifdef ARVEL_HAVE_SQLITE3
#include <sqlite3.h>
#endif

namespace arvel::db {

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
#ifdef ARVEL_HAVE_SQLITE3
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
#else
    Q_UNUSED(db);
    return nullptr;
#endif
}

struct RepeatedStatement::Impl
{
    QString sql;
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3* handle = nullptr;
    sqlite3_stmt* stmt = nullptr;
#endif
    std::optional<QSqlQuery> fallback;

    [[noreturn]] void fail(const QString& message, const QVariantList& values) const
    {
        throw SqlError(message, sql, values);
    }
};

RepeatedStatement::RepeatedStatement(const QSqlDatabase& db, const QString& sql) : d(std::make_unique<Impl>())
{
    d->sql = sql;
#ifdef ARVEL_HAVE_SQLITE3
    d->handle = SqliteHandle(db);
    if (d->handle) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(d->handle, utf8.constData(), int(utf8.size()), &d->stmt, nullptr) != SQLITE_OK)
            d->fail(QString::fromUtf8(sqlite3_errmsg(d->handle)), {});
        return;
    }
#endif
    d->fallback.emplace(db);
    if (!d->fallback->prepare(sql))
        d->fail(d->fallback->lastError().text(), {});
}

RepeatedStatement::~RepeatedStatement()
{
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3_finalize(d->stmt);
#endif
}

int RepeatedStatement::run(const QVariantList& values)
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        sqlite3_stmt* st = d->stmt;
        int index = 1;
        for (const QVariant& v : values) {
            int rc;
            // A null text is Null, as QtSql binds it.
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
                rc = sqlite3_bind_null(st, index);
            } else if (IsWholeNumberValue(v)) {
                rc = sqlite3_bind_int64(st, index, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                rc = sqlite3_bind_double(st, index, v.toDouble());
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) {
                sqlite3_reset(st);
                d->fail(QString::fromUtf8(sqlite3_errmsg(d->handle)), values);
            }
            ++index;
        }
        const int rc = sqlite3_step(st);
        // The changes are read before the reset, which would run no statement
        // but could still be seen as one by later SQLite versions.
        const int changed = rc == SQLITE_DONE ? sqlite3_changes(d->handle) : 0;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(d->handle));
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            d->fail(message, values);
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return changed;
    }
#endif
    QSqlQuery& q = *d->fallback;
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    if (!q.exec())
        d->fail(q.lastError().text(), values);
    return q.numRowsAffected();
}

qint64 RepeatedStatement::lastInsertId() const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_last_insert_rowid(d->handle);
#endif
    return d->fallback->lastInsertId().toLongLong();
}

struct DirectRows::Impl
{
    QString sql;
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3* handle = nullptr;
    sqlite3_stmt* stmt = nullptr;
#endif
    std::optional<QSqlQuery> fallback;
};

DirectRows::DirectRows(const QSqlDatabase& db, const QString& sql) : d(std::make_unique<Impl>())
{
    d->sql = sql;
#ifdef ARVEL_HAVE_SQLITE3
    d->handle = SqliteHandle(db);
    if (d->handle) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(d->handle, utf8.constData(), int(utf8.size()), &d->stmt, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(d->handle)), sql, {});
        return;
    }
#endif
    d->fallback.emplace(db);
    d->fallback->setForwardOnly(true);
    if (!d->fallback->exec(sql))
        throw SqlError(d->fallback->lastError().text(), sql, {});
}

DirectRows::~DirectRows()
{
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3_finalize(d->stmt);
#endif
}

bool DirectRows::next()
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        const int rc = sqlite3_step(d->stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(d->handle)), d->sql, {});
        return false;
    }
#endif
    if (d->fallback->next())
        return true;
    if (d->fallback->lastError().isValid())
        throw SqlError(d->fallback->lastError().text(), d->sql, {});
    return false;
}

bool DirectRows::isNull(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_column_type(d->stmt, column) == SQLITE_NULL;
#endif
    return d->fallback->isNull(column);
}

qint64 DirectRows::integer(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_column_int64(d->stmt, column);
#endif
    return d->fallback->value(column).toLongLong();
}

double DirectRows::real(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_column_double(d->stmt, column);
#endif
    return d->fallback->value(column).toDouble();
}

QString DirectRows::text(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(d->stmt, column));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(d->stmt, column)) : QString();
    }
#endif
    return d->fallback->value(column).toString();
}

RepeatedTransaction::RepeatedTransaction(const QSqlDatabase& db)
    : m_begin(db, QStringLiteral("BEGIN")),
      m_commit(db, QStringLiteral("COMMIT")),
      m_rollback(db, QStringLiteral("ROLLBACK"))
{
}

RepeatedTransaction::~RepeatedTransaction()
{
    rollback();
}

void RepeatedTransaction::begin()
{
    m_begin.run();
    m_active = true;
}

void RepeatedTransaction::commit()
{
    try {
        m_commit.run();
        m_active = false;
    } catch (const SqlError&) {
        rollback();
        throw;
    }
}

void RepeatedTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    try {
        m_rollback.run();
    } catch (const SqlError&) {
        // Nothing left to undo: SQLite ended the transaction itself.
    }
}

}  // namespace arvel::db

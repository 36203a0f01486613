#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;

// Statements run many times in a row, straight through SQLite when the
// connection is Qt's SQLite driver on the library this program links, and
// through QtSql otherwise. A calculation that commits thousands of rows one
// by one spends most of its time in QtSql's per-statement work (a fresh
// "BEGIN" query for every transaction, bound values copied twice); SQLite
// itself needs only to bind and step a prepared statement.
namespace arvel::db {

// The connection's own SQLite handle when its driver is Qt's SQLite driver
// on the library this program links; null otherwise.
sqlite3* SqliteHandle(const QSqlDatabase& db);

class RepeatedStatement
{
public:
    // Prepares `sql` once; throws SqlError.
    RepeatedStatement(const QSqlDatabase& db, const QString& sql);
    ~RepeatedStatement();
    RepeatedStatement(const RepeatedStatement&) = delete;
    RepeatedStatement& operator=(const RepeatedStatement&) = delete;

    // Binds the values in order (Null, whole numbers, reals, texts), runs
    // the statement and returns the number of rows it changed. Throws SqlError.
    int run(const QVariantList& values = {});
    // The rowid of the row the last run inserted (of any statement of the
    // connection, as SQLite keeps it).
    qint64 lastInsertId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The rows of a SELECT read one by one straight through SQLite (through
// QtSql otherwise), by column position, for reads of whole tables: QtSql
// copies every value of a row into its cache before the row can be read.
class DirectRows
{
public:
    // Prepares and starts `sql`; throws SqlError.
    DirectRows(const QSqlDatabase& db, const QString& sql);
    ~DirectRows();
    DirectRows(const DirectRows&) = delete;
    DirectRows& operator=(const DirectRows&) = delete;

    // The next row; false after the last. Throws SqlError.
    bool next();
    bool isNull(int column) const;
    qint64 integer(int column) const;  // 0 for Null
    double real(int column) const;     // 0 for Null
    QString text(int column) const;    // a null QString for Null

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A transaction of the connection through RepeatedStatements of its own:
// begin() and commit() as often as needed, rolled back unless committed.
// Not to be mixed with db::Transaction on the same connection at once.
class RepeatedTransaction
{
public:
    explicit RepeatedTransaction(const QSqlDatabase& db);
    ~RepeatedTransaction();

    void begin();     // throws SqlError
    void commit();    // throws SqlError; the work is rolled back on failure
    void rollback();  // never throws

private:
    RepeatedStatement m_begin;
    RepeatedStatement m_commit;
    RepeatedStatement m_rollback;
    bool m_active = false;
};

}  // namespace arvel::db

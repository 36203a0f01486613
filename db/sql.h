#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace arvel::db {

// A failed statement: the driver's text plus the SQL and the values bound to it,
// so that a report or a test shows exactly what was sent.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString& message, const QString& sql, const QVariantList& values);
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }
    const QVariantList& values() const { return m_values; }

private:
    QString m_message;
    QString m_sql;
    QVariantList m_values;
};

// The cause of a failed statement in the user's words ("The disk is full."),
// told from SQLite's own message; empty when it names none the user can act
// on (a rule of the table, for one). Never the SQL.
QString FailureCause(const SqlError& e);

// What a user is told of a failure with nothing more specific to say: the
// cause when known, else the engine's own message (never the SQL).
QString UserText(const SqlError& e);

// `text` and, after one line break, the cause when there is one.
QString WithCause(const QString& text, const SqlError& e);

// A statement with positional bound parameters ("?"). Numeric keys may stand
// in the SQL text; every text from a user or a file goes through bind().
//
//     Query q(db, "SELECT Code, Name FROM Punkts WHERE ID = ?");
//     q.bind(id).exec();
//     while (q.next()) use(q.integer("Code"), q.text("Name"));
//
// A loop over many rows resolves its columns once after exec() and reads by
// position: `const int name = q.column(u"Name"); ... q.value(name)`.
class Query
{
public:
    Query(const QSqlDatabase& db, const QString& sql);

    Query& bind(const QVariant& value);
    // A REAL, or Null when the optional is empty.
    Query& bindOptional(const std::optional<double>& value);
    // Forgets the bound values, so that the prepared statement runs again with
    // new ones (a loop over many rows prepares once).
    Query& rebind();
    // Runs the statement; throws SqlError on failure.
    Query& exec();
    // Step to a row; false at the end of the rows. A failure while reading
    // (damaged file, I/O error) throws SqlError instead of ending the rows.
    bool next();
    bool first();
    bool seek(int row);

    // The column of `field` in the current result (case-insensitive, the first
    // of equal names); throws SqlError when the result has none. Valid from
    // exec() to the next exec(). Allocates nothing once the result's names
    // are known.
    int column(QStringView field) const;

    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    bool isNull(const QString& field) const;
    QString text(const QString& field) const;
    qint64 integer(const QString& field) const;
    double number(const QString& field) const;
    std::optional<double> optNumber(const QString& field) const;
    bool boolean(const QString& field) const;

    // Counter value of the row an INSERT just added.
    qint64 lastInsertId() const;
    int rowsAffected() const;
    QSqlQuery& raw() { return m_query; }

private:
    bool moved(bool onRow) const;

    QSqlQuery m_query;
    QString m_sql;
    QVariantList m_values;
    // The result's field names with a case-blind hash of each, built once per
    // execution: a look-up by name hashes the asked name without copying or
    // lower-casing it and compares whole names only on an equal hash.
    struct ColumnName
    {
        size_t hash;
        QString name;
    };
    mutable std::vector<ColumnName> m_columns;
    mutable bool m_columnsKnown = false;
};

// Runs one statement with its values and returns nothing; throws SqlError.
void Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// A transaction of the connection that rolls back unless commit() is called,
// so every early return or exception leaves the file as it was.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();  // throws SqlError when the commit fails (the work is rolled back)

private:
    QSqlDatabase m_db;
    bool m_active = false;
};

}  // namespace arvel::db

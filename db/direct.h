#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <QStringView>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>

struct sqlite3;
struct sqlite3_stmt;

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

// The file change counter of the connection's main database as the file
// holds it (SQLite raises it with every transaction that writes, in the
// rollback-journal mode the program uses); nullopt when the connection has no
// file of its own or the header cannot be read. Read it inside a transaction
// that has read the database, so that no other connection can write between.
std::optional<quint32> FileChangeCounter(const QSqlDatabase& db);

// Binds `values` from the first parameter on, as QtSql would store them:
// Null (a null text too), whole numbers as INTEGER, other numbers as REAL, byte arrays as
// BLOB, everything else as TEXT. SQLITE_OK, or the code of the first failure.
int BindValues(sqlite3_stmt* statement, const QVariantList& values);

// A SELECT read row by row straight through SQLite (through QtSql when the
// connection is not Qt's SQLite driver on our library). QtSql's driver
// copies every column of every row into a QVariant, decoding each text into
// UTF-16 first; here a value is read only when asked for, by column number.
//
//     DirectQuery q(db, "SELECT Code, LAT FROM Punkts WHERE ID = ?", {id});
//     const int lat = q.column(u"LAT");
//     while (q.next()) use(q.integer(0), q.text(lat));
class DirectQuery
{
public:
    // Prepares `sql`, binds `values` and runs it; throws SqlError.
    DirectQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    ~DirectQuery();
    DirectQuery(const DirectQuery&) = delete;
    DirectQuery& operator=(const DirectQuery&) = delete;

    // Steps to the next row; false after the last. A failure while reading
    // throws SqlError instead of ending the rows.
    bool next();
    // The column named `name` (case-insensitive, the first of equal names);
    // throws SqlError when there is none.
    int column(QStringView name) const;

    // The value as QtSql gives it: qint64, double, QString, QByteArray, or a
    // null QVariant.
    QVariant value(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;     // empty for Null
    qint64 integer(int column) const;   // 0 for Null
    // A stored text's UTF-8 bytes as SQLite holds them, valid until the next
    // step; empty for any other value (read those by text() or value()), and
    // whenever the statement runs through QtSql.
    std::optional<QByteArrayView> utf8(int column) const;
    // The value when it is stored as a number (INTEGER or REAL); empty for
    // Null, texts and blobs.
    std::optional<double> storedNumber(int column) const;

    // How the value is stored, so that a row's numbers can be checked where
    // they are: an INTEGER read by integer(), any number by storedValue(),
    // without a QVariant each. Through QtSql: the kind of the QVariant it gives.
    enum class Stored { Null, Integer, Real, Text, Blob };
    Stored stored(int column) const;
    // How the value is stored and, for a number, the number (`real` as a
    // double, `integer` too when stored as an INTEGER), in one look at the
    // column: a row of many numbers to check reads each once.
    struct StoredValue
    {
        Stored kind = Stored::Null;
        double real = 0;
        qint64 integer = 0;
    };
    StoredValue storedValue(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A number to bind without building a QVariant: Null, a whole number or a
// real. For the loops that write thousands of rows of numbers.
class BoundNumber
{
public:
    BoundNumber() = default;  // Null
    BoundNumber(double real) : m_kind(Kind::Real), m_real(real) {}
    BoundNumber(qint64 integer) : m_kind(Kind::Integer), m_integer(integer) {}
    BoundNumber(const std::optional<double>& real) : m_kind(real ? Kind::Real : Kind::Null), m_real(real.value_or(0)) {}

    enum class Kind { Null, Integer, Real };
    Kind kind() const { return m_kind; }
    double real() const { return m_real; }
    qint64 integer() const { return m_integer; }
    QVariant toVariant() const;

private:
    Kind m_kind = Kind::Null;
    double m_real = 0;
    qint64 m_integer = 0;
};

// A value to bind without building a QVariant: a number (BoundNumber) or
// a text given as UTF-8 bytes, which must stay valid until the statement has
// run (SQLite is told not to copy them). A null view binds Null.
class BoundValue
{
public:
    BoundValue() = default;  // Null
    BoundValue(const BoundNumber& number) : m_number(number) {}
    static BoundValue utf8(QByteArrayView text)
    {
        BoundValue v;
        v.m_text = text;
        v.m_isText = !text.isNull();
        return v;
    }

    bool isText() const { return m_isText; }
    QByteArrayView text() const { return m_text; }
    const BoundNumber& number() const { return m_number; }
    QVariant toVariant() const;

private:
    BoundNumber m_number;
    QByteArrayView m_text;
    bool m_isText = false;
};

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
    // The same for numbers only, bound without a QVariant each.
    int run(std::span<const BoundNumber> values);
    // The same for numbers and UTF-8 texts, the texts bound without a copy.
    int run(std::span<const BoundValue> values);
    // The rowid of the row the last run inserted (of any statement of the
    // connection, as SQLite keeps it).
    qint64 lastInsertId() const;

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

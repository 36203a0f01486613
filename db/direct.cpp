/*
 * Runs SQL on a Qt connection by stepping statements on its own SQLite handle, or through QtSql
 * when no such handle can be had. Prepared makes that choice once, at construction, and the later
 * calls follow it by testing whether a statement exists. RepeatedStatement binds, steps and resets
 * one statement per run, and RepeatedTransaction drives three of them; DirectQuery keeps its
 * statement open and reads columns of the current row. The handle stays Qt's, so these objects
 * must be gone before the connection closes. Failures surface as SqlError with the SQL and the
 * values.
 */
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
    // The variant holds the pointer itself, so constData() points at a sqlite3*, which is why the
    // return dereferences once more. The type name is compared first because another driver's
    // handle has another type, and the cast would misread it.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
#else
    Q_UNUSED(db);
    return nullptr;
#endif
}

std::optional<quint32> FileChangeCounter(const QSqlDatabase& db)
{
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3* handle = SqliteHandle(db);
    sqlite3_file* file = nullptr;
    // SQLite hands out the file object it already uses, so no second descriptor is opened on the
    // database. A database without a file of its own has no methods there, and the test for them
    // must come before xRead.
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return std::nullopt;
    // The file itself, not the page cache: within a write transaction the
    // cache may already hold the next value.
    unsigned char b[4];
    // A file shorter than 28 bytes, such as a database nothing was written to yet, gives a
    // short-read code rather than SQLITE_OK and so ends as nullopt, not as counter 0.
    if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK)
        return std::nullopt;
    // The header stores the counter big-endian, whatever the machine: bytes 00 00 01 02 give 256 +
    // 2 = 258.
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
#else
    Q_UNUSED(db);
    return std::nullopt;
#endif
}

// Stops at the first failure, leaving the earlier parameters bound. More values than the statement
// has parameters fail with SQLite's range code; parameters beyond the list keep what they had,
// which is Null on a new or cleared statement.
int BindValues(sqlite3_stmt* statement, const QVariantList& values)
{
#ifdef ARVEL_HAVE_SQLITE3
    int index = 1;
    for (const QVariant& v : values) {
        // The null test has to come first: a null QVariant can still carry a number type, and the
        // number branches would bind it as 0.
        int rc;
        // A null text is Null, as QtSql binds it.
        if (v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull())) {
            rc = sqlite3_bind_null(statement, index);
        } else if (IsWholeNumberValue(v)) {
            rc = sqlite3_bind_int64(statement, index, v.toLongLong());
        } else if (IsNumberValue(v)) {
            rc = sqlite3_bind_double(statement, index, v.toDouble());
        } else if (v.typeId() == QMetaType::QByteArray) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. This array and the
            // text below are locals that are gone before the statement is stepped.
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(statement, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QString text = v.toString();
            // The length is in bytes, two for each UTF-16 unit: a text of 5 units passes 10.
            rc = sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return rc;
        ++index;
    }
    return SQLITE_OK;
#else
    Q_UNUSED(statement);
    Q_UNUSED(values);
    return 1;
#endif
}

namespace {

// A statement prepared on the connection's own SQLite handle when it has one
// (Qt's SQLite driver on our library); finalized with it.
struct Prepared
{
    QString sql;
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3* handle = nullptr;
    sqlite3_stmt* stmt = nullptr;
#endif

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared()
    {
#ifdef ARVEL_HAVE_SQLITE3
        // Does nothing on a null statement, so an object that went through QtSql, or whose prepare
        // failed, is destroyed the same way.
        sqlite3_finalize(stmt);
#endif
    }

    // Prepares `text` on the handle: false when the connection has none (the
    // caller goes through QtSql). Throws SqlError naming `values`.
    bool prepare(const QSqlDatabase& db, const QString& text, const QVariantList& values)
    {
        // Kept before the handle is looked for, since the QtSql path names this text in its errors
        // too.
        sql = text;
#ifdef ARVEL_HAVE_SQLITE3
        handle = SqliteHandle(db);
        if (!handle)
            return false;
        const QByteArray utf8 = text.toUtf8();
        // With no tail pointer asked for, SQLite compiles the first statement in the text and
        // reports nothing about what follows it.
        if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), sql, values);
        return true;
#else
        Q_UNUSED(db);
        Q_UNUSED(values);
        return false;
#endif
    }
};

}  // namespace

// Holds either a prepared statement or the QtSql query. run() and lastInsertId() test the
// statement first and dereference the fallback without a check, so the constructor must leave one
// of them set or throw.
struct RepeatedStatement::Impl : Prepared
{
    std::optional<QSqlQuery> fallback;

    [[noreturn]] void fail(const QString& message, const QVariantList& values) const
    {
        throw SqlError(message, sql, values);
    }
};

RepeatedStatement::RepeatedStatement(const QSqlDatabase& db, const QString& sql) : d(std::make_unique<Impl>())
{
    if (d->prepare(db, sql, {}))
        return;
    d->fallback.emplace(db);
    if (!d->fallback->prepare(sql))
        d->fail(d->fallback->lastError().text(), {});
}

// Defaulted here, where Impl is complete; in the header the unique_ptr could not delete it.
RepeatedStatement::~RepeatedStatement() = default;

#ifdef ARVEL_HAVE_SQLITE3
namespace {

int BindOne(sqlite3_stmt* statement, int index, const BoundNumber& v)
{
    switch (v.kind()) {
    case BoundNumber::Kind::Integer: return sqlite3_bind_int64(statement, index, v.integer());
    case BoundNumber::Kind::Real: return sqlite3_bind_double(statement, index, v.real());
    case BoundNumber::Kind::Null: break;
    }
    return sqlite3_bind_null(statement, index);
}

// A text without a copy: the caller keeps its bytes until the statement has run.
int BindOne(sqlite3_stmt* statement, int index, const BoundValue& v)
{
    if (v.isText())
        return sqlite3_bind_text(statement, index, v.text().data(), int(v.text().size()), SQLITE_STATIC);
    return BindOne(statement, index, v.number());
}

// Overloading on the element type picks the binding, so numbers and mixed values share one loop.
// SQLite counts parameters from 1, hence the separate index.
template <class Value>
int BindAll(sqlite3_stmt* statement, std::span<const Value> values)
{
    int index = 1;
    for (const Value& v : values) {
        if (const int rc = BindOne(statement, index, v); rc != SQLITE_OK)
            return rc;
        ++index;
    }
    return SQLITE_OK;
}

}  // namespace
#endif

QVariant BoundValue::toVariant() const
{
    return m_isText ? QVariant(QString::fromUtf8(m_text)) : m_number.toVariant();
}

QVariant BoundNumber::toVariant() const
{
    switch (m_kind) {
    case Kind::Integer: return QVariant(m_integer);
    case Kind::Real: return QVariant(m_real);
    case Kind::Null: break;
    }
    // A null of type double rather than an invalid variant: isNull() is true for it, so a QVariant
    // binding still stores Null and not 0.
    return QVariant(QMetaType(QMetaType::Double));
}

namespace {

template <class Value>
QVariantList Variants(std::span<const Value> values)
{
    QVariantList list;
    for (const Value& v : values)
        list << v.toVariant();
    return list;
}

}  // namespace

#ifdef ARVEL_HAVE_SQLITE3
// Steps the statement whose values `bound` (SQLite's code of the binding)
// were just bound, resets it and returns the rows it changed; a failure
// throws SqlError with the values `shown()` gives.
template <class Shown>
int StepBound(sqlite3* handle, sqlite3_stmt* st, int bound, const QString& sql, Shown shown)
{
    // The message is copied first because it belongs to the connection and later calls on it may
    // replace it. The reset then comes before the throw, so the statement can be run again after a
    // failure.
    const auto fail = [&]() {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw SqlError(message, sql, shown());
    };
    if (bound != SQLITE_OK)
        fail();
    // One step completes a statement that returns no rows. One that does return a row is accepted
    // too, but it is reset after that first row and reported as 0 changes.
    const int rc = sqlite3_step(st);
    // The changes are read before the reset, which would run no statement
    // but could still be seen as one by later SQLite versions.
    const int changed = rc == SQLITE_DONE ? sqlite3_changes(handle) : 0;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail();
    sqlite3_reset(st);
    // Also drops the pointers to texts bound without a copy, whose bytes the caller may release as
    // soon as the run returns.
    sqlite3_clear_bindings(st);
    return changed;
}
#endif

int RepeatedStatement::run(const QVariantList& values)
{
#ifdef ARVEL_HAVE_SQLITE3
    // The values are passed as a lambda so that error details are built when a run fails; the
    // overloads for numbers and texts thus make no QVariant on a successful run.
    if (d->stmt)
        return StepBound(d->handle, d->stmt, BindValues(d->stmt, values), d->sql, [&] { return values; });
#endif
    QSqlQuery& q = *d->fallback;
    // QtSql counts positions from 0, unlike the SQLite calls above, which start at 1.
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    if (!q.exec())
        d->fail(q.lastError().text(), values);
    return q.numRowsAffected();
}

int RepeatedStatement::run(std::span<const BoundNumber> values)
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return StepBound(d->handle, d->stmt, BindAll(d->stmt, values), d->sql, [&] { return Variants(values); });
#endif
    return run(Variants(values));
}

int RepeatedStatement::run(std::span<const BoundValue> values)
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return StepBound(d->handle, d->stmt, BindAll(d->stmt, values), d->sql, [&] { return Variants(values); });
#endif
    return run(Variants(values));
}

// Read it straight after the run it concerns. In SQLite an insert that adds no row, such as an
// INSERT OR IGNORE that meets a conflict, leaves the previous rowid in place, so check the count
// run() returned first.
qint64 RepeatedStatement::lastInsertId() const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_last_insert_rowid(d->handle);
#endif
    return d->fallback->lastInsertId().toLongLong();
}

// Prepares the three statements without starting anything. A plain BEGIN is deferred in SQLite: it
// takes no lock on the file until the first read or write, so a locked database shows up there
// rather than in begin().
RepeatedTransaction::RepeatedTransaction(const QSqlDatabase& db)
    : m_begin(db, QStringLiteral("BEGIN")),
      m_commit(db, QStringLiteral("COMMIT")),
      m_rollback(db, QStringLiteral("ROLLBACK"))
{
}

// The body runs before the members are destroyed, so the ROLLBACK statement is still usable here.
RepeatedTransaction::~RepeatedTransaction()
{
    rollback();
}

void RepeatedTransaction::begin()
{
    m_begin.run();
    // Set after BEGIN has succeeded. If BEGIN fails because some other code already has a
    // transaction open, the flag stays false and the destructor does not roll back work that is
    // not its own.
    m_active = true;
}

void RepeatedTransaction::commit()
{
    try {
        m_commit.run();
        m_active = false;
    } catch (const SqlError&) {
        // SQLite can leave the transaction open when COMMIT fails, for instance while another
        // connection is reading. The flag is still true at this point, so rollback() really runs,
        // and since it swallows its own error the caller gets the one from COMMIT.
        rollback();
        throw;
    }
}

void RepeatedTransaction::rollback()
{
    if (!m_active)
        return;
    // Cleared before the attempt, so a ROLLBACK that fails is not tried again by the destructor.
    m_active = false;
    try {
        m_rollback.run();
    } catch (const SqlError&) {
        // Nothing left to undo: SQLite ended the transaction itself.
    }
}

// Keeps the values after binding because a failure can come as late as next(), and the error still
// has to name them.
struct DirectQuery::Impl : Prepared
{
    QVariantList values;
    std::optional<Query> fallback;

    [[noreturn]] void fail(const QString& message) const { throw SqlError(message, sql, values); }
};

// With a handle this prepares and binds but computes no row; the first next() does, so errors of
// execution, such as a locked database, are thrown there. Through QtSql the query is executed here
// already.
DirectQuery::DirectQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
    : d(std::make_unique<Impl>())
{
    d->values = values;
    if (d->prepare(db, sql, values)) {
#ifdef ARVEL_HAVE_SQLITE3
        if (BindValues(d->stmt, values) != SQLITE_OK)
            d->fail(QString::fromUtf8(sqlite3_errmsg(d->handle)));
#endif
        return;
    }
    d->fallback.emplace(db, sql);
    for (const QVariant& v : values)
        d->fallback->bind(v);
    d->fallback->exec();
}

DirectQuery::~DirectQuery() = default;

// Stop at the first false: SQLite starts a finished statement over when it is stepped again. A
// loop left early keeps the statement, and its read lock on the database, until this object is
// destroyed.
bool DirectQuery::next()
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        const int rc = sqlite3_step(d->stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            d->fail(QString::fromUtf8(sqlite3_errmsg(d->handle)));
        return false;
    }
#endif
    return d->fallback->next();
}

int DirectQuery::column(QStringView name) const
{
#ifdef ARVEL_HAVE_SQLITE3
    // Needs no current row, so names can be looked up once before the loop. The search is linear
    // and numbers columns from 0: with SELECT Code, LAT the name "lat" gives 1.
    if (d->stmt) {
        const int count = sqlite3_column_count(d->stmt);
        // Compared as UTF-8 where SQLite holds the name: a statement of many
        // columns looks up many names, and a text of each would be made for
        // every comparison.
        for (int c = 0; c < count; ++c) {
            if (QAnyStringView::compare(name, QUtf8StringView(sqlite3_column_name(d->stmt, c)), Qt::CaseInsensitive) == 0)
                return c;
        }
        d->fail(QStringLiteral("no field %1").arg(name));
    }
#endif
    return d->fallback->column(name);
}

QVariant DirectQuery::value(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        switch (sqlite3_column_type(d->stmt, column)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(d->stmt, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(d->stmt, column));
        case SQLITE_TEXT: return QVariant(text(column));
        case SQLITE_BLOB: {
            // The pointer is valid until the next step, so QByteArray copies the bytes. The length
            // is asked for after the data, the order SQLite advises.
            const auto* data = static_cast<const char*>(sqlite3_column_blob(d->stmt, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(d->stmt, column)));
        }
        default: return QVariant();
        }
    }
#endif
    return d->fallback->value(column);
}

bool DirectQuery::isNull(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt)
        return sqlite3_column_type(d->stmt, column) == SQLITE_NULL;
#endif
    return d->fallback->value(column).isNull();
}

QString DirectQuery::text(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        // This call must precede the length: it converts a stored number to text (5 becomes "5"),
        // and the length then counts the converted bytes. SQLite leaves the column's type
        // undefined after such a conversion, so call isNull() or stored() before text(), not
        // after.
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(d->stmt, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(d->stmt, column));
    }
#endif
    return d->fallback->value(column).toString();
}

std::optional<QByteArrayView> DirectQuery::utf8(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    // Testing the type first also keeps a number from being converted in place, so it can still be
    // read as a number afterwards.
    if (d->stmt && sqlite3_column_type(d->stmt, column) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(d->stmt, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(d->stmt, column));
    }
#endif
    Q_UNUSED(column);
    return std::nullopt;
}

qint64 DirectQuery::integer(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    // SQLite converts what is not an INTEGER: a REAL 2.7 is cut to 2, and a text gives its leading
    // digits, or 0 without any. Use stored() where that difference matters.
    if (d->stmt)
        return sqlite3_column_int64(d->stmt, column);
#endif
    return d->fallback->value(column).toLongLong();
}

std::optional<double> DirectQuery::storedNumber(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        // Judged by how the value is stored, not how it looks: a text '5' gives nothing. An
        // INTEGER beyond 2^53 may lose its last digits as a double, 9007199254740993 becoming
        // 9007199254740992; integer() reads it exactly.
        const int type = sqlite3_column_type(d->stmt, column);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(d->stmt, column);
        return std::nullopt;
    }
#endif
    const QVariant v = d->fallback->value(column);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return std::nullopt;
}

DirectQuery::Stored DirectQuery::stored(int column) const
{
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        switch (sqlite3_column_type(d->stmt, column)) {
        case SQLITE_INTEGER: return Stored::Integer;
        case SQLITE_FLOAT: return Stored::Real;
        case SQLITE_TEXT: return Stored::Text;
        case SQLITE_BLOB: return Stored::Blob;
        default: return Stored::Null;
        }
    }
#endif
    const QVariant v = d->fallback->value(column);
    // Comes before the type switch because a null QVariant can carry a number type and would pass
    // for a stored number.
    if (v.isNull())
        return Stored::Null;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: return Stored::Integer;
    case QMetaType::Double: return Stored::Real;
    case QMetaType::QByteArray: return Stored::Blob;
    default: return Stored::Text;
    }
}

DirectQuery::StoredValue DirectQuery::storedValue(int column) const
{
    StoredValue v;
#ifdef ARVEL_HAVE_SQLITE3
    if (d->stmt) {
        // One call into the statement; the value's own accessors take no lock.
        sqlite3_value* value = sqlite3_column_value(d->stmt, column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            // Both forms are filled, so a range check can use real for either kind of number while
            // the exact whole value stays in integer. Read integer only when kind is Integer.
            v.kind = Stored::Integer;
            v.integer = sqlite3_value_int64(value);
            v.real = sqlite3_value_double(value);
            break;
        case SQLITE_FLOAT:
            v.kind = Stored::Real;
            v.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT: v.kind = Stored::Text; break;
        case SQLITE_BLOB: v.kind = Stored::Blob; break;
        default: break;
        }
        return v;
    }
#endif
    v.kind = stored(column);
    if (v.kind == Stored::Integer || v.kind == Stored::Real) {
        const QVariant value = d->fallback->value(column);
        v.real = value.toDouble();
        v.integer = value.toLongLong();
    }
    return v;
}

}  // namespace arvel::db

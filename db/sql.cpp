/*
 * Wraps QtSql so that a failed prepare, run, row step, BEGIN or COMMIT arrives as a SqlError
 * instead of a return value. A Query is prepared when constructed, takes its values through
 * bind(), runs with exec() and is stepped with next() before fields are read. The size of m_values
 * gives the next bind position, and its contents go into an error. Transaction brackets several
 * statements, and UserText() and WithCause() turn a caught SqlError into text for the user.
 */
#include "db/sql.h"

#include "foundation/messages.h"
#include "foundation/phrasebook.h"

#include <QSqlError>
#include <QSqlRecord>

namespace arvel::db {
namespace {

// Joined with + and not with arg(), so a % in the SQL or a value stays as it is. A result reads:
// message [INSERT ... VALUES (?, ?)] (5, NULL).
QString Describe(const QString& message, const QString& sql, const QVariantList& values)
{
    QStringList shown;
    for (const QVariant& v : values)
        shown << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return message + QStringLiteral(" [") + sql + QStringLiteral("] (") + shown.join(QStringLiteral(", "))
        + u')';
}

}  // namespace

SqlError::SqlError(const QString& message, const QString& sql, const QVariantList& values)
    : std::runtime_error(Describe(message, sql, values).toStdString()),
      m_message(message),
      m_sql(sql),
      m_values(values)
{
}

QString FailureCause(const SqlError& e)
{
    // SQLite's messages for its result codes are fixed texts (sqlite3_errstr);
    // every layer that throws (QtSql, the direct statements, the row set)
    // passes them on.
    struct Cause
    {
        const char* message;
        const Phrase& phrase;
    };
    static const Cause kCauses[] = {
        {"database or disk is full", phrase::DBDiskFull},
        {"attempt to write a readonly database", phrase::DBReadOnlyFile},
        {"unable to open database file", phrase::DBReadOnlyFolder},
        {"database is locked", phrase::DBLocked},
        {"database table is locked", phrase::DBLocked},
        {"database disk image is malformed", phrase::DBDamagedFile},
        {"file is not a database", phrase::DBDamagedFile},
        {"disk I/O error", phrase::DBDiskError},
    };
    for (const Cause& c : kCauses) {
        // Searched for inside the message, because QSqlError::text() can put the driver's own
        // words next to SQLite's.
        if (e.message().contains(QLatin1String(c.message), Qt::CaseInsensitive))
            return Tr(c.phrase);
    }
    return {};
}

QString UserText(const SqlError& e)
{
    const QString cause = FailureCause(e);
    return cause.isEmpty() ? e.message() : cause;
}

QString WithCause(const QString& text, const SqlError& e)
{
    const QString cause = FailureCause(e);
    return cause.isEmpty() ? text : text + kMessageBreak + cause;
}

// Forward only, so QtSql does not cache the rows; a row once passed cannot be read again. Bad SQL
// or an unknown table already throws here, before any value is bound.
Query::Query(const QSqlDatabase& db, const QString& sql) : m_query(db), m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw SqlError(m_query.lastError().text(), sql, {});
}

Query& Query::bind(const QVariant& value)
{
    // By position, so that a statement run again binds from the first "?".
    m_query.bindValue(int(m_values.size()), value);
    m_values << value;
    return *this;
}

// Without this, the second round of a statement with two parameters would bind to positions 2 and
// 3 instead of 0 and 1.
Query& Query::rebind()
{
    m_values.clear();
    return *this;
}

Query& Query::bindOptional(const std::optional<double>& value)
{
    return bind(value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double)));
}

Query& Query::exec()
{
    m_columns.clear();
    m_columnsKnown = false;
    if (!m_query.exec())
        throw SqlError(m_query.lastError().text(), m_sql, m_values);
    return *this;
}

// QSqlQuery answers false both at the end of the rows and when the engine
// fails part-way (a damaged page, an I/O error); only the error is set in the
// second case. Telling them apart here keeps every row loop from taking a
// failed read for the last row.
bool Query::next() { return moved(m_query.next()); }
bool Query::first() { return moved(m_query.first()); }
bool Query::seek(int row) { return moved(m_query.seek(row)); }

bool Query::moved(bool onRow) const
{
    if (!onRow && m_query.lastError().isValid())
        throw SqlError(m_query.lastError().text(), m_sql, m_values);
    return onRow;
}

namespace {

// FNV-1a over the case-folded name; ASCII, all the schema's names, folds
// without a table.
size_t CaseBlindHash(QStringView name)
{
    size_t h = 14695981039346656037ull;
    for (const QChar c : name) {
        // Has to agree with the case-insensitive compare in column(): names that are equal there
        // but hash differently would never be found.
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        else if (u >= 0x80)
            u = QChar(u).toCaseFolded().unicode();
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

}  // namespace

int Query::column(QStringView field) const
{
    if (!m_columnsKnown) {
        const QSqlRecord record = m_query.record();
        m_columns.reserve(size_t(record.count()));
        for (int c = 0; c < record.count(); ++c) {
            QString name = record.fieldName(c);
            // A braced list is evaluated from left to right, so the hash is taken before the name
            // is moved away.
            m_columns.push_back({CaseBlindHash(name), std::move(name)});
        }
        m_columnsKnown = true;
    }
    const size_t hash = CaseBlindHash(field);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].hash == hash && field.compare(m_columns[c].name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    throw SqlError(QStringLiteral("no field %1").arg(field), m_sql, m_values);
}

QVariant Query::value(const QString& field) const
{
    return m_query.value(column(field));
}

QVariant Query::value(int column) const { return m_query.value(column); }
bool Query::isNull(const QString& field) const { return value(field).isNull(); }
// NULL reads as an empty text here, as 0 in integer() and number(), and as false in boolean(); use
// isNull() or optNumber() where that matters.
QString Query::text(const QString& field) const { return value(field).toString(); }
qint64 Query::integer(const QString& field) const { return value(field).toLongLong(); }
double Query::number(const QString& field) const { return value(field).toDouble(); }

std::optional<double> Query::optNumber(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

bool Query::boolean(const QString& field) const { return value(field).toLongLong() != 0; }
qint64 Query::lastInsertId() const { return m_query.lastInsertId().toLongLong(); }
int Query::rowsAffected() const { return m_query.numRowsAffected(); }

void Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    Query q(db, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
}

// A NULL in the row and a missing row both answer true to isNull(); only isValid() tells them
// apart.
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    Query q(db, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

// SQLite does not nest BEGIN, so a second Transaction on the same connection throws here. Its
// destructor then does not run, and the outer transaction stays open.
Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw SqlError(m_db.lastError().text(), QStringLiteral("BEGIN"), {});
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit()) {
        // Taken before the rollback, which may replace the connection's last error.
        const QString message = m_db.lastError().text();
        // SQLite can leave the transaction open after a failed COMMIT, for example when the
        // database is busy, so it is ended here.
        m_db.rollback();
        m_active = false;
        throw SqlError(message, QStringLiteral("COMMIT"), {});
    }
    m_active = false;
}

}  // namespace arvel::db

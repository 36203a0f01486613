#include "db/rowset.h"

#include "db/database.h"
#include "db/sql.h"

#include <QSqlDriver>
#include <QSqlRecord>

#ifdef ARVEL_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include <algorithm>
#include <numeric>
#include <string_view>

namespace arvel::db {
namespace {

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsWholeNumber(const QVariant& v)
{
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// The sort key of one cell, computed once per sort so that the comparisons of
// the sort itself allocate nothing.
struct SortKey
{
    int kind = 0;  // 0 Null, 1 number, 2 text: Nulls first, numbers before texts
    double number = 0;
    std::u16string_view text;  // case-folded, in the sort's own buffer
};

bool Less(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    if (a.kind == 2)
        return a.text < b.text;
    return false;
}

#ifdef ARVEL_HAVE_SQLITE3
// The connection's own SQLite handle, when the driver is Qt's SQLite driver
// built on the same library as this program.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

class Statement
{
public:
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt* m_stmt = nullptr;
};
#endif

}  // namespace

RowSet::RowSet(QObject* parent) : QObject(parent) {}

RowSet::~RowSet() = default;

void RowSet::setQuery(const QString& sql, const QVariantList& values)
{
    m_sql = sql;
    m_values = values;
}

void RowSet::open()
{
    open(Connection());
}

void RowSet::open(const QSqlDatabase& db)
{
    m_connection = db.connectionName();
    reload(db);
    moveTo(0, true);
}

void RowSet::reload(const QSqlDatabase& db)
{
    try {
        fetch(db);
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    applySort();
    m_current = -1;
    Q_EMIT reloaded();
}

void RowSet::clearRows()
{
    m_fields.clear();
    m_fieldIndex.clear();
    m_cells.clear();
    m_text.clear();
    m_others.clear();
    m_fetched = 0;
    m_order.clear();
}

void RowSet::close()
{
    const bool wasOpen = m_open || !m_order.empty();
    m_open = false;
    clearRows();
    m_current = -1;
    if (wasOpen) {
        Q_EMIT reloaded();
        Q_EMIT currentRowChanged(-1);
    }
}

void RowSet::requery()
{
    const int row = m_current;
    QVariant key;
    if (row >= 0 && hasField(m_keyField))
        key = valueAt(row, m_keyField);
    reload(m_connection.isEmpty() ? Connection() : QSqlDatabase::database(m_connection, false));
    if (!key.isNull()) {
        const int k = fieldIndex(m_keyField);
        for (int r = 0; k >= 0 && r < rowCount(); ++r) {
            if (cellEquals(cell(m_order[size_t(r)], k), key)) {
                moveTo(r, true);
                return;
            }
        }
    }
    moveTo(std::max(row, 0), true);
}

void RowSet::appendText(Cell& c, const char16_t* text, qsizetype length)
{
    c.kind = Cell::Text;
    c.text.offset = quint32(m_text.size());
    c.text.length = quint32(length);
    m_text.insert(m_text.end(), text, text + length);
}

RowSet::Cell RowSet::makeCell(const QVariant& value)
{
    Cell c;
    if (value.isNull()) {
        c.kind = Cell::Null;
    } else if (IsWholeNumber(value)) {
        c.kind = Cell::Integer;
        c.integer = value.toLongLong();
    } else if (IsNumber(value)) {
        c.kind = Cell::Real;
        c.real = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        appendText(c, reinterpret_cast<const char16_t*>(s.utf16()), s.size());
    } else {
        c.kind = Cell::Other;
        c.other = quint32(m_others.size());
        m_others.push_back(value);
    }
    return c;
}

QVariant RowSet::toVariant(const Cell& c) const
{
    switch (c.kind) {
    case Cell::Integer:
        return QVariant(qlonglong(c.integer));
    case Cell::Real:
        return QVariant(c.real);
    case Cell::Text:
        return QVariant(textOf(c).toString());
    case Cell::Other:
        return m_others[c.other];
    default:
        return {};
    }
}

QStringView RowSet::textOf(const Cell& c) const
{
    if (c.kind != Cell::Text || c.text.length == 0)
        return {};
    return QStringView(m_text.data() + c.text.offset, qsizetype(c.text.length));
}

bool RowSet::cellEquals(const Cell& c, const QVariant& value) const
{
    if (c.kind == Cell::Null || value.isNull())
        return c.kind == Cell::Null && value.isNull();
    if (c.kind == Cell::Integer && IsWholeNumber(value))
        return c.integer == value.toLongLong();
    if ((c.kind == Cell::Integer || c.kind == Cell::Real) && IsNumber(value))
        return (c.kind == Cell::Integer ? double(c.integer) : c.real) == value.toDouble();
    if (c.kind == Cell::Text)
        return textOf(c) == value.toString();
    return toVariant(c).toString() == value.toString();
}

void RowSet::fetch(const QSqlDatabase& db)
{
    clearRows();
    if (!fetchDirect(db)) {
        Query q(db, m_sql);
        for (const QVariant& v : m_values)
            q.bind(v);
        q.exec();
        const QSqlRecord record = q.raw().record();
        for (int c = 0; c < record.count(); ++c)
            m_fields << record.fieldName(c);
        while (q.next()) {
            for (int c = 0; c < m_fields.size(); ++c)
                m_cells.push_back(makeCell(q.value(c)));
            ++m_fetched;
        }
    }
    for (int c = 0; c < m_fields.size(); ++c) {
        const QString lower = m_fields[c].toLower();
        if (!m_fieldIndex.contains(lower))
            m_fieldIndex.insert(lower, c);
    }
    m_order.resize(size_t(m_fetched));
    std::iota(m_order.begin(), m_order.end(), 0);
}

// Reads the rows straight from SQLite into the cells: the Qt driver would
// build a QVariant holding a fresh QString for every text of every row first,
// which is most of the time of loading a long list.
bool RowSet::fetchDirect(const QSqlDatabase& db)
{
#ifdef ARVEL_HAVE_SQLITE3
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return false;
    Statement st;
    const QByteArray sql = m_sql.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &st.m_stmt, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
    int index = 1;
    for (const QVariant& v : m_values) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st.m_stmt, index);
        } else if (IsWholeNumber(v)) {
            rc = sqlite3_bind_int64(st.m_stmt, index, v.toLongLong());
        } else if (IsNumber(v)) {
            rc = sqlite3_bind_double(st.m_stmt, index, v.toDouble());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st.m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QString s = v.toString();
            rc = sqlite3_bind_text16(st.m_stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
        ++index;
    }
    const int columns = sqlite3_column_count(st.m_stmt);
    for (int c = 0; c < columns; ++c)
        m_fields << QString::fromUtf8(sqlite3_column_name(st.m_stmt, c));
    for (;;) {
        const int rc = sqlite3_step(st.m_stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            switch (sqlite3_column_type(st.m_stmt, c)) {
            case SQLITE_INTEGER:
                cell.kind = Cell::Integer;
                cell.integer = sqlite3_column_int64(st.m_stmt, c);
                break;
            case SQLITE_FLOAT:
                cell.kind = Cell::Real;
                cell.real = sqlite3_column_double(st.m_stmt, c);
                break;
            case SQLITE_TEXT: {
                const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st.m_stmt, c));
                appendText(cell, text, sqlite3_column_bytes16(st.m_stmt, c) / 2);
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(st.m_stmt, c));
                cell.kind = Cell::Other;
                cell.other = quint32(m_others.size());
                m_others.emplace_back(QByteArray(data, sqlite3_column_bytes(st.m_stmt, c)));
                break;
            }
            default:
                break;
            }
            m_cells.push_back(cell);
        }
        ++m_fetched;
    }
    return true;
#else
    Q_UNUSED(db);
    return false;
#endif
}

int RowSet::fieldIndex(const QString& field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

int RowSet::columnOrThrow(const QString& field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw SqlError(QStringLiteral("no field %1").arg(field), m_sql, m_values);
    return c;
}

bool RowSet::setCurrentRow(int row)
{
    if (m_order.empty())
        return false;
    moveTo(row, false);
    return true;
}

void RowSet::moveTo(int row, bool force)
{
    const int n = rowCount();
    const int target = n == 0 ? -1 : std::clamp(row, 0, n - 1);
    if (target == m_current && !force)
        return;
    m_current = target;
    Q_EMIT currentRowChanged(m_current);
}

QVariant RowSet::value(const QString& field) const
{
    const int c = columnOrThrow(field);
    if (m_current < 0)
        return {};
    return valueAt(m_current, c);
}

QVariant RowSet::valueAt(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < rowCount() && column >= 0 && column < columnCount());
    return toVariant(cell(m_order[size_t(row)], column));
}

QVariant RowSet::valueAt(int row, const QString& field) const
{
    return valueAt(row, columnOrThrow(field));
}

void RowSet::setValue(int row, const QString& field, const QVariant& value)
{
    const int c = columnOrThrow(field);
    if (row < 0 || row >= rowCount())
        return;
    const Cell made = makeCell(value);
    cell(m_order[size_t(row)], c) = made;
    Q_EMIT rowChanged(row);
}

void RowSet::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The fetched cells stay; only the shown order forgets the row.
    m_order.erase(m_order.begin() + row);
    const int current = m_current;
    m_current = -1;
    Q_EMIT reloaded();
    moveTo(current > row ? current - 1 : current, true);
}

bool RowSet::locate(const QString& field, const QVariant& value)
{
    const int c = columnOrThrow(field);
    for (int r = 0; r < rowCount(); ++r) {
        if (cellEquals(cell(m_order[size_t(r)], c), value)) {
            moveTo(r, false);
            return true;
        }
    }
    return false;
}

int RowSet::findPrefix(const QString& field, const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const int c = columnOrThrow(field);
    for (int r = 0; r < rowCount(); ++r) {
        const Cell& cl = cell(m_order[size_t(r)], c);
        if (cl.kind == Cell::Text) {
            if (textOf(cl).startsWith(text, Qt::CaseInsensitive))
                return r;
        } else if (cl.kind != Cell::Null && toVariant(cl).toString().startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

bool RowSet::locatePrefix(const QString& field, const QString& text)
{
    const int r = findPrefix(field, text);
    if (r < 0)
        return false;
    moveTo(r, false);
    return true;
}

void RowSet::sort(const QString& field, SortOrder order)
{
    columnOrThrow(field);
    m_sortField = field;
    m_sortOrder = order;
    const int row = m_current;
    const int fetched = row >= 0 ? m_order[size_t(row)] : -1;
    applySort();
    m_current = -1;
    Q_EMIT reloaded();
    int target = 0;
    if (fetched >= 0)
        target = int(std::find(m_order.begin(), m_order.end(), fetched) - m_order.begin());
    moveTo(target, true);
}

void RowSet::clearSort()
{
    m_sortField.clear();
}

void RowSet::applySort()
{
    const int c = fieldIndex(m_sortField);
    if (m_sortField.isEmpty() || c < 0 || m_order.size() < 2)
        return;
    // Sort from the query's order, so equal keys keep the order the query gave them.
    std::sort(m_order.begin(), m_order.end());

    // Case-folded copies of the texts, in one buffer, made before any key
    // points into it.
    std::vector<char16_t> folded;
    std::vector<std::pair<size_t, size_t>> spans(static_cast<size_t>(m_fetched));
    for (int fetched : m_order) {
        const Cell& cl = cell(fetched, c);
        if (cl.kind != Cell::Text && cl.kind != Cell::Other)
            continue;
        const QString text = cl.kind == Cell::Text ? QString() : toVariant(cl).toString();
        const QStringView view = cl.kind == Cell::Text ? textOf(cl) : QStringView(text);
        spans[size_t(fetched)] = {folded.size(), size_t(view.size())};
        for (const QChar ch : view)
            folded.push_back(ch.toCaseFolded().unicode());
    }
    std::vector<SortKey> keys(static_cast<size_t>(m_fetched));
    for (int fetched : m_order) {
        const Cell& cl = cell(fetched, c);
        SortKey& k = keys[size_t(fetched)];
        switch (cl.kind) {
        case Cell::Integer:
            k.kind = 1;
            k.number = double(cl.integer);
            break;
        case Cell::Real:
            k.kind = 1;
            k.number = cl.real;
            break;
        case Cell::Text:
        case Cell::Other: {
            const auto [offset, length] = spans[size_t(fetched)];
            k.kind = 2;
            k.text = std::u16string_view(folded.data() + offset, length);
            break;
        }
        default:
            k.kind = 0;
        }
    }
    if (m_sortOrder == SortOrder::Ascending) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return Less(keys[size_t(a)], keys[size_t(b)]); });
    } else {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return Less(keys[size_t(b)], keys[size_t(a)]); });
    }
}

}  // namespace arvel::db

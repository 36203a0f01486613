#include "db/rowset.h"

#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "foundation/vectorstate.h"

#include <QSqlDriver>
#include <QSqlRecord>

#ifdef ARVEL_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cstring>
#include <numeric>

namespace arvel::db {
namespace {

#ifdef ARVEL_HAVE_SQLITE3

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
    m_store.clear();
    m_searchIndex.clear();
    m_order.clear();
    m_order.shrink_to_fit();
    m_sortedColumn = -1;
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
    const int k = fieldIndex(m_keyField);
    const int found = key.isNull() || k < 0 ? -1 : findEqual(k, key);
    moveTo(found >= 0 ? found : std::max(row, 0), true);
}

// `utf8` is value.toString().toUtf8(), made once by the caller for a search
// over many rows.
bool RowSet::cellEquals(const RowStore::Cell& c, const QVariant& value, const QByteArray& utf8) const
{
    using Cell = RowStore::Cell;
    if (c.kind == Cell::Null || value.isNull())
        return c.kind == Cell::Null && value.isNull();
    if (c.kind == Cell::Integer && IsWholeNumberValue(value))
        return c.integer == value.toLongLong();
    if ((c.kind == Cell::Integer || c.kind == Cell::Real) && IsNumberValue(value))
        return (c.kind == Cell::Integer ? double(c.integer) : c.real) == value.toDouble();
    if (c.kind == Cell::Text)
        return c.length == utf8.size() && std::memcmp(c.text, utf8.constData(), size_t(c.length)) == 0;
    return m_store.toVariant(c).toString() == value.toString();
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
            m_store.beginRow();
            for (int c = 0; c < m_fields.size(); ++c)
                m_store.putValue(q.value(c));
            m_store.endRow();
        }
    }
    for (int c = 0; c < m_fields.size(); ++c) {
        const QString lower = m_fields[c].toLower();
        if (!m_fieldIndex.contains(lower))
            m_fieldIndex.insert(lower, c);
    }
    m_searchIndex.resize(size_t(m_fields.size()));
    m_order.resize(size_t(fetchedRows()));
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
    ClearUpperVectorState();
    Statement st;
    const QByteArray sql = m_sql.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &st.m_stmt, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
    if (BindValues(st.m_stmt, m_values) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
    const int columns = sqlite3_column_count(st.m_stmt);
    for (int c = 0; c < columns; ++c)
        m_fields << QString::fromUtf8(sqlite3_column_name(st.m_stmt, c));
    for (;;) {
        const int rc = sqlite3_step(st.m_stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), m_sql, m_values);
        m_store.beginRow();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st.m_stmt, c)) {
            case SQLITE_INTEGER:
                m_store.putInteger(sqlite3_column_int64(st.m_stmt, c));
                break;
            case SQLITE_FLOAT:
                m_store.putReal(sqlite3_column_double(st.m_stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.m_stmt, c));
                m_store.putText(text, sqlite3_column_bytes(st.m_stmt, c));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(st.m_stmt, c));
                m_store.putValue(QByteArray(data, sqlite3_column_bytes(st.m_stmt, c)));
                break;
            }
            default:
                m_store.putNull();
                break;
            }
        }
        m_store.endRow();
    }
    return true;
#else
    Q_UNUSED(db);
    return false;
#endif
}

qint64 RowSet::heldBytes() const
{
    qint64 bytes = m_store.heldBytes() + qint64(m_order.capacity() * sizeof(int));
    for (const PrefixIndex& index : m_searchIndex)
        bytes += index.heldBytes();
    return bytes;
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
    return m_store.toVariant(m_store.cell(m_order[size_t(row)], column));
}

QVariant RowSet::valueAt(int row, const QString& field) const
{
    return valueAt(row, columnOrThrow(field));
}

void RowSet::setValue(int row, const QString& field, const QVariant& value)
{
    const int column = columnOrThrow(field);
    if (row < 0 || row >= rowCount())
        return;
    const int fetched = m_order[size_t(row)];
    m_store.replace(fetched, column, columnCount(), value);
    // The row stays where it stands, so the shown order may no longer be
    // sorted by the value written.
    if (column == m_sortedColumn)
        m_sortedColumn = -1;
    m_searchIndex[size_t(column)].update(m_store, column, fetched);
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
    const int r = findEqual(columnOrThrow(field), value);
    if (r < 0)
        return false;
    moveTo(r, false);
    return true;
}

// The rows are compared in the store's order, which is the order of memory,
// and the first of the equal ones in the shown order is then looked for: in
// the shown order a long sorted list is read all over its memory.
int RowSet::findEqual(int column, const QVariant& value) const
{
    if (column == m_sortedColumn && !value.isNull() && !IsNumberValue(value))
        return findEqualSorted(column, value);
    const QByteArray utf8 = value.toString().toUtf8();
    std::vector<char> equal(size_t(fetchedRows()), 0);
    bool any = false;
    for (int row = 0; row < fetchedRows(); ++row) {
        if (cellEquals(m_store.cell(row, column), value, utf8)) {
            equal[size_t(row)] = 1;
            any = true;
        }
    }
    for (int r = 0; any && r < rowCount(); ++r) {
        if (equal[size_t(m_order[size_t(r)])])
            return r;
    }
    return -1;
}

// A text is looked for where the sort put it. The rows stand as blocks:
// Nulls, numbers, then texts (and other values by their written form) in the
// order of their case-folded text (the blocks reversed when descending). A
// text equal to the value is in the run of texts equal to it regardless of
// case, and the first of them in the shown order is the first in that run; a
// number equals a text only when written the same, so the numbers' block,
// short in a list of identifiers, is read through as the scan would.
int RowSet::findEqualSorted(int column, const QVariant& value) const
{
    using Cell = RowStore::Cell;
    const bool ascending = m_sortOrder == SortOrder::Ascending;
    const auto cellAt = [&](int row) { return m_store.cell(m_order[size_t(row)], column); };
    // 0 Null, 1 number, 2 text or other, in the shown order's direction.
    const auto block = [&](int row) {
        const Cell::Kind kind = cellAt(row).kind;
        const int b = kind == Cell::Null ? 0 : kind == Cell::Integer || kind == Cell::Real ? 1 : 2;
        return ascending ? b : 2 - b;
    };
    const auto firstOf = [&](int b) {
        int lo = 0, hi = rowCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (block(mid) < b)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const int numbersFrom = firstOf(1), numbersTo = firstOf(2);
    const int textsFrom = ascending ? numbersTo : 0;
    const int textsTo = ascending ? rowCount() : numbersFrom;

    const QByteArray utf8 = value.toString().toUtf8();
    int found = -1;
    const std::string key = TextSortKey(value.toString());
    // The first text row not before the key, then the first after it.
    const auto bound = [&](bool after) {
        int lo = textsFrom, hi = textsTo;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int order = TextSortKey(m_store, cellAt(mid)).compare(key);
            const bool beforeKey = ascending ? (after ? order <= 0 : order < 0) : (after ? order >= 0 : order > 0);
            if (beforeKey)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const int runTo = bound(true);
    for (int r = bound(false); r < runTo; ++r) {
        if (cellEquals(cellAt(r), value, utf8)) {
            found = r;
            break;
        }
    }
    for (int r = numbersFrom; r < numbersTo && (found < 0 || r < found); ++r) {
        if (cellEquals(cellAt(r), value, utf8))
            return r;
    }
    return found;
}

void RowSet::prepareSearch(const QString& field)
{
    if (!m_preparedSearches.contains(field, Qt::CaseInsensitive))
        m_preparedSearches << field;
}

int RowSet::findPrefix(const QString& field, const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const int c = columnOrThrow(field);
    PrefixIndex& index = m_searchIndex[size_t(c)];
    if (!index.isBuilt())
        index.build(m_store, c);
    return index.find(m_store, c, m_order, text);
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
    showReordered(fetched);
}

void RowSet::setSort(const QString& field, SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
}

void RowSet::clearSort()
{
    m_sortField.clear();
}

void RowSet::orderRunsBy(const QString& field, const std::function<double(int row)>& key)
{
    const int c = columnOrThrow(field);
    const auto same = [&](const RowStore::Cell& a, const RowStore::Cell& b) {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case RowStore::Cell::Null: return true;
        case RowStore::Cell::Integer: return a.integer == b.integer;
        case RowStore::Cell::Real: return a.real == b.real;
        case RowStore::Cell::Text:
            return a.length == b.length && std::memcmp(a.text, b.text, size_t(a.length)) == 0;
        default: return false;
        }
    };
    const int fetched = m_current >= 0 ? m_order[size_t(m_current)] : -1;
    bool moved = false;
    // Runs of equal values of the sorted field stay sorted whatever their
    // inner order; runs of another field may not.
    if (c != m_sortedColumn)
        m_sortedColumn = -1;
    const int n = rowCount();
    for (int start = 0; start < n;) {
        const RowStore::Cell first = m_store.cell(m_order[size_t(start)], c);
        int end = start + 1;
        while (end < n && same(first, m_store.cell(m_order[size_t(end)], c)))
            ++end;
        if (end - start > 1) {
            std::vector<std::pair<double, int>> run;
            run.reserve(size_t(end - start));
            for (int r = start; r < end; ++r)
                run.emplace_back(key(r), m_order[size_t(r)]);
            std::stable_sort(run.begin(), run.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int r = start; r < end; ++r) {
                moved = moved || m_order[size_t(r)] != run[size_t(r - start)].second;
                m_order[size_t(r)] = run[size_t(r - start)].second;
            }
        }
        start = end;
    }
    if (!moved)
        return;
    // The search indexes are of the fetched rows and read the shown order
    // when asked: they stay valid.
    showReordered(fetched);
}

void RowSet::showReordered(int fetched)
{
    m_current = -1;
    Q_EMIT reloaded();
    int target = 0;
    if (fetched >= 0)
        target = int(std::find(m_order.begin(), m_order.end(), fetched) - m_order.begin());
    moveTo(target, true);
}

void RowSet::applySort()
{
    const int c = fieldIndex(m_sortField);
    m_sortedColumn = m_sortField.isEmpty() ? -1 : c;
    if (!m_sortField.isEmpty() && c >= 0 && m_order.size() >= 2) {
        // The search indexes are made again afterwards rather than held
        // through the sort: a long list would hold both at once.
        for (PrefixIndex& index : m_searchIndex)
            index.clear();
        m_order = SortRows(m_store, std::move(m_order), c, m_sortOrder == SortOrder::Ascending);
    }
    for (const QString& field : std::as_const(m_preparedSearches)) {
        const int k = fieldIndex(field);
        if (k >= 0 && !m_searchIndex[size_t(k)].isBuilt())
            m_searchIndex[size_t(k)].build(m_store, k);
    }
}

}  // namespace arvel::db

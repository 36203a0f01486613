#include "db/rowset.h"

#include "db/database.h"
#include "db/sql.h"

#include <QSqlRecord>

#include <algorithm>
#include <numeric>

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

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (IsNumber(a) && IsNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// The sort key of one cell, computed once per sort so that the comparisons of
// the sort itself allocate nothing.
struct SortKey
{
    int kind = 0;  // 0 Null, 1 number, 2 text: Nulls first, numbers before texts
    double number = 0;
    QString text;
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
    m_db = db;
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
    moveTo(0, true);
}

void RowSet::close()
{
    const bool wasOpen = m_open || !m_order.empty();
    m_open = false;
    m_fields.clear();
    m_fieldIndex.clear();
    m_blocks.clear();
    m_fetched = 0;
    m_order.clear();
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
    try {
        fetch(m_db.isValid() ? m_db : Connection());
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
    applySort();
    m_current = -1;
    Q_EMIT reloaded();
    if (!key.isNull()) {
        const int k = fieldIndex(m_keyField);
        for (int r = 0; k >= 0 && r < rowCount(); ++r) {
            if (SameValue(valueAt(r, k), key)) {
                moveTo(r, true);
                return;
            }
        }
    }
    moveTo(std::max(row, 0), true);
}

void RowSet::fetch(const QSqlDatabase& db)
{
    Query q(db, m_sql);
    for (const QVariant& v : m_values)
        q.bind(v);
    q.exec();

    m_fields.clear();
    m_fieldIndex.clear();
    m_blocks.clear();
    m_fetched = 0;
    m_order.clear();
    const QSqlRecord record = q.raw().record();
    const int columns = record.count();
    for (int c = 0; c < columns; ++c) {
        m_fields << record.fieldName(c);
        const QString lower = record.fieldName(c).toLower();
        if (!m_fieldIndex.contains(lower))
            m_fieldIndex.insert(lower, c);
    }
    QSqlQuery& raw = q.raw();
    int rows = 0;
    while (raw.next()) {
        if (rows % kBlockRows == 0)
            m_blocks.push_back(std::make_unique<QVariant[]>(size_t(kBlockRows) * size_t(std::max(columns, 1))));
        for (int c = 0; c < columns; ++c)
            cell(rows, c) = raw.value(c);
        ++rows;
    }
    m_fetched = rows;
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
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
    return cell(m_order[size_t(row)], column);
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
    cell(m_order[size_t(row)], c) = value;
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
        if (SameValue(valueAt(r, c), value)) {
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
        const QVariant& v = valueAt(r, c);
        if (v.typeId() == QMetaType::QString) {
            if (static_cast<const QString*>(v.constData())->startsWith(text, Qt::CaseInsensitive))
                return r;
        } else if (!v.isNull() && v.toString().startsWith(text, Qt::CaseInsensitive)) {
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
    std::vector<SortKey> keys(static_cast<size_t>(m_fetched));
    for (int fetched : m_order) {
        const QVariant& v = cell(fetched, c);
        SortKey& k = keys[size_t(fetched)];
        if (v.isNull()) {
            k.kind = 0;
        } else if (IsNumber(v)) {
            k.kind = 1;
            k.number = v.toDouble();
        } else {
            k.kind = 2;
            k.text = v.toString().toCaseFolded();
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

#include "db/rowset.h"

#include "db/database.h"
#include "db/sql.h"

#include <QSqlDriver>
#include <QSqlRecord>

#ifdef ARVEL_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cstring>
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

// The encoding of one value in a row (see RowSet::m_data): a tag byte whose
// low three bits say the kind and whose high five bits hold a small value.
enum Tag : quint8 {
    TagNull = 0,
    TagSmall = 1,     // whole number 0..31 in the high bits
    TagInteger = 2,   // zigzag varint follows
    TagReal = 3,      // 8 bytes follow
    TagShortText = 4, // length 0..30 in the high bits, the UTF-8 bytes follow
    TagLongText = 5,  // varint length, the UTF-8 bytes follow
    TagOther = 6,     // varint index into m_others
};
constexpr int kShortTextLimit = 31;

void PutVarint(std::vector<char>& out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

quint64 GetVarint(const char*& p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const quint8 b = quint8(*p++);
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

void PutInteger(std::vector<char>& out, qint64 v)
{
    if (v >= 0 && v < 32) {
        out.push_back(char(TagSmall | quint8(v) << 3));
        return;
    }
    out.push_back(char(TagInteger));
    PutVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

void PutReal(std::vector<char>& out, double v)
{
    out.push_back(char(TagReal));
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.insert(out.end(), bytes, bytes + sizeof v);
}

void PutText(std::vector<char>& out, const char* utf8, qsizetype length)
{
    if (length < kShortTextLimit) {
        out.push_back(char(TagShortText | quint8(length) << 3));
    } else {
        out.push_back(char(TagLongText));
        PutVarint(out, quint64(length));
    }
    out.insert(out.end(), utf8, utf8 + length);
}

void PutValue(std::vector<char>& out, std::vector<QVariant>& others, const QVariant& v)
{
    if (v.isNull()) {
        out.push_back(char(TagNull));
    } else if (IsWholeNumber(v)) {
        PutInteger(out, v.toLongLong());
    } else if (IsNumber(v)) {
        PutReal(out, v.toDouble());
    } else if (v.typeId() == QMetaType::QString) {
        const QByteArray utf8 = v.toString().toUtf8();
        PutText(out, utf8.constData(), utf8.size());
    } else {
        out.push_back(char(TagOther));
        PutVarint(out, others.size());
        others.push_back(v);
    }
}

// Moves p past one encoded value.
void Skip(const char*& p)
{
    const quint8 tag = quint8(*p++);
    switch (tag & 7) {
    case TagInteger:
    case TagOther:
        GetVarint(p);
        break;
    case TagReal:
        p += sizeof(double);
        break;
    case TagShortText:
        p += tag >> 3;
        break;
    case TagLongText: {
        const quint64 length = GetVarint(p);
        p += length;
        break;
    }
    default:
        break;
    }
}

bool IsAscii(const char* text, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (quint8(text[i]) >= 0x80)
            return false;
    }
    return true;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

char16_t FoldUnit(char16_t u)
{
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return QChar(u).toCaseFolded().unicode();
}

// A text as the sort compares it: its UTF-16 code units, each case-folded.
std::u16string Folded(const QString& text)
{
    std::u16string out;
    out.reserve(size_t(text.size()));
    for (const QChar ch : text)
        out.push_back(FoldUnit(ch.unicode()));
    return out;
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
    m_data.clear();
    m_data.shrink_to_fit();
    m_rowStart.clear();
    m_rowStart.shrink_to_fit();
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
        const QByteArray utf8 = key.toString().toUtf8();
        for (int r = 0; k >= 0 && r < rowCount(); ++r) {
            if (cellEquals(cellAt(m_order[size_t(r)], k), key, utf8)) {
                moveTo(r, true);
                return;
            }
        }
    }
    moveTo(std::max(row, 0), true);
}

// Encodes the values of one row into m_data.
class RowSet::RowWriter
{
public:
    explicit RowWriter(RowSet& rows) : m_rows(rows) { m_rows.m_rowStart.push_back(m_rows.m_data.size()); }

    void null() { m_rows.m_data.push_back(char(TagNull)); }
    void integer(qint64 v) { PutInteger(m_rows.m_data, v); }
    void real(double v) { PutReal(m_rows.m_data, v); }
    void text(const char* utf8, qsizetype length) { PutText(m_rows.m_data, utf8, length); }
    void value(const QVariant& v) { PutValue(m_rows.m_data, m_rows.m_others, v); }

private:
    RowSet& m_rows;
};

RowSet::CellView RowSet::cellAt(int fetchedRow, int column) const
{
    const char* p = m_data.data() + m_rowStart[size_t(fetchedRow)];
    for (int c = 0; c < column; ++c)
        Skip(p);
    CellView v;
    const quint8 tag = quint8(*p++);
    switch (tag & 7) {
    case TagSmall:
        v.kind = CellView::Integer;
        v.integer = tag >> 3;
        break;
    case TagInteger: {
        const quint64 z = GetVarint(p);
        v.kind = CellView::Integer;
        v.integer = qint64(z >> 1) ^ -qint64(z & 1);
        break;
    }
    case TagReal:
        v.kind = CellView::Real;
        std::memcpy(&v.real, p, sizeof v.real);
        break;
    case TagShortText:
        v.kind = CellView::Text;
        v.length = tag >> 3;
        v.text = p;
        break;
    case TagLongText:
        v.kind = CellView::Text;
        v.length = qsizetype(GetVarint(p));
        v.text = p;
        break;
    case TagOther:
        v.kind = CellView::Other;
        v.other = quint32(GetVarint(p));
        break;
    default:
        break;
    }
    return v;
}

QVariant RowSet::toVariant(const CellView& c) const
{
    switch (c.kind) {
    case CellView::Integer:
        return QVariant(qlonglong(c.integer));
    case CellView::Real:
        return QVariant(c.real);
    case CellView::Text:
        return QVariant(QString::fromUtf8(c.text, c.length));
    case CellView::Other:
        return m_others[c.other];
    default:
        return {};
    }
}

// `utf8` is value.toString().toUtf8(), made once by the caller for a search
// over many rows.
bool RowSet::cellEquals(const CellView& c, const QVariant& value, const QByteArray& utf8) const
{
    if (c.kind == CellView::Null || value.isNull())
        return c.kind == CellView::Null && value.isNull();
    if (c.kind == CellView::Integer && IsWholeNumber(value))
        return c.integer == value.toLongLong();
    if ((c.kind == CellView::Integer || c.kind == CellView::Real) && IsNumber(value))
        return (c.kind == CellView::Integer ? double(c.integer) : c.real) == value.toDouble();
    if (c.kind == CellView::Text)
        return c.length == utf8.size() && std::memcmp(c.text, utf8.constData(), size_t(c.length)) == 0;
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
            RowWriter row(*this);
            for (int c = 0; c < m_fields.size(); ++c)
                row.value(q.value(c));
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
        RowWriter row(*this);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st.m_stmt, c)) {
            case SQLITE_INTEGER:
                row.integer(sqlite3_column_int64(st.m_stmt, c));
                break;
            case SQLITE_FLOAT:
                row.real(sqlite3_column_double(st.m_stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.m_stmt, c));
                row.text(text, sqlite3_column_bytes(st.m_stmt, c));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(st.m_stmt, c));
                row.value(QByteArray(data, sqlite3_column_bytes(st.m_stmt, c)));
                break;
            }
            default:
                row.null();
                break;
            }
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
    return toVariant(cellAt(m_order[size_t(row)], column));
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
    // The row is written anew at the end of the buffer: its other values are
    // copied as they are encoded, the changed one is encoded afresh.
    const int fetched = m_order[size_t(row)];
    const char* p = m_data.data() + m_rowStart[size_t(fetched)];
    const char* begin = p;
    for (int c = 0; c < columnCount(); ++c)
        Skip(p);
    const std::vector<char> old(begin, p);  // m_data may move as it grows
    m_rowStart[size_t(fetched)] = m_data.size();
    const char* q = old.data();
    for (int c = 0; c < columnCount(); ++c) {
        const char* start = q;
        Skip(q);
        if (c == column)
            PutValue(m_data, m_others, value);
        else
            m_data.insert(m_data.end(), start, q);
    }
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
    const QByteArray utf8 = value.toString().toUtf8();
    for (int r = 0; r < rowCount(); ++r) {
        if (cellEquals(cellAt(m_order[size_t(r)], c), value, utf8)) {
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
    // An ASCII prefix is compared byte by byte against texts whose first bytes
    // are ASCII too: the same verdict as a case-insensitive QString
    // comparison, without making a QString of every row.
    const QByteArray needle = text.toUtf8();
    const bool asciiNeedle = IsAscii(needle.constData(), needle.size());
    QByteArray lowerNeedle = needle.toLower();
    for (int r = 0; r < rowCount(); ++r) {
        const CellView cl = cellAt(m_order[size_t(r)], c);
        if (cl.kind == CellView::Text) {
            if (asciiNeedle && cl.length >= needle.size() && IsAscii(cl.text, needle.size())) {
                qsizetype i = 0;
                while (i < needle.size() && char(AsciiLower(cl.text[i])) == lowerNeedle[i])
                    ++i;
                if (i == needle.size())
                    return r;
                continue;
            }
            if (asciiNeedle && cl.length < needle.size() && IsAscii(cl.text, cl.length))
                continue;  // too short to begin with the needle
            if (QString::fromUtf8(cl.text, cl.length).startsWith(text, Qt::CaseInsensitive))
                return r;
        } else if (cl.kind != CellView::Null && toVariant(cl).toString().startsWith(text, Qt::CaseInsensitive)) {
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
    const bool ascending = m_sortOrder == SortOrder::Ascending;

    // Nulls first, then numbers by value, then texts without regard to case
    // (the other way round when descending); rows that compare equal keep the
    // query's order, whatever the direction.
    std::vector<int> nulls;
    std::vector<std::pair<double, int>> numbers;
    // A text's sort key is its first eight case-folded UTF-16 code units, two
    // to a 32-bit word: most comparisons end there, and only rows with equal
    // keys compare their whole texts.
    struct TextKey
    {
        quint64 high = 0;
        quint64 low = 0;
        int fetched = 0;
    };
    std::vector<TextKey> texts;
    std::vector<QString> otherTexts(m_others.empty() ? 0 : size_t(m_fetched));
    texts.reserve(m_order.size());
    for (int fetched : m_order) {
        const CellView cl = cellAt(fetched, c);
        switch (cl.kind) {
        case CellView::Null:
            nulls.push_back(fetched);
            break;
        case CellView::Integer:
            numbers.emplace_back(double(cl.integer), fetched);
            break;
        case CellView::Real:
            numbers.emplace_back(cl.real, fetched);
            break;
        default: {
            char16_t units[8] = {};
            if (cl.kind == CellView::Text && IsAscii(cl.text, std::min<qsizetype>(cl.length, 8))) {
                for (qsizetype i = 0; i < std::min<qsizetype>(cl.length, 8); ++i)
                    units[i] = FoldUnit(char16_t(quint8(cl.text[i])));
            } else {
                const QString t = cl.kind == CellView::Text ? QString::fromUtf8(cl.text, cl.length) : toVariant(cl).toString();
                if (cl.kind == CellView::Other)
                    otherTexts[size_t(fetched)] = t;
                for (qsizetype i = 0; i < std::min<qsizetype>(t.size(), 8); ++i)
                    units[i] = FoldUnit(t[i].unicode());
            }
            TextKey k;
            for (int i = 0; i < 4; ++i) {
                k.high = k.high << 16 | units[i];
                k.low = k.low << 16 | units[i + 4];
            }
            k.fetched = fetched;
            texts.push_back(k);
        }
        }
    }
    // The m_order being sorted started from the query's order: nulls and the
    // tie-breaks below keep it.
    std::sort(nulls.begin(), nulls.end());
    std::sort(numbers.begin(), numbers.end(), [ascending](const auto& a, const auto& b) {
        if (a.first != b.first)
            return ascending ? a.first < b.first : a.first > b.first;
        return a.second < b.second;
    });
    const auto fullText = [&](int fetched) -> std::u16string {
        const CellView cl = cellAt(fetched, c);
        return Folded(cl.kind == CellView::Text ? QString::fromUtf8(cl.text, cl.length) : otherTexts[size_t(fetched)]);
    };
    // Whole texts in the order of their folded code units; for two ASCII
    // texts that is their bytes, lower-cased.
    const auto textLess = [&](int a, int b) -> int {
        const CellView x = cellAt(a, c);
        const CellView y = cellAt(b, c);
        if (x.kind == CellView::Text && y.kind == CellView::Text && IsAscii(x.text, x.length)
            && IsAscii(y.text, y.length)) {
            const qsizetype n = std::min(x.length, y.length);
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t u = FoldUnit(char16_t(quint8(x.text[i])));
                const char16_t v = FoldUnit(char16_t(quint8(y.text[i])));
                if (u != v)
                    return u < v ? -1 : 1;
            }
            return x.length == y.length ? 0 : (x.length < y.length ? -1 : 1);
        }
        const std::u16string u = fullText(a);
        const std::u16string v = fullText(b);
        return u == v ? 0 : (u < v ? -1 : 1);
    };
    std::sort(texts.begin(), texts.end(), [&](const TextKey& a, const TextKey& b) {
        if (a.high != b.high)
            return ascending ? a.high < b.high : a.high > b.high;
        if (a.low != b.low)
            return ascending ? a.low < b.low : a.low > b.low;
        const int order = textLess(a.fetched, b.fetched);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return a.fetched < b.fetched;
    });

    m_order.clear();
    const auto addNulls = [&] { m_order.insert(m_order.end(), nulls.begin(), nulls.end()); };
    const auto addNumbers = [&] {
        for (const auto& n : numbers)
            m_order.push_back(n.second);
    };
    const auto addTexts = [&] {
        for (const TextKey& t : texts)
            m_order.push_back(t.fetched);
    };
    if (ascending) {
        addNulls();
        addNumbers();
        addTexts();
    } else {
        addTexts();
        addNumbers();
        addNulls();
    }
}

}  // namespace arvel::db

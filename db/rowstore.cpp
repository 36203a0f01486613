#include "db/rowstore.h"

#include "db/sql.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace arvel::db {
namespace {

// The tag byte: the low three bits say the kind, the high five hold a small value.
enum Tag : quint8 {
    TagNull = 0,
    TagSmall = 1,      // whole number 0..31 in the high bits
    TagInteger = 2,    // zigzag varint follows
    TagReal = 3,       // 8 bytes follow
    TagShortText = 4,  // length 0..30 in the high bits, the UTF-8 bytes follow
    TagLongText = 5,   // varint length, the UTF-8 bytes follow
    TagOther = 6,      // varint index into m_others
    TagDecimal = 7,    // a real: decimals 0..kMaxDecimals in the high bits, zigzag varint digits follow
};
constexpr int kShortTextLimit = 31;
constexpr int kMaxDecimals = 6;
constexpr double kPow10[kMaxDecimals + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kMaxVarint = 10;

// Rows are appended into blocks of this size; a row longer than a block gets
// one of its own, so that every row begins within the first kBlockBytes of
// its block and m_rowStart can address it with kOffsetBits.
constexpr int kOffsetBits = 20;
constexpr qsizetype kBlockBytes = qsizetype(1) << kOffsetBits;
constexpr size_t kMaxBlocks = size_t(1) << (32 - kOffsetBits);

quint64 Zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 Unzigzag(quint64 z)
{
    return qint64(z >> 1) ^ -qint64(z & 1);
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

// Moves p past one encoded value.
void Skip(const char*& p)
{
    const quint8 tag = quint8(*p++);
    switch (tag & 7) {
    case TagInteger:
    case TagOther:
    case TagDecimal:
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

// The digits of a real with at most kMaxDecimals decimals that give back the
// very same double when divided by the power of ten, as decoding does; most
// stored reals (declinations, elevations, frequencies) are such.
bool AsDecimal(double v, qint64* digits, int* decimals)
{
    if (!(std::fabs(v) < 1e12) || (v == 0 && std::signbit(v)))
        return false;
    for (int e = 0; e <= kMaxDecimals; ++e) {
        const double scaled = std::nearbyint(v * kPow10[e]);
        if (double(qint64(scaled)) / kPow10[e] == v) {
            *digits = qint64(scaled);
            *decimals = e;
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsNumberValue(const QVariant& v)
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

bool IsWholeNumberValue(const QVariant& v)
{
    return IsNumberValue(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

void RowStore::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_blockBytes = 0;
    m_rowBegin = m_put = m_blockEnd = nullptr;
    m_rowStart.clear();
    m_rowStart.shrink_to_fit();
    m_others.clear();
}

// Space for `bytes` more bytes of the row being written. A row never spans two
// blocks: when the block is full, what is written of the row moves to a new one.
char* RowStore::room(qsizetype bytes)
{
    if (m_blockEnd - m_put >= bytes)
        return m_put;
    const qsizetype written = m_put - m_rowBegin;
    const qsizetype size = std::max(kBlockBytes, written + bytes);
    if (m_blocks.size() == kMaxBlocks)
        throw SqlError(QStringLiteral("the rows take more memory than a list can hold"), {}, {});
    std::unique_ptr<char[]> block(new char[size_t(size)]);
    if (written > 0)
        std::memcpy(block.get(), m_rowBegin, size_t(written));
    m_rowBegin = block.get();
    m_put = m_rowBegin + written;
    m_blockEnd = m_rowBegin + size;
    m_blocks.push_back(std::move(block));
    m_blockBytes += size;
    return m_put;
}

void RowStore::putVarint(quint64 v)
{
    char* p = m_put;
    while (v >= 0x80) {
        *p++ = char(quint8(v) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    m_put = p;
}

void RowStore::beginRow()
{
    m_rowBegin = m_put;
}

void RowStore::endRow()
{
    if (m_blocks.empty() || m_rowBegin == m_blockEnd)
        room(1);  // a row of no values still needs a place to begin
    const quint32 block = quint32(m_blocks.size() - 1);
    m_rowStart.push_back(block << kOffsetBits | quint32(m_rowBegin - m_blocks.back().get()));
    // A row that needed a block of its own leaves it to itself.
    if (m_blockEnd - m_blocks.back().get() > kBlockBytes)
        m_put = m_blockEnd;
}

const char* RowStore::rowData(int row) const
{
    const quint32 start = m_rowStart[size_t(row)];
    return m_blocks[start >> kOffsetBits].get() + (start & (quint32(kBlockBytes) - 1));
}

void RowStore::putNull()
{
    *room(1) = char(TagNull);
    ++m_put;
}

void RowStore::putInteger(qint64 v)
{
    char* p = room(1 + kMaxVarint);
    if (v >= 0 && v < 32) {
        *p = char(TagSmall | quint8(v) << 3);
        ++m_put;
        return;
    }
    *p = char(TagInteger);
    ++m_put;
    putVarint(Zigzag(v));
}

void RowStore::putReal(double v)
{
    char* p = room(1 + std::max<int>(kMaxVarint, sizeof v));
    qint64 digits = 0;
    int decimals = 0;
    if (AsDecimal(v, &digits, &decimals)) {
        *p = char(TagDecimal | quint8(decimals) << 3);
        ++m_put;
        putVarint(Zigzag(digits));
        return;
    }
    *p++ = char(TagReal);
    std::memcpy(p, &v, sizeof v);
    m_put = p + sizeof v;
}

void RowStore::putText(const char* utf8, qsizetype length)
{
    char* p = room(1 + kMaxVarint + length);
    if (length < kShortTextLimit) {
        *p = char(TagShortText | quint8(length) << 3);
        ++m_put;
    } else {
        *p = char(TagLongText);
        ++m_put;
        putVarint(quint64(length));
    }
    if (length > 0)
        std::memcpy(m_put, utf8, size_t(length));
    m_put += length;
}

void RowStore::putValue(const QVariant& v)
{
    if (v.isNull()) {
        putNull();
    } else if (IsWholeNumberValue(v)) {
        putInteger(v.toLongLong());
    } else if (IsNumberValue(v)) {
        putReal(v.toDouble());
    } else if (v.typeId() == QMetaType::QString) {
        const QByteArray utf8 = v.toString().toUtf8();
        putText(utf8.constData(), utf8.size());
    } else {
        *room(1 + kMaxVarint) = char(TagOther);
        ++m_put;
        putVarint(m_others.size());
        m_others.push_back(v);
    }
}

RowStore::Cell RowStore::cell(int row, int column) const
{
    const char* p = rowData(row);
    for (int c = 0; c < column; ++c)
        Skip(p);
    Cell v;
    const quint8 tag = quint8(*p++);
    switch (tag & 7) {
    case TagSmall:
        v.kind = Cell::Integer;
        v.integer = tag >> 3;
        break;
    case TagInteger:
        v.kind = Cell::Integer;
        v.integer = Unzigzag(GetVarint(p));
        break;
    case TagReal:
        v.kind = Cell::Real;
        std::memcpy(&v.real, p, sizeof v.real);
        break;
    case TagDecimal:
        v.kind = Cell::Real;
        v.real = double(Unzigzag(GetVarint(p))) / kPow10[tag >> 3];
        break;
    case TagShortText:
        v.kind = Cell::Text;
        v.length = tag >> 3;
        v.text = p;
        break;
    case TagLongText:
        v.kind = Cell::Text;
        v.length = qsizetype(GetVarint(p));
        v.text = p;
        break;
    case TagOther:
        v.kind = Cell::Other;
        v.other = quint32(GetVarint(p));
        break;
    default:
        break;
    }
    return v;
}

QVariant RowStore::toVariant(const Cell& c) const
{
    switch (c.kind) {
    case Cell::Integer:
        return QVariant(qlonglong(c.integer));
    case Cell::Real:
        return QVariant(c.real);
    case Cell::Text:
        return QVariant(QString::fromUtf8(c.text, c.length));
    case Cell::Other:
        return m_others[c.other];
    default:
        return {};
    }
}

void RowStore::replace(int row, int column, int columns, const QVariant& value)
{
    // The row is written anew after the others: its other values are copied
    // as they are encoded, the changed one is encoded afresh. The old copy is
    // kept aside first, as writing may start a new block.
    const char* begin = rowData(row);
    const char* end = begin;
    for (int c = 0; c < columns; ++c)
        Skip(end);
    const std::vector<char> old(begin, end);
    beginRow();
    const char* q = old.data();
    for (int c = 0; c < columns; ++c) {
        const char* start = q;
        Skip(q);
        if (c == column) {
            putValue(value);
        } else {
            std::memcpy(room(q - start), start, size_t(q - start));
            m_put += q - start;
        }
    }
    endRow();
    m_rowStart[size_t(row)] = m_rowStart.back();
    m_rowStart.pop_back();
}

qint64 RowStore::heldBytes() const
{
    return m_blockBytes + qint64(m_rowStart.capacity() * sizeof(quint32))
        + qint64(m_others.capacity() * sizeof(QVariant));
}

}  // namespace arvel::db

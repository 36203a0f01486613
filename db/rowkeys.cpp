#include "db/rowkeys.h"

#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace arvel::db {
namespace {

using Cell = RowStore::Cell;

constexpr quint64 kEachByte = 0x0101010101010101ULL;
constexpr quint64 kTopBits = 0x80 * kEachByte;

bool IsAscii(const char* text, qsizetype length)
{
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & kTopBits)
            return false;
    }
    for (; i < length; ++i) {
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

// ---- Sort -----------------------------------------------------------------------
//
// A text sorts by its case-folded UTF-16 code units. Its sort key writes them
// as bytes that compare in the same order: a unit below 0x80 as one byte, any
// other as three (0x81 + its top four bits, then two of six bits), every byte
// one more than that, so that 0 stands only after the end of the text. For an
// ASCII text these are its own bytes, lower-cased, plus one: no conversion.
// Eight bytes at a time, the first the most significant, compare as one
// integer; rows whose eight bytes are equal and go on are sorted by the next
// eight, and so on, only as deep as their texts are alike.

constexpr int kChunk = 8;

quint64 AsciiChunk(const char* text, qsizetype length, qsizetype from)
{
    if (from + kChunk <= length) {
        // Eight ASCII bytes at once, the first the most significant: the
        // capitals (0x41..0x5A) get 0x20, then every byte one.
        const quint64 x = qFromBigEndian<quint64>(text + from);
        const quint64 atLeastA = x + (0x80 - 'A') * kEachByte;
        const quint64 aboveZ = x + (0x80 - 'Z' - 1) * kEachByte;
        const quint64 capitals = atLeastA & ~aboveZ & kTopBits;
        return (x | capitals >> 2) + kEachByte;
    }
    quint64 key = 0;
    for (int i = 0; i < kChunk; ++i) {
        const qsizetype at = from + i;
        key = key << 8 | (at < length ? quint8(AsciiLower(text[at]) + 1) : 0u);
    }
    return key;
}

quint64 EncodedChunk(const std::string& encoded, size_t from)
{
    quint64 key = 0;
    for (size_t i = 0; i < kChunk; ++i) {
        const size_t at = from + i;
        key = key << 8 | (at < encoded.size() ? quint8(encoded[at]) : 0u);
    }
    return key;
}

std::string Encode(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (const QChar ch : text) {
        const char16_t u = FoldUnit(ch.unicode());
        if (u < 0x80) {
            out.push_back(char(u + 1));
        } else {
            out.push_back(char(0x81 + (u >> 12)));
            out.push_back(char(1 + ((u >> 6) & 0x3F)));
            out.push_back(char(1 + (u & 0x3F)));
        }
    }
    return out;
}

bool HasEnd(quint64 key)
{
    for (int i = 0; i < kChunk; ++i) {
        if ((key >> (8 * i) & 0xFF) == 0)
            return true;
    }
    return false;
}

// The sort keys of one column's texts. ASCII texts are read from the store
// at each depth; others (and values that are neither text nor number, sorted
// by their written form) are encoded once and kept aside.
class TextKeys
{
public:
    TextKeys(const RowStore& store, int column) : m_store(store), m_column(column) {}

    quint64 first(int row, const Cell& cell)
    {
        if (cell.kind == Cell::Text && IsAscii(cell.text, cell.length))
            return AsciiChunk(cell.text, cell.length, 0);
        const QString text = cell.kind == Cell::Text ? QString::fromUtf8(cell.text, cell.length)
                                                     : m_store.toVariant(cell).toString();
        if (m_aside.empty())
            m_aside.assign(size_t(m_store.rowCount()), -1);
        m_aside[size_t(row)] = int(m_encoded.size());
        m_encoded.push_back(Encode(text));
        return EncodedChunk(m_encoded.back(), 0);
    }

    quint64 at(int row, int depth) const
    {
        const size_t from = size_t(depth) * kChunk;
        if (!m_aside.empty() && m_aside[size_t(row)] >= 0)
            return EncodedChunk(m_encoded[size_t(m_aside[size_t(row)])], from);
        const Cell cell = m_store.cell(row, m_column);
        return AsciiChunk(cell.text, cell.length, qsizetype(from));
    }

private:
    const RowStore& m_store;
    int m_column;
    std::vector<int> m_aside;  // row -> index into m_encoded, -1 for an ASCII text
    std::vector<std::string> m_encoded;
};

// Ranges up to this many keys are sorted through a buffer of their size.
constexpr size_t kBufferedKeys = size_t(1) << 16;

struct SortBuffer
{
    std::vector<quint64> keys;
    std::vector<int> rows;
};

// Sorts keys[0..n) with rows[0..n) alongside by the bytes 0..byte of the keys
// (the higher ones are equal), from the least significant up, through the
// buffer; passes whose byte is the same in every key are skipped.
void SortBuffered(quint64* keys, int* rows, size_t n, int byte, SortBuffer& buffer)
{
    buffer.keys.resize(std::max(buffer.keys.size(), n));
    buffer.rows.resize(std::max(buffer.rows.size(), n));
    std::array<std::array<size_t, 256>, kChunk> counts{};
    for (size_t i = 0; i < n; ++i) {
        const quint64 k = keys[i];
        for (int b = 0; b <= byte; ++b)
            ++counts[size_t(b)][k >> (8 * b) & 0xFF];
    }
    quint64* fromKeys = keys;
    int* fromRows = rows;
    quint64* toKeys = buffer.keys.data();
    int* toRows = buffer.rows.data();
    for (int b = 0; b <= byte; ++b) {
        std::array<size_t, 256>& count = counts[size_t(b)];
        const int shift = 8 * b;
        if (count[fromKeys[0] >> shift & 0xFF] == n)
            continue;
        size_t sum = 0;
        for (size_t& c : count)
            sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i) {
            const size_t at = count[fromKeys[i] >> shift & 0xFF]++;
            toKeys[at] = fromKeys[i];
            toRows[at] = fromRows[i];
        }
        std::swap(fromKeys, toKeys);
        std::swap(fromRows, toRows);
    }
    if (fromKeys != keys) {
        std::copy(fromKeys, fromKeys + n, keys);
        std::copy(fromRows, fromRows + n, rows);
    }
}

// Sorts keys[0..n) with rows[0..n) alongside by key. A long list holds no
// second copy of its keys while it sorts: long ranges are split in place by
// their bytes from the most significant down (American flag sort: each key
// is swapped straight into its byte's bucket) until the buckets are short
// enough for the buffer; the shortest go by insertion. Equal keys are left
// in any order of their rows (insertion orders them by row).
void SortByKey(quint64* keys, int* rows, size_t n, SortBuffer& buffer, int byte = kChunk - 1)
{
    if (n < 2 || byte < 0)
        return;
    if (n < 48) {
        for (size_t i = 1; i < n; ++i) {
            const quint64 key = keys[i];
            const int row = rows[i];
            size_t j = i;
            for (; j > 0 && (keys[j - 1] > key || (keys[j - 1] == key && rows[j - 1] > row)); --j) {
                keys[j] = keys[j - 1];
                rows[j] = rows[j - 1];
            }
            keys[j] = key;
            rows[j] = row;
        }
        return;
    }
    if (n <= kBufferedKeys)
        return SortBuffered(keys, rows, n, byte, buffer);
    const int shift = 8 * byte;
    const auto digit = [shift](quint64 key) { return size_t(key >> shift & 0xFF); };
    std::array<size_t, 256> count{};
    for (size_t i = 0; i < n; ++i)
        ++count[digit(keys[i])];
    if (count[digit(keys[0])] == n)
        return SortByKey(keys, rows, n, buffer, byte - 1);
    std::array<size_t, 256> next{};
    std::array<size_t, 256> end{};
    size_t sum = 0;
    for (size_t d = 0; d < 256; ++d) {
        next[d] = sum;
        sum += count[d];
        end[d] = sum;
    }
    for (size_t d = 0; d < 256; ++d) {
        while (next[d] < end[d]) {
            quint64 key = keys[next[d]];
            int row = rows[next[d]];
            for (size_t to = digit(key); to != d; to = digit(key)) {
                const size_t at = next[to]++;
                std::swap(key, keys[at]);
                std::swap(row, rows[at]);
            }
            keys[next[d]] = key;
            rows[next[d]] = row;
            ++next[d];
        }
    }
    size_t begin = 0;
    for (size_t d = 0; d < 256; ++d) {
        SortByKey(keys + begin, rows + begin, count[d], buffer, byte - 1);
        begin += count[d];
    }
}

// Sorts distinct row numbers below `storeRows`. Many of them (the rows of
// one of a few values, say) are marked in a bitmap of all rows and read back
// in order, which costs little more than reading them.
void SortRowNumbers(int* rows, size_t n, int storeRows, std::vector<quint64>& marks)
{
    if (n < 2 || std::is_sorted(rows, rows + n))
        return;
    if (n < size_t(storeRows) / 64) {
        std::sort(rows, rows + n);
        return;
    }
    marks.assign((size_t(storeRows) + 63) / 64, 0);
    for (size_t i = 0; i < n; ++i)
        marks[size_t(rows[i]) / 64] |= quint64(1) << (rows[i] % 64);
    size_t out = 0;
    for (size_t w = 0; w < marks.size(); ++w) {
        for (quint64 bits = marks[w]; bits != 0; bits &= bits - 1)
            rows[out++] = int(w * 64) + std::countr_zero(bits);
    }
}

// Sorts the texts' rows by their keys, depth after depth. On entry keys hold
// the first eight bytes (inverted when descending). The next eight bytes of
// the rows still tied are read in the store's order, which is the order of
// memory: read in the sorted order, most of a long list's time went into
// waiting for rows scattered over it.
void SortTexts(std::vector<quint64>& keys, std::vector<int>& rows, const TextKeys& textKeys, bool ascending,
               int storeRows)
{
    struct Range
    {
        size_t begin;
        size_t end;
    };
    std::vector<Range> ranges{{0, keys.size()}};
    std::vector<quint64> marks;
    SortBuffer buffer;
    for (int depth = 1; !ranges.empty(); ++depth) {
        std::vector<Range> tied;
        size_t tiedRows = 0;
        for (const Range& r : ranges) {
            SortByKey(keys.data() + r.begin, rows.data() + r.begin, r.end - r.begin, buffer);
            for (size_t i = r.begin; i < r.end;) {
                size_t j = i + 1;
                while (j < r.end && keys[j] == keys[i])
                    ++j;
                if (j - i > 1) {
                    // Equal so far and not at their end: the next eight bytes
                    // decide. Equal texts come in the order of their rows.
                    if (!HasEnd(ascending ? keys[i] : ~keys[i])) {
                        tied.push_back({i, j});
                        tiedRows += j - i;
                    } else {
                        SortRowNumbers(rows.data() + i, j - i, storeRows, marks);
                    }
                }
                i = j;
            }
        }
        const auto setKey = [&](size_t at, int row) {
            const quint64 next = textKeys.at(row, depth);
            keys[at] = ascending ? next : ~next;
        };
        if (tiedRows < size_t(storeRows) / 16) {
            for (const Range& r : tied) {
                for (size_t k = r.begin; k < r.end; ++k)
                    setKey(k, rows[k]);
            }
        } else {
            std::vector<int> at(size_t(storeRows), -1);  // row -> its place in `rows`
            for (const Range& r : tied) {
                for (size_t k = r.begin; k < r.end; ++k)
                    at[size_t(rows[k])] = int(k);
            }
            for (int row = 0; row < storeRows; ++row) {
                if (at[size_t(row)] >= 0)
                    setKey(size_t(at[size_t(row)]), row);
            }
        }
        ranges = std::move(tied);
    }
}

// ---- Search ---------------------------------------------------------------------

// A search key whose row must be read: the text does not begin with eight
// ASCII bytes (or is shorter and not all ASCII), or the value is a number.
// Lower-cased ASCII never has the top bit set.
constexpr quint64 kReadTheRow = quint64(1) << 63;

quint64 SearchKey(const Cell& cell)
{
    if (cell.kind == Cell::Null)
        return 0;  // matches no search text
    if (cell.kind != Cell::Text)
        return kReadTheRow;
    quint64 key = 0;
    for (int i = 0; i < 8; ++i) {
        const quint8 b = i < cell.length ? quint8(cell.text[i]) : 0;
        if (b & 0x80)
            return kReadTheRow;
        key = key << 8 | quint8(AsciiLower(char(b)));
    }
    return key;
}

// A search text prepared once for the comparison with many cells.
struct Needle
{
    explicit Needle(const QString& t) : text(t), utf8(t.toUtf8()), lower(utf8.toLower()), ascii(IsAscii(utf8.constData(), utf8.size())) {}

    QString text;
    QByteArray utf8;
    QByteArray lower;
    bool ascii;
};

// An ASCII needle is compared byte by byte against texts whose first bytes
// are ASCII too: the same verdict as a case-insensitive QString comparison.
bool StartsWith(const RowStore& store, const Cell& cell, const Needle& needle)
{
    if (cell.kind == Cell::Text) {
        const qsizetype n = needle.utf8.size();
        if (needle.ascii && cell.length >= n && IsAscii(cell.text, n)) {
            for (qsizetype i = 0; i < n; ++i) {
                if (AsciiLower(cell.text[i]) != needle.lower[i])
                    return false;
            }
            return true;
        }
        if (needle.ascii && cell.length < n && IsAscii(cell.text, cell.length))
            return false;  // too short to begin with the needle
        return QString::fromUtf8(cell.text, cell.length).startsWith(needle.text, Qt::CaseInsensitive);
    }
    return cell.kind != Cell::Null && store.toVariant(cell).toString().startsWith(needle.text, Qt::CaseInsensitive);
}

}  // namespace

std::string TextSortKey(const QString& text)
{
    return Encode(text);
}

std::string TextSortKey(const RowStore& store, const Cell& cell)
{
    return Encode(cell.kind == Cell::Text ? QString::fromUtf8(cell.text, cell.length) : store.toVariant(cell).toString());
}

std::vector<int> SortRows(const RowStore& store, std::vector<int> rows, int column, bool ascending)
{
    // The rows are read in the store's order, which is the order of memory;
    // the result does not depend on the order they come in.
    std::vector<char> shown;
    if (rows.size() < size_t(store.rowCount())) {
        shown.assign(size_t(store.rowCount()), 0);
        for (int row : rows)
            shown[size_t(row)] = 1;
    }
    const size_t count = rows.size();
    // The texts' rows take the place of the rows given: a long list holds
    // one array of row numbers less while it sorts.
    std::vector<int>& texts = rows;
    texts.clear();

    std::vector<int> nulls;
    std::vector<std::pair<double, int>> numbers;
    std::vector<quint64> keys;
    TextKeys textKeys(store, column);
    keys.reserve(count);
    for (int row = 0; row < store.rowCount(); ++row) {
        if (!shown.empty() && !shown[size_t(row)])
            continue;
        const Cell cell = store.cell(row, column);
        switch (cell.kind) {
        case Cell::Null:
            nulls.push_back(row);
            break;
        case Cell::Integer:
            numbers.emplace_back(double(cell.integer), row);
            break;
        case Cell::Real:
            numbers.emplace_back(cell.real, row);
            break;
        default: {
            const quint64 key = textKeys.first(row, cell);
            keys.push_back(ascending ? key : ~key);
            texts.push_back(row);
        }
        }
    }
    shown = {};
    std::sort(numbers.begin(), numbers.end(), [ascending](const auto& a, const auto& b) {
        if (a.first != b.first)
            return ascending ? a.first < b.first : a.first > b.first;
        return a.second < b.second;
    });
    SortTexts(keys, texts, textKeys, ascending, store.rowCount());
    keys = {};
    if (nulls.empty() && numbers.empty())
        return texts;

    std::vector<int> order;
    order.reserve(count);
    const auto addNulls = [&] { order.insert(order.end(), nulls.begin(), nulls.end()); };
    const auto addNumbers = [&] {
        for (const auto& n : numbers)
            order.push_back(n.second);
    };
    const auto addTexts = [&] { order.insert(order.end(), texts.begin(), texts.end()); };
    if (ascending) {
        addNulls();
        addNumbers();
        addTexts();
    } else {
        addTexts();
        addNumbers();
        addNulls();
    }
    return order;
}

void PrefixIndex::build(const RowStore& store, int column)
{
    m_keys.resize(size_t(store.rowCount()));
    for (int row = 0; row < store.rowCount(); ++row)
        m_keys[size_t(row)] = SearchKey(store.cell(row, column));
    m_built = true;
}

void PrefixIndex::update(const RowStore& store, int column, int row)
{
    if (m_built)
        m_keys[size_t(row)] = SearchKey(store.cell(row, column));
}

void PrefixIndex::clear()
{
    m_keys = {};
    m_built = false;
}

int PrefixIndex::find(const RowStore& store, int column, const std::vector<int>& order, const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const Needle needle(text);
    const auto verify = [&](int row) { return StartsWith(store, store.cell(row, column), needle); };
    if (!m_built || text.contains(QChar(0))) {
        for (size_t r = 0; r < order.size(); ++r) {
            if (verify(order[r]))
                return int(r);
        }
        return -1;
    }
    // The case-folded search text's leading ASCII letters (eight at most) are
    // compared with the keys. A row whose key holds its first eight bytes as
    // ASCII cannot begin with a folded letter that is not ASCII.
    const QString folded = text.toCaseFolded();
    qsizetype ascii = 0;
    while (ascii < folded.size() && folded[ascii].unicode() < 0x80)
        ++ascii;
    const int compared = int(std::min<qsizetype>(ascii, 8));
    const bool plainRowsFail = ascii < folded.size() && ascii < 8;
    // An ASCII text of up to eight letters is decided by the key alone.
    const bool keyDecides = needle.ascii && text.size() <= 8;
    quint64 wanted = 0;
    quint64 mask = 0;
    for (int i = 0; i < 8; ++i) {
        wanted = wanted << 8 | (i < compared ? quint8(folded[i].unicode()) : 0u);
        mask = mask << 8 | (i < compared ? 0xFFu : 0u);
    }
    const quint64* keys = m_keys.data();
    const auto begins = [&](size_t row) {
        const quint64 key = keys[row];
        if (key & kReadTheRow)
            return verify(int(row));
        if (plainRowsFail || ((key ^ wanted) & mask) != 0)
            return false;
        return keyDecides || verify(int(row));
    };
    // The first screenfuls of the shown order directly: a common beginning is
    // found there.
    constexpr size_t kHead = 8192;
    const size_t head = std::min(order.size(), kHead);
    for (size_t r = 0; r < head; ++r) {
        if (begins(size_t(order[r])))
            return int(r);
    }
    // Then the keys in the store's order, which is the order of memory,
    // marking the rows that may begin with the text, and the rest of the
    // shown order up to the first marked row that does: walked directly, a
    // text that no row begins with read every key scattered over memory.
    std::vector<quint64> marks((m_keys.size() + 63) / 64, 0);
    quint64 any = 0;
    for (size_t row = 0; head < order.size() && row < m_keys.size(); ++row) {
        const quint64 key = keys[row];
        const bool mayBegin = (key & kReadTheRow) != 0 || (!plainRowsFail && ((key ^ wanted) & mask) == 0);
        marks[row / 64] |= quint64(mayBegin) << (row % 64);
        any |= quint64(mayBegin);
    }
    for (size_t r = head; any && r < order.size(); ++r) {
        const auto row = size_t(order[r]);
        if ((marks[row / 64] >> (row % 64) & 1) && begins(row))
            return int(r);
    }
    return -1;
}

}  // namespace arvel::db

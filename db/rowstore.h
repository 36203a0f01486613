#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace arvel::db {

// Whether a value is a number (whole numbers and booleans included), or a
// whole number, as the row set compares and encodes values.
bool IsNumberValue(const QVariant& v);
bool IsWholeNumberValue(const QVariant& v);

// The fetched rows of a row set, each encoded column after column into
// blocks of bytes: a tag byte, then the value. Texts are kept as UTF-8, as
// SQLite hands them over, so loading converts nothing; small whole numbers
// live in the tag, other whole numbers as variable-length integers, reals
// with few decimals as their digits. A list of a million points thus takes
// about the size of its text, rather than a 16-byte cell per value plus
// UTF-16 copies, and values are decoded when asked for (a grid shows a
// screenful at a time).
//
// Rows are written one at a time (beginRow, one put per column, endRow) and
// never move once written: the blocks are not reallocated as the store
// grows, so loading copies nothing twice and holds no spare half-empty
// buffer. Row numbers are those of writing: 0 .. rowCount()-1.
class RowStore
{
public:
    // One decoded value; `text` points into the store (valid until clear()).
    struct Cell
    {
        enum Kind : quint8 { Null, Integer, Real, Text, Other };
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        const char* text = nullptr;  // UTF-8, not terminated
        qsizetype length = 0;        // bytes of text
        quint32 other = 0;           // index of a value that is neither number nor text
    };

    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    void clear();
    int rowCount() const { return int(m_rowStart.size()); }

    void beginRow();
    void putNull();
    void putInteger(qint64 v);
    void putReal(double v);
    void putText(const char* utf8, qsizetype length);
    // Any value: Null, a number, a text (QString), or else kept as it is (a blob).
    void putValue(const QVariant& v);

    // Throws SqlError when the rows outgrow what the store can address (4 GiB).
    void endRow();

    Cell cell(int row, int column) const;
    QVariant toVariant(const Cell& cell) const;
    // The row written anew with one value replaced (columns: the row's width).
    void replace(int row, int column, int columns, const QVariant& value);

    // Memory held by the rows, in bytes.
    qint64 heldBytes() const;

private:
    char* room(qsizetype bytes);
    void putVarint(quint64 v);
    const char* rowData(int row) const;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    qint64 m_blockBytes = 0;
    char* m_rowBegin = nullptr;  // the row being written
    char* m_put = nullptr;       // where its next byte goes
    char* m_blockEnd = nullptr;
    // Where each row begins: its block's number in the high bits, the offset
    // in the block in the low ones; half the size of a pointer a row.
    std::vector<quint32> m_rowStart;
    std::vector<QVariant> m_others;
};

}  // namespace arvel::db

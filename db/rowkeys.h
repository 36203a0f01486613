#pragma once

#include "db/rowstore.h"

#include <QString>

#include <string>
#include <vector>

// How a row set sorts and searches its rows without making a QString of each:
// the order of a local sort, and the index of the incremental search.
namespace arvel::db {

// `rows` (row numbers of the store, in any order) sorted by `column`: Nulls
// first, then numbers by value, then texts by their case-folded UTF-16 code
// units; the whole order reversed when not ascending. Rows that compare equal
// come in the order of their row numbers, whichever the direction.
std::vector<int> SortRows(const RowStore& store, std::vector<int> rows, int column, bool ascending);

// Where a text cell (or a value neither text nor number, by its written form)
// stands among the texts SortRows put in ascending order: keys that compare
// as std::string compares them, equal for texts equal regardless of case.
std::string TextSortKey(const QString& text);
std::string TextSortKey(const RowStore& store, const RowStore::Cell& cell);

// Whether a cell begins with `text` regardless of case (numbers as they are
// written out; a Null never does).
bool CellStartsWith(const RowStore& store, const RowStore::Cell& cell, const QString& text);

// The first eight bytes of one column's texts, folded to lower case, one
// integer a row: the incremental search compares that integer and reads the
// row itself only when it cannot tell from it (a text with other than ASCII
// letters at its start, a number, a search text longer than eight letters).
class PrefixIndex
{
public:
    bool isBuilt() const { return m_built; }
    void build(const RowStore& store, int column);
    // After the row was written anew.
    void update(const RowStore& store, int column, int row);
    void clear();
    qint64 heldBytes() const { return qint64(m_keys.capacity() * sizeof(quint64)); }

    // The first position in `order` (row numbers of the store in the shown
    // order) whose cell in `column` begins with `text` regardless of case;
    // -1 when none, or when `text` is empty.
    int find(const RowStore& store, int column, const std::vector<int>& order, const QString& text) const;

private:
    std::vector<quint64> m_keys;  // by row number
    bool m_built = false;
};

}  // namespace arvel::db

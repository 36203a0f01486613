#pragma once

#include "db/rowkeys.h"
#include "db/rowstore.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace arvel::db {

// The rows of one SELECT held in memory, with a current row: what a list
// window shows in its grid and what other windows read as "the current route"
// or "the current point".
//
// Rows are numbered in their shown order: row 0 .. rowCount()-1; the record
// number is row + 1. Field names match without regard to case; when two
// columns of a join share a name ("Punkts.ID", "RSBN.ID"), alias one of them in
// the SELECT, as only the first is found by name.
//
// A local sort re-orders the fetched rows without running the query again; it
// stays in force over requery() until clearSort() or another sort. The current
// row stays on the same record through a sort.
//
// Signals: currentRowChanged after every move (also the moves done by open,
// requery, sort and close), reloaded after the rows as a whole changed (open,
// requery, sort, close, removeRow), rowChanged after setValue.
class RowSet : public QObject
{
    Q_OBJECT

public:
    enum class SortOrder { Ascending, Descending };

    explicit RowSet(QObject* parent = nullptr);
    ~RowSet() override;

    // The statement and its bound values ("?" placeholders); takes effect at
    // the next open() or requery().
    void setQuery(const QString& sql, const QVariantList& values = {});
    const QString& sql() const { return m_sql; }
    // The field that identifies a row for requery() and locateKey(); "Code" by default.
    void setKeyField(const QString& field) { m_keyField = field; }
    const QString& keyField() const { return m_keyField; }

    // Runs the statement on `db` (the program's connection when not given),
    // replacing the rows held; the first row becomes current. Throws SqlError;
    // on failure the row set is left closed and empty.
    void open();
    void open(const QSqlDatabase& db);
    // Forgets the rows; the row set is empty and closed.
    void close();
    bool isOpen() const { return m_open; }
    // Runs the statement again and positions on the row whose key equals the
    // current one; when that row is gone, on the same row number, or the last
    // row when the list has become shorter. Throws SqlError (the set is then closed).
    void requery();

    int rowCount() const { return int(m_order.size()); }
    int columnCount() const { return int(m_fields.size()); }
    bool isEmpty() const { return m_order.empty(); }
    const QStringList& fieldNames() const { return m_fields; }
    // Memory the rows take, in bytes: the values, the shown order and the
    // search indexes made so far.
    qint64 heldBytes() const;
    // Column index of a field, ignoring case; -1 when there is none.
    int fieldIndex(const QString& field) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

    // -1 when empty.
    int currentRow() const { return m_current; }
    // 1-based; 0 when empty.
    int recNo() const { return m_current + 1; }
    // Out-of-range rows are clamped; returns false on an empty set.
    bool setCurrentRow(int row);
    bool setRecNo(int recNo) { return setCurrentRow(recNo - 1); }
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(rowCount() - 1); }
    void next() { setCurrentRow(m_current + 1); }
    void prior() { setCurrentRow(m_current - 1); }
    bool atFirst() const { return m_current <= 0; }
    bool atLast() const { return m_current >= rowCount() - 1; }

    // Values of the current row (Null on an empty set). Throws SqlError for a
    // field the statement does not return, as the fault is in the caller.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    qint64 integer(const QString& field) const { return value(field).toLongLong(); }
    double number(const QString& field) const { return value(field).toDouble(); }
    bool boolean(const QString& field) const { return value(field).toLongLong() != 0; }
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // Values of any row, by column index (no checks beyond Q_ASSERT).
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;

    // Replaces a value in memory only (the caller has written it to the file).
    void setValue(int row, const QString& field, const QVariant& value);
    // Drops a row from memory only (after the caller has deleted it); the row
    // that followed becomes current, or the new last row.
    void removeRow(int row);

    // First row whose field equals `value` (numbers compared as numbers, text
    // exactly); it becomes current. False, and no move, when there is none.
    bool locate(const QString& field, const QVariant& value);
    bool locateKey(const QVariant& key) { return locate(m_keyField, key); }
    // First row, in the shown order, whose field begins with `text` regardless
    // of case; -1 when none or when `text` is empty. Does not move.
    int findPrefix(const QString& field, const QString& text) const;
    // Makes findPrefix on `field` ready from each reading of the rows on: its
    // index (8 bytes a row) is built with the rows instead of at the first
    // search. The incremental search fields ask for it.
    void prepareSearch(const QString& field);
    // findPrefix and make the row current; false when not found.
    bool locatePrefix(const QString& field, const QString& text);

    // Stable local sort by one field: Nulls first, then numbers by value, then
    // texts without regard to case (reversed for Descending).
    void sort(const QString& field, SortOrder order);
    void clearSort();
    // Puts the rows of each run of equal `field` values, as they stand in the
    // shown order, in the order of `key` (least first; equal keys keep their
    // order); `key` is asked only for rows of such runs. The current row
    // stays on its record; the sort in force is not changed. For a list in
    // which the points of one identifier should come nearest first.
    void orderRunsBy(const QString& field, const std::function<double(int row)>& key);
    // The sort the next open() or requery() applies, without sorting now:
    // a list that always opens sorted is sorted once.
    void setSort(const QString& field, SortOrder order);
    const QString& sortField() const { return m_sortField; }
    SortOrder sortOrder() const { return m_sortOrder; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void reloaded();
    void rowChanged(int row);

private:
    void fetch(const QSqlDatabase& db);
    int fetchedRows() const { return m_store.rowCount(); }
    // Fetches the rows and sorts them as set, then tells the views; no row is
    // current afterwards. A failed fetch closes the set and rethrows.
    void reload(const QSqlDatabase& db);
    void applySort();
    // After the shown order changed: tells the views, then makes fetched row
    // `fetched` (-1: none) current again where it now stands, else the first.
    void showReordered(int fetched);
    void moveTo(int row, bool force);
    int columnOrThrow(const QString& field) const;

    QString m_sql;
    QVariantList m_values;
    QString m_keyField = QStringLiteral("Code");
    // The connection by name: a held QSqlDatabase would keep the connection
    // in use after the program closed it.
    QString m_connection;

    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;  // lower-case name -> column

    // The fetched rows (db/rowstore.h) and, per column, the index of the
    // incremental search, made at the first search of the column and kept
    // until the rows are read again.
    RowStore m_store;
    mutable std::vector<PrefixIndex> m_searchIndex;

    QStringList m_preparedSearches;

    bool cellEquals(const RowStore::Cell& cell, const QVariant& value, const QByteArray& utf8) const;
    // The first shown row whose cell equals `value` (as locate compares); -1 when none.
    int findEqual(int column, const QVariant& value) const;
    // findEqual for a text over rows shown sorted by that column: found where
    // the sort put it rather than by reading every row.
    int findEqualSorted(int column, const QVariant& value) const;
    bool fetchDirect(const QSqlDatabase& db);
    void clearRows();
    std::vector<int> m_order;          // shown row -> fetched row
    // The column the shown order is sorted by, -1 when none is known.
    int m_sortedColumn = -1;
    int m_current = -1;
    bool m_open = false;

    QString m_sortField;
    SortOrder m_sortOrder = SortOrder::Ascending;
};

}  // namespace arvel::db

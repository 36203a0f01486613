#pragma once

#include "db/rowset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <utility>
#include <initializer_list>
#include <vector>

namespace arvel {

// One column of a grid over a row set.
struct GridColumn
{
    QString field;            // row-set field shown; empty for a column the owner draws alone
    // Pixels at the classic 8-point system font the layouts were drawn for.
    // A column of names or identifiers gets it, scaled to the grid's font; a
    // column of numbers (one with a display format) or of coordinates is
    // sized to its contents instead. Either is widened to fit its title with
    // the sort mark (DataGrid::fittedWidth).
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;           // display format of numbers (foundation/displayformat.h); empty: as stored
    QString title;            // title text (the English default; ApplyLanguage replaces it)
    bool visible = true;
};

// Where a cell is being drawn.
struct CellContext
{
    int row = 0;              // row of the row set (record number = row + 1)
    int column = 0;
    bool selected = false;    // the row is the current row
    bool gridFocused = false; // the grid has the keyboard focus
};

// What the owner wants for a cell. Unset colours keep the grid's defaults
// (window background and text; highlight colours on the current row).
struct CellStyle
{
    QColor background;
    QColor foreground;
    bool bold = false;
    QString mark;             // drawn after the cell's text, `markOffset` from its top left corner
    QPoint markOffset{2, 2};
    QColor markColor;         // the text colour when unset
};

using CellStyler = std::function<CellStyle(const CellContext&)>;

// Table model over a row set: one model row per row-set row, the columns the
// owner defines. Values are shown through the column's display format; titles
// are centred and navy. The sort mark (one column at a time) lives here and is
// shown by the grid's header.
class RowSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    RowSetModel(db::RowSet* rows, std::vector<GridColumn> columns, QObject* parent = nullptr);

    db::RowSet* rowSet() const { return m_rows; }
    const std::vector<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int index) const { return m_columns.at(size_t(index)); }
    void setColumnTitle(int index, const QString& title);
    // The text of each row of a column without a field: a value the owner
    // computes (a distance, say); such a column is sized to its contents.
    void setColumnText(int index, std::function<QString(int row)> text);
    bool hasColumnText(int index) const;

    // Sort mark of a column: 0 none, or the order. Marking one column clears all others.
    enum class SortMark { None, Ascending, Descending };
    SortMark sortMark(int column) const;
    void setSortMark(int column, SortMark mark);
    int sortColumn() const { return m_sortColumn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text shown in a cell.
    QString displayText(int row, int column) const;

Q_SIGNALS:
    void sortMarkChanged();

private:
    QPointer<db::RowSet> m_rows;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fieldColumns;  // row-set column of each grid column, -1 for none
    std::vector<std::function<QString(int row)>> m_texts;  // of columns without a field
    int m_sortColumn = -1;
    SortMark m_sortMark = SortMark::None;

    void resolveFields();
};

// A read-only grid over a row set: whole-row selection, one row at a time, the
// current row kept in step with the row set both ways, titles that act as
// buttons (titleClicked), a sort mark in the header, and owner styling of
// cells through a CellStyler. Usable as a promoted QTableView in .ui forms.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Shows `rows` with the given columns (widths and visibility applied).
    void setRowSet(db::RowSet* rows, std::vector<GridColumn> columns);
    db::RowSet* rowSet() const;
    RowSetModel* gridModel() const { return m_model; }
    // RowSetModel::setColumnText, the column measured again.
    void setColumnText(int column, std::function<QString(int row)> text);

    void setCellStyler(CellStyler styler) { m_styler = std::move(styler); viewport()->update(); }
    const CellStyler& cellStyler() const { return m_styler; }
    // Alternating row backgrounds by record number: odd rows `odd`, even rows
    // `even`; applied under the styler's own colours.
    void setStripes(const QColor& odd, const QColor& even);

    // The style of a cell as drawn: stripes, then the styler.
    CellStyle styleOf(const CellContext& context) const;

    // The width a column gets: a column of names its stated width scaled
    // from the classic system font to the grid's font; a column sized to its
    // contents (numbers, coordinates) the widest of its cells in the rows
    // read (the first kMeasuredRows), or any stored position; both at least
    // the title with room for the sort mark and the text given to fitColumnTo.
    // A width the user dragged (setUserWidth) wins over all of it.
    int fittedWidth(int column) const;
    // True for the columns sized to their contents rather than their stated width.
    bool sizedToContents(int column) const;
    // The width the grid needs to show every visible column at its fitted
    // width without scrolling sideways: frame and vertical scroll bar included.
    int neededWidth() const;
    // Widths the user set by dragging a title's edge, by column; they stay
    // over reloads and language changes (the window memory keeps them).
    QList<std::pair<int, int>> userWidths() const;
    void setUserWidth(int column, int width);

    static constexpr int kMeasuredRows = 1000;
    // The widest text a column must show whole (a type name such as "Intersection").
    void fitColumnTo(int column, const QString& text);
    // The width a column needs to show `text` in a cell without cutting it.
    int cellWidthFor(const QString& text) const;
    // A column that takes the width the others leave in the grid, but never
    // less than its own fitted width. -1: none.
    void setElasticColumn(int column);

Q_SIGNALS:
    void titleClicked(int column);
    void rowDoubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int automaticWidth(int column) const;
    int coordinateWidth(int column) const;
    void applyWidth(int column);
    void applyElasticWidth();
    void applyAllWidths();
    void measureContents();
    // Makes the window room for every column (neededWidth): a grid in a
    // layout gets it as its least width, and the window follows; a grid
    // placed by coordinates widens with its window, and what lies to its
    // right moves by as much. Back to the form's width when less will do.
    void fitWindow();
    int titleWidth(int column) const;
    void syncFromRowSet();
    void syncSortIndicator();
    void onReloaded();

    RowSetModel* m_model = nullptr;
    std::vector<QString> m_fits;  // per column, kept across setRowSet
    std::vector<int> m_contentWidths;  // per column: widest cell measured, 0 when not sized to contents
    std::vector<int> m_userWidths;     // per column: dragged by the user, 0 when not
    bool m_applying = false;           // widths set by the grid itself, not by a drag
    int m_elastic = -1;
    CellStyler m_styler;
    QColor m_oddStripe;
    QColor m_evenStripe;
    bool m_syncing = false;
    std::vector<QMetaObject::Connection> m_rowConnections;
};

// The title-click sort of the list windows: removes the sort marks of
// `otherColumns`; then a column without a mark becomes ascending, an ascending
// one descending, a descending one ascending again, and the row set is sorted
// in memory by `field` in that order (the query is not run again).
void SortGridByColumn(DataGrid* grid, db::RowSet& rows, const QString& field, int clickedColumn,
                      std::initializer_list<int> otherColumns);

}  // namespace arvel

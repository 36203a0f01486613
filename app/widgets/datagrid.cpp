/*
 * Shows a db::RowSet as a table without cell editing, and sizes columns, grid and window to fit
 * it. RowSetModel turns values into texts and relays the row set's signals; DataGrid makes the
 * view's current row and the row set's follow each other, with m_syncing stopping the echo.
 * CellDelegate draws with the colours and mark from DataGrid::styleOf, GridHeader with the model's
 * sort mark. Contents are measured first, then column widths set, the window fitted and the
 * elastic column given the rest; m_applying keeps these changes from being taken for the user's
 * dragging.
 */
#include "app/widgets/datagrid.h"

#include "foundation/displayformat.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QLayout>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace arvel {
namespace {

const QColor kTitleColor(0, 0, 128);

// The layouts' widths were drawn for the classic 8-point system font, whose
// average letter is 6 pixels wide (the dialog base unit of that font).
constexpr double kClassicLetterWidth = 6.0;
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Factor from the form's pixel widths to the current font, taken as the average over the 52
// letters. An average of 7.5 pixels gives 1.25, so a column declared 80 wide becomes 100; an
// average of 5 gives 1.0, as widths are not scaled down.
double FontScale(const QFontMetrics& fm)
{
    const double letter = fm.horizontalAdvance(kAlphabet) / double(kAlphabet.size());
    return std::max(1.0, letter / kClassicLetterWidth);
}

// Padding a cell's text gets on each side from the item view's style.
constexpr int kCellPadding = 4;

// The width a grid or window had in its form, kept on it at the first fitting.
const char* const kFormWidth = "arvelFormWidth";

// The columns of stored coordinate texts ("N57*20.00", "E061*55.00").
enum class Coordinate { None, Latitude, Longitude };
// Field names are compared without regard to case. The kind decides the number of degree digits in
// coordinateWidth, and makes sizedToContents ignore the declared width.
Coordinate CoordinateField(const QString& field)
{
    const QString f = field.toLower();
    if (f == QLatin1String("lat") || f == QLatin1String("tlat"))
        return Coordinate::Latitude;
    if (f == QLatin1String("lon") || f == QLatin1String("tlon"))
        return Coordinate::Longitude;
    return Coordinate::None;
}

bool FixedWidth(const QWidget* w)
{
    return w->minimumWidth() == w->maximumWidth();
}

void SetWindowWidth(QWidget* window, int width)
{
    // resize() is held within the minimum and maximum width, so on a window whose two limits are
    // equal it would change nothing; both limits have to move together.
    if (FixedWidth(window))
        window->setFixedWidth(width);
    else
        window->resize(width, window->height());
}

// The column titles with the sort mark drawn by the grid: a small triangle at
// the right, pointing up for ascending and down for descending, as the users'
// desktops show it (styles differ, so the header draws its own).
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // The style's own indicator stays off, otherwise a marked column could show two marks.
        setSortIndicatorShown(false);
    }

    // Room the mark takes, on each side so that a centred title stays clear of it.
    int markRoom() const { return markSize() + 2 * kMarkMargin; }

    RowSetModel* gridModel() const { return qobject_cast<RowSetModel*>(model()); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The save and restore keep pen, font or clip changes of the base drawing away from the
        // triangle.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const RowSetModel* m = gridModel();
        if (!m || m->sortMark(logicalIndex) == RowSetModel::SortMark::None)
            return;
        const bool up = m->sortMark(logicalIndex) == RowSetModel::SortMark::Ascending;
        const int size = markSize();
        // The mark sits kMarkMargin inside the right edge and is centred in height. With a right
        // edge of 99 and a size of 7 it runs from 89 to 96.
        const QRectF box(rect.right() - kMarkMargin - size, rect.center().y() - size / 2.0, size, size);
        QPainterPath triangle;
        if (up) {
            triangle.moveTo(box.left(), box.bottom());
            triangle.lineTo(box.right(), box.bottom());
            triangle.lineTo(box.center().x(), box.top());
        } else {
            triangle.moveTo(box.left(), box.top());
            triangle.lineTo(box.right(), box.top());
            triangle.lineTo(box.center().x(), box.bottom());
        }
        triangle.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(triangle, palette().color(QPalette::ButtonText));
        painter->restore();
    }

private:
    static constexpr int kMarkMargin = 3;
    // Follows the font height, at least 5, and is made odd by the last bit so that the tip has a
    // middle pixel: height 16 gives 7, height 18 gives 8 and then 9.
    int markSize() const { return std::max(5, fontMetrics().height() / 2 - 1) | 1; }
};

// Draws a cell the grid's way: the owner's colours through the style option,
// the default drawing, then the owner's mark on top.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class calls initStyleOption on its own copy of the option, which is how the
        // owner's colours get in. The mark must come afterwards or the cell's background would
        // cover it.
        QStyledItemDelegate::paint(painter, option, index);
        const CellStyle style = styleFor(index);
        if (style.mark.isEmpty())
            return;
        painter->save();
        QColor color = style.markColor;
        // The option here is the one without the owner's colours, so the cell's foreground is
        // taken from the style before falling back to the palette.
        if (!color.isValid())
            color = style.foreground.isValid() ? style.foreground : option.palette.color(QPalette::Text);
        painter->setPen(color);
        // The offset moves the left and top edges while right and bottom stay, so the mark remains
        // within the cell.
        const QRect r = option.rect.adjusted(style.markOffset.x(), style.markOffset.y(), 0, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, style.mark);
        painter->restore();
    }

    // A cell too narrow for its text shows the whole text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem o = option;
        // Fills in the cell's own font, so a bold text is measured in bold. A text 60 wide needs
        // 68 with its padding and shows the tooltip in a cell of 65.
        initStyleOption(&o, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty() && QFontMetrics(o.font).horizontalAdvance(text) + 2 * kCellPadding > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view, option.rect);
        else
            QToolTip::hideText();
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const CellStyle style = styleFor(index);
        // Selection is drawn from the row set's current row and not from the view's selection. The
        // state flag is therefore set or removed here, whatever the view passed in.
        const bool selected = isCurrent(index);
        option->state &= ~QStyle::State_HasFocus;
        if (selected) {
            option->state |= QStyle::State_Selected;
            // Styles paint selected cells with Highlight and HighlightedText, so the owner's
            // colours must go into those roles; backgroundBrush and Text serve the unselected
            // cells.
            if (style.background.isValid())
                option->palette.setColor(QPalette::Highlight, style.background);
            if (style.foreground.isValid())
                option->palette.setColor(QPalette::HighlightedText, style.foreground);
        } else {
            option->state &= ~QStyle::State_Selected;
            if (style.background.isValid())
                option->backgroundBrush = style.background;
            if (style.foreground.isValid())
                option->palette.setColor(QPalette::Text, style.foreground);
        }
        if (style.bold)
            option->font.setBold(true);
    }

private:
    bool isCurrent(const QModelIndex& index) const
    {
        const db::RowSet* rows = m_grid->rowSet();
        return rows && index.row() == rows->currentRow();
    }

    CellStyle styleFor(const QModelIndex& index) const
    {
        CellContext c;
        c.row = index.row();
        c.column = index.column();
        c.selected = isCurrent(index);
        // Because a style may depend on the focus, the focus handlers of the grid repaint all
        // cells.
        c.gridFocused = m_grid->hasFocus();
        return m_grid->styleOf(c);
    }

    DataGrid* m_grid;
};

}  // namespace

// ---- RowSetModel ---------------------------------------------------------------

RowSetModel::RowSetModel(db::RowSet* rows, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns)), m_texts(m_columns.size())
{
    resolveFields();
    // Field numbers are looked up again inside the reset, since a reload may bring other fields,
    // and views read the cells anew as soon as endResetModel is called. The model is the context
    // object, so the connections end with it.
    connect(rows, &db::RowSet::reloaded, this, [this] {
        beginResetModel();
        resolveFields();
        endResetModel();
    });
    connect(rows, &db::RowSet::rowChanged, this, [this](int row) {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

// Gives a column a calculated text. displayText asks for it when the column has no field number,
// so a column bound to a field goes on showing its value.
void RowSetModel::setColumnText(int index, std::function<QString(int row)> text)
{
    if (index < 0 || index >= columnCount())
        return;
    m_texts[size_t(index)] = std::move(text);
    // With no rows the last row would be -1 and the range invalid, so nothing is reported.
    if (rowCount() > 0)
        Q_EMIT dataChanged(this->index(0, index), this->index(rowCount() - 1, index));
}

bool RowSetModel::hasColumnText(int index) const
{
    return index >= 0 && index < columnCount() && bool(m_texts[size_t(index)]);
}

// Keeps m_fieldColumns in step with m_columns, one entry each. A column without a field gets -1,
// which displayText reads as a calculated column.
void RowSetModel::resolveFields()
{
    m_fieldColumns.clear();
    for (const GridColumn& c : m_columns)
        m_fieldColumns.push_back(m_rows && !c.field.isEmpty() ? m_rows->fieldIndex(c.field) : -1);
}

void RowSetModel::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= columnCount())
        return;
    m_columns[size_t(index)].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
}

RowSetModel::SortMark RowSetModel::sortMark(int column) const
{
    return column == m_sortColumn ? m_sortMark : SortMark::None;
}

// The model holds a single mark, so marking one column takes it from another. Clearing works just
// for the column that has it: with the mark on column 2, clearing 3 does nothing, while marking 4
// leaves 2 bare.
void RowSetModel::setSortMark(int column, SortMark mark)
{
    if (mark == SortMark::None) {
        if (column != m_sortColumn)
            return;
        m_sortColumn = -1;
        m_sortMark = SortMark::None;
    } else {
        m_sortColumn = column;
        m_sortMark = mark;
    }
    Q_EMIT sortMarkChanged();
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a cell, so a valid parent must give 0, as in columnCount.
    return parent.isValid() || !m_rows ? 0 : m_rows->rowCount();
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RowSetModel::displayText(int row, int column) const
{
    // The column must exist, since at() throws on a bad one. A row out of range gives an empty
    // text.
    const int field = m_fieldColumns.at(size_t(column));
    if (!m_rows || row < 0 || row >= m_rows->rowCount())
        return {};
    if (field < 0) {
        const auto& text = m_texts.at(size_t(column));
        return text ? text(row) : QString();
    }
    return FormatDisplayValue(m_rows->valueAt(row, field), m_columns[size_t(column)].format);
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns[size_t(index.column())].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[size_t(section)].title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return kTitleColor;
    default:
        return {};
    }
}

bool RowSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // Going through setColumnTitle sends headerDataChanged, on which the grid fits its widths to
    // the new title.
    setColumnTitle(section, value.toString());
    return true;
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- DataGrid ------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    // titleWidth casts the horizontal header to GridHeader without a check, so no other kind of
    // header may be put here.
    setHorizontalHeader(new GridHeader(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { Q_EMIT titleClicked(column); });
    // Rows that come to need the vertical scroll bar narrow the room.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applyElasticWidth(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // What passes this test is taken for a drag by the user. Widths set by the grid itself,
        // the elastic column and the size 0 reported for a hidden column must not be stored as his
        // choice.
        if (m_applying || !m_model || column == m_elastic || size <= 0 || size_t(column) >= m_userWidths.size())
            return;
        setUserWidth(column, size);
    });
}

DataGrid::~DataGrid() = default;

db::RowSet* DataGrid::rowSet() const
{
    return m_model ? m_model->rowSet() : nullptr;
}

void DataGrid::setRowSet(db::RowSet* rows, std::vector<GridColumn> columns)
{
    // Only the links from the row set to the grid need cutting by hand; those made on the old
    // model and selection model end when these are deleted below.
    for (const auto& c : m_rowConnections)
        disconnect(c);
    m_rowConnections.clear();
    RowSetModel* old = m_model;
    // setModel creates a new selection model but does not delete the previous one. Both old
    // objects are deleted after the switch, so the view does not point to a deleted model.
    QItemSelectionModel* oldSelection = selectionModel();
    m_model = new RowSetModel(rows, std::move(columns), this);
    setModel(m_model);
    delete oldSelection;
    delete old;

    // Content widths start afresh, but dragged widths are kept by column number when the row set
    // is replaced. A 0 means that the user has not set that column.
    m_contentWidths.assign(size_t(m_model->columnCount()), 0);
    m_userWidths.resize(size_t(m_model->columnCount()), 0);
    // Hiding and showing columns also reports size changes, which would otherwise be stored as
    // dragged widths.
    m_applying = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, !m_model->column(c).visible);
    m_applying = false;
    measureContents();
    applyAllWidths();
    connect(m_model, &RowSetModel::sortMarkChanged, this, &DataGrid::syncSortIndicator);
    // A translated title may need more room.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation, int, int) {
        applyAllWidths();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A change made by syncFromRowSet came from the row set and must not be written
                // back to it.
                if (m_syncing || !current.isValid() || !rowSet())
                    return;
                rowSet()->setCurrentRow(current.row());
            });
    m_rowConnections.push_back(
        connect(rows, &db::RowSet::currentRowChanged, this, [this] { syncFromRowSet(); }));
    // Qt calls slots in the order they were connected. The model connected to this signal in its
    // constructor, so it is already reset when onReloaded measures the new rows.
    m_rowConnections.push_back(connect(rows, &db::RowSet::reloaded, this, [this] { onReloaded(); }));
    syncSortIndicator();
    syncFromRowSet();
}

void DataGrid::setColumnText(int column, std::function<QString(int row)> text)
{
    if (!m_model)
        return;
    m_model->setColumnText(column, std::move(text));
    measureContents();
    applyAllWidths();
}

int DataGrid::titleWidth(int column) const
{
    // Room for the mark is counted on both sides even for an unsorted column, so sorting does not
    // change the width. With a mark of 7, a title needs 2 * 13 + 2 * 4 = 34 pixels beyond its
    // text.
    const auto* header = static_cast<const GridHeader*>(horizontalHeader());
    return header->fontMetrics().horizontalAdvance(m_model->column(column).title) + 2 * header->markRoom()
        + 2 * kCellPadding;
}

// Calculated columns with a text function, fields with a format and coordinate fields follow their
// contents. The others take the declared width, scaled to the font.
bool DataGrid::sizedToContents(int column) const
{
    const GridColumn& c = m_model->column(column);
    if (c.field.isEmpty())
        return m_model->hasColumnText(column);
    return !c.format.isEmpty() || CoordinateField(c.field) != Coordinate::None;
}

int DataGrid::coordinateWidth(int column) const
{
    const Coordinate kind = CoordinateField(m_model->column(column).field);
    if (kind == Coordinate::None)
        return 0;
    // Any stored position: the wider hemisphere letter with the widest digit.
    int widest = 0;
    const bool latitude = kind == Coordinate::Latitude;
    // Trying each letter with each digit makes the width independent of the rows present, so a
    // position loaded later fits as well. Latitude gives texts from "N00*00.00" to "S99*99.99".
    for (QChar hemisphere : latitude ? QStringLiteral("NS") : QStringLiteral("EW")) {
        for (QChar d : QStringLiteral("0123456789")) {
            const QString text =
                hemisphere + QString(latitude ? 2 : 3, d) + u'*' + QString(2, d) + u'.' + QString(2, d);
            widest = std::max(widest, cellWidthFor(text));
        }
    }
    return widest;
}

int DataGrid::automaticWidth(int column) const
{
    int width = 0;
    if (sizedToContents(column)) {
        width = std::max(coordinateWidth(column), m_contentWidths.at(size_t(column)));
    } else {
        width = int(std::lround(m_model->column(column).width * FontScale(fontMetrics())));
    }
    // The title and the text given to fitColumnTo are lower limits. A declared 80 scaled to 100
    // becomes 110 when the title needs 110.
    width = std::max(width, titleWidth(column));
    if (size_t(column) < m_fits.size() && !m_fits[size_t(column)].isEmpty())
        width = std::max(width, cellWidthFor(m_fits[size_t(column)]));
    return width;
}

int DataGrid::fittedWidth(int column) const
{
    // A dragged width replaces the automatic one even when it is too narrow for the title.
    if (size_t(column) < m_userWidths.size() && m_userWidths[size_t(column)] > 0)
        return m_userWidths[size_t(column)];
    return automaticWidth(column);
}

int DataGrid::neededWidth() const
{
    // The scroll bar is counted whether it is shown or not, so the needed width does not change as
    // rows come and go.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!m_model)
        return width;
    // What the user dragged is the user's: the window does not follow it.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c))
            width += automaticWidth(c);
    }
    return width;
}

// Lists the dragged columns as pairs of column and width, in the form that setUserWidth takes
// back.
QList<std::pair<int, int>> DataGrid::userWidths() const
{
    QList<std::pair<int, int>> widths;
    for (size_t c = 0; c < m_userWidths.size(); ++c) {
        if (m_userWidths[c] > 0)
            widths.append({int(c), m_userWidths[c]});
    }
    return widths;
}

void DataGrid::setUserWidth(int column, int width)
{
    // Without a model the call is ignored, so stored widths have to be restored after setRowSet.
    if (!m_model || column < 0 || column >= m_model->columnCount() || column == m_elastic)
        return;
    // A width of 0 or less forgets the user's choice. The column keeps its present size until the
    // next applyAllWidths.
    m_userWidths[size_t(column)] = std::max(0, width);
    m_applying = true;
    if (width > 0 && columnWidth(column) != width)
        setColumnWidth(column, width);
    m_applying = false;
    applyElasticWidth();
}

void DataGrid::measureContents()
{
    if (!m_model)
        return;
    // At most the first kMeasuredRows rows are measured, which bounds the cost for a large row
    // set; a wider text further down does not widen the column.
    const int rows = std::min(m_model->rowCount(), kMeasuredRows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int widest = 0;
        if (sizedToContents(c)) {
            for (int r = 0; r < rows; ++r)
                widest = std::max(widest, cellWidthFor(m_model->displayText(r, c)));
        }
        m_contentWidths[size_t(c)] = widest;
    }
}

// The order matters: fitWindow may change the grid's width, and the elastic column can take the
// remaining room only once the others and the grid have theirs.
void DataGrid::applyAllWidths()
{
    if (!m_model)
        return;
    m_applying = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c != m_elastic)
            setColumnWidth(c, fittedWidth(c));
    }
    m_applying = false;
    fitWindow();
    applyElasticWidth();
}

void DataGrid::fitWindow()
{
    QWidget* window = this->window();
    QWidget* parent = parentWidget();
    if (window == this || !parent || !m_model)
        return;
    const int needed = neededWidth();
    // The form's width is stored once, before any widening, so later fits start from it and the
    // window can shrink back. From a form of 400, a need of 520 gives 520, and a later need of 350
    // gives 400 in a fixed window.
    if (!window->property(kFormWidth).isValid())
        window->setProperty(kFormWidth, window->width());
    const int windowForm = window->property(kFormWidth).toInt();

    if (parent->layout()) {
        // The layout passes the grid's least width on to the window.
        setMinimumWidth(needed);
        if (QLayout* layout = window->layout()) {
            // Drops the layout's cached sizes, so that the total below counts the grid's new
            // minimum.
            layout->invalidate();
            const int width = std::max(windowForm, layout->totalMinimumSize().width());
            // A window the user may size keeps a width he gave it, if wide enough.
            if (FixedWidth(window) || window->width() < width)
                SetWindowWidth(window, width);
        }
        return;
    }
    // Placed by coordinates: the grid, and each holder up to the window or
    // to one a layout places, widens; what lies in their right half moves along.
    if (!property(kFormWidth).isValid())
        setProperty(kFormWidth, width());
    // The difference is negative when less room is needed than before: a form of 300 first needing
    // 360 gives +60, and a later need of 320 gives -40, which moves everything back.
    const int delta = std::max(needed, property(kFormWidth).toInt()) - width();
    if (delta == 0)
        return;
    for (QWidget* c = this;;) {
        QWidget* holder = c->parentWidget();
        if (!holder || (c != this && holder->layout()))
            break;
        // The controls of the right half keep to the right edge (buttons
        // beside the grid, a navigator or button ranged with its right end).
        const int middle = c->x() + c->width() / 2;
        for (QWidget* s : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (s != c && !s->isWindow() && s->x() >= middle)
                s->move(s->x() + delta, s->y());
        }
        c->resize(c->width() + delta, c->height());
        if (holder == window)
            break;
        c = holder;
    }
    // The loop stops before resizing the window itself, so the window gets the difference here,
    // once.
    SetWindowWidth(window, window->width() + delta);
}

int DataGrid::cellWidthFor(const QString& text) const
{
    // These 2 pixels beyond the padding leave a fitted cell wider than the limit in helpEvent, so
    // a text in the normal font that fits brings no tooltip.
    return fontMetrics().horizontalAdvance(text) + 2 * kCellPadding + 2;
}

void DataGrid::fitColumnTo(int column, const QString& text)
{
    if (column < 0)
        return;
    // The text is kept even before there is a model, and automaticWidth uses it once setRowSet
    // applies the widths.
    if (m_fits.size() <= size_t(column))
        m_fits.resize(size_t(column) + 1);
    m_fits[size_t(column)] = text;
    applyWidth(column);
}

void DataGrid::applyWidth(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    // One column's width affects the window and the elastic column too, so all widths are applied
    // again.
    applyAllWidths();
}

void DataGrid::setElasticColumn(int column)
{
    // A number outside the columns, such as -1, leaves the grid without an elastic column.
    m_elastic = column;
    applyAllWidths();
}

void DataGrid::applyElasticWidth()
{
    if (!m_model || m_elastic < 0 || m_elastic >= m_model->columnCount())
        return;
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c != m_elastic && !isColumnHidden(c))
            others += columnWidth(c);
    }
    // From the grid's own size rather than the viewport's, which follows
    // only when the grid is laid out: the room inside the frame, less the
    // vertical scroll bar when the rows need one.
    const QScrollBar* bar = verticalScrollBar();
    const bool scrolls = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                         || (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
    const int room = contentsRect().width() - (scrolls ? bar->sizeHint().width() : 0) - others;
    m_applying = true;
    // With 500 inside the frame, a bar of 17 and 300 for the other columns, the room is 183. If
    // the column needs 200 it gets 200, and the grid scrolls sideways.
    setColumnWidth(m_elastic, std::max(room, automaticWidth(m_elastic)));
    m_applying = false;
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyElasticWidth();
}

void DataGrid::setStripes(const QColor& odd, const QColor& even)
{
    m_oddStripe = odd;
    m_evenStripe = even;
    viewport()->update();
}

CellStyle DataGrid::styleOf(const CellContext& context) const
{
    CellStyle style;
    if (m_styler)
        style = m_styler(context);
    // A selected cell gets no stripe, because initStyleOption would use it as the highlight colour
    // and hide the selection. The owner's own background goes before the stripe.
    if (!context.selected && !style.background.isValid()) {
        // Stripes count rows from 1, so row 0 takes the odd colour. An invalid colour means no
        // stripe.
        const QColor& stripe = (context.row + 1) % 2 == 1 ? m_oddStripe : m_evenStripe;
        if (stripe.isValid())
            style.background = stripe;
    }
    return style;
}

void DataGrid::onReloaded()
{
    // The model has been reset; the row set's currentRowChanged follows and selects.
    measureContents();
    applyAllWidths();
    viewport()->update();
}

void DataGrid::syncFromRowSet()
{
    db::RowSet* rows = rowSet();
    if (!rows || !selectionModel())
        return;
    m_syncing = true;
    const int row = rows->currentRow();
    // A current row outside the model, as with an empty row set, clears both the selection and the
    // current index.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // scrollTo does nothing for a hidden cell, so the first visible column is used; the search
        // ends at the last column.
        int column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
    // The highlight is drawn from the row set's current row, so the rows losing and gaining it
    // must both be repainted.
    viewport()->update();
}

void DataGrid::syncSortIndicator()
{
    // The header draws the mark from the model.
    horizontalHeader()->viewport()->update();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click below the last row hits no cell and is not reported.
    if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row());
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

// A first click sorts ascending, and further clicks on the same column switch between descending
// and ascending. The grid must already have its row set, since the model is used without a check.
void SortGridByColumn(DataGrid* grid, db::RowSet& rows, const QString& field, int clickedColumn,
                      std::initializer_list<int> otherColumns)
{
    using Mark = RowSetModel::SortMark;
    RowSetModel* model = grid->gridModel();
    for (int c : otherColumns) {
        // Clearing the clicked column here would lose the direction that the next step reads to
        // choose the new one.
        if (c != clickedColumn)
            model->setSortMark(c, Mark::None);
    }
    const Mark next = model->sortMark(clickedColumn) == Mark::Ascending ? Mark::Descending : Mark::Ascending;
    model->setSortMark(clickedColumn, next);
    rows.sort(field, next == Mark::Ascending ? db::RowSet::SortOrder::Ascending : db::RowSet::SortOrder::Descending);
}

}  // namespace arvel

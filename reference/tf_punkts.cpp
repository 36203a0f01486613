/*
 * Drives a window over a points list shared with the point editor: grid, name search and navigator
 * are bound to one row set, so they share its current row. Showing the window opens the list;
 * closing passes through done(), which closes it and then re-reads the routes list. Adding and
 * editing only set the editor's mode and run it, since the editor changes and refreshes the shared
 * list itself. Deletion is handled here, from the route check to the removal of the grid row.
 */
#include "reference/tf_punkts.h"

#include "ui_tf_punkts.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ppm.h"
#include "app/widgets/tf_ppmsel.h"
#include "app/widgets/uppercaseedit.h"

#include <QHeaderView>

namespace arvel {
namespace {

const QColor kSelectedBackground(0, 0, 102);
const QColor kOddRow(235, 245, 245);
const QColor kEvenRow(255, 255, 255);

// Positions in the list that Columns() returns. A column put in before them shifts these numbers,
// and also the bare 0, 1 and 2 used for sorting, fitting and the elastic column.
constexpr int kTypeColumn = 2;
constexpr int kHandMarkColumn = 7;
constexpr int kHandMarkColumnWidth = 10;

// The last column has neither field nor title; the cell styler supplies its mark.
std::vector<GridColumn> Columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("ID"), 74, centre, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 236, left, {}, QStringLiteral("Name")},
        {QStringLiteral("Type"), 72, centre, {}, QStringLiteral("Type")},
        {QStringLiteral("Freq"), 66, centre, {}, QStringLiteral("Frequency")},
        {QStringLiteral("LAT"), 74, centre, {}, QStringLiteral("Latitude")},
        {QStringLiteral("LON"), 80, centre, {}, QStringLiteral("Longitude")},
        {QStringLiteral("MS"), 56, centre, QStringLiteral("0.0"), QStringLiteral("Mag. dec.")},
        {QString(), kHandMarkColumnWidth, left, {}, QString()},
    };
}

// Sort field of each sortable column.
const QString kSortFields[] = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Type")};

}  // namespace

TF_Punkts::TF_Punkts(PointsList& points, TF_PPM& editor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Punkts>()), m_points(points), m_editor(editor)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    db::RowSet& rows = m_points.rows();
    // The mark column is narrower than the header's default least width.
    ui->G1->horizontalHeader()->setMinimumSectionSize(kHandMarkColumnWidth);
    ui->G1->setRowSet(&rows, Columns());
    ui->G1->fitColumnTo(2, kIntersection);
    // The window has a fixed size: the name gives way when the others widen.
    ui->G1->setElasticColumn(1);
    ui->G1->setStripes(kOddRow, kEvenRow);
    ui->G1->setCellStyler([&rows](const CellContext& c) {
        CellStyle style;
        if (c.selected) {
            style.background = kSelectedBackground;
            style.foreground = Qt::white;
        } else {
            style.foreground = Qt::black;
        }
        // Runs after the selection colours, so a type with a colour of its own keeps it on the
        // highlighted row too. An invalid colour leaves the white or black set above.
        if (c.column == kTypeColumn) {
            const QColor typeColor = PointTypeColor(rows.valueAt(c.row, QStringLiteral("Type")).toString());
            if (typeColor.isValid())
                style.foreground = typeColor;
        } else if (c.column == kHandMarkColumn && rows.valueAt(c.row, QStringLiteral("FHMS")).toLongLong() != 0) {
            style.mark = QStringLiteral("*");
        }
        return style;
    });

    ui->PName->bind(&rows, QStringLiteral("Name"));
    ui->DBNavigator1->bind(&rows);
    ui->PID->installEventFilter(this);
    ForceUpperCase(ui->PID);
    connect(ui->PName, &IncrementalSearchEdit::enterPressed, this, [this] { ui->G1->setFocus(); });

    connect(ui->BNew, &QPushButton::clicked, this, &TF_Punkts::BNewClick);
    connect(ui->BEdit, &QPushButton::clicked, this, &TF_Punkts::BEditClick);
    connect(ui->BDel, &QPushButton::clicked, this, &TF_Punkts::BDelClick);
    connect(ui->BAP, &QPushButton::clicked, this, &TF_Punkts::BAPClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_Punkts::BCloseClick);
    connect(ui->G1, &DataGrid::titleClicked, this, &TF_Punkts::G1TitleClick);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, [this] { BEditClick(); });
    connect(&rows, &db::RowSet::currentRowChanged, this, &TF_Punkts::currentPointChanged);
    connect(&rows, &db::RowSet::reloaded, this, &TF_Punkts::currentPointChanged);
    // Sets the airport button's first state, before either signal above has fired.
    currentPointChanged();

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Punkts"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_Punkts::~TF_Punkts()
{
    // Has to happen in this body: ui is destroyed right after it, while the child widgets live on
    // until the QWidget destructor deletes them.
    SilenceChildren(this);
}

void TF_Punkts::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Punkts", languageFile);
}

void TF_Punkts::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not reopen the list and reset its order.
    if (!event->spontaneous())
        FormShow();
}

void TF_Punkts::FormShow()
{
    GuardedSlot(this, [&] {
        WaitCursor wait;
        RowSetModel* model = ui->G1->gridModel();
        try {
            m_points.open();
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Punkts]"));
            return;
        }
        // Each opening starts in ID order, whatever the last one was sorted by.
        model->setSortMark(0, RowSetModel::SortMark::Ascending);
        ui->G1->setFocus();
    });
}

void TF_Punkts::done(int result)
{
    // Runs before the base call, so the window is still up as the parent of an error message. The
    // Close button and Esc arrive here too, because QDialog turns them into reject() and that into
    // done().
    FormClose();
    QDialog::done(result);
}

void TF_Punkts::FormClose()
{
    GuardedSlot(this, [&] {
        WaitCursor wait;
        m_points.close();
        // m_routes is null when it was not set or its list has been destroyed. A failed re-read is
        // reported but does not stop the window from closing.
        if (m_routes && m_routes->rowCount() > 0) {
            try {
                m_routes->requery();
            } catch (const db::SqlError&) {
                wait.restore();
                ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Routes]"));
            }
        }
    });
}

void TF_Punkts::BCloseClick()
{
    close();
}

void TF_Punkts::currentPointChanged()
{
    ui->BAP->setEnabled(!m_points.isEmpty() && m_points.value(QStringLiteral("Type")).toString() == kAirport);
}

void TF_Punkts::BNewClick()
{
    // The mode must be set before exec(): the editor reads it on being shown, to choose between a
    // new row and the current one.
    m_editor.setMode(TF_PPM::Mode::Add);
    m_editor.exec();
}

void TF_Punkts::BEditClick()
{
    if (m_points.isEmpty())
        return;
    m_editor.setMode(TF_PPM::Mode::Edit);
    m_editor.exec();
}

void TF_Punkts::BAPClick()
{
    if (m_points.isEmpty())
        return;
    Q_EMIT airportRequested();
}

void TF_Punkts::BDelClick()
{
    GuardedSlot(this, [&] {
        if (m_points.isEmpty())
            return;
        WaitCursor wait;
        const QSqlDatabase db = db::Connection();
        // A copy, so the point deleted is the one named in the question.
        const PointRecord point = m_points.current();
        QStringList routes;
        try {
            routes = RoutesThroughPoint(db, point.code);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Points]"));
            return;
        }
        if (!routes.isEmpty()) {
            wait.restore();
            ShowError(this, PointDeletionRefusalText(routes));
            return;
        }
        wait.restore();
        if (!AskQuestion(this, Tr(phrase::DeletePoint) + QStringLiteral(" [") + point.id + u' ' + point.name
                                   + QStringLiteral("]?")))
            return;
        WaitCursor deleting;
        try {
            // An exception skips both commit() and the removeRow() below, so the grid keeps the
            // row of a point that could not be deleted.
            db::Transaction transaction(db);
            DeletePointRows(db, point.code);
            transaction.commit();
        } catch (const db::SqlError&) {
            deleting.restore();
            ShowError(this, Tr(phrase::ErrorRemoving));
            return;
        }
        // The row that followed takes its place (or the new last row), as a
        // re-query would leave it, without reading every point again.
        m_points.rows().removeRow(m_points.rows().currentRow());
    });
}

void TF_Punkts::G1TitleClick(int column)
{
    // The range test also guards the index into kSortFields, which has three entries: a click on
    // Latitude, column 4, does nothing.
    if (column < 0 || column > 2 || !m_points.isOpen())
        return;
    GuardedSlot(this, [&] {
        WaitCursor wait;
        SortGridByColumn(ui->G1, m_points.rows(), kSortFields[column], column, {0, 1, 2});
    });
}

void TF_Punkts::PIDEnter()
{
    if (!m_points.isOpen())
        return;
    // On a hit the focus moves to the grid, which makes eventFilter() clear the box. On a miss the
    // text stays selected, so the next typing replaces it.
    if (m_points.rows().locate(QStringLiteral("ID"), ui->PID->text()))
        ui->G1->setFocus();
    else
        ui->PID->selectAll();
}

bool TF_Punkts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PID) {
        if (IsEnterKeyPress(event)) {
            GuardedSlot(this, [&] { PIDEnter(); });
            // Enter is consumed here; passed on, it could press the dialog's default button.
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            ui->PID->clear();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arvel

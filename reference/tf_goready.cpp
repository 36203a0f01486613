/*
 * Lists airports for the MO calculation and starts work on the current one. Showing the window
 * opens the row set with a query that depends on the check box, toggling the box reads it again,
 * and closing the window closes it. Calculate passes the airport's Code to nav::CalculateMOPoints
 * and, on success, its ID and name to a replaceable report handler, which by default opens a print
 * preview. Properties opens the airport window and then reads the list again, because the edit may
 * have changed what is listed.
 */
#include "reference/tf_goready.h"

#include "ui_tf_goready.h"

#include "app/guards.h"
#include "app/tf_preview.h"
#include "app/language.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/enterkey.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "nav/mocalc.h"
#include "app/widgets/pointsdata.h"
#include "report/moreport.h"
#include "app/widgets/uppercaseedit.h"

#include <QShowEvent>
#include <QMenu>
#include <QRegularExpression>

namespace arvel {
namespace {

std::vector<GridColumn> Columns()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("ID"), 74, centre, {}, QStringLiteral("ID")},
        {QStringLiteral("Name"), 236, left, {}, QStringLiteral("Name")},
        {QStringLiteral("FFT"), 100, centre, {}, QStringLiteral("Runways ready for MO")},
    };
}

// Indexed by grid column, so the order must match Columns(): a click on title 2 sorts by FFT. A
// new or moved column needs the same change here and in the range check of G1TitleClick.
const QString kSortFields[] = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("FFT")};

// The report of the rows just calculated, in the print preview.
void ShowMOReport(QWidget* owner, const QString& id, const QString& name)
{
    // Declared outside the inner block so that the report outlives the wait cursor, which must be
    // gone before the modal preview opens.
    std::optional<report::PreparedReport> prepared;
    {
        WaitCursor wait;
        report::MOReportPrinting printing =
            report::PrepareMOReport(db::Connection(), id, name, report::MOReportTemplatePath());
        if (!printing.report) {
            wait.restore();
            ShowError(owner, printing.message + kMessageBreak + printing.reason);
            return;
        }
        prepared = std::move(printing.report);
    }
    TF_Preview preview(std::move(*prepared), owner);
    // These characters are not allowed in Windows file names. An ID of A/B gives "MO A_B", and an
    // empty ID gives "MO" once the trailing blank is trimmed.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    preview.setSuggestedFileName(QStringLiteral("MO %1").arg(id).replace(unsafe, QStringLiteral("_")).trimmed());
    preview.exec();
}

}  // namespace

TF_GOReady::TF_GOReady(PointsList& points, QDialog& airportWindow, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_GOReady>()), m_points(points), m_airportWindow(airportWindow)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(size());

    // The default handler; setReportHandler can replace it, and an empty handler makes Calculate
    // finish without a report.
    m_report = ShowMOReport;
    // Set once here and not on each show, so the user's choice lasts between openings. The slot is
    // connected to clicked, which setChecked does not emit, so no query runs during construction.
    ui->CReady->setChecked(true);
    ui->G1->setRowSet(&m_rows, Columns());
    // The window has a fixed size: the name gives way when the others widen.
    ui->G1->setElasticColumn(1);
    ui->PName->bind(&m_rows, QStringLiteral("Name"));
    ui->DBNavigator1->bind(&m_rows);
    ForceUpperCase(ui->PID);
    ui->PID->installEventFilter(this);
    connect(ui->PName, &IncrementalSearchEdit::enterPressed, this, [this] { ui->G1->setFocus(); });

    m_menu = new QMenu(this);
    QAction* calculate = m_menu->addAction(QStringLiteral("Calculate"));
    calculate->setObjectName(QStringLiteral("Properties1"));
    QAction* properties = m_menu->addAction(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("Properties2"));
    ui->G1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates; mapping it from the grid itself
    // would shift the menu by the size of the headers.
    connect(ui->G1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(ui->G1->viewport()->mapToGlobal(at)); });
    connect(calculate, &QAction::triggered, this, &TF_GOReady::BGOCalcClick);
    connect(properties, &QAction::triggered, this, &TF_GOReady::BAPClick);

    connect(ui->BGOCalc, &QPushButton::clicked, this, &TF_GOReady::BGOCalcClick);
    connect(ui->BAP, &QPushButton::clicked, this, &TF_GOReady::BAPClick);
    connect(ui->BClose, &QPushButton::clicked, this, &TF_GOReady::BCloseClick);
    connect(ui->CReady, &QCheckBox::clicked, this, &TF_GOReady::CReadyClick);
    connect(ui->G1, &DataGrid::titleClicked, this, &TF_GOReady::G1TitleClick);
    connect(ui->G1, &DataGrid::rowDoubleClicked, this, [this] { BAPClick(); });

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_GOReady"), this,
                           [this](const QString& languageFile) { ApplyLanguage(languageFile); });
}

TF_GOReady::~TF_GOReady()
{
    SilenceChildren(this);
}

void TF_GOReady::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_GOReady", languageFile);
    // The search fields share their hints with the points window.
    const LanguageTexts texts(languageFile);
    ui->PID->setToolTip(texts.text(QStringLiteral("LANGUAGE"), QStringLiteral("SearchByID"), QStringLiteral("Search by ID")));
    ui->PID->setPlaceholderText(ui->PID->toolTip());
    ui->PName->setToolTip(
        texts.text(QStringLiteral("LANGUAGE"), QStringLiteral("SearchByName"), QStringLiteral("Search by name")));
}

void TF_GOReady::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

bool TF_GOReady::openList()
{
    // The query text is rebuilt on each opening because the check box is part of it.
    m_rows.setQuery(nav::MOAirportsSql(ui->CReady->isChecked()));
    try {
        m_rows.open(db::Connection());
    } catch (const db::SqlError&) {
        ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QGOAP]"));
        return false;
    }
    return true;
}

void TF_GOReady::FormShow()
{
    WaitCursor wait;
    // Drops the sorting left from the last opening, so the rows come in the order of the query
    // itself.
    m_rows.clearSort();
    if (!openList())
        return;
    // This only draws the mark and sorts nothing: it relies on nav::MOAirportsSql delivering the
    // rows in ID order.
    ui->G1->gridModel()->setSortMark(0, RowSetModel::SortMark::Ascending);
    ui->G1->setFocus();
}

void TF_GOReady::done(int result)
{
    m_rows.close();
    QDialog::done(result);
}

void TF_GOReady::BCloseClick()
{
    close();
}

void TF_GOReady::CReadyClick()
{
    GuardedSlot(this, [&] {
        WaitCursor wait;
        // Read before openList replaces the rows; 0 stands for an empty list and skips the lookup.
        // The airport may be missing from the new list, for instance when ticking the box filters
        // it out, so the result of locateKey is not relied on.
        const qint64 code = m_rows.isEmpty() ? 0 : m_rows.integer(QStringLiteral("Code"));
        if (openList() && code != 0)
            m_rows.locateKey(code);
    });
}

void TF_GOReady::G1TitleClick(int column)
{
    // Keeps the index within the three entries of kSortFields and ignores title clicks while the
    // list is closed, as after a failed read.
    if (column < 0 || column > 2 || !m_rows.isOpen())
        return;
    GuardedSlot(this, [&] {
        WaitCursor wait;
        SortGridByColumn(ui->G1, m_rows, kSortFields[column], column, {0, 1, 2});
    });
}

void TF_GOReady::BGOCalcClick()
{
    GuardedSlot(this, [&] {
        if (m_rows.isEmpty())
            return;
        // Code, ID and name are copied out first, so the report names the airport that was
        // calculated, whatever happens to the current row meanwhile.
        const qint64 airport = m_rows.integer(QStringLiteral("Code"));
        const QString id = m_rows.text(QStringLiteral("ID"));
        const QString name = m_rows.text(QStringLiteral("Name"));
        WaitCursor wait;
        const nav::MOCalculationResult result = nav::CalculateMOPoints(airport, this);
        wait.restore();
        // The wait cursor is already restored here because the handler may open a modal window.
        // Any outcome other than Done shows no report.
        if (result.outcome == nav::MOCalculationResult::Outcome::Done && m_report)
            m_report(this, id, name);
    });
}

void TF_GOReady::BAPClick()
{
    GuardedSlot(this, [&] {
        if (m_rows.isEmpty())
            return;
        const qint64 airport = m_rows.integer(QStringLiteral("Code"));
        // The airport window runs inside this call, with the points list placed on the airport;
        // when the call returns false, the list is left as it is.
        if (!ShowOnPoint(m_points, airport, [this] { m_airportWindow.exec(); }))
            return;
        WaitCursor wait;
        // The airport's runways, and so its count, may have changed.
        try {
            m_rows.requery();
            // The row is found again by Code, since its position can change: a renamed airport may
            // sort elsewhere, and one that lost its last entered threshold may drop out of the
            // filtered list.
            m_rows.locateKey(airport);
        } catch (const db::SqlError&) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [QGOAP]"));
        }
    });
}

bool TF_GOReady::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PID) {
        if (IsEnterKeyPress(event)) {
            if (m_rows.isOpen()) {
                // On a match, moving the focus to the grid also triggers the FocusOut branch
                // below, which empties the field. Without a match the text is selected, so the
                // next typing replaces it.
                if (m_rows.locate(QStringLiteral("ID"), ui->PID->text()))
                    ui->G1->setFocus();
                else
                    ui->PID->selectAll();
            }
            // Enter is consumed even when the list is closed, so it never reaches QDialog and its
            // default button.
            return true;
        }
        // Clears the field but does not consume the event, as the line edit still has to process
        // its loss of focus.
        if (event->type() == QEvent::FocusOut)
            ui->PID->clear();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arvel

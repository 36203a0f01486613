/*
 * Lets the user pick an aircraft and a data cell, then exports the current route of the routes
 * list for a navigation computer. Two button groups hold the choice, their ids doubling as
 * aircraft index and cell number. The aircraft is read from its group at export time, while the
 * cell is kept in m_cell, refreshed by clicks and on each showing.
 */
#include "routes/tf_psh.h"

#include "ui_tf_psh.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/routeslist.h"
#include "db/database.h"
#include "foundation/settings.h"
#include "routes/exchangecommands.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QToolButton>

namespace arvel {

TF_PSH::TF_PSH(db::RowSet& routes, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PSH>()), m_routes(routes)
{
    ui->setupUi(this);

    m_aircraft = new QButtonGroup(this);
    m_aircraft->addButton(ui->RGAir_0, 0);
    m_aircraft->addButton(ui->RGAir_1, 1);
    m_aircraft->addButton(ui->RGAir_2, 2);
    m_cells = new QButtonGroup(this);
    m_cells->setExclusive(true);
    // Button names carry two digits, so cell 7 is looked up as B07 and cell 12 as B12; the form's
    // names must match the range of the constants.
    for (int cell = exchange::kNAFirstCell; cell <= exchange::kNALastCell; ++cell) {
        auto* b = findChild<QToolButton*>(QStringLiteral("B%1").arg(cell, 2, 10, QLatin1Char('0')));
        m_cells->addButton(b, cell);
    }
    // Checking from code emits no idClicked; m_cell agrees because it starts at the same first
    // cell.
    m_cells->button(exchange::kNAFirstCell)->setChecked(true);
    // The dialog keeps its size while the cells are hidden for the third aircraft.
    QSizePolicy keep = ui->GB1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ui->GB1->setSizePolicy(keep);

    connect(m_aircraft, &QButtonGroup::idClicked, this, &TF_PSH::RGAirClick);
    connect(m_cells, &QButtonGroup::idClicked, this, &TF_PSH::CellClick);
    connect(ui->BOK, &QPushButton::clicked, this, &TF_PSH::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_PSH::BCancelClick);

    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_PSH"), this, [this](const QString& file) { ApplyLanguage(file); });
}

TF_PSH::~TF_PSH()
{
    SilenceChildren(this);
}

void TF_PSH::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_PSH", languageFile);
    ui->RGAir_0->setChecked(true);
    // setChecked does not emit idClicked, so the handler is called directly to show the cells
    // again if the third aircraft had hidden them.
    RGAirClick(0);
}

exchange::Aircraft TF_PSH::aircraft() const
{
    // Id 0 and the -1 of a group with nothing checked both take the default.
    switch (m_aircraft->checkedId()) {
    case 1:
        return exchange::Aircraft::Oskelo;
    case 2:
        return exchange::Aircraft::Trumava;
    default:
        break;
    }
    return exchange::Aircraft::Varnek;
}

void TF_PSH::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_PSH::FormShow()
{
    m_cell = m_cells->checkedId();
}

void TF_PSH::RGAirClick(int item)
{
    ui->GB1->setVisible(item != 2);
}

void TF_PSH::CellClick(int cell)
{
    m_cell = cell;
}

void TF_PSH::BOKClick()
{
    if (m_cell < exchange::kNAFirstCell || m_cell > exchange::kNALastCell)
        return;
    GuardedSlot(this, [&] {
        exchange::ExportResult result;
        {
            // The inner block ends the wait cursor before the message about the finished export
            // appears.
            WaitCursor wait;
            result = exchange::ExportNA(db::Connection(), CurrentRouteCode(m_routes), aircraft(), m_cell,
                                        CurrentSettings(), this);
        }
        if (result.written)
            ShowExportDone(this, result);
    });
    accept();
}

void TF_PSH::BCancelClick()
{
    reject();
}

}  // namespace arvel

#pragma once

#include "db/rowset.h"
#include "exchange/navcomputer.h"

#include <QDialog>

#include <memory>

class QButtonGroup;

namespace arvel {

namespace Ui {
class TF_PSH;
}

// The navigation-computer export dialog: the aircraft (RGAir: Varnek, Oskelo,
// Trumava, names from section AIRCRAFTS) and, for the first two, the data
// cell 1..20 (the toggle buttons B01..B20 of GB1, exactly one down). OK
// exports the current route of the routes list, says so when the file was
// written, and closes the dialog whatever the result. The choice of aircraft
// and cell stays between openings; applying a language selects the first
// aircraft again.
class TF_PSH : public QDialog
{
    Q_OBJECT

public:
    // `routes` is the main window's routes list; it outlives the dialog.
    explicit TF_PSH(db::RowSet& routes, QWidget* parent = nullptr);
    ~TF_PSH() override;

    void ApplyLanguage(const QString& languageFile);

    exchange::Aircraft aircraft() const;
    int cell() const { return m_cell; }

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void RGAirClick(int item);
    void CellClick(int cell);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TF_PSH> ui;
    db::RowSet& m_routes;
    QButtonGroup* m_aircraft = nullptr;
    QButtonGroup* m_cells = nullptr;
    int m_cell = exchange::kNAFirstCell;
};

}  // namespace arvel

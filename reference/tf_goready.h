#pragma once

#include "db/rowset.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace arvel {

namespace Ui {
class TF_GOReady;
}

class PointsList;

// "Calculating MO": the list of airports (by default only those with at
// least one runway whose threshold is entered), with the number of such
// runways; Calculate runs the MO calculation (nav::CalculateMOPoints) for the
// current airport and, when it stored its rows, shows the MO report;
// Properties opens the airport window on it through the points list.
//
// The list QGOAP is read when the window is shown and closed with it; the
// filter and the current airport stay between openings. Title clicks sort by
// ID, Name or the count; Enter in the ID field makes the airport of exactly
// that ID current; the name field searches while typing.
class TF_GOReady : public QDialog
{
    Q_OBJECT

public:
    // What shows the MO report of the calculation just stored in GOCalc, for
    // the airport of this ID and name: by default the report from pgo.fr3 in
    // the print preview ("Error of query opening pgo.fr3" and the reason
    // when it cannot be prepared; GOCalc stays filled).
    using ReportHandler = std::function<void(QWidget* owner, const QString& id, const QString& name)>;

    // `points` is the program's points list and `airportWindow` the airport
    // window working on it; both outlive the window.
    TF_GOReady(PointsList& points, QDialog& airportWindow, QWidget* parent = nullptr);
    ~TF_GOReady() override;

    void setReportHandler(ReportHandler handler) { m_report = std::move(handler); }

    db::RowSet& QGOAP() { return m_rows; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BGOCalcClick();
    void BAPClick();
    void BCloseClick();
    void CReadyClick();
    void G1TitleClick(int column);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // Reads the list with the filter of CReady; false (message shown) on failure.
    bool openList();

    std::unique_ptr<Ui::TF_GOReady> ui;
    PointsList& m_points;
    QDialog& m_airportWindow;
    db::RowSet m_rows;
    QMenu* m_menu = nullptr;
    ReportHandler m_report;
};

}  // namespace arvel

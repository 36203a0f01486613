#pragma once

#include "reference/airportdata.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_AP;
}

class PointsList;
class TF_GOPunkts;
class TF_RSBNSel;
class TF_VPP;

// The airport window: the airport data of the current point of the points
// list (its opener positions the list on an airport): elevation in feet with
// metres kept in step, transition level and height, ATIS, the correction
// beacon, the runways (at most kMaxRunways; Add, Edit, Delete through the
// runway editor) and the MO points window.
//
// Choosing the beacon (the beacon search and picker from the airport's
// position) or removing it writes the airport's beacon and recomputes the
// correction of every runway (nav::UpdateAirportRunwayCorrections) in one
// transaction: a failure leaves both as they were ("Error of saving record"
// naming the table). The points list is then read again on the airport; when
// the airport is gone from it the window closes.
//
// Closing (Close, the close box, Esc) stores the elevation, transition level
// and height and ATIS in the airport's row when one of them was changed. A
// field holding no number within its limits keeps the window open with what
// was typed; a failed save is reported ("Error of saving record [QPunkts]")
// and the window closes, the row as it was. Fields the user did not touch
// keep their stored values exactly.
class TF_AP : public QDialog
{
    Q_OBJECT

public:
    // All services outlive the window: the program's points list, the runway
    // list the runway editor works on, the runway editor, the MO points
    // window and the beacon picker.
    TF_AP(PointsList& points, RunwaysList& runways, TF_VPP& runwayEditor, TF_GOPunkts& moPoints,
          TF_RSBNSel& beaconPicker, QWidget* parent = nullptr);
    ~TF_AP() override;

    RunwaysList& QAP() { return m_runways; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BaddClick();
    void BeditClick();
    void BdelClick();
    void BGOPointsClick();
    void BRSBNSelClick();
    void BRSBNDelClick();
    void BCloseClick();
    // Close by any way: stores the airport's fields first (see above).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void showAirport();
    void showBeacon();
    void runwaysChanged();
    // The map below: the runways from their thresholds, the beacon, the MO
    // points, read again after every change; framed on the airport when `frame`.
    void refreshMap(bool frame);
    void feetEdited();
    void metresEdited();
    // Runs the runway editor on the pending row, then reads the list again.
    void showRunwayEditor(const QString& caption);
    // Writes the airport's beacon and recomputes its runways in one
    // transaction; then the points list and the runways are read again.
    void changeBeacon(std::optional<qint64> beacon);
    // False only when a field is refused: the window then stays open.
    bool saveAirport();

    std::unique_ptr<Ui::TF_AP> ui;
    PointsList& m_points;
    RunwaysList& m_runways;
    TF_VPP& m_runwayEditor;
    TF_GOPunkts& m_moPoints;
    TF_RSBNSel& m_beaconPicker;
    // The airport shown; 0 when the window was opened without one.
    qint64 m_airport = 0;
    // The airport is gone from the points list: the window closes unsaved.
    bool m_lost = false;
    // The fields as shown at opening, to keep untouched values exact.
    AirportFields m_stored;
    QString m_shownFt, m_shownFLPer, m_shownHPer, m_shownATIS;
};

}  // namespace arvel

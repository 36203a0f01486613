#pragma once

#include "app/widgets/tf_ppmsel.h"
#include "db/rowset.h"
#include "foundation/phrasebook.h"
#include "routes/exchangecommands.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace arvel {

namespace Ui {
class TF_Points;
}

class MapPane;
class PointsList;
class ProgressMeter;
class TF_PPMSel;
class TF_PSH;
class TF_RSBNSel;

// The route editor: one route (the current row of the main window's routes
// list when the window is shown) with its header, its ordered route points
// and its calculated state.
//
// Every change of the route's points reaches the file at once: Add inserts
// after the current point and renumbers the following ones, Change puts
// another point on the current route point, Delete removes it and closes the
// gap, Select beacon gives it a correction beacon chosen among the beacons in
// range, Delete correction removes its beacon. Each of these marks the route
// not calculated (MarkRouteNotCalculated); a Change that picks the point the
// row already has, and a Select beacon that picks its present beacon, keep
// the route's state. The first and the last route point can be
// neither changed nor deleted, nothing is added after the last one.
// Calculate runs the route calculation with the meter showing its progress.
// Print shows the flight log of a calculated route in the preview; it writes
// the header first only when it has unsaved edits.
// Close writes the header (name, departure ID, flight level) and, for a route
// without points, offers to delete it; the routes list is then re-queried on
// the route.
class TF_Points : public QDialog
{
    Q_OBJECT

public:
    // `routes` is the main window's routes list, `picker` the point picker;
    // both outlive the window. The parent is the main window: it owns the
    // error messages that belong to the route list.
    TF_Points(db::RowSet& routes, TF_PPMSel& picker, QWidget* parent = nullptr);
    ~TF_Points() override;

    // "Punkt properties" (and a double click on the grid) open the point
    // editor in edit mode on the row's point through the program's points
    // list, positioned on it and closed again afterwards; then the routes
    // list and the point list are read again, as the editor may have made
    // the route not calculated. `editCurrentPoint` shows the editor in edit
    // mode on the list's current point; the list outlives the window.
    void setPointEditor(PointsList& points, std::function<void()> editCurrentPoint);

    // "Airport properties" opens `window` (the airport window) the same way on
    // the row's airport; afterwards the point list is read again on the same
    // route point. Both outlive the window.
    void setAirportWindow(PointsList& points, QDialog& window);

    // "Select beacon" searches the beacons in range of the current route
    // point and lets the user choose through `picker`, which outlives the
    // window. Unset: the button does nothing.
    void setBeaconPicker(TF_RSBNSel& picker) { m_beaconPicker = &picker; }

    // What "Punkt properties" runs for point `punktCode`: true when the point
    // editor was shown, false when it could not be opened on the point (the
    // window then reloads nothing). setPointEditor installs the real one.
    using PointPropertiesHandler = std::function<bool(qint64 punktCode)>;
    void setPointPropertiesHandler(PointPropertiesHandler handler) { m_pointProperties = std::move(handler); }

    // The navigation-computer export dialog that Export to NA opens; it
    // outlives the window. Unset: the button only refuses uncalculated routes.
    void setExportDialog(TF_PSH& dialog) { m_exportDialog = &dialog; }
    // Where Export to *.pln asks for its file (tests answer it); unset: a save dialog.
    void setFlightPlanSaveChooser(FlightPlanSaveChooser choose) { m_saveChooser = std::move(choose); }

    // The route shown (0 when the routes list had no current row).
    qint64 routeCode() const { return m_route; }
    // The point list QPPM: Number, Code, Punkt, ID, Name, FHMS, Type, LAT,
    // LON, MPU, S, RSBN, RSBN_ID, RSBN_Name, Dm of the route's points.
    db::RowSet& QPPM() { return m_points; }
    ProgressMeter& meter();
    // The map beside the point list (its size and visibility are kept in arvel.ini).
    MapPane& mapPane();

    void ApplyLanguage(const QString& languageFile);

    // The route is no longer calculated: the meter's not-calculated look and
    // FCalc = FALSE in the file and in the routes list (which repaints).
    void MarkRouteNotCalculated();

public Q_SLOTS:
    void BNewPClick();
    void BEditPClick();
    void BDelPClick();
    void BSelectMClick();
    void BDelMClick();
    void BCalcClick();
    void BPrintClick();
    void BToPLNClick();
    void BToXMLClick();
    void CBMapClick(bool checked);
    void BToQ40Click();
    void BToPShClick();
    void C1Click();
    void C2Click();
    void BOKClick();
    // Close by any way (Close, the close box, Esc).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The point of route point `row` as the picker measures from it; none out of range.
    std::optional<TF_PPMSel::Neighbour> neighbourOf(int row) const;
    void FormShow();
    void FormClose();
    void loadHeader();
    void showRouteValues();
    // Re-runs the point list; then the row of record number `recNo` (clamped).
    void reloadPoints(int recNo);
    void updateButtons();
    void setupMap();
    // Reads the route for the map again; the first time for a route, frames it.
    // Nothing while the map is hidden.
    void refreshMap();
    void loadMapDatabase();
    bool mapShown() const;
    void showCalculated(bool calculated, const Phrase& notCalculatedText);
    // The row of the route in the routes list, -1 when it is not listed.
    int routeRow() const;
    bool routeCalculated() const;
    // Re-queries the routes list and positions it on the route (when still listed).
    void requeryRoutes();
    // Shows the not-calculated refusal of the exports; true when the route may be exported.
    bool exportAllowed();
    // The header's name, departure or flight level differ from what was loaded.
    bool headerEdited() const;
    // What is wrong with the name and flight level as edited (empty when
    // nothing is), and the field to put it right in.
    std::pair<QString, QWidget*> headerProblem() const;
    // Closing with a header that cannot be saved: the user puts it right
    // (false) or closes, the header going back to what is stored (true).
    bool headerMayClose();
    // Writes the header; throws db::SqlError.
    void saveHeader();
    QWidget* mainWindow();

    std::unique_ptr<Ui::TF_Points> ui;
    db::RowSet& m_routes;
    TF_PPMSel& m_picker;
    TF_RSBNSel* m_beaconPicker = nullptr;
    db::RowSet m_points;
    QMenu* m_menu = nullptr;
    PointPropertiesHandler m_pointProperties;
    PointPropertiesHandler m_airportProperties;
    TF_PSH* m_exportDialog = nullptr;
    FlightPlanSaveChooser m_saveChooser;
    qint64 m_route = 0;
    qint64 m_mapRoute = -1;  // the route the map was last framed on
    int m_hiddenMapWidth = 0;  // the map's width before it was hidden
    bool m_mapDatabaseRead = false;
    // The header as loaded; the flight level so that an untouched Null stays Null.
    QString m_loadedName;
    QString m_loadedApV;
    std::optional<qint64> m_loadedFL;
};

}  // namespace arvel

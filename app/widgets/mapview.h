#pragma once

#include "geo/maprender.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QAction;

namespace arvel {

// The map on screen: the core's painter (geo/maprender.h) in a widget, with
// the wheel zooming at the cursor, a drag panning, a double click centring,
// + / - / arrows, and the cursor's position reported in the stored
// coordinate form. Clicks on a route point, a leg or a database point are
// reported; what the map shows is set from outside.
class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget* parent = nullptr);

    void setDatabase(std::shared_ptr<const geo::PointIndex> points);
    const geo::PointIndex* database() const { return m_database.get(); }
    // The route shown; the view keeps its frame (fitRoute() frames it).
    void setRoute(std::optional<geo::MapRoute> route);
    const std::optional<geo::MapRoute>& route() const { return m_route; }
    // The leg from route point `index` to the next one drawn highlighted; -1: none.
    void setSelectedLeg(int index);
    int selectedLeg() const { return m_content.selectedLeg; }
    void setAirport(std::optional<geo::MapAirport> airport);
    const std::optional<geo::MapAirport>& airport() const { return m_airport; }
    void setMarked(std::optional<size_t> databasePoint);
    // Further lines for the map's corner.
    void setNotes(const QStringList& notes);

    geo::MapLayers layers() const { return m_layers; }
    void setLayers(const geo::MapLayers& layers);

    geo::MapFrame frame() const { return m_frame; }
    void setFrame(const geo::MapFrame& frame);
    geo::AzimuthalProjection projection() const;
    // Frames the route's readable points (the whole globe without any).
    void fitRoute();
    // Frames the airport: its runways, beacon and MO points.
    void fitAirport();
    void centreOn(nav::Position p, std::optional<double> kmPerPixel = std::nullopt);
    // Zooms by `factor` (> 1 closer) keeping the point under `anchor` in place.
    void zoomAt(double factor, QPointF anchor);

    const geo::MapRenderer& renderer() const { return m_renderer; }

Q_SIGNALS:
    void routePointClicked(int index);
    void legClicked(int index);
    void databasePointClicked(size_t index);
    // The stored form of the position under the cursor; empty off the globe.
    void cursorPositionChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void panBy(QPointF pixels);

    geo::MapRenderer m_renderer;
    std::shared_ptr<const geo::PointIndex> m_database;
    std::optional<geo::MapRoute> m_route;
    std::optional<geo::MapAirport> m_airport;
    geo::MapContent m_content;
    geo::MapLayers m_layers;
    geo::MapFrame m_frame;
    std::optional<QPointF> m_pressAt;
    bool m_dragged = false;
};

// A map with its tool row: zoom in and out, Fit route, the Layers menu, an
// optional search by ID, and a line showing the cursor's position or what
// was clicked.
class MapPane : public QWidget
{
    Q_OBJECT

public:
    // What the map is about: its fit button frames it and is named after it.
    enum class Subject { Route, Airport, World };

    explicit MapPane(QWidget* parent = nullptr);

    MapView& view() { return *m_view; }
    void setSubject(Subject subject);
    // The layer switches as "1,1,0,...", in the Layers menu's order, for the
    // window's memory; a text of another length is ignored.
    QString layerSwitches() const;
    void setLayerSwitches(const QString& text);
    // Shows the search by ID (the main window's map).
    void setSearchVisible(bool visible);
    // Puts the keyboard in the search field, its text selected.
    void focusSearch();
    // Finds `id` among the database points, centres and marks it; false when absent.
    bool findId(const QString& id);
    // Texts from the current language.
    void applyLanguage();
    // The info line (the cursor's position replaces it when the mouse moves).
    void showInfo(const QString& text);

private:
    MapView* m_view;
    QToolButton* m_zoomIn;
    QToolButton* m_zoomOut;
    QToolButton* m_fit;
    QToolButton* m_layersButton;
    QLabel* m_findLabel;
    QLineEdit* m_find;
    QToolButton* m_findButton;
    QLabel* m_info;
    std::vector<QAction*> m_layerActions;
    Subject m_subject = Subject::Route;
};

// A database point's line for the info line: ID, type, position, declination.
QString MapPointInfo(const geo::MapPoint& point);

// The database's airports and beacons for a map, read now: a window reads
// them each time it is shown, so its map shows the database as it is. The
// notes name rows left out (unreadable coordinates); a failed read leaves
// the index empty and `failed` set, for the window to report.
struct MapDatabase
{
    std::shared_ptr<geo::PointIndex> index = std::make_shared<geo::PointIndex>();
    QStringList notes;
    bool failed = false;
};
MapDatabase ReadMapDatabase();

}  // namespace arvel

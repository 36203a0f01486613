#pragma once

#include "geo/coastlines.h"
#include "geo/mapscene.h"
#include "geo/projection.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Paints a map on any QPainter (a widget, an image, SVG, PDF, a report page):
// land and water, borders, graticule, the database's points and beacons, an
// airport's runways and MO points, a route. Everything is culled to the view
// first: the coastline bins whose box misses the view, the points outside the
// view's cap, symbols that would fall on an earlier one; labels are placed only
// where they overlap no other label. Sizes are in the painter's logical pixels.
namespace arvel::geo {

struct MapLayers
{
    bool land = true;
    bool borders = true;
    bool graticule = true;
    bool airports = true;
    bool ndb = true;
    bool vor = true;
    bool intersections = true;
    bool vorDme = true;
    bool rsbn = true;
    bool route = true;
};

inline const QColor kLandColour{0xEE, 0xE8, 0xD0};
inline const QColor kWaterColour{0xB8, 0xD6, 0xEA};

struct MapContent
{
    const PointIndex* database = nullptr;  // the whole database's points; may be null
    const MapRoute* route = nullptr;
    int selectedLeg = -1;                   // index of the leg's first point in route->points
    const MapAirport* airport = nullptr;
    std::optional<size_t> marked;           // a database point to ring (a search's find)
    QStringList notes;                      // further lines for the corner
};

struct MapHit
{
    enum class Kind { None, RoutePoint, RouteLeg, DatabasePoint, MOPoint };
    Kind kind = Kind::None;
    size_t index = 0;  // route point / leg's first point / database point / MO point
};

class MapRenderer
{
public:
    // `atlas` may be null: then no land, no borders, and the corner says so.
    explicit MapRenderer(std::shared_ptr<CoastlineAtlas> atlas);

    void paint(QPainter& painter, const AzimuthalProjection& projection, const MapContent& content, const MapLayers& layers);

    // What lies under `px` in the last painted picture: a route point, else
    // a leg, else an MO point or a database point (within a few pixels).
    MapHit hitTest(QPointF px) const;

    // The screen position of route point i in the last picture, if drawn.
    std::optional<QPointF> routePointPosition(size_t i) const;

    // The corner's lines of the last picture (missing coastlines, points left out).
    const QStringList& cornerNotes() const { return m_notes; }

private:
    class Labels;
    void paintLand(QPainter& p, const AzimuthalProjection& proj, const MapLayers& layers);
    void paintGraticule(QPainter& p, const AzimuthalProjection& proj, Labels& labels);
    void paintDatabase(QPainter& p, const AzimuthalProjection& proj, const MapContent& c, const MapLayers& layers,
                       Labels& labels);
    void paintAirport(QPainter& p, const AzimuthalProjection& proj, const MapAirport& a, Labels& labels);
    void paintRoute(QPainter& p, const AzimuthalProjection& proj, const MapContent& c, Labels& labels);
    void paintBeacon(QPainter& p, const AzimuthalProjection& proj, const MapBeacon& b, Labels& labels);
    void paintCorner(QPainter& p, const AzimuthalProjection& proj);

    static constexpr int kKinds = 7;           // MapPointKind's values
    static constexpr double kSpriteHalf = 6;  // a symbol's picture is 12 x 12 logical pixels
    const std::array<QImage, kKinds>* spritesFor(QPainter& p);

    std::shared_ptr<CoastlineAtlas> m_atlas;
    std::array<QImage, kKinds> m_sprites;
    qreal m_spriteRatio = 0;  // the device pixel ratio they were drawn for; 0: none yet
    std::vector<std::optional<QPointF>> m_routePx;
    std::vector<QPolygonF> m_legsPx;
    std::vector<std::pair<size_t, QPointF>> m_pointsPx;
    std::vector<std::pair<size_t, QPointF>> m_moPx;
    QStringList m_notes;
};

// The map's coordinate form of the cursor: "N55*58.40 E037*24.90".
QString CursorPositionText(nav::Position p);

}  // namespace arvel::geo

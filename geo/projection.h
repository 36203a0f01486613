#pragma once

#include "nav/sphere.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// The map's projection: azimuthal equidistant, centred on the view, north up
// at the centre.
//
// Why this one: the NVU flies great circles and measures along them; from the
// centre every great circle is a straight line and every distance is true,
// the poles are ordinary points, and the 180th meridian is no edge at all. The
// whole globe maps onto one disc (radius pi R), so a route across the pole,
// across the 180th meridian or round half the globe is drawn in one piece; the
// only singular point is the antipode of the centre, the disc's rim. (A
// stereographic projection would be conformal, but sends the far hemisphere to
// infinity; a conic one tears along a meridian.)
//
// The sphere is the navigation sphere of nav/sphere.h (one minute of arc is
// 1.852 km), so distances read off the map agree with the leg lengths.
namespace arvel::geo {

inline constexpr double kEarthRadiusKm = 1.852 * 60.0 * 180.0 / 3.14159265358979323846;

// A position as a unit vector of the sphere (x towards 0N 0E, y towards 0N
// 90E, z north). Points that are drawn again and again (the database, the
// coastlines) keep theirs, so projecting them costs no sine or cosine.
struct UnitVector
{
    double x = 0, y = 0, z = 1;
};
UnitVector ToUnitVector(nav::Position p);

class AzimuthalProjection
{
public:
    // `centre` appears at the middle of a view of `viewSize` pixels; `kmPerPixel` > 0.
    AzimuthalProjection(nav::Position centre, double kmPerPixel, QSizeF viewSize);

    nav::Position centre() const { return m_centre; }
    double kmPerPixel() const { return m_kmPerPixel; }
    QSizeF viewSize() const { return m_size; }
    QRectF viewRect() const { return QRectF(QPointF(0, 0), m_size); }

    // Plane coordinates in km: x east, y north of the centre; |(x, y)| is the
    // great-circle distance from the centre (0 .. pi R). The antipode, whose
    // direction is undefined, maps to (0, -pi R).
    QPointF toPlane(nav::Position p) const;
    // The inverse: nullopt beyond the rim (distance > pi R). Longitudes in -pi..pi.
    std::optional<nav::Position> fromPlane(QPointF km) const;

    QPointF toScreen(nav::Position p) const { return planeToScreen(toPlane(p)); }
    // For the many fixed points of a frame: within 1e-4 km of toPlane(Position).
    QPointF toPlane(const UnitVector& v) const;
    QPointF toScreen(const UnitVector& v) const { return planeToScreen(toPlane(v)); }
    // Cosine of the angular distance from the centre: a cull without trigonometry.
    double cosAngleFromCentre(const UnitVector& v) const { return v.x * m_c.x + v.y * m_c.y + v.z * m_c.z; }
    std::optional<nav::Position> fromScreen(QPointF px) const { return fromPlane(screenToPlane(px)); }
    QPointF planeToScreen(QPointF km) const { return {m_halfWidth + km.x() * m_pixelsPerKm, m_halfHeight - km.y() * m_pixelsPerKm}; }
    QPointF screenToPlane(QPointF px) const;

    // Angular distance of p from the centre, radians 0..pi.
    double angleFromCentre(nav::Position p) const;
    // The largest angular distance from the centre of any point of the view
    // (pi when the view reaches the rim): everything farther is off screen.
    double viewRadius() const;

private:
    nav::Position m_centre;
    double m_kmPerPixel;
    QSizeF m_size;
    double m_sinLat0, m_cosLat0;
    double m_halfWidth, m_halfHeight, m_pixelsPerKm;
    // The centre and its east and north directions, for projecting unit vectors.
    UnitVector m_c, m_e, m_n;
};

// The great circle from a to b as a polyline of positions (a first, b last)
// whose projection differs from the projected arc by less than `tolerancePx`
// pixels. Parts of the arc far off the view are not refined. Coincident or
// antipodal ends give just the two ends.
std::vector<nav::Position> DensifyGreatCircle(nav::Position a, nav::Position b, const AzimuthalProjection& projection,
                                              double tolerancePx = 0.5);

// The point at fraction t (0..1) of the great-circle arc from a to b.
nav::Position GreatCirclePoint(nav::Position a, nav::Position b, double t);

// The point at `distanceKm` from `from` on true course `courseDeg`.
nav::Position Destination(nav::Position from, double courseDeg, double distanceKm);

// Sutherland-Hodgman: the ring (closed implicitly) cut to `rect`. Filling the
// result with either fill rule covers the ring's area inside the rectangle.
std::vector<QPointF> ClipRingToRect(const std::vector<QPointF>& ring, const QRectF& rect);

}  // namespace arvel::geo

namespace arvel::geo {

// Where a map looks: its centre and scale.
struct MapFrame
{
    nav::Position centre;
    double kmPerPixel = 10;
};

// The frame that shows every position inside a view of `viewSize` with
// `marginPx` to spare: centred on the positions' mean direction (the first
// position when they cancel out, as round the globe), scaled to the farthest.
// A single position, or points closer than `minimumSpanKm`, get that span
// across the view. Empty: the whole globe round 0,0.
MapFrame FitFrame(const std::vector<nav::Position>& positions, QSizeF viewSize, double marginPx = 30,
                  double minimumSpanKm = 40);

}  // namespace arvel::geo

/*
 * Converts between positions on a sphere, kilometres in a plane around a chosen centre, and screen
 * pixels, and builds great-circle lines and map frames on top of that. toPlane turns a point's
 * direction and angular distance from the centre into a plane point, which the scale then turns
 * into pixels; fromPlane goes the other way. The constructor stores the centre's sine, cosine and
 * axis vectors, which the projecting methods share. DensifyGreatCircle halves an arc until its
 * projected pieces look straight, and FitFrame projects its positions about their own centre to
 * find the scale they need.
 */
#include "geo/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace arvel::geo {
namespace {

constexpr double kPi = std::numbers::pi;

using Vec3 = UnitVector;

Vec3 ToVec(nav::Position p) { return ToUnitVector(p); }

// Only the direction of v counts, not its length, because both angles come from ratios. FitFrame
// relies on this when it passes a plain sum of unit vectors.
nav::Position FromVec(Vec3 v)
{
    return {std::atan2(v.z, std::hypot(v.x, v.y)), std::atan2(v.y, v.x)};
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Angle between unit vectors, accurate for small and for near-antipodal angles alike.
double AngleBetween(Vec3 a, Vec3 b)
{
    const Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // The length of the cross product is the sine and the dot product is the cosine. An acos of
    // the dot product alone would blur small angles, since cosines near 1 barely change.
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b));
}

double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // t is the foot of the perpendicular as a fraction of the segment. The clamp below measures to
    // the nearer end when the foot lies outside, and a segment of zero length takes t = 0 instead
    // of dividing by zero.
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// The plane position of a point whose east and north components in the
// centre's tangent plane and cosine of distance are known: the atan2 of the
// two keeps the distance accurate near the centre and near the antipode.
// atan2(y, x) for y >= 0, within 2e-8 rad and exact in relative terms near
// zero (Abramowitz and Stegun 4.4.49 on [0, 1], folded by octant): a pixel
// moves by less than 1e-4 at any zoom, and it costs a fraction of the
// library's atan2, which dominated frames of the whole database.
double QuickAngle(double y, double x)
{
    const double ax = std::abs(x);
    if (y == 0 && ax == 0)
        return 0;
    // The ratio is taken smaller over larger, so the polynomial stays on [0, 1]. For y = 1, x = -1
    // the ratio is 1, the polynomial gives about pi/4 and the last line makes it 3 pi/4; for y =
    // 2, x = 0 the ratio is 0 and the steep branch gives pi/2.
    const bool steep = y > ax;
    const double t = steep ? ax / y : y / ax;
    const double t2 = t * t;
    double a = t * (1 + t2 * (-0.3333314528 + t2 * (0.1999355085 + t2 * (-0.1420889944 + t2 * (0.1065626393
              + t2 * (-0.0752896400 + t2 * (0.0429096138 + t2 * (-0.0161657367 + t2 * 0.0028662257))))))));
    if (steep)
        a = kPi / 2 - a;
    return x < 0 ? kPi - a : a;
}

// The vector (east, north) has the sine of the angular distance c as its length. Stretching it by
// R c / sin c keeps its bearing and makes its length R c, the distance along the sphere. kQuick
// chooses the cheaper arctangent for unit vectors.
template <bool kQuick>
QPointF PlaneOf(double east, double north, double cosC)
{
    const double sinC = std::sqrt(east * east + north * north);
    const double c = kQuick ? QuickAngle(sinC, cosC) : std::atan2(sinC, cosC);
    // Without a usable direction the point is the centre or its antipode. c, near 0 or near pi,
    // tells which, and returning here keeps a vanishing sinC out of the divisor.
    if (sinC < 1e-15)
        return c < 1 ? QPointF(0, 0) : QPointF(0, -kPi * kEarthRadiusKm);
    const double k = kEarthRadiusKm * c / sinC;
    return {k * east, k * north};
}

}  // namespace

UnitVector ToUnitVector(nav::Position p)
{
    const double cosLat = std::cos(p.lat);
    return {cosLat * std::cos(p.lon), cosLat * std::sin(p.lon), std::sin(p.lat)};
}

AzimuthalProjection::AzimuthalProjection(nav::Position centre, double kmPerPixel, QSizeF viewSize)
    : m_centre(centre), m_kmPerPixel(kmPerPixel), m_size(viewSize), m_sinLat0(std::sin(centre.lat)),
      m_cosLat0(std::cos(centre.lat)), m_halfWidth(viewSize.width() / 2), m_halfHeight(viewSize.height() / 2),
      m_pixelsPerKm(1 / kmPerPixel)
{
    const double sinLon0 = std::sin(centre.lon), cosLon0 = std::cos(centre.lon);
    // Three perpendicular unit vectors, so that plain dot products give the east, north and cosine
    // parts PlaneOf needs. For a centre at 0N 0E they are (1, 0, 0), (0, 1, 0) and (0, 0, 1).
    m_c = {m_cosLat0 * cosLon0, m_cosLat0 * sinLon0, m_sinLat0};
    m_e = {-sinLon0, cosLon0, 0};
    m_n = {-m_sinLat0 * cosLon0, -m_sinLat0 * sinLon0, m_cosLat0};
}

QPointF AzimuthalProjection::toPlane(const UnitVector& v) const
{
    return PlaneOf<true>(v.x * m_e.x + v.y * m_e.y, v.x * m_n.x + v.y * m_n.y + v.z * m_n.z, cosAngleFromCentre(v));
}

QPointF AzimuthalProjection::toPlane(nav::Position p) const
{
    // The difference needs no wrapping at the 180th meridian, because only its sine and cosine are
    // used.
    const double dLon = p.lon - m_centre.lon;
    const double sinLat = std::sin(p.lat), cosLat = std::cos(p.lat);
    const double cosDLon = std::cos(dLon), sinDLon = std::sin(dLon);
    return PlaneOf<false>(cosLat * sinDLon, m_cosLat0 * sinLat - m_sinLat0 * cosLat * cosDLon,
                   m_sinLat0 * sinLat + m_cosLat0 * cosLat * cosDLon);
}

std::optional<nav::Position> AzimuthalProjection::fromPlane(QPointF km) const
{
    const double rho = std::hypot(km.x(), km.y());
    const double c = rho / kEarthRadiusKm;
    // The slack admits points on the rim that rounding has pushed slightly outside.
    if (c > kPi + 1e-12)
        return std::nullopt;
    // The centre has no direction from itself, and the formulas below divide by rho.
    if (rho < 1e-12)
        return m_centre;
    const double sinC = std::sin(c), cosC = std::cos(c);
    // Near a pole rounding can carry the sine just past 1, where asin would return NaN.
    const double lat = std::asin(std::clamp(cosC * m_sinLat0 + km.y() * sinC * m_cosLat0 / rho, -1.0, 1.0));
    double lon = m_centre.lon + std::atan2(km.x() * sinC, rho * m_cosLat0 * cosC - km.y() * m_sinLat0 * sinC);
    // The sum may pass the 180th meridian: a centre at 170E with an offset of 20 degrees gives
    // 190, which becomes -170.
    lon = std::remainder(lon, 2 * kPi);
    return nav::Position{lat, lon};
}


QPointF AzimuthalProjection::screenToPlane(QPointF px) const
{
    // Screen y grows downwards and plane y northwards, hence the swapped subtraction. In an 800 x
    // 600 view at 2 km per pixel, pixel (500, 200) is 200 km east and 200 km north.
    return {(px.x() - m_size.width() / 2) * m_kmPerPixel, (m_size.height() / 2 - px.y()) * m_kmPerPixel};
}

double AzimuthalProjection::angleFromCentre(nav::Position p) const
{
    return AngleBetween(m_c, ToVec(p));
}

double AzimuthalProjection::viewRadius() const
{
    // The corners are the farthest points of the view, so half its diagonal is the radius.
    const double half = std::hypot(m_size.width(), m_size.height()) / 2 * m_kmPerPixel;
    return std::min(kPi, half / kEarthRadiusKm);
}

nav::Position GreatCirclePoint(nav::Position a, nav::Position b, double t)
{
    const Vec3 va = ToVec(a), vb = ToVec(b);
    const double omega = AngleBetween(va, vb);
    if (omega < 1e-15)
        return a;
    const double s = std::sin(omega);
    // These weights keep the result on the sphere and let it advance evenly in angle with t. At t
    // = 0.5 they are equal, which gives Refine its midpoint. The divisor s requires ends that are
    // not antipodal.
    const double wa = std::sin((1 - t) * omega) / s, wb = std::sin(t * omega) / s;
    return FromVec({wa * va.x + wb * vb.x, wa * va.y + wb * vb.y, wa * va.z + wb * vb.z});
}

nav::Position Destination(nav::Position from, double courseDeg, double distanceKm)
{
    // The distance becomes an angle at the sphere's centre: 111.12 km is one degree. From 0N 0E on
    // course 90, a quarter of the circumference gives latitude 0 and longitude pi/2.
    const double c = distanceKm / kEarthRadiusKm;
    const double tc = courseDeg * kPi / 180;
    const double lat = std::asin(std::clamp(std::sin(from.lat) * std::cos(c) + std::cos(from.lat) * std::sin(c) * std::cos(tc), -1.0, 1.0));
    const double lon = from.lon + std::atan2(std::sin(tc) * std::sin(c) * std::cos(from.lat),
                                             std::cos(c) - std::sin(from.lat) * std::sin(lat));
    return {lat, std::remainder(lon, 2 * kPi)};
}

namespace {

// Appends the arc after a, up to and including b; a itself must already be in out, so a shared
// midpoint is stored once. Screen points are handed down, so a call projects only the new
// midpoint. The first half is refined before the second, which keeps out in order from a to b.
void Refine(nav::Position a, nav::Position b, QPointF pa, QPointF pb, double angle, const AzimuthalProjection& proj,
            const QRectF& area, double tolerance, int depth, std::vector<nav::Position>& out)
{
    // At depth 0 the piece is accepted as it is, so the recursion ends even where the tolerance
    // cannot be met.
    if (depth > 0) {
        const nav::Position m = GreatCirclePoint(a, b, 0.5);
        const QPointF pm = proj.toScreen(m);
        // Off the view: a short arc (< 30 degrees) stays within its chord's
        // length of its ends, so one wholly outside the enlarged view on one
        // side is left as a chord.
        const double chord = std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
        const QRectF grown = area.adjusted(-chord, -chord, chord, chord);
        const bool far = angle < kPi / 6 && !grown.contains(pa) && !grown.contains(pb) && !grown.contains(pm)
                         && ((pa.x() < grown.left() && pb.x() < grown.left())
                             || (pa.x() > grown.right() && pb.x() > grown.right())
                             || (pa.y() < grown.top() && pb.y() < grown.top())
                             || (pa.y() > grown.bottom() && pb.y() > grown.bottom()));
        const bool straight = SegmentDistance(pm, pa, pb) < tolerance;
        // Arcs longer than 10 degrees are always split: the projected arc may
        // bend both ways and still pass through the chord's middle.
        if (!far && (!straight || angle > kPi / 18)) {
            Refine(a, m, pa, pm, angle / 2, proj, area, tolerance, depth - 1, out);
            Refine(m, b, pm, pb, angle / 2, proj, area, tolerance, depth - 1, out);
            return;
        }
    }
    out.push_back(b);
}

}  // namespace

std::vector<nav::Position> DensifyGreatCircle(nav::Position a, nav::Position b, const AzimuthalProjection& projection,
                                              double tolerancePx)
{
    std::vector<nav::Position> out{a};
    const double angle = AngleBetween(ToVec(a), ToVec(b));
    // Antipodal ends determine no single great circle, and GreatCirclePoint would divide by a sine
    // close to zero.
    if (angle < 1e-12 || angle > kPi - 1e-9) {
        out.push_back(b);
        return out;
    }
    Refine(a, b, projection.toScreen(a), projection.toScreen(b), angle, projection, projection.viewRect(), tolerancePx,
           24, out);
    return out;
}

std::vector<QPointF> ClipRingToRect(const std::vector<QPointF>& ring, const QRectF& rect)
{
    std::vector<QPointF> input = ring, output;
    // One pass cuts the ring against one side and leaves the result in input for the next pass.
    // Starting with the last point as prev covers the closing edge.
    auto clip = [&](auto inside, auto intersect) {
        output.clear();
        if (input.empty())
            return;
        QPointF prev = input.back();
        bool prevIn = inside(prev);
        for (const QPointF& cur : input) {
            const bool curIn = inside(cur);
            // A crossing is computed only when the two ends lie on different sides, so the divisor
            // in atX or atY is not zero. With the right side at 100, the edge (50, 0) to (150, 20)
            // is cut at (100, 10).
            if (curIn != prevIn)
                output.push_back(intersect(prev, cur));
            if (curIn)
                output.push_back(cur);
            prev = cur;
            prevIn = curIn;
        }
        input.swap(output);
    };
    const double l = rect.left(), r = rect.right(), t = rect.top(), btm = rect.bottom();
    auto atX = [](QPointF p, QPointF q, double x) { return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x())); };
    auto atY = [](QPointF p, QPointF q, double y) { return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y); };
    clip([&](QPointF p) { return p.x() >= l; }, [&](QPointF p, QPointF q) { return atX(p, q, l); });
    clip([&](QPointF p) { return p.x() <= r; }, [&](QPointF p, QPointF q) { return atX(p, q, r); });
    clip([&](QPointF p) { return p.y() >= t; }, [&](QPointF p, QPointF q) { return atY(p, q, t); });
    clip([&](QPointF p) { return p.y() <= btm; }, [&](QPointF p, QPointF q) { return atY(p, q, btm); });
    return input;
}

}  // namespace arvel::geo

namespace arvel::geo {

MapFrame FitFrame(const std::vector<nav::Position>& positions, QSizeF viewSize, double marginPx, double minimumSpanKm)
{
    const double usableW = std::max(10.0, viewSize.width() - 2 * marginPx);
    const double usableH = std::max(10.0, viewSize.height() - 2 * marginPx);
    if (positions.empty())
        return {nav::Position{0, 0}, 2 * kPi * kEarthRadiusKm / std::min(usableW, usableH)};
    Vec3 sum{0, 0, 0};
    for (const nav::Position& p : positions) {
        const Vec3 v = ToVec(p);
        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
    }
    const double n = std::sqrt(Dot(sum, sum));
    // A sum this short has no meaningful direction, as with two antipodal positions.
    const nav::Position centre = n < 1e-6 * double(positions.size()) ? positions.front() : FromVec(sum);
    // Scale and view size do not enter toPlane, so placeholders serve here.
    const AzimuthalProjection unit(centre, 1.0, QSizeF(0, 0));
    double halfW = minimumSpanKm / 2, halfH = minimumSpanKm / 2;
    for (const nav::Position& p : positions) {
        const QPointF km = unit.toPlane(p);
        halfW = std::max(halfW, std::abs(km.x()));
        halfH = std::max(halfH, std::abs(km.y()));
    }
    // The larger scale wins so that both directions fit. A single position with a 40 km span and
    // 800 x 600 usable pixels gets 40 / 600, about 0.067 km per pixel.
    return {centre, std::max(2 * halfW / usableW, 2 * halfH / usableH)};
}

}  // namespace arvel::geo

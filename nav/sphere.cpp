#include "nav/sphere.h"

#include "foundation/vectorstate.h"

#include <cmath>

namespace arvel::nav {
namespace {

constexpr double kPi = 180.0 * kDegToRad;

// Whether `to` lies east of `from`: the longitude difference taken the short
// way round is positive. Signed longitudes alone would put W179 west of E179,
// reversing every course across the 180th meridian. Exactly half the globe
// apart there is no short way, and the signed comparison decides as it does
// for every other leg; the tolerance absorbs the rounding of two longitudes
// converted separately from their texts.
bool LiesEastOf(double to, double from)
{
    const double d = to - from;
    if (std::fabs(std::fabs(d) - kPi) <= 1e-12)
        return to > from;
    if (d > kPi)
        return false;
    if (d < -kPi)
        return true;
    return d > 0.0;
}

}  // namespace

// The functions below that compute start with ClearUpperVectorState
// (foundation/vectorstate.h): called between database work, they would
// otherwise run many times slower on some processors.

namespace {

// The formulas of GreatCircleDistance and TrueCourse over the functions of
// the latitudes, whether worked out on the spot or kept with a SpherePoint:
// the same operations in the same order give the same doubles.
double Distance(Position a, Position b, double sinA, double cosA, double sinB, double cosB)
{
    // Cosine of the central angle; rounding can push it just past +-1 for
    // (nearly) coincident or antipodal points.
    double v = sinB * sinA + cosB * cosA * std::cos(a.lon - b.lon);
    if (v > 1.0)
        v = 1.0;
    else if (v < -1.0)
        v = -1.0;
    const double angle = std::atan2(std::sqrt(1.0 - v * v), v) * kRadToDeg;
    return angle * kKmPerDegree;
}

double Course(Position x, Position y, double sinX, double cosX, double tanY)
{
    if (x.lat == y.lat && x.lon == y.lon)
        return 0.0;
    double dlon = y.lon - x.lon;
    if (dlon == 0.0)
        dlon = kZeroLongitudeSubstitute;
    // D is the cotangent of the course.
    const double d = tanY * cosX * (1.0 / std::sin(dlon)) - sinX * (1.0 / std::tan(dlon));
    // atan2(1/D, 1) lies in (-90, 90); D == 0 happens with both points on the equator.
    double l = d == 0.0 ? 90.0 : std::atan2(1.0 / d, 1.0) * kRadToDeg;
    while (l < 0.0)
        l += 360.0;
    while (l > 360.0)
        l -= 360.0;
    // The formula knows the course only up to its reverse; the longitudes decide the half.
    if (!LiesEastOf(y.lon, x.lon))
        return l >= 180.0 ? l : l + 180.0;
    return l > 180.0 ? l - 180.0 : l;
}

// Of the two courses between p and q (p to q, q to p), not identical points.
double Convergence(Position p, Position q, double pToQ, double qToP)
{
    const double x = std::fabs(std::fabs(qToP - pToQ) - 180.0);
    return LiesEastOf(p.lon, q.lon) ? x : -x;
}

}  // namespace

double GreatCircleDistance(Position a, Position b)
{
    ClearUpperVectorState();
    return Distance(a, b, std::sin(a.lat), std::cos(a.lat), std::sin(b.lat), std::cos(b.lat));
}

double TrueCourse(Position x, Position y)
{
    ClearUpperVectorState();
    if (x.lat == y.lat && x.lon == y.lon)
        return 0.0;
    return Course(x, y, std::sin(x.lat), std::cos(x.lat), std::tan(y.lat));
}

double MeridianConvergence(Position p, Position q)
{
    if (p.lat == q.lat && p.lon == q.lon)
        return 0.0;
    const double e1 = TrueCourse(q, p);
    const double e2 = TrueCourse(p, q);
    return Convergence(p, q, e2, e1);
}

SpherePoint::SpherePoint(Position p)
    : position(p)
{
    ClearUpperVectorState();
    sinLat = std::sin(p.lat);
    cosLat = std::cos(p.lat);
    tanLat = std::tan(p.lat);
}

double GreatCircleDistance(const SpherePoint& a, const SpherePoint& b)
{
    ClearUpperVectorState();
    return Distance(a.position, b.position, a.sinLat, a.cosLat, b.sinLat, b.cosLat);
}

double TrueCourse(const SpherePoint& x, const SpherePoint& y)
{
    ClearUpperVectorState();
    return Course(x.position, y.position, x.sinLat, x.cosLat, y.tanLat);
}

CoursesBetween Courses(const SpherePoint& p, const SpherePoint& q)
{
    ClearUpperVectorState();
    CoursesBetween c;
    c.pToQ = Course(p.position, q.position, p.sinLat, p.cosLat, q.tanLat);
    c.qToP = Course(q.position, p.position, q.sinLat, q.cosLat, p.tanLat);
    const bool same = p.position.lat == q.position.lat && p.position.lon == q.position.lon;
    c.convergence = same ? 0.0 : Convergence(p.position, q.position, c.pToQ, c.qToP);
    return c;
}

double MeridianCorrection(Position p, Position q, double msP, double msQ)
{
    return MeridianConvergence(p, q) - (msP - msQ);
}

double AngleDifference(double a, double b)
{
    return b - a;
}

double NormalizeAngleOnce(double x)
{
    if (x > 360.0)
        x -= 360.0;
    if (x < 0.0)
        x += 360.0;
    return x;
}

double NormalizeAngle(double x)
{
    while (x < 0.0)
        x += 360.0;
    while (x > 360.0)
        x -= 360.0;
    return x;
}

}  // namespace arvel::nav

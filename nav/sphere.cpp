#include "nav/sphere.h"

#include "foundation/vectorstate.h"
#include "nav/coords.h"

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

double GreatCircleDistance(Position a, Position b)
{
    ClearUpperVectorState();
    // Cosine of the central angle; rounding can push it just past +-1 for
    // (nearly) coincident or antipodal points.
    double v = std::sin(b.lat) * std::sin(a.lat) + std::cos(b.lat) * std::cos(a.lat) * std::cos(a.lon - b.lon);
    if (v > 1.0)
        v = 1.0;
    else if (v < -1.0)
        v = -1.0;
    const double angle = std::atan2(std::sqrt(1.0 - v * v), v) * kRadToDeg;
    return angle * kKmPerDegree;
}

double TrueCourse(Position x, Position y)
{
    ClearUpperVectorState();
    if (x.lat == y.lat && x.lon == y.lon)
        return 0.0;
    double dlon = y.lon - x.lon;
    if (dlon == 0.0)
        dlon = kZeroLongitudeSubstitute;
    // D is the cotangent of the course.
    const double d = std::tan(y.lat) * std::cos(x.lat) * (1.0 / std::sin(dlon)) - std::sin(x.lat) * (1.0 / std::tan(dlon));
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

double MeridianConvergence(Position p, Position q)
{
    if (p.lat == q.lat && p.lon == q.lon)
        return 0.0;
    const double e1 = TrueCourse(q, p);
    const double e2 = TrueCourse(p, q);
    const double x = std::fabs(std::fabs(e1 - e2) - 180.0);
    return LiesEastOf(p.lon, q.lon) ? x : -x;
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

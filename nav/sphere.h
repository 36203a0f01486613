#pragma once

// Great-circle navigation on a sphere where one minute of arc is 1.852 km.
//
// Positions are radians, north and east positive. Courses, convergences and
// declinations are degrees, courses clockwise from true north in 0..360 with
// 360 a possible result distinct from 0. Every formula here, including its
// treatment of degenerate positions, is part of the navigation values the
// program stores and prints: change none of them without changing those.
//
// Plain C++ without Qt: the limits of bench/ run the same formulas.
namespace arvel::nav {

inline constexpr double kDegToRad = 0.017453292519943295769;
inline constexpr double kRadToDeg = 57.295779513082320877;

struct Position
{
    double lat = 0;  // radians, north positive
    double lon = 0;  // radians, east positive
};

// Longitude difference used in place of an exact zero inside the course
// formula (about 0.6 seconds of arc west), so two points on one meridian
// never divide by zero.
inline constexpr double kZeroLongitudeSubstitute = -2.90888e-6;
inline constexpr double kKmPerDegree = 60.0 * 1.852;

// Distance in km, >= 0, symmetric. Coincident points give 0.
double GreatCircleDistance(Position a, Position b);

// Initial true course from x to y, degrees. Coincident points give 0. The half
// of the compass is chosen by whether y lies east of x: the longitude
// difference taken the short way round (across the 180th meridian where that
// is shorter) is positive. Exactly 180 degrees apart, or on one meridian, the
// signed longitudes decide: y with a smaller or equal longitude counts as west.
double TrueCourse(Position x, Position y);

// Signed convergence of the meridians of p and q, degrees: the amount by which
// the great circle's course at one end differs from its reverse at the other,
// positive when p lies east of q (in the sense of TrueCourse), negative
// otherwise, including on one meridian. Identical points give 0.
double MeridianConvergence(Position p, Position q);

// MeridianConvergence(p, q) - (msP - msQ).
double MeridianCorrection(Position p, Position q, double msP, double msQ);

// A position with the sine, cosine and tangent of its latitude worked out
// once: a route's point takes part in the formulas of several legs, and
// those functions of its latitude were most of their cost. The functions
// below give exactly the values of the ones above for the same positions.
struct SpherePoint
{
    Position position;
    double sinLat = 0;
    double cosLat = 1;
    double tanLat = 0;

    SpherePoint() = default;
    explicit SpherePoint(Position p);
};

double GreatCircleDistance(const SpherePoint& a, const SpherePoint& b);
double TrueCourse(const SpherePoint& x, const SpherePoint& y);

// The courses both ways between p and q and the convergence of their
// meridians, as TrueCourse(p, q), TrueCourse(q, p) and MeridianConvergence(p, q)
// give them, each course worked out once.
struct CoursesBetween
{
    double pToQ = 0;
    double qToP = 0;
    double convergence = 0;
};
CoursesBetween Courses(const SpherePoint& p, const SpherePoint& q);

// b - a.
double AngleDifference(double a, double b);

// At most one step of 360 each way: 370 -> 10, -10 -> 350, -370 -> -10, 360 -> 360.
double NormalizeAngleOnce(double x);

// Repeated steps: -370 -> 350, 725 -> 5, 360 -> 360.
double NormalizeAngle(double x);

}  // namespace arvel::nav

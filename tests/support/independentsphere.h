#pragma once

// The navigation maths computed a second time, independently of the
// program's code, for the tests that check arvel-tool against it: degrees of
// a stored coordinate text, haversine distance and initial bearing on the
// sphere of 1.852 km per minute of arc, and random stored coordinates.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cmath>

namespace arvel::test {

// The earth of the navigation maths: one minute of arc is 1.852 km.
inline constexpr double kEarthRadiusKm = 1.852 * 60.0 * 180.0 / M_PI;

// Degrees of a stored coordinate text ("N55*58.40"), read without the program's code.
inline double Degrees(const QString& text)
{
    const double sign = (text[0] == u'S' || text[0] == u'W') ? -1 : 1;
    const QStringList parts = text.mid(1).split(u'*');
    return sign * (parts[0].toDouble() + parts[1].toDouble() / 60.0);
}

// Haversine distance in km.
inline double Distance(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2)
{
    const double rad = M_PI / 180.0;
    const double p1 = Degrees(lat1) * rad, p2 = Degrees(lat2) * rad;
    const double dp = p2 - p1, dl = (Degrees(lon2) - Degrees(lon1)) * rad;
    const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(h));
}

// Initial great-circle bearing from the first position to the second,
// degrees in [0, 360).
inline double Bearing(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2)
{
    const double rad = M_PI / 180.0;
    const double p1 = Degrees(lat1) * rad, p2 = Degrees(lat2) * rad;
    const double dl = (Degrees(lon2) - Degrees(lon1)) * rad;
    const double b = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    const double d = b / rad;
    return d < 0 ? d + 360 : d;
}

// The stored text of a coordinate of `hundredths` hundredths of a minute,
// negative for south or west.
inline QString CoordinateText(int hundredths, bool latitude)
{
    const QChar hemisphere = latitude ? (hundredths < 0 ? u'S' : u'N') : (hundredths < 0 ? u'W' : u'E');
    const int h = std::abs(hundredths);
    return QStringLiteral("%1%2*%3.%4")
        .arg(hemisphere)
        .arg(h / 6000, latitude ? 2 : 3, 10, QLatin1Char('0'))
        .arg(h / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(h % 100, 2, 10, QLatin1Char('0'));
}

// A stored coordinate between two whole degrees, to the hundredth of a minute.
inline QString Coordinate(QRandomGenerator& random, bool latitude, int fromDegree, int toDegree)
{
    return CoordinateText(random.bounded(fromDegree * 6000, toDegree * 6000), latitude);
}

// A stored coordinate within `spreadHundredths` hundredths of a minute of `centre`.
inline QString CoordinateNear(QRandomGenerator& random, const QString& centre, bool latitude, int spreadHundredths)
{
    const int c = int(std::lround(Degrees(centre) * 6000));
    return CoordinateText(c + random.bounded(-spreadHundredths, spreadHundredths + 1), latitude);
}

}  // namespace arvel::test

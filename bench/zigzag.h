#pragma once

// The benchmarks' long route, shared by the Qt builder (benchsupport.h) and
// the SQLite-only one of the limits (limits.h): intersections zigzagging
// eastward from central Europe into Siberia (a long one winds on round the
// globe between 50 and 70 north), a beacon beside every second leg's start.

#include <cmath>
#include <cstdio>
#include <string>

namespace arvel::bench {

struct ZigzagPoint
{
    std::string lat, lon;  // stored texts
    double ms;             // declination, degrees
    bool hasBeacon;
    std::string beaconLat, beaconLon;
};

// Stored text of a coordinate in degrees: "N50*12.00", "E010*06.00".
inline std::string StoredCoordinate(double degrees, bool latitude)
{
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    const double a = std::fabs(degrees);
    int whole = int(a);
    int hundredths = int(std::lround((a - whole) * 6000.0));
    if (hundredths == 6000) {
        ++whole;
        hundredths = 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%c%02d*%02d.%02d" : "%c%03d*%02d.%02d", hemisphere, whole,
                  hundredths / 100, hundredths % 100);
    return text;
}

// Point i (from 0) of a route of `points`.
inline ZigzagPoint Zigzag(int i, int points)
{
    const double lat = 50.0 + (i % 2) * 0.4 + std::fmod(i * 0.02, 20.0);
    double lon = 10.0 + std::fmod(i * 0.45, 360.0);
    if (lon >= 180.0)
        lon -= 360.0;
    ZigzagPoint p{StoredCoordinate(lat, true), StoredCoordinate(lon, false),
                  std::round(std::fmod(i * 0.7, 200.0)) / 10.0 - 10.0, i % 2 == 0 && i + 1 < points, {}, {}};
    if (p.hasBeacon) {
        p.beaconLat = StoredCoordinate(lat + 0.5, true);
        p.beaconLon = StoredCoordinate(lon + 0.3 >= 180.0 ? lon + 0.3 - 360.0 : lon + 0.3, false);
    }
    return p;
}

}  // namespace arvel::bench

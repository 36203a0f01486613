#pragma once

#include <QString>

#include <optional>

// Positions as other programs' plans write them, read into signed decimal
// degrees (north and east positive), and the texts made from positions and
// names when a plan's point becomes a stored point.
namespace arvel::exchange {

struct PlanPosition
{
    double lat = 0;                    // degrees, -90..90
    double lon = 0;                    // degrees, -180..180
    std::optional<double> elevation;   // feet, when the text gives one
};

// A position element of an XML flight plan, in the forms met in real files:
//   N47° 27' 29.01",E8° 32' 53.00",+001416.00     degrees, minutes, seconds
//   N47° 27' 29",E8° 32' 53",+001416.00           seconds without decimals
//   S54° 55' 52,00000",W67° 33' 2,5",+000000.00    decimal commas
//   N47° 27.48',E8° 32.88'                         minutes with decimals
//   54.285833 , -130.444678                        signed decimal degrees
// The degree, minute and second marks may be any characters that are not
// digits, letters of the alphabet, signs or commas (a "°" read in another
// encoding, "*", blanks). The elevation is optional. nullopt for anything
// else, and for minutes or seconds of 60 and more or degrees out of range.
std::optional<PlanPosition> ReadWorldPosition(const QString& text);

// A coordinate group of a route text: "5630N03500E", "563015N0350020E",
// "56N035E", "N5630.5E03500.0", "N56E035". nullopt for anything else.
std::optional<PlanPosition> ReadRouteCoordinate(const QString& token);

// X-Plane's name of a latitude/longitude point: "+53.000_+007.000".
std::optional<PlanPosition> ReadLatLonName(const QString& name);

// A short ID that says where a point is: "N53E007" (whole degrees, towards
// zero), "S05W120".
QString PositionId(double lat, double lon);

// A text of a file with every control and format character removed and runs
// of blanks made one blank, trimmed: what may be stored of an identifier.
QString CleanPlanText(const QString& text);

}  // namespace arvel::exchange

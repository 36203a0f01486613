#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The World Magnetic Model (NOAA NCEI / BGS): a spherical-harmonic model of
// the main geomagnetic field, read from its published coefficient file
// (WMM2025.COF: a header line with the epoch, then lines "n m g h dg/dt dh/dt"
// in nT and nT/year, ended by a line of nines).
//
// Used to write declination tables in the simulator's format (the demo
// simulator's, and a current one for a real simulator: nav/magdecfile.h) and
// as the yardstick a table read is checked against (nav/magdec.h). The
// program's navigation never computes declination, it reads the simulator's table.
namespace arvel::nav {

// The field at one place and time. Components in nT in the local geodetic
// frame: x north, y east, z down. Angles in degrees: declination east
// positive, -180..180; inclination down positive.
struct MagneticField
{
    double x = 0;
    double y = 0;
    double z = 0;
    double horizontal = 0;
    double total = 0;
    double declination = 0;
    double inclination = 0;
};

class MagneticModel
{
public:
    // Parses the coefficient file's text. nullopt, with *error set, for a text
    // without an epoch line, with a malformed coefficient line, with a degree
    // or order out of range, or without any coefficient.
    static std::optional<MagneticModel> parse(const QByteArray& text, QString* error = nullptr);
    static std::optional<MagneticModel> load(const QString& path, QString* error = nullptr);

    double epoch() const { return m_epoch; }
    int degree() const { return m_degree; }

    // The field at geodetic latitude and longitude (degrees, north and east
    // positive; WGS84 ellipsoid), height above the ellipsoid (km) and decimal
    // year. The secular variation is applied linearly from the epoch, also
    // outside the model's five years of validity. At the geographic poles,
    // where north is not defined, the result is the limit reached along the
    // meridian `longitude`.
    MagneticField field(double latitude, double longitude, double heightKm, double year) const;

private:
    MagneticModel() = default;
    int index(int n, int m) const { return n * (n + 1) / 2 + m; }

    double m_epoch = 0;
    int m_degree = 0;
    // Indexed by index(n, m), 0 <= m <= n <= m_degree.
    std::vector<double> m_g, m_h, m_dg, m_dh;
};

// The model of data/wmm/WMM2025.COF, built into the program (parsed once,
// on first use; safe from any thread).
const MagneticModel& BuiltInMagneticModel();

}  // namespace arvel::nav

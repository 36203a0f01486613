#pragma once

#include "exchange/csvtable.h"

#include <QList>
#include <QString>

#include <optional>

// The public world data the program carries (OurAirports, public domain) and
// how its rows become rows of the navigation database. Plain values in and
// out: the import (exchange/worldimport.h) and the demo folder builder
// (tools/demofolder.h) both map rows through here.
namespace arvel::exchange {

// Below the data folder.
inline const QString kAirportsFile = QStringLiteral("ourairports/airports.csv.gz");
inline const QString kRunwaysFile = QStringLiteral("ourairports/runways.csv.gz");
inline const QString kNavaidsFile = QStringLiteral("ourairports/navaids.csv.gz");
inline const QString kFrequenciesFile = QStringLiteral("ourairports/airport-frequencies.csv.gz");
inline const QString kCountriesFile = QStringLiteral("ourairports/countries.csv");
inline const QString kWmmFile = QStringLiteral("wmm/WMM2025.COF");

// The columns the mapping below reads from each file. A file lacking one is
// refused whole: read as empty fields, a missing position column would turn
// every row into "no position" and a missing identifier column into rows the
// import cannot find again.
inline const QStringList kAirportsNeeded{
    QStringLiteral("id"),           QStringLiteral("ident"),         QStringLiteral("type"),
    QStringLiteral("name"),         QStringLiteral("latitude_deg"),  QStringLiteral("longitude_deg"),
    QStringLiteral("elevation_ft"), QStringLiteral("iso_country"),   QStringLiteral("icao_code"),
    QStringLiteral("gps_code"),     QStringLiteral("local_code")};
inline const QStringList kFrequenciesNeeded{QStringLiteral("airport_ref"), QStringLiteral("type"),
                                           QStringLiteral("frequency_mhz")};
inline const QStringList kRunwaysNeeded{
    QStringLiteral("id"),          QStringLiteral("airport_ref"),     QStringLiteral("closed"),
    QStringLiteral("le_ident"),    QStringLiteral("le_latitude_deg"), QStringLiteral("le_longitude_deg"),
    QStringLiteral("le_heading_degT"), QStringLiteral("he_ident"),    QStringLiteral("he_latitude_deg"),
    QStringLiteral("he_longitude_deg"), QStringLiteral("he_heading_degT")};
inline const QStringList kNavaidsNeeded{
    QStringLiteral("id"),          QStringLiteral("ident"),         QStringLiteral("name"),
    QStringLiteral("type"),        QStringLiteral("frequency_khz"), QStringLiteral("latitude_deg"),
    QStringLiteral("longitude_deg"), QStringLiteral("iso_country"), QStringLiteral("slaved_variation_deg"),
    QStringLiteral("magnetic_variation_deg"), QStringLiteral("power")};

// The data folder (with a trailing '/'): data/ of the program folder when it
// holds the world data, else data/ beside the executable (arvel-tool --dir
// names a folder that holds only a database). SetWorldDataFolder overrides
// both; the tests point it at the checkout's data/.
QString WorldDataFolder();
void SetWorldDataFolder(const QString& folder);

struct Country
{
    QString code;  // ISO 3166-1 alpha-2, as the data files name countries
    QString name;
};
// The countries of countries.csv, by name. nullopt, with *error set, when
// the file cannot be read.
std::optional<QList<Country>> ReadCountries(const QString& dataFolder, QString* error = nullptr);

// Why a data row gave no database row.
enum class RowFault { None, NoIdentifier, NoPosition, NoFrequency };

// A row of Punkts made from a data row.
struct WorldPoint
{
    QString source;    // the data row's id
    QString id;        // Punkts.ID: upper case, at most 10 characters
    QString type;      // "Airport", "NDB" or "VOR"
    QString name;      // at most 50 characters
    QString freq;      // Punkts.Freq: NDB in kHz ("373"), VOR in MHz ("114.80"); empty for none
    QString lat, lon;  // stored coordinate texts
    std::optional<double> elevationFt;  // airports
};

// Airport types taken: large, medium and small airports. Heliports, seaplane
// and balloon bases and closed airports are left out.
bool IsAirportTaken(const QString& type);

// An airport row of airports.csv. The identifier is the ICAO code; an airport
// without one keeps the data's own identifier (an FAA or national code, often
// what the simulator uses), unless that is one the data made up ("RU-0042"),
// which gives way to the GPS code, then the national code. nullopt, with
// *fault set, for a row without identifier or usable position (none, out of
// range, or on the equator or the zero meridian, which the program's editors
// refuse as not entered).
std::optional<WorldPoint> AirportPoint(const CsvTable& airports, qsizetype row, RowFault* fault = nullptr);

// An ATIS frequency of airport-frequencies.csv: the row's frequency in MHz
// rounded to two decimals when its type is ATIS and the value fits the
// field (0 to 10000); nullopt otherwise.
std::optional<double> AtisFrequency(const CsvTable& frequencies, qsizetype row);

// One direction of a runway of runways.csv.
struct WorldRunwayEnd
{
    QString source;       // runway id + "/le" or "/he"
    QString designator;   // upper case, at most 10 characters
    QString tlat, tlon;   // threshold as stored texts; empty when the data lacks it
    std::optional<double> trueCourse;  // degrees 0..360
};

// Both directions of an open runway whose two designators are known, the
// low-numbered end first; none for a closed runway or one with a single
// designator (helipads, one-way strips). The true course is the great-circle
// course from the threshold to the other end's threshold when both are known
// (the data's heading field holds magnetic values at some airports), else
// the data's true heading of that end.
QList<WorldRunwayEnd> RunwayEnds(const CsvTable& runways, qsizetype row);

// Magnetic course of a runway from its true course and the declination,
// degrees in tenths (halves to even) in 0.1..360: a course of exactly 0 is
// written 360, since the runway editor takes 0 for "not entered".
double MagneticRunwayCourse(double trueCourse, double declination);

// What a navaid of navaids.csv becomes.
enum class NavaidUse {
    Skipped,       // TACAN, DME: neither a point nor a beacon the program uses
    NdbPoint,      // NDB, NDB-DME
    VorPoint,      // VOR without DME
    VorDmeBeacon,  // VOR-DME, VORTAC: a VOR-DME beacon of table RSBN
};
NavaidUse UseOfNavaid(const QString& type);

// A navaid as a point of type `type` ("NDB" or "VOR"), whatever its own type.
std::optional<WorldPoint> NavaidPoint(const CsvTable& navaids, qsizetype row, const QString& type,
                                      RowFault* fault = nullptr);

// A row of RSBN made from a navaid: a VOR-DME beacon.
struct WorldBeacon
{
    QString source;
    QString id;
    QString name;
    QString lat, lon;
    double freqMhz = 0;             // three decimals, 1 to 999.999
    double angle = 0;               // the station's published variation, tenths, east positive
    double rangeKm = 0;
};

// The service range given to a VOR-DME by its power class in the data,
// after the standard service volumes of such stations:
//   HIGH    240 km  (130 NM, high-altitude service volume)
//   MEDIUM   75 km  ( 40 NM, low-altitude)
//   LOW      45 km  ( 25 NM, terminal)
//   unknown  75 km
double BeaconRangeKm(const QString& power);

// A navaid as a VOR-DME beacon; one without a frequency is refused
// (NoFrequency), as the beacon editor refuses it. Angle: the variation the station is aligned
// to (slaved_variation_deg), else the local variation of the data
// (magnetic_variation_deg), else 0; the beacon editor's limits apply.
std::optional<WorldBeacon> NavaidBeacon(const CsvTable& navaids, qsizetype row, RowFault* fault = nullptr);

}  // namespace arvel::exchange

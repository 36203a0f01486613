#include "exchange/worlddata.h"

#include "foundation/filepaths.h"
#include "nav/coords.h"
#include "nav/sphere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace arvel::exchange {
namespace {

constexpr int kIdLength = 10;
constexpr int kNameLength = 50;
constexpr double kMaxStoredFrequency = 10000.0;
constexpr double kMaxBeaconFrequency = 999.999;
constexpr double kMaxAngle = 359.9;

QString& DataFolderOverride()
{
    static QString folder;
    return folder;
}

std::optional<double> Number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

void SetFault(RowFault* fault, RowFault value)
{
    if (fault)
        *fault = value;
}

struct Place
{
    QString lat, lon;
};

// The stored texts of a position, or nullopt when the data has none the
// program could keep: missing, out of range, or on the equator or the zero
// meridian ("N00*00.00" and "E000*00.00" mean "not entered" to every editor).
std::optional<Place> PlaceOf(const QString& latText, const QString& lonText)
{
    const auto lat = Number(latText);
    const auto lon = Number(lonText);
    if (!lat || !lon || std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0)
        return std::nullopt;
    Place p{nav::StoredLatitude(*lat), nav::StoredLongitude(*lon)};
    if (p.lat.mid(1) == QLatin1String("00*00.00") || p.lon.mid(1) == QLatin1String("000*00.00"))
        return std::nullopt;
    return p;
}

nav::Position PositionOf(const QString& lat, const QString& lon)
{
    return {nav::StoredCoordToRadians(lat), nav::StoredCoordToRadians(lon)};
}

// An identifier the program can store: upper case, 1 to 10 characters, on
// one line (the data holds a few with line breaks, which would break every
// line-based file the identifier is written into).
QString IdText(const QString& text)
{
    const QString id = nav::ControlCharsToBlanks(text).trimmed().toUpper();
    return id.size() <= kIdLength ? id : QString();
}

// The shortest text of a number, with "." whatever the locale ("373", "415.5").
QString ShortText(double value)
{
    return QString::number(value, 'g', 10);
}

// The point of a data row with its identifier decided: id, type, name and
// position, or the fault that leaves the row out.
std::optional<WorldPoint> PointOf(const CsvTable& t, qsizetype row, const QString& id, const QString& type,
                                  RowFault* fault)
{
    if (id.isEmpty()) {
        SetFault(fault, RowFault::NoIdentifier);
        return std::nullopt;
    }
    const auto place = PlaceOf(t.value(row, QStringLiteral("latitude_deg")), t.value(row, QStringLiteral("longitude_deg")));
    if (!place) {
        SetFault(fault, RowFault::NoPosition);
        return std::nullopt;
    }
    SetFault(fault, RowFault::None);
    WorldPoint p;
    p.source = t.value(row, QStringLiteral("id"));
    p.id = id;
    p.type = type;
    p.name = nav::ControlCharsToBlanks(t.value(row, QStringLiteral("name"))).trimmed().left(kNameLength);
    p.lat = place->lat;
    p.lon = place->lon;
    return p;
}

}  // namespace

QString WorldDataFolder()
{
    if (!DataFolderOverride().isEmpty())
        return DataFolderOverride();
    const QString inProgramFolder = ProgramFolder() + QStringLiteral("data/");
    if (QFileInfo(inProgramFolder + kAirportsFile).isFile())
        return inProgramFolder;
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("data/");
    return inProgramFolder;
}

void SetWorldDataFolder(const QString& folder)
{
    DataFolderOverride() = folder.isEmpty() ? QString() : WithTrailingSlash(QDir(folder).absolutePath());
}

std::optional<QList<Country>> ReadCountries(const QString& dataFolder, QString* error)
{
    const auto table = ReadCsvFile(WithTrailingSlash(dataFolder) + kCountriesFile,
                                   CsvFilter().needs({QStringLiteral("code"), QStringLiteral("name")}), error);
    if (!table)
        return std::nullopt;
    const qsizetype code = table->column(QStringLiteral("code"));
    const qsizetype name = table->column(QStringLiteral("name"));
    QList<Country> out;
    for (qsizetype r = 0; r < table->rows.size(); ++r) {
        const QString c = table->value(r, code).trimmed();
        if (!c.isEmpty())
            out.append({c, table->value(r, name).trimmed()});
    }
    std::sort(out.begin(), out.end(), [](const Country& a, const Country& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
}

bool IsAirportTaken(const QString& type)
{
    return type == QLatin1String("large_airport") || type == QLatin1String("medium_airport")
        || type == QLatin1String("small_airport");
}

std::optional<WorldPoint> AirportPoint(const CsvTable& a, qsizetype row, RowFault* fault)
{
    static const QRegularExpression madeUp(QStringLiteral("^[A-Z]{2}-\\d+$"));
    const QString ident = a.value(row, QStringLiteral("ident")).trimmed();
    QString id = IdText(a.value(row, QStringLiteral("icao_code")));
    if (id.isEmpty() && !madeUp.match(ident).hasMatch())
        id = IdText(ident);
    for (const char* column : {"gps_code", "local_code", "ident"}) {
        if (id.isEmpty())
            id = IdText(a.value(row, QLatin1String(column)));
    }
    auto p = PointOf(a, row, id, QStringLiteral("Airport"), fault);
    if (!p)
        return std::nullopt;
    // The airport window's elevation field holds whole feet, -32800 to 32800.
    const auto elevation = Number(a.value(row, QStringLiteral("elevation_ft")));
    if (elevation && std::fabs(*elevation) <= 32800.0)
        p->elevationFt = std::round(*elevation);
    return p;
}

std::optional<double> AtisFrequency(const CsvTable& f, qsizetype row)
{
    if (f.value(row, QStringLiteral("type")).trimmed().compare(QLatin1String("ATIS"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const auto mhz = Number(f.value(row, QStringLiteral("frequency_mhz")));
    if (!mhz || *mhz <= 0 || *mhz > kMaxStoredFrequency)
        return std::nullopt;
    return std::round(*mhz * 100.0) / 100.0;
}

QList<WorldRunwayEnd> RunwayEnds(const CsvTable& rw, qsizetype row)
{
    if (rw.value(row, QStringLiteral("closed")).trimmed() == QLatin1String("1"))
        return {};
    const QString id = rw.value(row, QStringLiteral("id"));
    struct End
    {
        QString prefix;
        QString designator;
        std::optional<Place> place;
    };
    End ends[2] = {{QStringLiteral("le_"), {}, {}}, {QStringLiteral("he_"), {}, {}}};
    for (End& e : ends) {
        e.designator = IdText(rw.value(row, e.prefix + QStringLiteral("ident")));
        if (e.designator.isEmpty())
            return {};
        e.place = PlaceOf(rw.value(row, e.prefix + QStringLiteral("latitude_deg")),
                          rw.value(row, e.prefix + QStringLiteral("longitude_deg")));
    }
    QList<WorldRunwayEnd> out;
    for (int i = 0; i < 2; ++i) {
        const End& e = ends[i];
        const End& other = ends[1 - i];
        WorldRunwayEnd end;
        end.source = id + u'/' + e.prefix.left(2);
        end.designator = e.designator;
        if (e.place) {
            end.tlat = e.place->lat;
            end.tlon = e.place->lon;
        }
        if (e.place && other.place) {
            end.trueCourse = nav::TrueCourse(PositionOf(e.place->lat, e.place->lon),
                                             PositionOf(other.place->lat, other.place->lon));
        } else if (const auto heading = Number(rw.value(row, e.prefix + QStringLiteral("heading_degT")));
                   heading && *heading >= 0 && *heading <= 360) {
            end.trueCourse = *heading;
        }
        out.append(end);
    }
    return out;
}

double MagneticRunwayCourse(double trueCourse, double declination)
{
    const double course = nav::RoundTenth(nav::NormalizeAngleOnce(nav::AngleDifference(declination, trueCourse)));
    return course <= 0.0 ? 360.0 : course;
}

NavaidUse UseOfNavaid(const QString& type)
{
    if (type == QLatin1String("NDB") || type == QLatin1String("NDB-DME"))
        return NavaidUse::NdbPoint;
    if (type == QLatin1String("VOR"))
        return NavaidUse::VorPoint;
    if (type == QLatin1String("VOR-DME") || type == QLatin1String("VORTAC"))
        return NavaidUse::VorDmeBeacon;
    return NavaidUse::Skipped;
}

std::optional<WorldPoint> NavaidPoint(const CsvTable& n, qsizetype row, const QString& type, RowFault* fault)
{
    auto p = PointOf(n, row, IdText(n.value(row, QStringLiteral("ident"))), type, fault);
    if (!p)
        return std::nullopt;
    // As the charts give them: NDB in kHz, VOR in MHz.
    if (const auto khz = Number(n.value(row, QStringLiteral("frequency_khz"))); khz && *khz > 0) {
        p->freq = type == QLatin1String("NDB") ? ShortText(std::round(*khz * 10.0) / 10.0)
                                              : QString::number(*khz / 1000.0, 'f', 2);
    }
    return p;
}

double BeaconRangeKm(const QString& power)
{
    if (power == QLatin1String("HIGH"))
        return 240.0;
    if (power == QLatin1String("LOW"))
        return 45.0;
    return 75.0;  // MEDIUM, and a station whose class the data does not give
}

std::optional<WorldBeacon> NavaidBeacon(const CsvTable& n, qsizetype row, RowFault* fault)
{
    const auto point = NavaidPoint(n, row, QStringLiteral("VOR"), fault);
    if (!point)
        return std::nullopt;
    const auto khz = Number(n.value(row, QStringLiteral("frequency_khz")));
    const double mhz = khz ? std::round(*khz) / 1000.0 : 0.0;
    if (!(mhz >= 1.0 && mhz <= kMaxBeaconFrequency)) {
        SetFault(fault, RowFault::NoFrequency);
        return std::nullopt;
    }
    WorldBeacon b;
    b.source = point->source;
    b.id = point->id;
    b.name = point->name;
    b.lat = point->lat;
    b.lon = point->lon;
    b.freqMhz = mhz;
    auto variation = Number(n.value(row, QStringLiteral("slaved_variation_deg")));
    if (!variation)
        variation = Number(n.value(row, QStringLiteral("magnetic_variation_deg")));
    if (variation && std::fabs(*variation) <= kMaxAngle)
        b.angle = nav::RoundTenth(*variation);
    b.rangeKm = BeaconRangeKm(n.value(row, QStringLiteral("power")).trimmed());
    return b;
}

}  // namespace arvel::exchange

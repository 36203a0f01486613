/*
 * Turns rows of the public airport, runway, frequency and navaid tables into plain values ready
 * for the navigation database. Each mapper reads its fields as bytes or text, parses numbers
 * strictly, and puts points through one shared check of identifier first and position second. A
 * row that can't be used yields nullopt or an empty list, and the point and beacon mappers also
 * report the reason through an optional fault pointer. The one state that can change is the folder
 * override, which takes precedence when the data folder is looked up.
 */
#include "exchange/worlddata.h"

#include "foundation/filepaths.h"
#include "nav/coords.h"
#include "nav/sphere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace arvel::exchange {
namespace {

constexpr int kIdLength = 10;
constexpr int kNameLength = 50;
// Upper bound in MHz for an ATIS value; beacons have the tighter bound below.
constexpr double kMaxStoredFrequency = 10000.0;
constexpr double kMaxBeaconFrequency = 999.999;
constexpr double kMaxAngle = 359.9;

// The override lives inside a function so that it is constructed on first use, whichever static
// initialiser asks for it first.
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

// The same from a field's bytes. A plain decimal ("-12.345"), which nearly
// every field is, is read straight from the bytes (both readings round
// correctly, so they agree); anything else goes the text's way.
std::optional<double> Number(const QByteArray& bytes)
{
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    // Only a minus is stepped over. A leading plus, blanks or an exponent leave the field not
    // plain, so the slower text reading decides about them.
    const char* p = begin + (bytes.startsWith('-') ? 1 : 0);
    const char* const digits = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    bool plain = p > digits;
    if (plain && p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        // Digits are required on both sides of the point, so "12." and ".5" are not plain and take
        // the text path.
        plain = p > fraction;
    }
    // p == end means nothing trails the number. Longer fields are left to the text path.
    if (plain && p == end && end - begin <= 40) {
        double v = 0;
        const auto [last, ec] = std::from_chars(begin, end, v);
        if (ec == std::errc() && last == end && std::isfinite(v))
            return v;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return Number(QString::fromUtf8(bytes));
}

// Column names used for every row: looked up once per table by their data
// pointer (CsvTable::column).
const QString kId = QStringLiteral("id");
const QString kIdent = QStringLiteral("ident");
const QString kName = QStringLiteral("name");
const QString kLatitude = QStringLiteral("latitude_deg");
const QString kLongitude = QStringLiteral("longitude_deg");
// Row 0 is the low-numbered end and row 1 the high-numbered one. RunwayEnds picks these texts by
// index, so their order must match there.
const QString kEnds[2][5] = {
    {QStringLiteral("le_ident"), QStringLiteral("le_latitude_deg"), QStringLiteral("le_longitude_deg"),
     QStringLiteral("le_heading_degT"), QStringLiteral("/le")},
    {QStringLiteral("he_ident"), QStringLiteral("he_latitude_deg"), QStringLiteral("he_longitude_deg"),
     QStringLiteral("he_heading_degT"), QStringLiteral("/he")}};

QByteArray Field(const CsvTable& t, qsizetype row, const QString& column)
{
    return t.bytes(row, t.column(column));
}

// The field's text without the blanks around it; the bytes themselves when
// they are ASCII (whose blanks both trims agree on).
QString TrimmedText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return QString::fromUtf8(bytes).trimmed();
    }
    return QString::fromLatin1(QByteArrayView(bytes).trimmed());
}

// Compares without the surrounding blanks. For ASCII the bytes are viewed in place, so no string
// is allocated per row; a byte of 0x80 or above makes the field go through UTF-8 decoding first.
bool FieldIs(const QByteArray& bytes, QLatin1StringView word, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return QString::fromUtf8(bytes).trimmed().compare(word, cs) == 0;
    }
    return QLatin1StringView(QByteArrayView(bytes).trimmed()).compare(word, cs) == 0;
}

// Lets every mapper report a fault without testing the pointer; callers that don't want the reason
// pass null.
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
std::optional<Place> PlaceOf(const QByteArray& latText, const QByteArray& lonText)
{
    const auto lat = Number(latText);
    const auto lon = Number(lonText);
    // The limits themselves, 90 and 180, are accepted. Both coordinates must be readable, since
    // half a position is of no use.
    if (!lat || !lon || std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0)
        return std::nullopt;
    Place p{nav::StoredLatitude(*lat), nav::StoredLongitude(*lon)};
    // The test is made on the stored text, not on the number, so it also catches values that
    // vanish in the text: 0.00001 degrees is 0.0006 minutes and is written 00.00. mid(1) skips the
    // hemisphere letter, so S and W are covered too.
    if (QStringView(p.lat).mid(1) == u"00*00.00" || QStringView(p.lon).mid(1) == u"000*00.00")
        return std::nullopt;
    return p;
}

nav::Position PositionOf(const QString& lat, const QString& lon)
{
    // The stored form is read from its fixed digits: the same value.
    if (const auto p = nav::ReadStoredPosition(lat, lon))
        return *p;
    return {nav::StoredCoordToRadians(lat), nav::StoredCoordToRadians(lon)};
}

// An identifier the program can store: upper case, 1 to 10 characters, on
// one line (the data holds a few with line breaks, which would break every
// line-based file the identifier is written into).
QString IdText(const QString& text)
{
    const QString id = nav::ControlCharsToBlanks(text).trimmed().toUpper();
    // Too long an identifier becomes empty rather than being cut, because a cut one could name
    // another place. The length is measured after upper-casing, which can lengthen a text. Callers
    // treat empty as "try the next candidate" or as a missing identifier.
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
    // Checked before the position, so a row lacking both is reported as NoIdentifier.
    if (id.isEmpty()) {
        SetFault(fault, RowFault::NoIdentifier);
        return std::nullopt;
    }
    const auto place = PlaceOf(Field(t, row, kLatitude), Field(t, row, kLongitude));
    if (!place) {
        SetFault(fault, RowFault::NoPosition);
        return std::nullopt;
    }
    // Success is written too, so a caller can reuse one fault variable for many rows without a
    // stale value.
    SetFault(fault, RowFault::None);
    WorldPoint p;
    p.source = t.value(row, t.column(kId));
    p.id = id;
    p.type = type;
    // Trimmed before it is cut, so leading blanks don't use up the 50 characters.
    p.name = nav::ControlCharsToBlanks(t.value(row, t.column(kName))).trimmed().left(kNameLength);
    p.lat = place->lat;
    p.lon = place->lon;
    return p;
}

}  // namespace

QString WorldDataFolder()
{
    // The override is returned without checking that it holds any data.
    if (!DataFolderOverride().isEmpty())
        return DataFolderOverride();
    const QString inProgramFolder = ProgramFolder() + QStringLiteral("data/");
    if (QFileInfo(inProgramFolder + kAirportsFile).isFile())
        return inProgramFolder;
    // applicationDirPath needs an application object; without one the program folder's path is
    // returned, even though the airports file was not found there.
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("data/");
    return inProgramFolder;
}

void SetWorldDataFolder(const QString& folder)
{
    // Made absolute now, so a later change of working directory doesn't move it. An empty folder
    // removes the override.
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
    // Sorted by the rules of the user's locale, so the order can differ between machines.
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
    // Matches two capitals, a hyphen and digits, as in "RU-0042". It is tried on the trimmed field
    // before upper-casing.
    static const QRegularExpression madeUp(QStringLiteral("^[A-Z]{2}-\\d+$"));
    static const QString icao = QStringLiteral("icao_code"), gps = QStringLiteral("gps_code"),
                         local = QStringLiteral("local_code"), elevationFt = QStringLiteral("elevation_ft");
    QString id = IdText(a.value(row, a.column(icao)));
    if (id.isEmpty()) {
        const QString ident = a.value(row, a.column(kIdent)).trimmed();
        if (!madeUp.match(ident).hasMatch())
            id = IdText(ident);
    }
    // The data's own identifier comes last here, so a made-up one is still used when nothing
    // better exists: with the ICAO, GPS and local codes empty, "RU-0042" becomes the identifier.
    // The first usable candidate wins, and later columns are then not read.
    for (const QString* column : {&gps, &local, &kIdent}) {
        if (id.isEmpty())
            id = IdText(a.value(row, a.column(*column)));
    }
    auto p = PointOf(a, row, id, QStringLiteral("Airport"), fault);
    if (!p)
        return std::nullopt;
    // The airport window's elevation field holds whole feet, -32800 to 32800.
    const auto elevation = Number(Field(a, row, elevationFt));
    // An elevation that is missing or out of range only stays unset; the airport is kept.
    if (elevation && std::fabs(*elevation) <= 32800.0)
        p->elevationFt = std::round(*elevation);
    return p;
}

std::optional<double> AtisFrequency(const CsvTable& f, qsizetype row)
{
    static const QString type = QStringLiteral("type"), frequency = QStringLiteral("frequency_mhz");
    if (!FieldIs(Field(f, row, type), QLatin1StringView("ATIS"), Qt::CaseInsensitive))
        return std::nullopt;
    const auto mhz = Number(Field(f, row, frequency));
    if (!mhz || *mhz <= 0 || *mhz > kMaxStoredFrequency)
        return std::nullopt;
    // Two decimals, halves away from zero: 121.875 becomes 12187.5, then 12188, then 121.88.
    return std::round(*mhz * 100.0) / 100.0;
}

QList<WorldRunwayEnd> RunwayEnds(const CsvTable& rw, qsizetype row)
{
    static const QString closed = QStringLiteral("closed");
    if (FieldIs(Field(rw, row, closed), QLatin1StringView("1")))
        return {};
    struct End
    {
        const QString* names;  // ident, latitude, longitude, heading, source suffix
        QString designator;
        std::optional<Place> place;
    };
    End ends[2] = {{kEnds[0], {}, {}}, {kEnds[1], {}, {}}};
    // Both designators are settled before any coordinate is parsed, since one missing designator
    // drops the whole runway and not just that end.
    for (End& e : ends) {
        e.designator = IdText(rw.value(row, rw.column(e.names[0])));
        if (e.designator.isEmpty())
            return {};
    }
    for (End& e : ends)
        e.place = PlaceOf(Field(rw, row, e.names[1]), Field(rw, row, e.names[2]));
    const QString id = rw.value(row, rw.column(kId));
    QList<WorldRunwayEnd> out;
    out.reserve(2);
    for (int i = 0; i < 2; ++i) {
        const End& e = ends[i];
        const End& other = ends[1 - i];
        WorldRunwayEnd end;
        // The suffix keeps the two directions of one data row apart: id 2345 gives "2345/le" and
        // "2345/he".
        end.source = id + e.names[4];
        end.designator = e.designator;
        if (e.place) {
            end.tlat = e.place->lat;
            end.tlon = e.place->lon;
        }
        // Needs both thresholds. The course is taken from the stored, rounded texts, so it agrees
        // with the positions that go into the database. Otherwise each end falls back to its own
        // heading field, and with no usable heading the course stays unset.
        if (e.place && other.place) {
            end.trueCourse = nav::TrueCourse(PositionOf(e.place->lat, e.place->lon),
                                             PositionOf(other.place->lat, other.place->lon));
        } else if (const auto heading = Number(Field(rw, row, e.names[3])); heading && *heading >= 0 && *heading <= 360) {
            end.trueCourse = *heading;
        }
        out.append(end);
    }
    return out;
}

double MagneticRunwayCourse(double trueCourse, double declination)
{
    const double course = nav::RoundTenth(nav::NormalizeAngleOnce(nav::AngleDifference(declination, trueCourse)));
    // Tested after rounding: 0.04 rounds to 0.0 and is returned as 360, while 0.06 becomes 0.1 and
    // stays.
    return course <= 0.0 ? 360.0 : course;
}

// Types are compared exactly, case included, so an unfamiliar spelling counts as Skipped.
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
    static const QString frequency = QStringLiteral("frequency_khz");
    auto p = PointOf(n, row, IdText(n.value(row, n.column(kIdent))), type, fault);
    if (!p)
        return std::nullopt;
    // As the charts give them: NDB in kHz, VOR in MHz.
    if (const auto khz = Number(Field(n, row, frequency)); khz && *khz > 0) {
        // The type asked for decides the unit, not the navaid's own type: 373 kHz gives "373" for
        // an NDB, and 114800 gives "114.80" for a VOR. Without a positive frequency the text stays
        // empty and the point is still returned.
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
    // Used for its identifier, name and position checks. Its frequency text has only two decimals,
    // so the frequency is read again below with three.
    const auto point = NavaidPoint(n, row, QStringLiteral("VOR"), fault);
    if (!point)
        return std::nullopt;
    static const QString frequency = QStringLiteral("frequency_khz"), slaved = QStringLiteral("slaved_variation_deg"),
                         magnetic = QStringLiteral("magnetic_variation_deg"), power = QStringLiteral("power");
    const auto khz = Number(Field(n, row, frequency));
    // Rounded to whole kHz first, which gives three decimals in MHz: 113450.4 becomes 113.45. A
    // missing value becomes 0 and fails the range test that follows.
    const double mhz = khz ? std::round(*khz) / 1000.0 : 0.0;
    if (!(mhz >= 1.0 && mhz <= kMaxBeaconFrequency)) {
        // Replaces the None that the point mapping has already set.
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
    auto variation = Number(Field(n, row, slaved));
    // The fallback applies only when the first field holds no number. A slaved variation of 0
    // counts as given, and one beyond the limit leaves the angle at 0 without trying the other
    // column.
    if (!variation)
        variation = Number(Field(n, row, magnetic));
    if (variation && std::fabs(*variation) <= kMaxAngle)
        b.angle = nav::RoundTenth(*variation);
    b.rangeKm = BeaconRangeKm(TrimmedText(Field(n, row, power)));
    return b;
}

}  // namespace arvel::exchange

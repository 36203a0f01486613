#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

// A calculated route as the flight log and the exports read it: the route's
// row and its points in order with every stored leg value, the point's own
// data and the two correction beacons (the leg's and the point's own). Values
// the database holds as Null stay empty here; units as in the schema
// (db/schema.cpp).
namespace arvel::nav {

struct ReportBeacon
{
    QString id;
    QString name;
    bool fvor = false;                 // TRUE: VOR-DME, FALSE: RSBN station
    std::optional<double> freq;        // MHz
    std::optional<qint64> channel;     // RSBN channel
    std::optional<double> angle;       // VOR-DME angle, degrees
};

struct RoutePointReport
{
    // Points
    qint64 number = 0;
    qint64 punkt = 0;
    // Punkts
    QString id;
    QString name;
    QString type;
    QString freq;
    QString lat;  // stored text
    QString lon;
    std::optional<double> ms;
    bool fhms = false;
    std::optional<double> h;       // feet
    std::optional<double> atis;    // MHz
    std::optional<qint64> hPer;    // H_PER
    std::optional<qint64> flPer;   // FL_PER
    // The point's own correction beacon (Punkts.RSBN), set for airports.
    std::optional<ReportBeacon> ownBeacon;
    // "ID Name BFreqs" of the point's own beacon; two blanks when it has none.
    QString rsbnKorr;
    // The beacon's channel when it has one, else its frequency; empty without beacon.
    QString bFreqs;
    // Leg values stored by the route calculation on the leg's first point.
    std::optional<double> ozmpuV, ozmpuP, s, lur, sp, pV, pP, mpu, ipu;
    std::optional<double> sm, zm, ukm, am, dm;
    // The leg's correction beacon (Points.RSBN) and its row, when it exists.
    std::optional<qint64> rsbn;
    std::optional<ReportBeacon> beacon;
    bool fBeacon() const { return rsbn.has_value(); }
};

struct RouteReport
{
    qint64 code = 0;
    QString name;
    QString apV;   // departure airport ID
    QString apP;   // destination airport ID
    QString depID;   // departure as a flight-plan entry (Routes.Dep_ID)
    QString destID;  // destination as a flight-plan entry (Routes.Dest_ID)
    std::optional<double> s;      // total distance, km
    std::optional<double> vilka;  // fork, degrees
    std::optional<qint64> fl;     // flight level, metres
    bool calculated = false;      // FCalc
    std::vector<RoutePointReport> points;  // in Number order
};

// A stored value the route's readers cannot use as it stands; message()
// names the row and the field ("Route point 3 (UUEE): the S 'x' cannot be
// read").
class StoredValueError : public std::exception
{
public:
    explicit StoredValueError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The largest magnitude of a stored number a report or export takes. Far
// beyond every real value; a damaged one beyond it is refused rather than
// held at a limit of its writer and written as if it were real.
inline constexpr double kMaxReportNumber = 1e9;

// Reads route `routeCode` and its points. nullopt when there is no such
// route. Throws db::SqlError when a statement fails (including a failed read
// part-way through the rows), and StoredValueError for a damaged value, read
// as strictly as the route calculation reads its values: a number that is
// not a finite number in a number's form (ReadStoredNumber) or beyond
// kMaxReportNumber; a whole number (Number, FL, H_PER, FL_PER, the beacon
// codes and channels) that is not one; an FL whose feet would not fit the
// flight plan's 32-bit cruising_altitude.
//
// RoutePart::NavComputer checks every value the same way and keeps what the
// navigation computer's files take: the route's row, each point's ID, its
// numbers and its leg's beacon (Type, LAT, LON, Name, Freq and the point's
// own beacon empty).
enum class RoutePart { All, NavComputer };
std::optional<RouteReport> ReadRouteReport(const QSqlDatabase& db, qint64 routeCode, RoutePart part = RoutePart::All);

// A route point as the streaming exports write it, valid only during the
// call that hands it over: its stored texts as the UTF-8 bytes SQLite holds,
// each read only when asked for, and its numbers: every stored number of the
// point and its leg with the leg's beacon's (`values`; its texts, the
// beacon's ID and Name and the point's own beacon left empty).
class RoutePointView
{
public:
    enum class Text { Id, Type, Lat, Lon };

    explicit RoutePointView(const RoutePointReport& values) : values(values) {}
    virtual ~RoutePointView() = default;
    RoutePointView(const RoutePointView&) = delete;
    RoutePointView& operator=(const RoutePointView&) = delete;

    virtual QByteArrayView text(Text which) const = 0;
    QByteArrayView id() const { return text(Text::Id); }
    QByteArrayView type() const { return text(Text::Type); }
    QByteArrayView lat() const { return text(Text::Lat); }
    QByteArrayView lon() const { return text(Text::Lon); }

    const RoutePointReport& values;
};

// The route read without keeping its points: the route's row as
// ReadRouteReport reads it (name and points left empty), each point handed
// to `point` in order as it is read (with the route's row), `count` set to
// the number of points. Every stored value of every row is checked exactly
// as ReadRouteReport checks it, the values an export does not write
// included, and refused the same way: a refusal may come after some points
// were handed over, so what `point` made of them is to be thrown away then.
using RoutePointReader = std::function<void(const RouteReport& route, const RoutePointView& point)>;
std::optional<RouteReport> ReadRoutePoints(const QSqlDatabase& db, qint64 routeCode, const RoutePointReader& point,
                                           qint64* count);

// Text of a number as the database handed it: "" for Null, the shortest
// form with "." otherwise (121.5, 7, 108.25).
QString StoredNumberText(const std::optional<double>& value);

}  // namespace arvel::nav

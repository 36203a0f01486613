#include "nav/routereport.h"

#include "db/direct.h"
#include "db/sql.h"
#include "nav/coords.h"
#include "nav/routequeries.h"

#include <cmath>
#include <functional>

namespace arvel::nav {
namespace {

constexpr double kFeetPerMetre = 3.280839895;

// A column of a result, resolved once per statement, and the name a refusal
// shows for it. The route's points are read by position: looking every value
// up by name cost more than SQLite's reading of them.
struct Field
{
    int column;
    QStringView name;
};

Field Column(const db::DirectQuery& q, QStringView name)
{
    return {q.column(name), name};
}

// Reads the values of one row, naming the row in what it refuses. The name
// is made only for a refusal: a long route has many rows and none to refuse.
// A number stored as a number is checked where SQLite holds it; only a text
// (or a blob) is read as a QVariant, as strictly as a typed value.
template<typename RowName>
class RowReader
{
public:
    RowReader(const db::DirectQuery& q, RowName row) : m_q(q), m_row(std::move(row)) {}

    std::optional<double> number(const Field& f) const
    {
        const db::DirectQuery::StoredValue stored = m_q.storedValue(f.column);
        switch (stored.kind) {
        case db::DirectQuery::Stored::Null: return std::nullopt;
        case db::DirectQuery::Stored::Integer:
        case db::DirectQuery::Stored::Real:
            if (std::isfinite(stored.real) && std::fabs(stored.real) <= kMaxReportNumber)
                return stored.real;
            break;
        default: break;
        }
        const QVariant v = m_q.value(f.column);
        const std::optional<double> d = ReadStoredNumber(v);
        if (!d || std::fabs(*d) > kMaxReportNumber)
            refuse(f.name, v);
        return d;
    }

    std::optional<qint64> integer(const Field& f) const
    {
        const db::DirectQuery::StoredValue stored = m_q.storedValue(f.column);
        switch (stored.kind) {
        case db::DirectQuery::Stored::Null: return std::nullopt;
        case db::DirectQuery::Stored::Integer:
            if (std::fabs(double(stored.integer)) <= kMaxReportNumber)
                return stored.integer;
            break;
        case db::DirectQuery::Stored::Real:
            if (const double d = stored.real; std::isfinite(d) && std::fabs(d) <= kMaxReportNumber && d == std::trunc(d))
                return qint64(d);
            break;
        default: break;
        }
        const QVariant v = m_q.value(f.column);
        const std::optional<double> d = ReadStoredNumber(v);
        if (!d || std::fabs(*d) > kMaxReportNumber || *d != std::trunc(*d))
            refuse(f.name, v);
        return qint64(*d);
    }

    [[noreturn]] void refuse(QStringView field, const QVariant& v) const
    {
        throw StoredValueError(QStringLiteral("%1: the %2 '%3' cannot be read").arg(m_row(), field, v.toString()));
    }

private:
    const db::DirectQuery& m_q;
    RowName m_row;
};

// The columns of one of the two beacons of a route point's row, named by the
// prefix of their aliases ("BCode", "OFreq"); a refusal names the plain field.
struct BeaconFields
{
    int code, id, name, fvor;
    Field freq, channel, angle;

    BeaconFields(const db::DirectQuery& q, const QString& prefix)
        : code(q.column(prefix + QStringLiteral("Code"))),
          id(q.column(prefix + QStringLiteral("ID"))),
          name(q.column(prefix + QStringLiteral("Name"))),
          fvor(q.column(prefix + QStringLiteral("FVOR"))),
          freq{q.column(prefix + QStringLiteral("Freq")), u"Freq"},
          channel{q.column(prefix + QStringLiteral("Channel")), u"Channel"},
          angle{q.column(prefix + QStringLiteral("Angle")), u"Angle"}
    {
    }
};

// What a reader keeps of a beacon it checks: nothing (the point's own beacon
// in the exports), its numbers (the streaming exports' leg beacon), or
// everything.
enum class Keep { None, Numbers, All };

// The beacon of `f` in the current row, checked; nullopt without one, or
// when nothing of it is kept.
std::optional<ReportBeacon> BeaconOf(const db::DirectQuery& q, const BeaconFields& f, Keep keep)
{
    if (q.isNull(f.code))
        return std::nullopt;
    const RowReader row(q, [&q, &f] { return QStringLiteral("Beacon %1").arg(q.text(f.id)); });
    if (keep == Keep::None) {
        row.number(f.freq);
        row.integer(f.channel);
        row.number(f.angle);
        return std::nullopt;
    }
    ReportBeacon b;
    if (keep == Keep::All) {
        b.id = q.text(f.id);
        b.name = q.text(f.name);
    }
    b.fvor = q.integer(f.fvor) != 0;
    b.freq = row.number(f.freq);
    b.channel = row.integer(f.channel);
    b.angle = row.number(f.angle);
    return b;
}

// The route's row; nullopt when there is none. `all`: its name too.
std::optional<RouteReport> ReadRouteRow(const QSqlDatabase& db, qint64 routeCode, bool all)
{
    db::DirectQuery route(db, QStringLiteral("SELECT Code, Name, AP_V, AP_P, Dep_ID, Dest_ID, S, Vilka, FL, FCalc FROM Routes WHERE Code = ?"),
                          {routeCode});
    if (!route.next())
        return std::nullopt;
    const RowReader row(route, [routeCode] { return QStringLiteral("Route %1").arg(routeCode); });
    RouteReport r;
    r.code = routeCode;
    if (all)
        r.name = route.text(route.column(u"Name"));
    r.apV = route.text(route.column(u"AP_V"));
    r.apP = route.text(route.column(u"AP_P"));
    r.depID = route.text(route.column(u"Dep_ID"));
    r.destID = route.text(route.column(u"Dest_ID"));
    r.s = row.number(Column(route, u"S"));
    r.vilka = row.number(Column(route, u"Vilka"));
    const Field fl = Column(route, u"FL");
    r.fl = row.integer(fl);
    // The flight plan writes FL in feet, which its reader takes as a 32-bit number.
    if (r.fl && std::fabs(double(*r.fl) * kFeetPerMetre) > 2147483647.0)
        row.refuse(fl.name, route.value(fl.column));
    r.calculated = route.integer(route.column(u"FCalc")) != 0;
    return r;
}

// A stored number of a route point and where a report keeps it: a number
// or a whole number.
struct PointValue
{
    Field field;
    std::optional<double> RoutePointReport::*number = nullptr;
    std::optional<qint64> RoutePointReport::*integer = nullptr;
};

// The columns of the route's points query (kRouteReportPointsSql), found by
// name.
struct PointColumns
{
    int pCode, punkt, id, name, type, freq, lat, lon, fhms;
    Field number, h;
    // Every stored number of the point and its leg, in the order they are
    // checked (the first damaged one is named).
    std::vector<PointValue> values;
    BeaconFields legBeacon, ownBeacon;

    explicit PointColumns(const db::DirectQuery& q)
        : pCode(q.column(u"PCode")), punkt(q.column(u"Punkt")), id(q.column(u"ID")), name(q.column(u"Name")),
          type(q.column(u"Type")), freq(q.column(u"Freq")), lat(q.column(u"LAT")), lon(q.column(u"LON")),
          fhms(q.column(u"FHMS")), number(Column(q, u"Number")), h(Column(q, u"H")),
          legBeacon(q, QStringLiteral("B")), ownBeacon(q, QStringLiteral("O"))
    {
        using P = RoutePointReport;
        const auto real = [this, &q](QStringView name, std::optional<double> P::*member) {
            values.push_back({Column(q, name), member, nullptr});
        };
        const auto whole = [this, &q](QStringView name, std::optional<qint64> P::*member) {
            values.push_back({Column(q, name), nullptr, member});
        };
        real(u"MS", &P::ms);
        real(u"H", &P::h);
        real(u"ATIS", &P::atis);
        whole(u"H_PER", &P::hPer);
        whole(u"FL_PER", &P::flPer);
        real(u"OZMPU_V", &P::ozmpuV);
        real(u"OZMPU_P", &P::ozmpuP);
        real(u"S", &P::s);
        real(u"LUR", &P::lur);
        real(u"Sp", &P::sp);
        real(u"P_V", &P::pV);
        real(u"P_P", &P::pP);
        real(u"MPU", &P::mpu);
        real(u"IPU", &P::ipu);
        whole(u"RSBN", &P::rsbn);
        real(u"Sm", &P::sm);
        real(u"Zm", &P::zm);
        real(u"UKm", &P::ukm);
        real(u"Am", &P::am);
        real(u"Dm", &P::dm);
    }

    // The same for every run of the query, so found once: a short route's
    // export would otherwise spend more on the names than on its rows.
    static const PointColumns& of(const db::DirectQuery& q)
    {
        static const PointColumns columns(q);
        return columns;
    }
};

struct PointQuery
{
    db::DirectQuery q;
    PointQuery(const QSqlDatabase& db, qint64 routeCode) : q(db, QString::fromLatin1(kRouteReportPointsSql), {routeCode})
    {
    }
};

// The route's points, by column position.
struct PointRows : PointQuery, PointColumns
{
    PointRows(const QSqlDatabase& db, qint64 routeCode) : PointQuery(db, routeCode), PointColumns(of(q)) {}

    // The current row's Number; a text Number would sort after every number
    // and move its point to the end.
    qint64 pointNumber() const
    {
        const qint64 code = q.integer(pCode);
        const RowReader row(q, [code] { return QStringLiteral("Route point (row %1)").arg(code); });
        const std::optional<qint64> n = row.integer(number);
        if (!n)
            row.refuse(number.name, QVariant());
        return *n;
    }

    // Every stored number of the current row after its Number, beacons
    // included, checked and put into `p`, with what `legBeacon` and
    // `ownBeacon` say of the two beacons. `point` names the row.
    template<typename Reader>
    void readValues(const Reader& point, RoutePointReport& p, Keep legBeacon, Keep ownBeacon) const
    {
        for (const PointValue& v : values) {
            if (v.integer)
                p.*v.integer = point.integer(v.field);
            else
                p.*v.number = point.number(v.field);
        }
        p.beacon = BeaconOf(q, this->legBeacon, legBeacon);
        p.ownBeacon = BeaconOf(q, this->ownBeacon, ownBeacon);
    }

    // A stored text's UTF-8 bytes: where SQLite holds them, else made in `buffer`.
    QByteArrayView utf8(int column, QByteArray& buffer) const
    {
        if (const std::optional<QByteArrayView> bytes = q.utf8(column))
            return *bytes;
        buffer = q.text(column).toUtf8();
        return buffer;
    }
};

// The current row of `rows` as a streaming export sees it.
class RowView final : public RoutePointView
{
public:
    RowView(const PointRows& rows, const RoutePointReport& values) : RoutePointView(values), m_rows(rows) {}

    QByteArrayView text(Text which) const override
    {
        const int i = int(which);
        const int columns[] = {m_rows.id, m_rows.type, m_rows.lat, m_rows.lon};
        return m_rows.utf8(columns[i], m_buffers[i]);
    }

private:
    const PointRows& m_rows;
    mutable QByteArray m_buffers[4];  // used only when the texts come through QtSql
};

}  // namespace

QString StoredNumberText(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 15) : QString();
}

std::optional<RouteReport> ReadRouteReport(const QSqlDatabase& db, qint64 routeCode, RoutePart part)
{
    const bool all = part == RoutePart::All;
    std::optional<RouteReport> r = ReadRouteRow(db, routeCode, all);
    if (!r)
        return r;
    PointRows rows(db, routeCode);
    db::DirectQuery& q = rows.q;
    // Counted first (along the route's index): a point is a large record, and
    // moving them all whenever the list grows cost more than the count.
    r->points.reserve(size_t(db::Scalar(db, QStringLiteral("SELECT count(*) FROM Points WHERE Route = ?"), {routeCode}).toLongLong()));
    while (q.next()) {
        RoutePointReport p;
        p.number = rows.pointNumber();
        p.punkt = q.integer(rows.punkt);
        p.id = q.text(rows.id);
        if (part != RoutePart::NavComputer) {
            p.type = q.text(rows.type);
            p.lat = q.text(rows.lat);
            p.lon = q.text(rows.lon);
        }
        if (all) {
            p.name = q.text(rows.name);
            p.freq = q.text(rows.freq);
        }
        p.fhms = q.integer(rows.fhms) != 0;
        rows.readValues(RowReader(q, [&p] { return QStringLiteral("Route point %1 (%2)").arg(p.number).arg(p.id); }), p,
                        Keep::All, all ? Keep::All : Keep::None);
        // Null pieces count as empty, as the old engine's concatenation did,
        // so a point without a beacon still yields its two blanks.
        if (all) {
            if (p.ownBeacon) {
                p.bFreqs = p.ownBeacon->channel ? QString::number(*p.ownBeacon->channel)
                                                : StoredNumberText(p.ownBeacon->freq);
                p.rsbnKorr = p.ownBeacon->id + u' ' + p.ownBeacon->name + u' ' + p.bFreqs;
            } else {
                p.rsbnKorr = QStringLiteral("  ");
            }
        }
        r->points.push_back(std::move(p));
    }
    return r;
}

std::optional<RouteReport> ReadRoutePoints(const QSqlDatabase& db, qint64 routeCode, const RoutePointReader& point,
                                           qint64* count)
{
    *count = 0;
    std::optional<RouteReport> r = ReadRouteRow(db, routeCode, false);
    if (!r)
        return r;
    PointRows rows(db, routeCode);
    db::DirectQuery& q = rows.q;
    // One record refilled row by row: its numbers only, so no text is made.
    RoutePointReport values;
    const RowView view(rows, values);
    while (q.next()) {
        values.number = rows.pointNumber();
        values.punkt = q.integer(rows.punkt);
        values.fhms = q.integer(rows.fhms) != 0;
        const RowReader reader(q, [&] { return QStringLiteral("Route point %1 (%2)").arg(values.number).arg(q.text(rows.id)); });
        rows.readValues(reader, values, Keep::Numbers, Keep::None);
        point(*r, view);
        ++*count;
    }
    return r;
}

}  // namespace arvel::nav

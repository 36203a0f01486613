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
class RowReader
{
public:
    RowReader(const db::DirectQuery& q, std::function<QString()> row) : m_q(q), m_row(std::move(row)) {}

    std::optional<double> number(const Field& f) const
    {
        // Numbers stored as numbers, nearly all of them, need no QVariant.
        if (const std::optional<double> stored = m_q.storedNumber(f.column);
            stored && std::isfinite(*stored) && std::fabs(*stored) <= kMaxReportNumber)
            return stored;
        const QVariant v = m_q.value(f.column);
        if (v.isNull())
            return std::nullopt;
        const std::optional<double> d = ReadStoredNumber(v);
        if (!d || std::fabs(*d) > kMaxReportNumber)
            refuse(f.name, v);
        return d;
    }

    std::optional<qint64> integer(const Field& f) const
    {
        const QVariant v = m_q.value(f.column);
        if (v.isNull())
            return std::nullopt;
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
    std::function<QString()> m_row;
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

std::optional<ReportBeacon> BeaconOf(const db::DirectQuery& q, const BeaconFields& f, RoutePart part)
{
    if (q.isNull(f.code))
        return std::nullopt;
    ReportBeacon b;
    const RowReader row(q, [&q, &f] { return QStringLiteral("Beacon %1").arg(q.text(f.id)); });
    if (part == RoutePart::FlightPlan) {
        // Checked as for a whole report; a flight plan writes none of it.
        row.number(f.freq);
        row.integer(f.channel);
        row.number(f.angle);
        return std::nullopt;
    }
    b.id = q.text(f.id);
    b.name = q.text(f.name);
    b.fvor = q.integer(f.fvor) != 0;
    b.freq = row.number(f.freq);
    b.channel = row.integer(f.channel);
    b.angle = row.number(f.angle);
    return b;
}

}  // namespace

QString StoredNumberText(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 15) : QString();
}

std::optional<RouteReport> ReadRouteReport(const QSqlDatabase& db, qint64 routeCode, RoutePart part)
{
    const bool all = part == RoutePart::All;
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

    db::DirectQuery q(db, QString::fromLatin1(kRouteReportPointsSql), {routeCode});
    const int pCode = q.column(u"PCode"), punkt = q.column(u"Punkt"), id = q.column(u"ID"), name = q.column(u"Name"),
              type = q.column(u"Type"), freq = q.column(u"Freq"), lat = q.column(u"LAT"), lon = q.column(u"LON"),
              fhms = q.column(u"FHMS");
    const Field number = Column(q, u"Number"), ms = Column(q, u"MS"), h = Column(q, u"H"), atis = Column(q, u"ATIS"),
                hPer = Column(q, u"H_PER"), flPer = Column(q, u"FL_PER"), ozmpuV = Column(q, u"OZMPU_V"),
                ozmpuP = Column(q, u"OZMPU_P"), s = Column(q, u"S"), lur = Column(q, u"LUR"), sp = Column(q, u"Sp"),
                pV = Column(q, u"P_V"), pP = Column(q, u"P_P"), mpu = Column(q, u"MPU"), ipu = Column(q, u"IPU"),
                rsbn = Column(q, u"RSBN"), sm = Column(q, u"Sm"), zm = Column(q, u"Zm"), ukm = Column(q, u"UKm"),
                am = Column(q, u"Am"), dm = Column(q, u"Dm");
    const BeaconFields legBeacon(q, QStringLiteral("B")), ownBeacon(q, QStringLiteral("O"));
    // Counted first (along the route's index): a point is a large record, and
    // moving them all whenever the list grows cost more than the count.
    r.points.reserve(size_t(db::Scalar(db, QStringLiteral("SELECT count(*) FROM Points WHERE Route = ?"), {routeCode}).toLongLong()));
    while (q.next()) {
        RoutePointReport p;
        {
            const qint64 code = q.integer(pCode);
            const RowReader row(q, [code] { return QStringLiteral("Route point (row %1)").arg(code); });
            // A text Number would sort after every number and move its point to the end.
            const std::optional<qint64> n = row.integer(number);
            if (!n)
                row.refuse(number.name, QVariant());
            p.number = *n;
        }
        p.punkt = q.integer(punkt);
        p.id = q.text(id);
        const RowReader point(q, [&p] { return QStringLiteral("Route point %1 (%2)").arg(p.number).arg(p.id); });
        p.type = q.text(type);
        if (all) {
            p.name = q.text(name);
            p.freq = q.text(freq);
        }
        p.lat = q.text(lat);
        p.lon = q.text(lon);
        p.ms = point.number(ms);
        p.fhms = q.integer(fhms) != 0;
        p.h = point.number(h);
        p.atis = point.number(atis);
        p.hPer = point.integer(hPer);
        p.flPer = point.integer(flPer);
        p.ozmpuV = point.number(ozmpuV);
        p.ozmpuP = point.number(ozmpuP);
        p.s = point.number(s);
        p.lur = point.number(lur);
        p.sp = point.number(sp);
        p.pV = point.number(pV);
        p.pP = point.number(pP);
        p.mpu = point.number(mpu);
        p.ipu = point.number(ipu);
        p.rsbn = point.integer(rsbn);
        p.sm = point.number(sm);
        p.zm = point.number(zm);
        p.ukm = point.number(ukm);
        p.am = point.number(am);
        p.dm = point.number(dm);
        p.beacon = BeaconOf(q, legBeacon, part);
        p.ownBeacon = BeaconOf(q, ownBeacon, part);
        // Null pieces count as empty, as the old engine's concatenation did,
        // so a point without a beacon still yields its two blanks.
        if (p.ownBeacon) {
            p.bFreqs = p.ownBeacon->channel ? QString::number(*p.ownBeacon->channel)
                                            : StoredNumberText(p.ownBeacon->freq);
            p.rsbnKorr = p.ownBeacon->id + u' ' + p.ownBeacon->name + u' ' + p.bFreqs;
        } else if (all) {
            p.rsbnKorr = QStringLiteral("  ");
        }
        r.points.push_back(std::move(p));
    }
    return r;
}

}  // namespace arvel::nav

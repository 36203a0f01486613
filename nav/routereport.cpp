#include "nav/routereport.h"

#include "db/sql.h"
#include "nav/coords.h"

#include <cmath>

namespace arvel::nav {
namespace {

constexpr double kFeetPerMetre = 3.280839895;

// Reads the values of one row, naming the row in what it refuses.
class RowReader
{
public:
    RowReader(const db::Query& q, QString row) : m_q(q), m_row(std::move(row)) {}

    std::optional<double> number(const QString& field, const QString& shown = {}) const
    {
        const QVariant v = m_q.value(field);
        if (v.isNull())
            return std::nullopt;
        const std::optional<double> d = ReadStoredNumber(v);
        if (!d || std::fabs(*d) > kMaxReportNumber)
            refuse(shown.isEmpty() ? field : shown, v);
        return d;
    }

    std::optional<qint64> integer(const QString& field, const QString& shown = {}) const
    {
        const QVariant v = m_q.value(field);
        if (v.isNull())
            return std::nullopt;
        const std::optional<double> d = ReadStoredNumber(v);
        if (!d || std::fabs(*d) > kMaxReportNumber || *d != std::trunc(*d))
            refuse(shown.isEmpty() ? field : shown, v);
        return qint64(*d);
    }

    QString text(const QString& field) const { return m_q.text(field); }
    bool boolean(const QString& field) const { return m_q.boolean(field); }
    bool isNull(const QString& field) const { return m_q.isNull(field); }

    [[noreturn]] void refuse(const QString& field, const QVariant& v) const
    {
        throw StoredValueError(QStringLiteral("%1: the %2 '%3' cannot be read").arg(m_row, field, v.toString()));
    }

private:
    const db::Query& m_q;
    QString m_row;
};

std::optional<ReportBeacon> BeaconOf(const db::Query& q, const QString& prefix)
{
    if (q.isNull(prefix + QStringLiteral("Code")))
        return std::nullopt;
    const RowReader row(q, QStringLiteral("Beacon %1").arg(q.text(prefix + QStringLiteral("ID"))));
    ReportBeacon b;
    b.id = q.text(prefix + QStringLiteral("ID"));
    b.name = q.text(prefix + QStringLiteral("Name"));
    b.fvor = q.boolean(prefix + QStringLiteral("FVOR"));
    b.freq = row.number(prefix + QStringLiteral("Freq"), QStringLiteral("Freq"));
    b.channel = row.integer(prefix + QStringLiteral("Channel"), QStringLiteral("Channel"));
    b.angle = row.number(prefix + QStringLiteral("Angle"), QStringLiteral("Angle"));
    return b;
}

}  // namespace

QString StoredNumberText(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 15) : QString();
}

std::optional<RouteReport> ReadRouteReport(const QSqlDatabase& db, qint64 routeCode)
{
    db::Query route(db, QStringLiteral("SELECT Code, Name, AP_V, AP_P, Dep_ID, Dest_ID, S, Vilka, FL, FCalc FROM Routes WHERE Code = ?"));
    route.bind(routeCode).exec();
    if (!route.next())
        return std::nullopt;
    const RowReader row(route, QStringLiteral("Route %1").arg(routeCode));
    RouteReport r;
    r.code = routeCode;
    r.name = route.text(QStringLiteral("Name"));
    r.apV = route.text(QStringLiteral("AP_V"));
    r.apP = route.text(QStringLiteral("AP_P"));
    r.depID = route.text(QStringLiteral("Dep_ID"));
    r.destID = route.text(QStringLiteral("Dest_ID"));
    r.s = row.number(QStringLiteral("S"));
    r.vilka = row.number(QStringLiteral("Vilka"));
    r.fl = row.integer(QStringLiteral("FL"));
    // The flight plan writes FL in feet, which its reader takes as a 32-bit number.
    if (r.fl && std::fabs(double(*r.fl) * kFeetPerMetre) > 2147483647.0)
        row.refuse(QStringLiteral("FL"), route.value(QStringLiteral("FL")));
    r.calculated = route.boolean(QStringLiteral("FCalc"));

    // The leg's beacon (B) and the point's own beacon (O) are both optional.
    db::Query q(db, QStringLiteral(
        "SELECT p.Code AS PCode, p.Number, p.Punkt, k.ID, k.Name, k.Type, k.Freq, k.LAT, k.LON, k.MS, k.FHMS, k.H, k.ATIS, "
        "k.H_PER, k.FL_PER, p.OZMPU_V, p.OZMPU_P, p.S, p.LUR, p.Sp, p.P_V, p.P_P, p.MPU, p.IPU, p.RSBN, "
        "p.Sm, p.Zm, p.UKm, p.Am, p.Dm, "
        "b.Code AS BCode, b.ID AS BID, b.Name AS BName, b.FVOR AS BFVOR, b.Freq AS BFreq, "
        "b.Channel AS BChannel, b.Angle AS BAngle, "
        "o.Code AS OCode, o.ID AS OID, o.Name AS OName, o.FVOR AS OFVOR, o.Freq AS OFreq, "
        "o.Channel AS OChannel, o.Angle AS OAngle "
        "FROM Points p JOIN Punkts k ON p.Punkt = k.Code "
        "LEFT JOIN RSBN b ON p.RSBN = b.Code "
        "LEFT JOIN RSBN o ON k.RSBN = o.Code "
        "WHERE p.Route = ? ORDER BY p.Number"));
    q.bind(routeCode).exec();
    while (q.next()) {
        const RowReader number(q, QStringLiteral("Route point (row %1)").arg(q.integer(QStringLiteral("PCode"))));
        RoutePointReport p;
        // A text Number would sort after every number and move its point to the end.
        const std::optional<qint64> n = number.integer(QStringLiteral("Number"));
        if (!n)
            number.refuse(QStringLiteral("Number"), QVariant());
        p.number = *n;
        p.punkt = q.integer(QStringLiteral("Punkt"));
        p.id = q.text(QStringLiteral("ID"));
        const RowReader point(q, QStringLiteral("Route point %1 (%2)").arg(p.number).arg(p.id));
        p.name = q.text(QStringLiteral("Name"));
        p.type = q.text(QStringLiteral("Type"));
        p.freq = q.text(QStringLiteral("Freq"));
        p.lat = q.text(QStringLiteral("LAT"));
        p.lon = q.text(QStringLiteral("LON"));
        p.ms = point.number(QStringLiteral("MS"));
        p.fhms = q.boolean(QStringLiteral("FHMS"));
        p.h = point.number(QStringLiteral("H"));
        p.atis = point.number(QStringLiteral("ATIS"));
        p.hPer = point.integer(QStringLiteral("H_PER"));
        p.flPer = point.integer(QStringLiteral("FL_PER"));
        p.ozmpuV = point.number(QStringLiteral("OZMPU_V"));
        p.ozmpuP = point.number(QStringLiteral("OZMPU_P"));
        p.s = point.number(QStringLiteral("S"));
        p.lur = point.number(QStringLiteral("LUR"));
        p.sp = point.number(QStringLiteral("Sp"));
        p.pV = point.number(QStringLiteral("P_V"));
        p.pP = point.number(QStringLiteral("P_P"));
        p.mpu = point.number(QStringLiteral("MPU"));
        p.ipu = point.number(QStringLiteral("IPU"));
        p.rsbn = point.integer(QStringLiteral("RSBN"));
        p.sm = point.number(QStringLiteral("Sm"));
        p.zm = point.number(QStringLiteral("Zm"));
        p.ukm = point.number(QStringLiteral("UKm"));
        p.am = point.number(QStringLiteral("Am"));
        p.dm = point.number(QStringLiteral("Dm"));
        p.beacon = BeaconOf(q, QStringLiteral("B"));
        p.ownBeacon = BeaconOf(q, QStringLiteral("O"));
        // Null pieces count as empty, as the old engine's concatenation did,
        // so a point without a beacon still yields its two blanks.
        if (p.ownBeacon) {
            p.bFreqs = p.ownBeacon->channel ? QString::number(*p.ownBeacon->channel)
                                            : StoredNumberText(p.ownBeacon->freq);
            p.rsbnKorr = p.ownBeacon->id + u' ' + p.ownBeacon->name + u' ' + p.bFreqs;
        } else {
            p.rsbnKorr = QStringLiteral("  ");
        }
        r.points.push_back(std::move(p));
    }
    return r;
}

}  // namespace arvel::nav

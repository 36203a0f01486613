#include "nav/routereport.h"

#include "db/sql.h"

namespace arvel::nav {
namespace {

std::optional<qint64> OptInteger(const db::Query& q, const QString& field)
{
    const QVariant v = q.value(field);
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<ReportBeacon> BeaconOf(const db::Query& q, const QString& prefix)
{
    if (q.isNull(prefix + QStringLiteral("Code")))
        return std::nullopt;
    ReportBeacon b;
    b.id = q.text(prefix + QStringLiteral("ID"));
    b.name = q.text(prefix + QStringLiteral("Name"));
    b.fvor = q.boolean(prefix + QStringLiteral("FVOR"));
    b.freq = q.optNumber(prefix + QStringLiteral("Freq"));
    b.channel = OptInteger(q, prefix + QStringLiteral("Channel"));
    b.angle = q.optNumber(prefix + QStringLiteral("Angle"));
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
    RouteReport r;
    r.code = routeCode;
    r.name = route.text(QStringLiteral("Name"));
    r.apV = route.text(QStringLiteral("AP_V"));
    r.apP = route.text(QStringLiteral("AP_P"));
    r.depID = route.text(QStringLiteral("Dep_ID"));
    r.destID = route.text(QStringLiteral("Dest_ID"));
    r.s = route.optNumber(QStringLiteral("S"));
    r.vilka = route.optNumber(QStringLiteral("Vilka"));
    r.fl = OptInteger(route, QStringLiteral("FL"));
    r.calculated = route.boolean(QStringLiteral("FCalc"));

    // The leg's beacon (B) and the point's own beacon (O) are both optional.
    db::Query q(db, QStringLiteral(
        "SELECT p.Number, p.Punkt, k.ID, k.Name, k.Type, k.Freq, k.LAT, k.LON, k.MS, k.FHMS, k.H, k.ATIS, "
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
        RoutePointReport p;
        p.number = q.integer(QStringLiteral("Number"));
        p.punkt = q.integer(QStringLiteral("Punkt"));
        p.id = q.text(QStringLiteral("ID"));
        p.name = q.text(QStringLiteral("Name"));
        p.type = q.text(QStringLiteral("Type"));
        p.freq = q.text(QStringLiteral("Freq"));
        p.lat = q.text(QStringLiteral("LAT"));
        p.lon = q.text(QStringLiteral("LON"));
        p.ms = q.optNumber(QStringLiteral("MS"));
        p.fhms = q.boolean(QStringLiteral("FHMS"));
        p.h = q.optNumber(QStringLiteral("H"));
        p.atis = q.optNumber(QStringLiteral("ATIS"));
        p.hPer = OptInteger(q, QStringLiteral("H_PER"));
        p.flPer = OptInteger(q, QStringLiteral("FL_PER"));
        p.ozmpuV = q.optNumber(QStringLiteral("OZMPU_V"));
        p.ozmpuP = q.optNumber(QStringLiteral("OZMPU_P"));
        p.s = q.optNumber(QStringLiteral("S"));
        p.lur = q.optNumber(QStringLiteral("LUR"));
        p.sp = q.optNumber(QStringLiteral("Sp"));
        p.pV = q.optNumber(QStringLiteral("P_V"));
        p.pP = q.optNumber(QStringLiteral("P_P"));
        p.mpu = q.optNumber(QStringLiteral("MPU"));
        p.ipu = q.optNumber(QStringLiteral("IPU"));
        p.rsbn = OptInteger(q, QStringLiteral("RSBN"));
        p.sm = q.optNumber(QStringLiteral("Sm"));
        p.zm = q.optNumber(QStringLiteral("Zm"));
        p.ukm = q.optNumber(QStringLiteral("UKm"));
        p.am = q.optNumber(QStringLiteral("Am"));
        p.dm = q.optNumber(QStringLiteral("Dm"));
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

#include "nav/routecalc.h"

#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"
#include "nav/routequeries.h"
#include "nav/sphere.h"

#include <QVariant>

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

namespace arvel::nav {
namespace {

// One row of the reading query: a route point with its geographic point and
// beacon, kept as read. Texts and numbers are converted only when a leg needs
// them, so an unreadable value is reported with the point or beacon it
// belongs to.
struct RoutePointRow
{
    qint64 code = 0;  // Points.Code
    qint64 number = 0;
    QVariant numberValue;  // as stored, to refuse a Number that is no whole number
    bool hasPunkt = false;
    std::optional<Position> position;  // none when the stored texts cannot be read
    QVariant ms;
    bool hasBeacon = false;
    std::optional<Position> beaconPosition;
    QVariant beaconAngle;
    // The texts that name the point and its beacon, read only for a row with
    // a value that cannot be used: its message shows them.
    QString id, lat, lon;
    QString beaconId, beaconLat, beaconLon;
};

// A value of the route that cannot be used; text() is shown to the user.
class UnreadableValue
{
public:
    explicit UnreadableValue(QString text) : m_text(std::move(text)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct Beacon
{
    Position position;
    double angle = 0;  // degrees
};

struct BeaconValues
{
    double sm, zm, ukm, am, dm;
};

// The stored values of one leg, each rounded once.
struct LegValues
{
    double ipu, mpu, s, sp, pV, pP, ozmpuV, ozmpuP;
    std::optional<BeaconValues> beacon;
    std::optional<int> lur;  // turn anticipation at the leg's end; none for the last leg
};

// r(x): tenths, halves to even. Adding 0.0 turns a negative zero into zero so
// that no "-0" is stored or shown.
double R(double x)
{
    return RoundTenth(x) + 0.0;
}

std::deque<RoutePointRow> ReadRoutePoints(const QSqlDatabase& db, qint64 routeCode)
{
    // From Routes, so that a route without points still gives one row (of Nulls)
    // and is refused for having fewer than two points.
    db::DirectQuery q(db, QString::fromLatin1(kRouteCalculationSql), {routeCode});
    // By position, in the SELECT's order: a route of many thousand points
    // reads twelve values a row.
    enum Column { PointCode, Number, PunktCode, ID, LAT, LON, MS, BeaconCode, BeaconID, BeaconLAT, BeaconLON, Angle };
    // A deque: a long route's rows are never moved as it grows.
    std::deque<RoutePointRow> rows;
    while (q.next()) {
        RoutePointRow& row = rows.emplace_back();
        row.numberValue = q.value(Number);
        row.code = q.integer(PointCode);
        row.number = row.numberValue.toLongLong();
        row.hasPunkt = !q.isNull(PunktCode);
        row.position = ReadStoredPosition(q, LAT, LON);
        row.ms = q.value(MS);
        // A beacon reference of 0, Null or to a deleted beacon finds no RSBN row.
        row.hasBeacon = !q.isNull(BeaconCode);
        if (row.hasBeacon) {
            row.beaconPosition = ReadStoredPosition(q, BeaconLAT, BeaconLON);
            row.beaconAngle = q.value(Angle);
        }
        const bool usable = row.position && ReadStoredAngle(row.ms)
                            && (!row.hasBeacon
                                || (row.beaconPosition && (row.beaconAngle.isNull() || ReadStoredAngle(row.beaconAngle))));
        if (!usable) {
            row.id = q.text(ID);
            row.lat = q.text(LAT);
            row.lon = q.text(LON);
            if (row.hasBeacon) {
                row.beaconId = q.text(BeaconID);
                row.beaconLat = q.text(BeaconLAT);
                row.beaconLon = q.text(BeaconLON);
            }
        }
    }
    return rows;
}

QString Described(const QString& kind, const QString& id, const QString& lat, const QString& lon)
{
    return QStringLiteral("%1 %2 (%3 %4): ").arg(kind, id, lat, lon);
}

QString PointDescribed(const RoutePointRow& row)
{
    return Described(QStringLiteral("Point"), row.id, row.lat, row.lon);
}

QString BeaconDescribed(const RoutePointRow& row)
{
    return Described(QStringLiteral("Beacon"), row.beaconId, row.beaconLat, row.beaconLon);
}

// `what` names the value's owner in the message; made only for a refusal.
template<typename What>
double ReadAngle(const What& what, const QString& name, const QVariant& value)
{
    const std::optional<double> v = ReadStoredAngle(value);
    if (!v)
        throw UnreadableValue(what() + QStringLiteral("the %1 '%2' cannot be read").arg(name, value.toString()));
    return *v;
}

void RequirePunkt(const RoutePointRow& row)
{
    if (!row.hasPunkt)
        throw UnreadableValue(QStringLiteral("Route point %1 refers to a point that does not exist").arg(row.number));
}

Position PointPosition(const RoutePointRow& row)
{
    RequirePunkt(row);
    if (!row.position)
        throw UnreadableValue(PointDescribed(row) + QStringLiteral("the coordinates cannot be read"));
    return *row.position;
}

double PointDeclination(const RoutePointRow& row)
{
    RequirePunkt(row);
    if (row.ms.isNull())
        throw UnreadableValue(QStringLiteral("Point %1 (%2 %3) has no magnetic declination").arg(row.id, row.lat, row.lon));
    return ReadAngle([&] { return PointDescribed(row); }, QStringLiteral("magnetic declination"), row.ms);
}

std::optional<Beacon> PointBeacon(const RoutePointRow& row)
{
    if (!row.hasBeacon)
        return std::nullopt;
    const auto what = [&] { return BeaconDescribed(row); };
    // A beacon without an angle counts as 0, as the beacon editor writes for RSBN stations.
    const double angle = row.beaconAngle.isNull() ? 0.0 : ReadAngle(what, QStringLiteral("angle"), row.beaconAngle);
    if (!row.beaconPosition)
        throw UnreadableValue(what() + QStringLiteral("the coordinates cannot be read"));
    return Beacon{*row.beaconPosition, angle};
}

// The beacon seen from the leg's end point pk1, in the frame of the leg's track
// i (true, at the leg's start pk). The track is carried to the beacon's meridian
// by the convergence between beacon and start point, and the beacon's bearing
// from the end point to the same meridian by the convergence between beacon and
// end point; their difference θ is the beacon's angle off the track.
BeaconValues ComputeBeacon(const Beacon& b, Position pk, Position pk1, double i)
{
    const double trackAtBeacon = i + MeridianConvergence(b.position, pk);
    const double dn = GreatCircleDistance(b.position, pk1);
    const double theta =
        NormalizeAngleOnce(TrueCourse(pk1, b.position) - trackAtBeacon + MeridianConvergence(b.position, pk1)) * kDegToRad;
    return {
        R(dn * std::cos(theta)),
        R(dn * std::sin(theta)),
        R(trackAtBeacon - b.angle),  // not brought into 0..360
        R(TrueCourse(b.position, pk1)),
        R(GreatCircleDistance(pk1, b.position)),
    };
}

// v: the unrounded correction to the departure meridian; fork: the unrounded
// fork. The orthodromic tracks are rounded before they are brought into 0..360;
// the +360 step is snapped back onto the tenth so that the stored value is the
// same number the rounding alone would give.
LegValues ComputeLeg(Position pk, Position pk1, double msk, double v, double fork, double distanceSoFar, double d,
                     const std::optional<Beacon>& beacon)
{
    const double i = NormalizeAngleOnce(TrueCourse(pk, pk1));
    const double m = NormalizeAngleOnce(AngleDifference(msk, i));
    LegValues leg;
    leg.ipu = R(i);
    leg.mpu = R(m);
    leg.s = 0.0 - R(d);
    leg.sp = R(distanceSoFar);
    leg.pV = R(v);
    leg.pP = R(v - fork);
    leg.ozmpuV = R(NormalizeAngle(R(m - v)));
    leg.ozmpuP = R(NormalizeAngle(R(m - (v - fork))));
    if (beacon)
        leg.beacon = ComputeBeacon(*beacon, pk, pk1, i);
    return leg;
}

// The leg's UPDATE values in the statement's order.
std::array<db::BoundNumber, 15> LegUpdateValues(const LegValues& leg, qint64 pointCode)
{
    const std::optional<BeaconValues>& b = leg.beacon;
    return {leg.ipu, leg.mpu, leg.s, leg.sp, leg.pV, leg.pP, leg.ozmpuV, leg.ozmpuP,
            b ? db::BoundNumber(b->sm) : db::BoundNumber(), b ? db::BoundNumber(b->zm) : db::BoundNumber(),
            b ? db::BoundNumber(b->ukm) : db::BoundNumber(), b ? db::BoundNumber(b->am) : db::BoundNumber(),
            b ? db::BoundNumber(b->dm) : db::BoundNumber(),
            leg.lur ? db::BoundNumber(double(*leg.lur)) : db::BoundNumber(), pointCode};
}

QString Bracketed(const Phrase& phrase, const char* name)
{
    return Tr(phrase) + QStringLiteral(" [") + QLatin1String(name) + u']';
}

QString VanishedText(const RoutePointRow& row)
{
    return QStringLiteral("Route point %1 was deleted during the calculation").arg(row.number);
}

}  // namespace

QString CalculationCompleteText(double roundedDistanceKm, double roundedForkDeg)
{
    const QString crlf = QStringLiteral("\r\n");
    return Tr(phrase::CalculationIsComplete) + crlf + crlf + Tr(language::Distance) + QStringLiteral(" = ")
        + ShortNumberText(roundedDistanceKm) + u' ' + Tr(language::km) + crlf + Tr(language::Fork)
        + QStringLiteral(" = ") + ShortNumberText(roundedForkDeg) + u' ' + Tr(language::gr);
}

int TurnAnticipation(double ozmpuVOfLeg, double ozmpuPOfNextLeg)
{
    // The stored tracks are tenths: counting whole tenths keeps an exact half
    // (a turn of 40.5) a half, which the difference of two doubles need not be.
    const long long tenths = std::llabs(std::llround(ozmpuVOfLeg * 10.0) - std::llround(ozmpuPOfNextLeg * 10.0));
    long long h = tenths / 10;
    const long long rest = tenths % 10;
    if (rest > 5 || (rest == 5 && h % 2 != 0))
        ++h;
    if (h > 180)
        h = std::llabs(h - 360);
    if (h <= 40)
        return 5;
    if (h <= 70)
        return 10;
    return 15;
}

bool CalculateRoute(qint64 routeCode, const RouteCalculationContext& context)
{
    QObject* const errorOwner = context.errorOwner ? context.errorOwner : context.owner;
    const QSqlDatabase db = db::Connection();

    std::deque<RoutePointRow> rows;
    try {
        rows = ReadRoutePoints(db, routeCode);
    } catch (const db::SqlError&) {
        ShowError(errorOwner, Bracketed(phrase::ErrorQueryOpen, "QPoints"));
        return false;
    }
    if (rows.size() < 2) {
        ShowError(errorOwner, Tr(phrase::RouteMustContainNotLessTwoPoints) + u'!');
        return false;
    }
    // The points are read in Number order: a Number that is no whole number
    // (a text sorts after every number) would calculate the route in another
    // order than the one the user built.
    for (const RoutePointRow& row : rows) {
        const std::optional<double> number = ReadStoredNumber(row.numberValue);
        if (!number || *number != std::trunc(*number)) {
            ShowError(errorOwner, QStringLiteral("Route point (row %1): the Number '%2' cannot be read")
                                      .arg(row.code)
                                      .arg(row.numberValue.toString()));
            return false;
        }
    }
    const qsizetype n = qsizetype(rows.size());

    // Every value is computed before the first write: an unreadable value
    // stops the calculation with nothing written.
    std::vector<LegValues> legs;
    legs.reserve(size_t(n - 1));
    double total = 0;  // unrounded sum of the leg lengths
    double fork = 0;
    try {
        const Position p1 = PointPosition(rows.front());
        const double ms1 = PointDeclination(rows.front());
        fork = MeridianCorrection(PointPosition(rows.back()), p1, PointDeclination(rows.back()), ms1);

        if (context.setMaximum)
            context.setMaximum(int(n - 1));
        for (qsizetype k = 0; k + 1 < n; ++k) {
            RoutePointRow& row = rows[size_t(k)];
            const Position pk = PointPosition(row);
            const double msk = PointDeclination(row);
            const std::optional<Beacon> beacon = PointBeacon(row);
            const Position pk1 = PointPosition(rows[size_t(k + 1)]);

            const double d = GreatCircleDistance(pk1, pk);
            const double v = MeridianCorrection(pk, p1, msk, ms1);
            legs.push_back(ComputeLeg(pk, pk1, msk, v, fork, total, d, beacon));
            total += d;
        }
    } catch (const CoordinateError& e) {
        ShowError(errorOwner, e.message());
        return false;
    } catch (const UnreadableValue& e) {
        ShowError(errorOwner, e.text());
        return false;
    }
    // The turn at the end of leg k compares its departure-referred track with
    // the destination-referred track of leg k + 1; the last leg has none.
    for (size_t k = 0; k + 1 < legs.size(); ++k)
        legs[k].lur = TurnAnticipation(legs[k].ozmpuV, legs[k + 1].ozmpuP);

    const double distance = R(total);
    const double roundedFork = R(fork);

    // One transaction for the whole calculation: a failure or a kill at any
    // point leaves every row of the route as it was before, never a route
    // half rewritten. Each statement is prepared once.
    std::optional<db::RepeatedTransaction> transaction;
    std::optional<db::RepeatedStatement> legUpdate;
    std::optional<db::RepeatedStatement> lastUpdate;
    std::optional<db::RepeatedStatement> routeUpdate;
    try {
        transaction.emplace(db);
        legUpdate.emplace(db, QStringLiteral("UPDATE Points SET IPU = ?, MPU = ?, S = ?, Sp = ?, P_V = ?, P_P = ?, "
                                             "OZMPU_V = ?, OZMPU_P = ?, Sm = ?, Zm = ?, UKm = ?, Am = ?, Dm = ?, "
                                             "LUR = ? WHERE Code = ?"));
        lastUpdate.emplace(db, QStringLiteral("UPDATE Points SET IPU = NULL, MPU = NULL, S = NULL, Sp = ?, "
                                              "P_V = NULL, P_P = NULL, OZMPU_V = NULL, OZMPU_P = NULL, Sm = NULL, "
                                              "Zm = NULL, UKm = NULL, Am = NULL, Dm = NULL WHERE Code = ?"));
        // Keyed on the route's code; the window showing the route list re-queries it.
        routeUpdate.emplace(db, QStringLiteral("UPDATE Routes SET S = ?, Vilka = ?, FCalc = TRUE WHERE Code = ?"));
    } catch (const db::SqlError&) {
        ShowError(errorOwner, Bracketed(phrase::ErrorTableOpen, "Points"));
        return false;
    }

    const char* failedTable = "Points";
    try {
        transaction->begin();
        for (qsizetype k = 0; k + 1 < n; ++k) {
            if (legUpdate->run(LegUpdateValues(legs[size_t(k)], rows[size_t(k)].code)) == 0) {
                transaction->rollback();
                ShowError(errorOwner, VanishedText(rows[size_t(k)]));
                return false;
            }
            if (context.setPosition)
                context.setPosition(int(k + 1));
        }
        if (lastUpdate->run({distance, rows.back().code}) == 0) {
            transaction->rollback();
            ShowError(errorOwner, VanishedText(rows.back()));
            return false;
        }
        failedTable = "Routes";
        if (routeUpdate->run({distance, roundedFork, routeCode}) == 0) {
            transaction->rollback();
            ShowError(errorOwner, QStringLiteral("Route %1 no longer exists").arg(routeCode));
            return false;
        }
        transaction->commit();
    } catch (const db::SqlError& e) {
        transaction->rollback();
        ShowError(errorOwner, db::WithCause(Bracketed(phrase::ErrorSavingRecord, failedTable), e));
        return false;
    }

    ShowInformation(context.owner, CalculationCompleteText(distance, roundedFork));
    return true;
}

bool SetRouteNotCalculated(qint64 routeCode, QObject* owner)
{
    try {
        db::Exec(db::Connection(), QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code = %1").arg(routeCode));
    } catch (const db::SqlError& e) {
        ShowError(owner, db::WithCause(Bracketed(phrase::ErrorSavingRecord, "Routes"), e));
        return false;
    }
    return true;
}

bool MarkRoutesThroughPointNotCalculated(qint64 punktCode, QObject* owner)
{
    try {
        db::Exec(db::Connection(),
                 QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code IN (SELECT Route FROM Points WHERE Punkt = %1)")
                     .arg(punktCode));
    } catch (const db::SqlError& e) {
        ShowError(owner, db::WithCause(Bracketed(phrase::ErrorSavingRecord, "Routes"), e));
        return false;
    }
    return true;
}

}  // namespace arvel::nav

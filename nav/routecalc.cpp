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
#include <memory>
#include <optional>
#include <vector>

namespace arvel::nav {
namespace {

// A row of the reading query as read, kept only for a row with a value that
// cannot be used as it stands: the checks then read it as strictly as ever
// and name the point or beacon in their message.
struct StoredRow
{
    QVariant numberValue;  // to refuse a Number that is no whole number
    bool hasPunkt = false;
    std::optional<Position> position;  // none when the stored texts cannot be read
    QVariant ms;
    std::optional<Position> beaconPosition;
    QVariant beaconAngle;
    QString id, lat, lon;
    QString beaconId, beaconLat, beaconLon;
};

// One row of the reading query: a route point with its geographic point and
// beacon. Nearly every row stores a whole Number, readable positions and
// angles as numbers: those are kept as values only, a few dozen bytes a
// row, so that a route of many thousand points stays in the processor's
// caches. Any other row keeps what it read in `stored`.
struct RoutePointRow
{
    qint64 code = 0;  // Points.Code
    qint64 number = 0;
    Position position;
    double ms = 0;
    bool hasBeacon = false;
    Position beaconPosition;
    double beaconAngle = 0;  // a Null angle counts as 0
    std::unique_ptr<StoredRow> stored;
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

// A stored angle that needs no further check: a number within a turn.
std::optional<double> PlainAngle(const db::DirectQuery& q, int column)
{
    const std::optional<double> v = q.storedNumber(column);
    if (v && std::isfinite(*v) && std::fabs(*v) <= 360.0)
        return v;
    return std::nullopt;
}

std::vector<RoutePointRow> ReadRoutePoints(const QSqlDatabase& db, qint64 routeCode)
{
    // From Routes, so that a route without points still gives one row (of Nulls)
    // and is refused for having fewer than two points.
    db::DirectQuery q(db, QString::fromLatin1(kRouteCalculationSql), {routeCode});
    // By position, in the SELECT's order: a route of many thousand points
    // reads twelve values a row.
    enum Column { PointCode, Number, PunktCode, ID, LAT, LON, MS, BeaconCode, BeaconID, BeaconLAT, BeaconLON, Angle };
    std::vector<RoutePointRow> rows;
    while (q.next()) {
        RoutePointRow& row = rows.emplace_back();
        row.code = q.integer(PointCode);
        // A beacon reference of 0, Null or to a deleted beacon finds no RSBN row.
        row.hasBeacon = !q.isNull(BeaconCode);
        bool plain = q.stored(Number) == db::DirectQuery::Stored::Integer && !q.isNull(PunktCode);
        if (plain) {
            row.number = q.integer(Number);
            const std::optional<Position> position = ReadStoredPosition(q, LAT, LON);
            const std::optional<double> ms = PlainAngle(q, MS);
            plain = position && ms;
            if (plain) {
                row.position = *position;
                row.ms = *ms;
            }
        }
        if (plain && row.hasBeacon) {
            const std::optional<Position> position = ReadStoredPosition(q, BeaconLAT, BeaconLON);
            const std::optional<double> angle = q.isNull(Angle) ? std::optional<double>(0.0) : PlainAngle(q, Angle);
            plain = position && angle;
            if (plain) {
                row.beaconPosition = *position;
                row.beaconAngle = *angle;
            }
        }
        if (plain)
            continue;
        auto stored = std::make_unique<StoredRow>();
        stored->numberValue = q.value(Number);
        row.number = stored->numberValue.toLongLong();
        stored->hasPunkt = !q.isNull(PunktCode);
        stored->position = ReadStoredPosition(q, LAT, LON);
        stored->ms = q.value(MS);
        stored->id = q.text(ID);
        stored->lat = q.text(LAT);
        stored->lon = q.text(LON);
        if (row.hasBeacon) {
            stored->beaconPosition = ReadStoredPosition(q, BeaconLAT, BeaconLON);
            stored->beaconAngle = q.value(Angle);
            stored->beaconId = q.text(BeaconID);
            stored->beaconLat = q.text(BeaconLAT);
            stored->beaconLon = q.text(BeaconLON);
        }
        row.stored = std::move(stored);
    }
    return rows;
}

QString Described(const QString& kind, const QString& id, const QString& lat, const QString& lon)
{
    return QStringLiteral("%1 %2 (%3 %4): ").arg(kind, id, lat, lon);
}

QString PointDescribed(const StoredRow& row)
{
    return Described(QStringLiteral("Point"), row.id, row.lat, row.lon);
}

QString BeaconDescribed(const StoredRow& row)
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

// The values of a plain row are returned as read; a row kept as stored is
// checked here, in the order its message would name them.
void RequirePunkt(const RoutePointRow& row)
{
    if (row.stored && !row.stored->hasPunkt)
        throw UnreadableValue(QStringLiteral("Route point %1 refers to a point that does not exist").arg(row.number));
}

Position PointPosition(const RoutePointRow& row)
{
    if (!row.stored)
        return row.position;
    RequirePunkt(row);
    const StoredRow& s = *row.stored;
    if (!s.position)
        throw UnreadableValue(PointDescribed(s) + QStringLiteral("the coordinates cannot be read"));
    return *s.position;
}

double PointDeclination(const RoutePointRow& row)
{
    if (!row.stored)
        return row.ms;
    RequirePunkt(row);
    const StoredRow& s = *row.stored;
    if (s.ms.isNull())
        throw UnreadableValue(QStringLiteral("Point %1 (%2 %3) has no magnetic declination").arg(s.id, s.lat, s.lon));
    return ReadAngle([&] { return PointDescribed(s); }, QStringLiteral("magnetic declination"), s.ms);
}

std::optional<Beacon> PointBeacon(const RoutePointRow& row)
{
    if (!row.hasBeacon)
        return std::nullopt;
    if (!row.stored)
        return Beacon{row.beaconPosition, row.beaconAngle};
    const StoredRow& s = *row.stored;
    const auto what = [&] { return BeaconDescribed(s); };
    // A beacon without an angle counts as 0, as the beacon editor writes for RSBN stations.
    const double angle = s.beaconAngle.isNull() ? 0.0 : ReadAngle(what, QStringLiteral("angle"), s.beaconAngle);
    if (!s.beaconPosition)
        throw UnreadableValue(what() + QStringLiteral("the coordinates cannot be read"));
    return Beacon{*s.beaconPosition, angle};
}

// The beacon seen from the leg's end point pk1, in the frame of the leg's track
// i (true, at the leg's start pk). The track is carried to the beacon's meridian
// by the convergence between beacon and start point, and the beacon's bearing
// from the end point to the same meridian by the convergence between beacon and
// end point; their difference θ is the beacon's angle off the track.
BeaconValues ComputeBeacon(const Beacon& b, const SpherePoint& pk, const SpherePoint& pk1, double i)
{
    const SpherePoint beacon(b.position);
    const double trackAtBeacon = i + Courses(beacon, pk).convergence;
    const double dn = GreatCircleDistance(beacon, pk1);
    // The bearings both ways between beacon and end point, and the
    // convergence of their meridians, from one pair of courses.
    const CoursesBetween toEnd = Courses(beacon, pk1);
    const double theta = NormalizeAngleOnce(toEnd.qToP - trackAtBeacon + toEnd.convergence) * kDegToRad;
    return {
        R(dn * std::cos(theta)),
        R(dn * std::sin(theta)),
        R(trackAtBeacon - b.angle),  // not brought into 0..360
        R(toEnd.pToQ),
        R(GreatCircleDistance(pk1, beacon)),
    };
}

// v: the unrounded correction to the departure meridian; fork: the unrounded
// fork. The orthodromic tracks are rounded before they are brought into 0..360;
// the +360 step is snapped back onto the tenth so that the stored value is the
// same number the rounding alone would give.
LegValues ComputeLeg(const SpherePoint& pk, const SpherePoint& pk1, double msk, double v, double fork,
                     double distanceSoFar, double d, const std::optional<Beacon>& beacon)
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

bool CalculateRoute(qint64 routeCode, const RouteCalculationContext& context)
{
    QObject* const errorOwner = context.errorOwner ? context.errorOwner : context.owner;
    const QSqlDatabase db = db::Connection();

    std::vector<RoutePointRow> rows;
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
    // A row read as plain holds a whole number stored as one.
    for (const RoutePointRow& row : rows) {
        if (!row.stored)
            continue;
        const QVariant& value = row.stored->numberValue;
        const std::optional<double> number = ReadStoredNumber(value);
        if (!number || *number != std::trunc(*number)) {
            ShowError(errorOwner, QStringLiteral("Route point (row %1): the Number '%2' cannot be read")
                                      .arg(row.code)
                                      .arg(value.toString()));
            return false;
        }
    }
    const qsizetype n = qsizetype(rows.size());

    // Every value is checked before the first write: an unreadable value
    // stops the calculation with nothing written. Only a row kept as stored
    // can be refused, and the formulas themselves refuse nothing, so the
    // legs are then computed as they are written, one ahead for the turn.
    double fork = 0;
    Position p1;
    double ms1 = 0;
    try {
        p1 = PointPosition(rows.front());
        ms1 = PointDeclination(rows.front());
        fork = MeridianCorrection(PointPosition(rows.back()), p1, PointDeclination(rows.back()), ms1);

        if (context.setMaximum)
            context.setMaximum(int(n - 1));
        for (qsizetype k = 0; k + 1 < n; ++k) {
            const RoutePointRow& row = rows[size_t(k)];
            if (!row.stored && !rows[size_t(k + 1)].stored)
                continue;
            // In the order the legs read them; the point's position was read
            // as the end of the leg before (the first point's as p1).
            PointDeclination(row);
            PointBeacon(row);
            PointPosition(rows[size_t(k + 1)]);
        }
    } catch (const CoordinateError& e) {
        ShowError(errorOwner, e.message());
        return false;
    } catch (const UnreadableValue& e) {
        ShowError(errorOwner, e.text());
        return false;
    }

    // Each point's latitude functions are worked out once, for the two legs
    // it belongs to; the values are those of the plain formulas.
    const SpherePoint sp1(p1);
    SpherePoint spk = sp1;
    double total = 0;  // unrounded sum of the leg lengths
    qsizetype computed = 0;
    const auto nextLeg = [&] {
        const RoutePointRow& row = rows[size_t(computed)];
        const double msk = PointDeclination(row);
        const SpherePoint spk1(PointPosition(rows[size_t(computed + 1)]));
        const double d = GreatCircleDistance(spk1, spk);
        // MeridianCorrection(pk, p1, msk, ms1).
        const double v = Courses(spk, sp1).convergence - (msk - ms1);
        LegValues leg = ComputeLeg(spk, spk1, msk, v, fork, total, d, PointBeacon(row));
        total += d;
        spk = spk1;
        ++computed;
        return leg;
    };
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
    double distance = 0;
    try {
        transaction->begin();
        LegValues leg = nextLeg();
        for (qsizetype k = 0; k + 1 < n; ++k) {
            // The turn at the end of leg k compares its departure-referred
            // track with the destination-referred track of leg k + 1; the
            // last leg has none.
            std::optional<LegValues> following;
            if (k + 2 < n) {
                following = nextLeg();
                leg.lur = TurnAnticipation(leg.ozmpuV, following->ozmpuP);
            }
            if (legUpdate->run(LegUpdateValues(leg, rows[size_t(k)].code)) == 0) {
                transaction->rollback();
                ShowError(errorOwner, VanishedText(rows[size_t(k)]));
                return false;
            }
            if (context.setPosition)
                context.setPosition(int(k + 1));
            if (following)
                leg = *following;
        }
        distance = R(total);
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

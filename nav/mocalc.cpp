/*
 * Calculates where an airport's MO points lie relative to its threshold runways and keeps the
 * result in table GOCalc. CalculateMOPoints reads the points and raw runway rows, converts the
 * stored texts to numbers, computes all offsets in memory and only then replaces the table in one
 * transaction. Unreadable values travel as an Unreadable exception from the converting helpers to
 * that function, which shows their text. InsertSql and the value lists built there must agree in
 * order and number. ReadMOResults later reads the table back by column name.
 */
#include "nav/mocalc.h"

#include "db/database.h"
#include "db/direct.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace arvel::nav {
namespace {

// A stored value that cannot be used; text() names it for the user.
class Unreadable
{
public:
    explicit Unreadable(QString text) : m_text(std::move(text)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The texts are kept beside the position because GOCalc stores them again as they were read.
// ReadMOPoints leaves `position` at its default; CalculateMOPoints fills it.
struct MOPoint
{
    qint64 code = 0;
    QString id, lat, lon;
    Position position;
};

struct Runway
{
    QString designator;  // with " *" for a hand-typed declination
    QVariant mc;         // TMCourse as stored
    Position threshold;
    double trueCourse = 0;
};

// Adding 0.0 turns a negative zero into plain zero: -0.04 rounds to -0.0, which would otherwise be
// stored and could be shown as "-0".
double Tenths(double x)
{
    return RoundTenth(x) + 0.0;
}

Position PositionOf(const QString& what, const QString& lat, const QString& lon)
{
    const std::optional<Position> p = ReadStoredPosition(lat, lon);
    if (!p)
        throw Unreadable(QStringLiteral("%1 (%2 %3): the coordinates cannot be read").arg(what, lat, lon));
    return *p;
}

// `what` names the owner and `name` the value, so the user can find the record to correct. A Null
// or text that ReadStoredAngle refuses ends the whole calculation through Unreadable.
double AngleOf(const QString& what, const QString& name, const QVariant& value)
{
    const std::optional<double> v = ReadStoredAngle(value);
    if (!v)
        throw Unreadable(QStringLiteral("%1: the %2 '%3' cannot be read").arg(what, name, value.toString()));
    return *v;
}

// Code settles the order of points that share an ID, so repeated calculations insert the rows in
// the same order.
std::vector<MOPoint> ReadMOPoints(const QSqlDatabase& db, qint64 airport)
{
    db::Query q(db, QStringLiteral("SELECT Code, ID, Lat, Lon FROM GOPunkts WHERE AP = %1 ORDER BY ID, Code").arg(airport));
    q.exec();
    std::vector<MOPoint> points;
    while (q.next())
        points.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), {}});
    return points;
}

// A runway as stored, not yet converted. Keeping this apart from Runway lets the surplus runways
// be dropped before their values are checked.
struct RunwayRow
{
    QString runway;
    QString tlat, tlon;
    QVariant tmCourse, tms;
    bool tfhms = false;
};

// The position of a row in this result decides its column group: the first runway fills VPP1, MC1,
// X1 and Y1. Changing the ORDER BY would move runways between columns.
std::vector<RunwayRow> ReadThresholdRunways(const QSqlDatabase& db, qint64 airport)
{
    db::Query q(db, QStringLiteral("SELECT Runway, TLat, TLon, TMCourse, TMS, TFHMS FROM Runways"
                                   " WHERE AP = %1 AND FT ORDER BY Code")
                        .arg(airport));
    q.exec();
    std::vector<RunwayRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3), q.value(4),
                        q.value(5).toLongLong() != 0});
    return rows;
}

// Throws Unreadable for the first value that cannot be used, naming the runway without the " *"
// mark.
Runway RunwayOf(const RunwayRow& row)
{
    const QString what = QStringLiteral("Runway %1").arg(row.runway);
    Runway r;
    r.designator = row.tfhms ? row.runway + QStringLiteral(" *") : row.runway;
    r.mc = row.tmCourse;
    r.threshold = PositionOf(what, row.tlat, row.tlon);
    // Magnetic course plus declination, east positive, is the true course: 350 with a declination
    // of 12 gives 362, brought back to 2.
    r.trueCourse = NormalizeAngleOnce(AngleOf(what, QStringLiteral("magnetic course"), row.tmCourse)
                                      + AngleOf(what, QStringLiteral("magnetic declination"), row.tms));
    return r;
}

// The INSERT of one GOCalc row: PointCode, ID, Lat, Lon, then VPPn, MCn, Xn,
// Yn for n = 1 .. kMaxRunways.
QString InsertSql()
{
    // Yields 4 + 4 * kMaxRunways = 44 columns and as many placeholders. The list `values` in
    // CalculateMOPoints must follow the same order, since binding goes by position.
    QString fields = QStringLiteral("PointCode, ID, Lat, Lon");
    QString marks = QStringLiteral("?, ?, ?, ?");
    for (int n = 1; n <= kMaxRunways; ++n) {
        fields += QStringLiteral(", VPP%1, MC%1, X%1, Y%1").arg(n);
        marks += QStringLiteral(", ?, ?, ?, ?");
    }
    return QStringLiteral("INSERT INTO GOCalc (%1) VALUES (%2)").arg(fields, marks);
}

// Empties GOCalc on its own, for the calculations that have nothing to store.
void ClearResults(const QSqlDatabase& db, QObject* owner)
{
    try {
        db::Exec(db, QStringLiteral("DELETE FROM GOCalc"));
    } catch (const db::SqlError&) {
        // The failure is shown but goes no further, so the caller still shows its own message and
        // sets its outcome.
        ShowError(owner, Tr(phrase::ErrorOfClearing) + QStringLiteral(" [GOCalc]"));
    }
}

}  // namespace

// Solves the triangle from the distance and the bearing off the runway's course. With course 90, a
// point 10 km away at bearing 120 is 30 degrees off: X = 5.0, Y = 8.7. At bearing 60 the angle is
// 330 and X becomes -5.0, to the left.
MOOffset ComputeMOOffset(Position threshold, double trueCourse, Position point)
{
    const double d = GreatCircleDistance(point, threshold);
    const double c = TrueCourse(threshold, point);
    const double a = (c == 0.0 ? 0.0 : NormalizeAngleOnce(c - trueCourse)) * kDegToRad;
    return {Tenths(d * std::sin(a)), Tenths(d * std::cos(a))};
}

// The left join keeps airports without runways in the list. MO points are tested with EXISTS
// instead of a second join, which would repeat each runway row per point: 2 runways and 3 points
// would count as 6.
QString MOAirportsSql(bool readyOnly)
{
    // Booleans are 0 and 1 here: the threshold runways are counted, not
    // summed with a sign. An airport without runways has no runway rows at
    // all and gets Null, one whose runways all lack a threshold gets 0.
    QString sql = QStringLiteral(
        "SELECT Punkts.Code, Punkts.Type, Punkts.ID, Punkts.Name,"
        " CASE WHEN COUNT(Runways.Code) = 0 THEN NULL"
        " ELSE SUM(CASE WHEN Runways.FT THEN 1 ELSE 0 END) END AS FFT"
        " FROM Punkts LEFT JOIN Runways ON Runways.AP = Punkts.Code"
        " WHERE Punkts.Type = 'Airport'");
    // Ready: something to calculate (MO points) and something to calculate
    // against (threshold runways). Imported airports come with thresholds
    // but never with MO points.
    if (readyOnly)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM GOPunkts WHERE GOPunkts.AP = Punkts.Code)");
    sql += QStringLiteral(" GROUP BY Punkts.Code, Punkts.Type, Punkts.ID, Punkts.Name");
    // The count exists only after grouping, so it is tested in HAVING, not WHERE. A Null FFT fails
    // the comparison too, which drops airports without runways.
    if (readyOnly)
        sql += QStringLiteral(" HAVING FFT > 0");
    return sql + QStringLiteral(" ORDER BY Punkts.ID, Punkts.Code");
}

MOCalculationResult CalculateMOPoints(qint64 airportCode, QObject* owner)
{
    using Outcome = MOCalculationResult::Outcome;
    // The outcome starts as Failed, so the bare returns below report a failure without setting it.
    MOCalculationResult result;
    const QSqlDatabase db = db::Connection();

    std::vector<MOPoint> points;
    try {
        points = ReadMOPoints(db, airportCode);
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [GOPunkts]"));
        return result;
    }
    // The old rows are cleared so that results of an earlier calculation are not taken for this
    // airport's.
    if (points.empty()) {
        ClearResults(db, owner);
        ShowError(owner, Tr(phrase::MOPointsNotFound));
        result.outcome = Outcome::NoMOPoints;
        return result;
    }
    std::vector<RunwayRow> runwayRows;
    try {
        runwayRows = ReadThresholdRunways(db, airportCode);
    } catch (const db::SqlError&) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + QStringLiteral(" [Runways]"));
        return result;
    }
    if (runwayRows.empty()) {
        ClearResults(db, owner);
        ShowError(owner, Tr(phrase::MORunwaysNotFound));
        result.outcome = Outcome::NoRunways;
        return result;
    }
    // An old file may hold more threshold runways than there are column
    // groups: the first ones are calculated and the others named.
    for (size_t i = kMaxRunways; i < runwayRows.size(); ++i)
        result.leftOut << runwayRows[i].runway;
    // Cut before conversion, so an unreadable value in a runway left out does not stop the
    // calculation. With 12 threshold runways, those at indexes 10 and 11 are named and dropped.
    if (runwayRows.size() > size_t(kMaxRunways))
        runwayRows.resize(kMaxRunways);

    std::vector<QVariantList> rows;
    try {
        std::vector<Runway> runways;
        // Runways are converted once, before the points, so a bad runway value is reported ahead
        // of a bad point.
        for (const RunwayRow& row : runwayRows)
            runways.push_back(RunwayOf(row));
        for (MOPoint& p : points) {
            p.position = PositionOf(QStringLiteral("MO point %1").arg(p.id), p.lat, p.lon);
            QVariantList values{p.code, p.id, p.lat, p.lon};
            // Runs to kMaxRunways, not to the number of runways, so that each row supplies a value
            // for all 44 placeholders.
            for (int n = 0; n < kMaxRunways; ++n) {
                if (size_t(n) < runways.size()) {
                    const Runway& r = runways[size_t(n)];
                    const MOOffset o = ComputeMOOffset(r.threshold, r.trueCourse, p.position);
                    values << r.designator << r.mc << o.x << o.y;
                } else {
                    // Nulls in the order VPP, MC, X, Y, so an unused group reads back as an empty
                    // designator and Null values.
                    values << QVariant(QMetaType(QMetaType::QString)) << QVariant(QMetaType(QMetaType::Double))
                           << QVariant(QMetaType(QMetaType::Double)) << QVariant(QMetaType(QMetaType::Double));
                }
            }
            rows.push_back(std::move(values));
        }
        result.runways = int(runways.size());
    } catch (const Unreadable& e) {
        // Nothing has been written yet, so GOCalc still holds the previous results.
        ShowError(owner, e.text());
        return result;
    }

    if (!result.leftOut.isEmpty())
        ShowInformation(owner, Tr(phrase::MORunwaysLeftOut) + u' ' + result.leftOut.join(QStringLiteral(", ")));

    try {
        // Deleting and refilling share one transaction: an exception before commit undoes the
        // DELETE as well, and the earlier results stay.
        db::Transaction transaction(db);
        db::Exec(db, QStringLiteral("DELETE FROM GOCalc"));
        // Prepared once, bound straight through SQLite.
        db::RepeatedStatement insert(db, InsertSql());
        for (const QVariantList& values : rows)
            insert.run(values);
        transaction.commit();
    } catch (const db::SqlError& e) {
        ShowError(owner, db::WithCause(Tr(phrase::ErrorSavingRecord) + QStringLiteral(" [GOCalc]"), e));
        return result;
    }
    // Counted only after the commit, whereas `runways` is set before it; after a failed save only
    // `outcome` tells whether the table was filled.
    result.points = int(rows.size());
    result.outcome = Outcome::Done;
    return result;
}

// Looks columns up by name, so the SELECT * does not depend on their order in the table. Errors
// are left to the caller.
QList<MOResultRow> ReadMOResults(const QSqlDatabase& db)
{
    db::Query q(db, QStringLiteral("SELECT * FROM GOCalc ORDER BY Code"));
    q.exec();
    // The columns are found once: every row has forty of them by number.
    struct Group
    {
        int vpp, mc, x, y;
    };
    const int pointCode = q.column(u"PointCode"), id = q.column(u"ID"), lat = q.column(u"Lat"), lon = q.column(u"Lon");
    std::array<Group, kMaxRunways> groups;
    for (int n = 1; n <= kMaxRunways; ++n) {
        const QString s = QString::number(n);
        // Group n sits at index n - 1: groups[0] holds the columns of VPP1, MC1, X1 and Y1.
        groups[size_t(n - 1)] = {q.column(QStringLiteral("VPP") + s), q.column(QStringLiteral("MC") + s),
                                 q.column(QStringLiteral("X") + s), q.column(QStringLiteral("Y") + s)};
    }
    QList<MOResultRow> rows;
    while (q.next()) {
        // All kMaxRunways groups are appended, used or not, so an index in `groups` means the same
        // runway number in each row.
        MOResultRow row;
        row.pointCode = q.value(pointCode).toLongLong();
        row.id = q.value(id).toString();
        row.lat = q.value(lat).toString();
        row.lon = q.value(lon).toString();
        row.groups.reserve(kMaxRunways);
        for (const Group& g : groups)
            row.groups.append({q.value(g.vpp).toString(), q.value(g.mc), q.value(g.x), q.value(g.y)});
        rows.append(std::move(row));
    }
    return rows;
}

QString MOReportAirportText(const QString& id, const QString& name)
{
    return id + QStringLiteral("  ") + name;
}

}  // namespace arvel::nav

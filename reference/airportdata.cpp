/*
 * Converts elevations between feet and metres and holds the SQL that reads and writes runways, MO
 * points and an airport's own fields in Punkts. AirportRows runs a record type's ListSql, turns
 * the current row into an editing buffer through At, and hands that buffer back to Insert or
 * Update when it is posted. Values are bound by position, so each column list must stay in step
 * with its list of values. Updates and deletes by key throw when they do not hit exactly one row.
 * Nothing here starts or commits a transaction.
 */
#include "reference/airportdata.h"

#include "db/sql.h"
#include "nav/coords.h"

#include <cmath>

namespace arvel {
namespace {

std::optional<double> OptDouble(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QVariant OrNull(const std::optional<double>& v)
{
    // A null variant that still carries its type, so the column receives Null and not 0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QVariant OrNull(const std::optional<qint64>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong));
}

// Reading undoes this: toString() on Null gives an empty text again, so an empty field survives a
// save and a reload.
QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Call it after exec(). SQL does not treat an UPDATE or DELETE that matches nothing as an error,
// so a row deleted in the meantime would otherwise pass for a successful write.
void RequireOneRow(const db::Query& q, const QString& what, qint64 code)
{
    if (q.rowsAffected() != 1)
        throw db::SqlError(QStringLiteral("%1 %2 not found").arg(what).arg(code), what, {});
}

// Eleven columns, in the order of RunwayValues() and of the placeholders in Insert. Type, IZPU_P,
// Zm_P and Sm_P are left out so that saving a runway does not overwrite them.
const QString kRunwayFields = QStringLiteral("AP, Runway, DPRM, BPRM, ILSFreq, TMCourse, FT, TLat, TLon, TMS, TFHMS");

QVariantList RunwayValues(const RunwayRecord& r)
{
    return {r.ap,          TextOrNull(r.runway), OrNull(r.dprm),     OrNull(r.bprm),
            OrNull(r.ilsFreq), OrNull(r.tmCourse), r.ft ? 1 : 0,     TextOrNull(r.tlat),
            TextOrNull(r.tlon), OrNull(r.tms),      r.tfhms ? 1 : 0};
}

}  // namespace

// Rounding to tenths moves the value by at most 0.05 m, about 0.16 ft, so MetresToFeet() gives the
// same whole feet back.
double FeetToMetres(qint64 feet)
{
    // Adding 0.0 turns a negative zero into plain zero, which prints without a minus sign, and
    // changes no other value.
    return nav::RoundToTenths(double(feet) / kFeetPerMetre) + 0.0;
}

qint64 MetresToFeet(double metres)
{
    // Round before the cast, which only cuts off the fraction: 304.8 m comes to 999.999999996 and
    // would become 999 ft instead of 1000.
    return qint64(nav::RoundHalfEven(metres * kFeetPerMetre));
}

// ---- Runways ------------------------------------------------------------------

QString RunwayRecord::ListSql(qint64 airport)
{
    return QStringLiteral("SELECT Code, AP, Runway, DPRM, BPRM, TMCourse, ILSFreq, Type, IZPU_P, Zm_P, Sm_P, FT,"
                          " TLat, TLon, TMS, TFHMS FROM Runways WHERE AP = %1 ORDER BY Code")
        .arg(airport);
}

RunwayRecord RunwayRecord::At(const db::RowSet& rows, int row)
{
    RunwayRecord r;
    r.code = rows.valueAt(row, QStringLiteral("Code")).toLongLong();
    r.ap = rows.valueAt(row, QStringLiteral("AP")).toLongLong();
    r.runway = rows.valueAt(row, QStringLiteral("Runway")).toString();
    r.dprm = OptDouble(rows.valueAt(row, QStringLiteral("DPRM")));
    r.bprm = OptDouble(rows.valueAt(row, QStringLiteral("BPRM")));
    r.ilsFreq = OptDouble(rows.valueAt(row, QStringLiteral("ILSFreq")));
    r.tmCourse = OptDouble(rows.valueAt(row, QStringLiteral("TMCourse")));
    // A Null flag converts to 0 and so reads as false; any other number than 0 counts as true.
    r.ft = rows.valueAt(row, QStringLiteral("FT")).toLongLong() != 0;
    // Stored rows may carry a comma in place of the point.
    r.tlat = nav::CommaToDot(rows.valueAt(row, QStringLiteral("TLat")).toString());
    r.tlon = nav::CommaToDot(rows.valueAt(row, QStringLiteral("TLon")).toString());
    r.tms = OptDouble(rows.valueAt(row, QStringLiteral("TMS")));
    r.tfhms = rows.valueAt(row, QStringLiteral("TFHMS")).toLongLong() != 0;
    return r;
}

// r.code is not written: the new row's key comes from the database and is returned.
qint64 RunwayRecord::Insert(const QSqlDatabase& db, const RunwayRecord& r)
{
    db::Query q(db, QStringLiteral("INSERT INTO Runways (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kRunwayFields));
    for (const QVariant& v : RunwayValues(r))
        q.bind(v);
    q.exec();
    return q.lastInsertId();
}

void RunwayRecord::Update(const QSqlDatabase& db, const RunwayRecord& r)
{
    // The SET list repeats the order of kRunwayFields by hand, so a column added there must be
    // added here at the same place.
    db::Query q(db, QStringLiteral("UPDATE Runways SET AP = ?, Runway = ?, DPRM = ?, BPRM = ?, ILSFreq = ?,"
                                   " TMCourse = ?, FT = ?, TLat = ?, TLon = ?, TMS = ?, TFHMS = ? WHERE Code = %1")
                        .arg(r.code));
    for (const QVariant& v : RunwayValues(r))
        q.bind(v);
    q.exec();
    RequireOneRow(q, QStringLiteral("Runways"), r.code);
}

void DeleteRunway(const QSqlDatabase& db, qint64 code)
{
    db::Query q(db, QStringLiteral("DELETE FROM Runways WHERE Code = %1").arg(code));
    q.exec();
    RequireOneRow(q, QStringLiteral("Runways"), code);
}

// ---- MO points ------------------------------------------------------------------

QString MOPointRecord::ListSql(qint64 airport)
{
    // The join lists points only while their airport still exists in Punkts. Code as second sort
    // key keeps points with equal IDs in a fixed order.
    return QStringLiteral("SELECT GOPunkts.Code, GOPunkts.AP, GOPunkts.ID, GOPunkts.Lat, GOPunkts.Lon"
                          " FROM GOPunkts INNER JOIN Punkts ON GOPunkts.AP = Punkts.Code"
                          " WHERE GOPunkts.AP = %1 ORDER BY GOPunkts.ID, GOPunkts.Code")
        .arg(airport);
}

MOPointRecord MOPointRecord::At(const db::RowSet& rows, int row)
{
    MOPointRecord p;
    p.code = rows.valueAt(row, QStringLiteral("Code")).toLongLong();
    p.ap = rows.valueAt(row, QStringLiteral("AP")).toLongLong();
    p.id = rows.valueAt(row, QStringLiteral("ID")).toString();
    p.lat = nav::CommaToDot(rows.valueAt(row, QStringLiteral("Lat")).toString());
    p.lon = nav::CommaToDot(rows.valueAt(row, QStringLiteral("Lon")).toString());
    return p;
}

qint64 MOPointRecord::Insert(const QSqlDatabase& db, const MOPointRecord& p)
{
    db::Query q(db, QStringLiteral("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, ?, ?, ?)"));
    // Unlike a runway's texts, empty texts are bound as they are here and not turned into Null.
    q.bind(p.ap).bind(p.id).bind(p.lat).bind(p.lon).exec();
    return q.lastInsertId();
}

void MOPointRecord::Update(const QSqlDatabase& db, const MOPointRecord& p)
{
    db::Query q(db, QStringLiteral("UPDATE GOPunkts SET AP = ?, ID = ?, Lat = ?, Lon = ? WHERE Code = %1").arg(p.code));
    q.bind(p.ap).bind(p.id).bind(p.lat).bind(p.lon).exec();
    RequireOneRow(q, QStringLiteral("GOPunkts"), p.code);
}

void DeleteMOPoint(const QSqlDatabase& db, qint64 code)
{
    // The calculation row goes without a row check, since a point need not have one. If the check
    // on the point below throws, this delete has already run, and only the caller's rollback
    // brings it back.
    db::Exec(db, QStringLiteral("DELETE FROM GOCalc WHERE PointCode = %1").arg(code));
    db::Query q(db, QStringLiteral("DELETE FROM GOPunkts WHERE Code = %1").arg(code));
    q.exec();
    RequireOneRow(q, QStringLiteral("GOPunkts"), code);
}

// ---- The airport's own fields -------------------------------------------------------

void SetAirportBeacon(const QSqlDatabase& db, qint64 airport, std::optional<qint64> beacon)
{
    // An empty beacon writes Null, which removes the airport's link.
    db::Query q(db, QStringLiteral("UPDATE Punkts SET RSBN = ? WHERE Code = %1").arg(airport));
    q.bind(OrNull(beacon)).exec();
    RequireOneRow(q, QStringLiteral("Punkts"), airport);
}

void UpdateAirportFields(const QSqlDatabase& db, qint64 airport, const AirportFields& f)
{
    // All four columns are written each time, so an empty optional erases the stored value. The
    // caller must fill in the unchanged fields too.
    db::Query q(db, QStringLiteral("UPDATE Punkts SET H = ?, FL_PER = ?, H_PER = ?, ATIS = ? WHERE Code = %1").arg(airport));
    q.bind(OrNull(f.h)).bind(OrNull(f.flPer)).bind(OrNull(f.hPer)).bind(OrNull(f.atis)).exec();
    RequireOneRow(q, QStringLiteral("Punkts"), airport);
}

}  // namespace arvel

/*
 * Keeps the points in memory with a current row, and runs the statements that read, add, change
 * and delete points in the database. An edit goes from the current row into a PointRecord buffer,
 * is changed by the caller, and reaches the table through post(), which hands it to UpdatePoint or
 * InsertPoint. The list shows a saved change after a requery, and the deletions of several
 * statements rely on the caller's transaction.
 */
#include "app/widgets/pointsdata.h"

#include "app/guards.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"

namespace arvel {
namespace {

// LEFT JOIN keeps the points without a beacon. IFNULL is needed because joining text to Null with
// || gives Null, which would lose the whole RSBNName.
const QString kPointsSql = QStringLiteral(
    "SELECT Punkts.Code, Punkts.ID, Punkts.Name, Punkts.Type, Punkts.Freq, Punkts.LAT, Punkts.LON,"
    " Punkts.MS, Punkts.FHMS, Punkts.H, Punkts.ATIS, Punkts.H_PER, Punkts.FL_PER, Punkts.RSBN,"
    " IFNULL(RSBN.ID, '') || ' ' || IFNULL(RSBN.Name, '') AS RSBNName"
    " FROM Punkts LEFT JOIN RSBN ON Punkts.RSBN = RSBN.Code");

constexpr int kMaxRefusalRoutes = 10;
constexpr int kMaxRouteListLength = 255;

std::optional<double> OptDouble(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> OptInteger(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

QVariant NullIfEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QVariant OrNull(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QVariant OrNull(const std::optional<qint64>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong));
}

// The values of every field but Code, in the order of kFieldList.
QVariantList FieldValues(const PointRecord& p)
{
    // The position of a value decides its column: this order, kFieldList, the thirteen
    // placeholders of InsertPoint and the SET list of UpdatePoint must change together. FL_PER
    // stands before H_PER here, the other way round than in kPointsSql.
    return {p.id,      p.type, NullIfEmpty(p.name), NullIfEmpty(p.freq), p.lat,         p.lon,
            OrNull(p.ms), p.fhms ? 1 : 0, OrNull(p.h), OrNull(p.atis), OrNull(p.flPer), OrNull(p.hPer),
            OrNull(p.rsbn)};
}

const QString kFieldList =
    QStringLiteral("ID, Type, Name, Freq, LAT, LON, MS, FHMS, H, ATIS, FL_PER, H_PER, RSBN");

}  // namespace

// ---- PointsList ----------------------------------------------------------------

PointsList::PointsList(QObject* parent) : QObject(parent)
{
    m_rows.setQuery(kPointsSql);
    m_rows.setKeyField(QStringLiteral("Code"));
}

QString PointsList::Sql()
{
    return kPointsSql;
}

// The list is put in ID order in memory rather than by ORDER BY: walking the
// ID index visits the table's pages in random order, which for a long list
// costs several times the plain scan and the sort together. Points of one ID
// keep the order they were added in (the sort is stable over the scan's Code
// order), and the order stays over every refresh until the next opening.
void PointsList::open()
{
    // Runs before the query, so a pending edit is gone even when opening throws.
    cancel();
    m_rows.setSort(QStringLiteral("ID"), db::RowSet::SortOrder::Ascending);
    m_rows.open(db::Connection());
}

void PointsList::close()
{
    cancel();
    m_rows.close();
}

bool PointsList::locate(qint64 code)
{
    return m_rows.isOpen() && m_rows.locateKey(code);
}

void PointsList::refresh()
{
    m_rows.requery();
}

bool PointsList::refreshOn(qint64 code)
{
    // When the point is no longer there, the result is false and the current row stays where
    // requery left it.
    m_rows.requery();
    return m_rows.locateKey(code);
}

qint64 PointsList::currentCode() const
{
    if (m_rows.currentRow() < 0)
        return 0;
    return m_rows.integer(QStringLiteral("Code"));
}

PointRecord PointsList::current() const
{
    if (m_rows.currentRow() < 0)
        return {};
    return PointRecordAt(m_rows, m_rows.currentRow());
}

bool PointsList::edit()
{
    if (m_rows.currentRow() < 0)
        return false;
    m_buffer = current();
    m_state = State::Edit;
    return true;
}

void PointsList::append()
{
    m_buffer = PointRecord{};
    m_state = State::Insert;
}

qint64 PointsList::post()
{
    return post(db::Connection());
}

qint64 PointsList::post(const QSqlDatabase& db)
{
    qint64 code = 0;
    // A statement that throws leaves the switch before the reset below, so state and buffer
    // survive and the caller can correct the buffer and post again.
    switch (m_state) {
    case State::Edit:
        UpdatePoint(db, m_buffer);
        code = m_buffer.code;
        break;
    case State::Insert:
        code = InsertPoint(db, m_buffer);
        break;
    case State::Browse:
        throw db::SqlError(QStringLiteral("the points list is not in edit or insert state"), {}, {});
    }
    m_state = State::Browse;
    m_buffer = PointRecord{};
    return code;
}

void PointsList::cancel()
{
    m_state = State::Browse;
    m_buffer = PointRecord{};
}

bool ShowOnPoint(PointsList& points, qint64 code, const std::function<void()>& show)
{
    points.close();
    {
        // The block ends the hourglass before show() runs; without it the wait cursor would stay
        // on over the modal window.
        WaitCursor wait;
        try {
            points.open();
        } catch (const db::SqlError&) {
            return false;
        }
        if (!points.locate(code)) {
            points.close();
            return false;
        }
    }
    show();
    points.close();
    return true;
}

// ---- Records and statements ----------------------------------------------------

PointRecord PointRecordAt(const db::RowSet& rows, int row)
{
    // Fields are found by name, so the order of the SELECT does not matter here. A Null text
    // becomes an empty string and a Null FHMS becomes false, while the optional numbers keep Null
    // apart from zero.
    PointRecord p;
    p.code = rows.valueAt(row, QStringLiteral("Code")).toLongLong();
    p.id = rows.valueAt(row, QStringLiteral("ID")).toString();
    p.type = rows.valueAt(row, QStringLiteral("Type")).toString();
    p.name = rows.valueAt(row, QStringLiteral("Name")).toString();
    p.freq = rows.valueAt(row, QStringLiteral("Freq")).toString();
    p.lat = rows.valueAt(row, QStringLiteral("LAT")).toString();
    p.lon = rows.valueAt(row, QStringLiteral("LON")).toString();
    p.ms = OptDouble(rows.valueAt(row, QStringLiteral("MS")));
    p.fhms = rows.valueAt(row, QStringLiteral("FHMS")).toLongLong() != 0;
    p.h = OptDouble(rows.valueAt(row, QStringLiteral("H")));
    p.atis = OptDouble(rows.valueAt(row, QStringLiteral("ATIS")));
    p.flPer = OptInteger(rows.valueAt(row, QStringLiteral("FL_PER")));
    p.hPer = OptInteger(rows.valueAt(row, QStringLiteral("H_PER")));
    p.rsbn = OptInteger(rows.valueAt(row, QStringLiteral("RSBN")));
    return p;
}

qint64 InsertPoint(const QSqlDatabase& db, const PointRecord& point)
{
    // Only the field names are put in with arg(); the values follow as bound parameters in
    // FieldValues order. Code is left out, so the database assigns it and lastInsertId() returns
    // it.
    db::Query q(db, QStringLiteral("INSERT INTO Punkts (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(kFieldList));
    for (const QVariant& v : FieldValues(point))
        q.bind(v);
    q.exec();
    return q.lastInsertId();
}

void UpdatePoint(const QSqlDatabase& db, const PointRecord& point)
{
    db::Query q(db, QStringLiteral("UPDATE Punkts SET ID = ?, Type = ?, Name = ?, Freq = ?, LAT = ?, LON = ?,"
                                   " MS = ?, FHMS = ?, H = ?, ATIS = ?, FL_PER = ?, H_PER = ?, RSBN = ?"
                                   " WHERE Code = %1")
                        .arg(point.code));
    for (const QVariant& v : FieldValues(point))
        q.bind(v);
    q.exec();
    // An UPDATE whose Code matches no row succeeds in SQL, so without this test an edit of a point
    // deleted meanwhile would be lost silently.
    if (q.rowsAffected() != 1)
        throw db::SqlError(QStringLiteral("point %1 not found").arg(point.code), QStringLiteral("UPDATE Punkts"),
                           {});
}

QList<qint64> FindSamePoints(const QSqlDatabase& db, const QString& id, const QString& type, const QString& lat,
                             const QString& lon)
{
    QString sql = QStringLiteral(
        "SELECT Code, ID, Type, LAT, LON FROM Punkts WHERE ID = ? COLLATE NOCASE AND LAT = ? AND LON = ?");
    // The condition and its bound value hang on the same flag, since placeholders and values must
    // match in number. Positions compare as texts: N57*20.00 and N57*20.0 count as different.
    const bool typed = type != kIntersection;
    if (typed)
        sql += QStringLiteral(" AND Type = ?");
    db::Query q(db, sql);
    q.bind(id).bind(lat).bind(lon);
    if (typed)
        q.bind(type);
    q.exec();
    QList<qint64> codes;
    while (q.next())
        codes << q.value(0).toLongLong();
    return codes;
}

qint64 AddVorPointOfBeacon(const QSqlDatabase& db, const QString& id, const QString& name, const QString& lat,
                           const QString& lon, std::optional<double> freqMhz, double ms)
{
    if (!FindSamePoints(db, id, QStringLiteral("VOR"), lat, lon).isEmpty())
        return 0;
    // Fields not set here, such as the elevation, go in as Null; fhms stays false, marking the
    // declination as not typed by hand. A frequency of 113.4 is stored as "113.40", with a point
    // whatever the locale.
    PointRecord p;
    p.id = id;
    p.type = QStringLiteral("VOR");
    p.name = name;
    // As the world data gives a VOR's frequency.
    if (freqMhz)
        p.freq = QString::number(*freqMhz, 'f', 2);
    p.lat = lat;
    p.lon = lon;
    p.ms = ms;
    return InsertPoint(db, p);
}

void DeleteAirportRows(const QSqlDatabase& db, qint64 code)
{
    // GOCalc rows are found through GOPunkts, so they must go first: once the MO points are
    // deleted the subselect is empty and the calculation rows would stay behind.
    db::Exec(db, QStringLiteral("DELETE FROM GOCalc WHERE PointCode IN (SELECT Code FROM GOPunkts WHERE AP = %1)")
                     .arg(code));
    db::Exec(db, QStringLiteral("DELETE FROM GOPunkts WHERE AP = %1").arg(code));
    db::Exec(db, QStringLiteral("DELETE FROM Runways WHERE AP = %1").arg(code));
}

AirportRowCounts CountAirportRows(const QSqlDatabase& db, qint64 code)
{
    AirportRowCounts counts;
    counts.runways = db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM Runways WHERE AP = %1").arg(code)).toInt();
    counts.moPoints = db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM GOPunkts WHERE AP = %1").arg(code)).toInt();
    return counts;
}

void DeletePointRows(const QSqlDatabase& db, qint64 code)
{
    DeleteAirportRows(db, code);
    db::Exec(db, QStringLiteral("DELETE FROM Punkts WHERE Code = %1").arg(code));
}

QStringList RoutesThroughPoint(const QSqlDatabase& db, qint64 code)
{
    // An inner join: route points whose route has no row in Routes give no name.
    db::Query q(db, QStringLiteral("SELECT Points.Punkt, Points.Route, Routes.Name"
                                   " FROM Routes INNER JOIN Points ON Routes.Code = Points.Route"
                                   " WHERE Points.Punkt = %1"
                                   " ORDER BY Points.Route, Points.Number")
                        .arg(code));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(2).toString();
    return names;
}

QString RouteListForRefusal(const QStringList& routeNames)
{
    QString list;
    for (const QString& name : routeNames) {
        list += kMessageBreak + name;
        // This looks at the size of the whole list, not at the names added so far. With 11 routes
        // the first pass adds one name and the dots and stops; with 10, names are added until they
        // end or the text passes 255 characters, and left() cuts the excess.
        if (routeNames.size() > kMaxRefusalRoutes) {
            list += kMessageBreak + QStringLiteral("...");
            break;
        }
        if (list.size() > kMaxRouteListLength)
            break;
    }
    return list.left(kMaxRouteListLength);
}

QString PointDeletionRefusalText(const QStringList& routeNames)
{
    // The limit of 255 characters covers the route list; the heading comes on top of it.
    return Tr(phrase::PointDeletingImpossible) + u':' + kMessageBreak + RouteListForRefusal(routeNames);
}

}  // namespace arvel

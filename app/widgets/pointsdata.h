#pragma once

#include "db/rowset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The points of table Punkts as the windows use them: the points list (the
// program's current point) and the statements that add, change and delete a
// point. Every text a user typed is a bound parameter; keys stand in the SQL.
namespace arvel {

// The four point types, stored in English whatever the interface language.
inline const QString kIntersection = QStringLiteral("Intersection");
inline const QString kAirport = QStringLiteral("Airport");
inline const QString kNdb = QStringLiteral("NDB");
inline const QString kVor = QStringLiteral("VOR");

// One row of Punkts. Empty optionals are Null in the file.
struct PointRecord
{
    qint64 code = 0;                // 0: not yet in the file
    QString id;                     // upper case, up to 10 characters
    QString type;                   // one of the four type words
    QString name;                   // up to 50 characters; empty is stored as Null
    QString freq;                   // as typed; empty is stored as Null
    QString lat;                    // stored form "N57*20.00"
    QString lon;                    // stored form "E061*55.00"
    std::optional<double> ms;       // magnetic declination, degrees, east positive, tenths
    bool fhms = false;              // true when ms was typed by hand
    std::optional<double> h;        // airport elevation, feet
    std::optional<double> atis;     // ATIS frequency
    std::optional<qint64> flPer;    // transition level
    std::optional<qint64> hPer;     // transition height
    std::optional<qint64> rsbn;     // -> RSBN.Code, the airport's correction beacon
};

// The points list QPunkts: every point with its airport beacon's name, in ID
// order, held in memory with a current row. Its current row is the current
// point of the whole program: the point editor, the airport window, the
// runway editor and the MO points windows work on it. A window that opens one
// of those from elsewhere opens the list, positions it with locate(code),
// opens the window and closes the list afterwards.
//
// Fields of the rows: Code, ID, Name, Type, Freq, LAT, LON, MS, FHMS, H, ATIS,
// H_PER, FL_PER, RSBN and RSBNName (the beacon's ID, a blank and its Name; a
// single blank when the point has no beacon).
//
// Editing works on a buffer: edit() copies the current row into it, append()
// starts an empty one; the caller changes the buffer and post()s it (a keyed
// UPDATE or an INSERT, inside the caller's transaction), or cancel()s it. The
// rows in memory change only at the next refresh, so a rolled-back save
// leaves nothing half-written in the list.
class PointsList : public QObject
{
    Q_OBJECT

public:
    enum class State { Browse, Edit, Insert };

    explicit PointsList(QObject* parent = nullptr);

    // The list's SELECT. It has no ORDER BY: open() puts the rows in ID order
    // in memory (IDs compared without regard to case, points of one ID in the
    // order they were added).
    static QString Sql();

    db::RowSet& rows() { return m_rows; }
    const db::RowSet& rows() const { return m_rows; }

    // Runs the query (in ID order, any local sort forgotten); the first row
    // becomes current. Throws db::SqlError; the list is then closed and empty.
    void open();
    // Forgets the rows and any pending edit.
    void close();
    bool isOpen() const { return m_rows.isOpen(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowCount() const { return m_rows.rowCount(); }

    // Makes the point with this Code current; false (no move) when it is not listed.
    bool locate(qint64 code);
    // Runs the query again and stays on the current point (or on the same row
    // number, or the last row, when that point is gone). A local sort stays.
    // Throws db::SqlError.
    void refresh();
    // Runs the query again and positions on `code`. Throws db::SqlError.
    bool refreshOn(qint64 code);

    // Code of the current point; 0 when the list is empty or closed.
    qint64 currentCode() const;
    // The current row as a record (an empty record when there is none).
    PointRecord current() const;
    // Value of a field of the current row (Null when there is none).
    QVariant value(const QString& field) const { return m_rows.value(field); }

    State state() const { return m_state; }
    // Puts the current row into edit state; the buffer holds its values.
    // Returns false (state unchanged) when there is no current row.
    bool edit();
    // Starts a new row: an empty buffer without a Code.
    void append();
    PointRecord& buffer() { return m_buffer; }
    const PointRecord& buffer() const { return m_buffer; }
    // Writes the buffer through `db` (an UPDATE by Code in edit state, an
    // INSERT in insert state) and returns the point's Code; the state goes
    // back to Browse. Throws db::SqlError with the state unchanged. The rows
    // in memory are not touched: refresh after the commit.
    qint64 post(const QSqlDatabase& db);
    qint64 post();
    // Drops the buffer; back to Browse.
    void cancel();

private:
    db::RowSet m_rows;
    State m_state = State::Browse;
    PointRecord m_buffer;
};

// What a window outside the points window does to open a window that works
// on the current point (the point editor, the airport window): closes the
// list if it is open, opens it under the hourglass, positions it on point
// `code`, runs `show` (a modal window) and closes the list again. False,
// with nothing shown and the list closed, when the list cannot be opened or
// the point is not in it.
bool ShowOnPoint(PointsList& points, qint64 code, const std::function<void()>& show);

// Reads a row of a points list (or of any row set with the Punkts fields).
PointRecord PointRecordAt(const db::RowSet& rows, int row);

// Keyed statements; run inside the caller's transaction. Throw db::SqlError.
qint64 InsertPoint(const QSqlDatabase& db, const PointRecord& point);
void UpdatePoint(const QSqlDatabase& db, const PointRecord& point);

// Codes of the points that would be the same point as the one given: same ID
// (compared without regard to case), same latitude and longitude texts, and,
// unless `type` is an intersection, the same type. An intersection is thus
// refused where any point has its ID and position; a VOR, NDB or airport only
// where a point of its own type has them.
QList<qint64> FindSamePoints(const QSqlDatabase& db, const QString& id, const QString& type, const QString& lat,
                             const QString& lon);

// A VOR-DME station is a point to fly to as well: adds the VOR point of a
// beacon just added (its ID, name, position and frequency in MHz, the
// declination `ms` at that position, degrees east positive), unless a VOR
// point with that ID and position is there already. Run inside the caller's
// transaction. Returns the new point's Code, or 0 when one was there.
qint64 AddVorPointOfBeacon(const QSqlDatabase& db, const QString& id, const QString& name, const QString& lat,
                           const QString& lon, std::optional<double> freqMhz, double ms);

// Deletes what only an airport owns: the runways and the MO points of point
// `code` with their rows of the last MO calculation (a point that is not an
// airport has none). Run inside the caller's transaction.
void DeleteAirportRows(const QSqlDatabase& db, qint64 code);

// What DeleteAirportRows would delete, for the question before it. Throws db::SqlError.
struct AirportRowCounts
{
    int runways = 0;
    int moPoints = 0;
};
AirportRowCounts CountAirportRows(const QSqlDatabase& db, qint64 code);

// Deletes point `code` with everything only it owns: its runways, its MO
// points and their rows of the last MO calculation. Run inside a transaction,
// so that no half of it is left. Route points are not touched: a point that
// lies on a route must not be deleted (RoutesThroughPoint).
void DeletePointRows(const QSqlDatabase& db, qint64 code);

// Names of the routes whose route points use point `code`, one entry per route
// point, in route order (a route through the point twice is named twice).
QStringList RoutesThroughPoint(const QSqlDatabase& db, qint64 code);

// The list of routes of the refusal to delete a used point: a CR LF and the
// route's name per route point; with more than ten route points only the
// first name followed by LF CR and "...". At most 255 characters.
QString RouteListForRefusal(const QStringList& routeNames);

// The whole refusal: "Deleting impossible, point there is in route", ":",
// LF CR and the route list, in the current language.
QString PointDeletionRefusalText(const QStringList& routeNames);

}  // namespace arvel

#pragma once

#include "db/direct.h"
#include "db/sql.h"
#include "exchange/worlddata.h"

#include <QSqlDatabase>
#include <QStringEncoder>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace arvel::nav {
class MagDecTable;
}

// Writing the rows made from the world data (exchange/worlddata.h) into the
// navigation database, and the import's bookkeeping of what it wrote. Each
// statement is prepared once and run for every row; every failure throws
// db::SqlError, inside the caller's transaction.
namespace arvel::exchange {

// WorldRows.Kind: which data file and table a bookkept row belongs to.
inline const QString kAirportKind = QStringLiteral("Airport");  // Punkts from airports.csv
inline const QString kNavaidKind = QStringLiteral("Navaid");    // Punkts from navaids.csv
inline const QString kBeaconKind = QStringLiteral("Beacon");    // RSBN from navaids.csv
inline const QString kRunwayKind = QStringLiteral("Runway");    // Runways from runways.csv

// Makes the bookkeeping table WorldRows (Kind, Source, Code, Written) when it
// is missing, and adds Written to one made before it existed.
void EnsureWorldRowsTable(const QSqlDatabase& db);

// The values of a row that the import wrote and that make it the user's once
// they differ, as an SQL expression over the row `alias` of the kind's table
// giving a JSON array:
//   points   [ID, Type, Name, Freq, LAT, LON, H, ATIS]
//   runways  [AP, Runway, TMCourse, FT, TLat, TLon]
//   beacons  [ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range]
// Empty texts count as Null, coordinates are read with a decimal point and
// numbers as reals, so that an editor saving the same values gives the same
// array. Declinations are left out: the import recomputes them from the table
// itself (a typed one stays), and refreshing them from a new table is no edit.
QString WrittenValuesSql(const QString& kind, const QString& alias);
// "Punkts", "Runways" or "RSBN".
QString TableOfKind(const QString& kind);

// The values of a Runways row that the data gives.
struct RunwayValues
{
    QString designator;
    std::optional<double> course;  // TMCourse, degrees, tenths
    bool threshold = false;        // FT
    QString tlat, tlon;            // TLat, TLon; empty unless threshold
    std::optional<double> tms;     // declination at the threshold; unset unless threshold
};

// The runway row of one end. The declination at the threshold comes from
// `table` as for a threshold saved in the runway editor; the magnetic course
// is the true course less that declination, or less `airportDeclination`
// when the data lacks the threshold. `typedDeclination`, when set, is a
// declination the user typed for the threshold: it stays, and the course
// follows it.
RunwayValues RunwayRowValues(const WorldRunwayEnd& end, const nav::MagDecTable& table, double airportDeclination,
                             std::optional<double> typedDeclination = std::nullopt);

// The values of one row for a statement, built without a QVariant each:
// texts encoded as UTF-8 into one buffer kept from row to row.
class WorldRowValues
{
public:
    enum class Text { NullWhenNull, NullWhenEmpty };

    WorldRowValues& start();
    WorldRowValues& add(const QString& text, Text how = Text::NullWhenNull);
    WorldRowValues& add(const db::BoundNumber& number);
    WorldRowValues& add(double number) { return add(db::BoundNumber(number)); }
    WorldRowValues& add(qint64 number) { return add(db::BoundNumber(number)); }
    WorldRowValues& add(const std::optional<double>& number) { return add(db::BoundNumber(number)); }
    // Valid until the next start().
    std::span<const db::BoundValue> values();

private:
    struct Encoded
    {
        qsizetype value, from, size;
    };
    std::vector<db::BoundValue> m_values;
    std::vector<Encoded> m_texts;
    std::vector<char> m_bytes;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

// New rows of one table added many to a statement, each with the Code SQLite
// would have given it inserted alone (one more than the largest the table
// has had), so that the rows are the same; a statement per row cost the
// world data import as much as SQLite's writing of the rows.
class BatchedInsert
{
public:
    // `columns` and `values` as in "INSERT INTO table (columns) VALUES (values)",
    // without the Code.
    BatchedInsert(const QSqlDatabase& db, const QString& table, const QString& columns, const QString& values);
    ~BatchedInsert();

    // The values of a new row are added to row() after begin(), which gives
    // its Code. Throws db::SqlError.
    qint64 begin();
    WorldRowValues& row() { return m_rows; }
    // Inserts the rows added; throws db::SqlError.
    void flush();

private:
    static constexpr int kRows = 50;
    db::RepeatedStatement& statement(int rows);

    QSqlDatabase m_db;
    QString m_table, m_columns, m_values;
    qint64 m_next = 0;  // 0: not read yet
    int m_count = 0;
    WorldRowValues m_rows;
    std::vector<std::pair<int, std::unique_ptr<db::RepeatedStatement>>> m_statements;
};

class WorldRowWriter
{
public:
    explicit WorldRowWriter(const QSqlDatabase& db);
    ~WorldRowWriter();

    // From now on new rows are inserted many at a time: each table's when
    // a row of it is updated, and all of them by bookRecorded() and flush().
    // Nothing may read the tables in between.
    void insertInBatches();
    void flush();

    // A new point with the declination `ms` (FHMS false); `atis` for airports.
    // Returns its Code.
    qint64 insertPoint(const WorldPoint& p, double ms, std::optional<double> atis = std::nullopt);
    // Rewrites the fields the data gives of point `code`: ID, Type, Name,
    // Freq, LAT, LON, H, ATIS, and MS unless the user typed it (FHMS). The
    // transition level and height and the correction beacon stay.
    void updatePoint(qint64 code, const WorldPoint& p, double ms, std::optional<double> atis = std::nullopt);

    qint64 insertRunway(qint64 airport, const RunwayValues& v);
    // Rewrites AP, Runway, TMCourse, FT, TLat, TLon and TMS (TFHMS stays);
    // the locator and ILS frequencies and the type stay. `clearCorrection`
    // also empties IZPU_P, Sm_P and Zm_P, which were computed from the old
    // threshold and course.
    void updateRunway(qint64 code, qint64 airport, const RunwayValues& v, bool clearCorrection);

    // A VOR-DME beacon (FVOR true, Channel empty). Returns its Code.
    qint64 insertBeacon(const WorldBeacon& b);
    void updateBeacon(qint64 code, const WorldBeacon& b);

    // Books row `code` of `kind` as made from data row `source`, with the
    // values it holds once the bookkeeping is written (bookRecorded) as the
    // ones written. A writer that books nothing (the demo folder) needs no
    // WorldRows table.
    void record(const QString& kind, const QString& source, qint64 code);
    // Writes the bookkeeping of every row recorded since the last call, in
    // the order they were recorded, reading each row's values as they are
    // now. Throws db::SqlError.
    void bookRecorded();

private:
    static WorldRowValues& pointValues(WorldRowValues& row, const WorldPoint& p, double ms, std::optional<double> atis);
    static WorldRowValues& runwayValues(WorldRowValues& row, qint64 airport, const RunwayValues& v);
    static WorldRowValues& beaconValues(WorldRowValues& row, const WorldBeacon& b);

    WorldRowValues m_row;
    std::unique_ptr<BatchedInsert> m_newPoints, m_newRunways, m_newBeacons;
    // Straight through SQLite: a whole world is a quarter of a million rows,
    // and QtSql's binding cost more than SQLite's writing.
    db::RepeatedStatement m_insertPoint;
    db::RepeatedStatement m_updatePoint;
    db::RepeatedStatement m_insertRunway;
    db::RepeatedStatement m_updateRunway;
    db::RepeatedStatement m_clearCorrection;
    db::RepeatedStatement m_insertBeacon;
    db::RepeatedStatement m_updateBeacon;
    QSqlDatabase m_db;
    struct Recorded
    {
        QString kind, source;  // shared with the caller's texts: nothing copied per row
        qint64 code;
    };
    QList<Recorded> m_recorded;
};

}  // namespace arvel::exchange

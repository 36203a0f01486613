/*
 * Writes points, runway ends and beacons into Punkts, Runways and RSBN, and notes in WorldRows
 * which data row each came from and what values it was given. A row's fields are encoded into a
 * WorldRowValues and then bound either to a one-row statement or, after insertInBatches(), to a
 * BatchedInsert that assigns Codes itself and holds rows back. Codes passed to record() only pile
 * up in memory until bookRecorded() flushes the batches, stages the codes in a temporary table and
 * lets SQLite build the JSON from the stored rows. The insert texts, the update texts and the
 * value functions share one field order and must change together.
 */
#include "exchange/worldrows.h"

#include "nav/magdec.h"

#include <QStringList>

#include <vector>

namespace arvel::exchange {
namespace {

// Makes a number stored as integer and the same number stored as real give the same JSON: 118 and
// 118.0 both become 118.0. Null stays Null.
QString Real(const QString& field)
{
    return QStringLiteral("CAST(%1 AS REAL)").arg(field);
}

QString Text(const QString& field)
{
    return QStringLiteral("NULLIF(%1, '')").arg(field);
}

// A coordinate saved as "52,5" compares equal to "52.5". The result is text, not a number, so a
// differing count of decimals still counts as a difference.
QString Coordinate(const QString& field)
{
    return QStringLiteral("REPLACE(%1, ',', '.')").arg(field);
}

// The rows of one kind recorded, joined to their table; the values are read
// as the rows stand when the bookkeeping is written. Each row gets the rowid
// it would have had if booked at once (the first free one after `?` plus its
// place among all recorded), and the rows are read in that order, which is
// the staging table's own: no sort.
QString BookSql(const QString& kind, const QString& names)
{
    // The join drops a recorded code whose row no longer exists. OR REPLACE lets a data row booked
    // before, under the same Kind and Source, take its new Code and values instead of failing on
    // the primary key; it also moves to a new rowid.
    return QStringLiteral("INSERT OR REPLACE INTO WorldRows (rowid, Kind, Source, Code, Written) "
                          "SELECT ? + r.rowid, r.Kind, r.Source, t.Code, %1 "
                          "FROM temp.WorldRowsToBook r JOIN %2 t ON t.Code = r.Code WHERE r.Kind IN (%3) ORDER BY r.rowid")
        .arg(WrittenValuesSql(kind, QStringLiteral("t")), TableOfKind(kind), names);
}

// Rows of the bookkeeping sent to SQLite by one statement.
constexpr qsizetype kBookBatch = 100;

// Three parameters for each row, so a full batch of 100 binds 300 values in the order Kind,
// Source, Code.
QString StageSql(qsizetype rows)
{
    QStringList values;
    for (qsizetype i = 0; i < rows; ++i)
        values << QStringLiteral("(?, ?, ?)");
    return QStringLiteral("INSERT INTO temp.WorldRowsToBook (Kind, Source, Code) VALUES ") + values.join(u',');
}

}  // namespace

void EnsureWorldRowsTable(const QSqlDatabase& db)
{
    db::Exec(db, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS WorldRows (\n"
        "  Kind TEXT NOT NULL,     -- 'Airport' (Punkts from airports.csv), 'Navaid' (Punkts from navaids.csv),\n"
        "                          -- 'Beacon' (RSBN from navaids.csv), 'Runway' (Runways from runways.csv)\n"
        "  Source TEXT NOT NULL,   -- the data row's id; a runway's id + '/le' or '/he'\n"
        "  Code INTEGER NOT NULL,  -- Code of the row made from it in Punkts, RSBN or Runways\n"
        "  Written TEXT,           -- the values the import last wrote (WrittenValuesSql); Null: not known\n"
        "  PRIMARY KEY (Kind, Source)\n"
        ")"));
    // SQLite has no "ADD COLUMN IF NOT EXISTS", so the column is looked up first. Rows already in
    // the table get Null in Written, which stands for values not known.
    db::Query columns(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('WorldRows') WHERE name = 'Written'"));
    columns.exec();
    if (columns.next() && columns.value(0).toLongLong() == 0)
        db::Exec(db, QStringLiteral("ALTER TABLE WorldRows ADD COLUMN Written TEXT"));
}

QString TableOfKind(const QString& kind)
{
    if (kind == kRunwayKind)
        return QStringLiteral("Runways");
    if (kind == kBeaconKind)
        return QStringLiteral("RSBN");
    // Airports and navaids share this table; any kind other than runway and beacon ends up here
    // too.
    return QStringLiteral("Punkts");
}

QString WrittenValuesSql(const QString& kind, const QString& alias)
{
    const auto f = [&](const char* field) { return alias + u'.' + QLatin1String(field); };
    QStringList values;
    if (kind == kRunwayKind) {
        // Comparing FT with 0 turns any true value into 1, so different ways of storing a boolean
        // do not look like an edit. FVOR is treated likewise below.
        values = {f("AP"), Text(f("Runway")), Real(f("TMCourse")), QStringLiteral("(%1 <> 0)").arg(f("FT")),
                  Text(Coordinate(f("TLat"))), Text(Coordinate(f("TLon")))};
    } else if (kind == kBeaconKind) {
        values = {Text(f("ID")), Text(f("Name")), Coordinate(f("LAT")), Coordinate(f("LON")),
                  QStringLiteral("(%1 <> 0)").arg(f("FVOR")), Real(f("Freq")), f("Channel"), Real(f("Angle")),
                  Real(f("Range"))};
    } else {
        // Freq is compared as text here, but as a real for beacons, following how each table's
        // value is bound when written.
        values = {Text(f("ID")),        Text(f("Type")),       Text(f("Name")), Text(f("Freq")),
                  Coordinate(f("LAT")), Coordinate(f("LON")), Real(f("H")),    Real(f("ATIS"))};
    }
    // json_array turns Null into a JSON null, so one missing field does not make the whole result
    // Null. Adding, removing or reordering a field changes the text, and arrays already stored in
    // WorldRows would no longer match the rows they describe.
    return QStringLiteral("json_array(%1)").arg(values.join(QStringLiteral(", ")));
}

RunwayValues RunwayRowValues(const WorldRunwayEnd& end, const nav::MagDecTable& table, double airportDeclination,
                             std::optional<double> typedDeclination)
{
    RunwayValues v;
    v.designator = end.designator;
    // Half a position counts as none: with only a latitude or only a longitude, both texts stay
    // empty and a typed declination is not used.
    v.threshold = !end.tlat.isEmpty() && !end.tlon.isEmpty();
    if (v.threshold) {
        v.tlat = end.tlat;
        v.tlon = end.tlon;
        v.tms = typedDeclination ? *typedDeclination : table.at(end.tlat, end.tlon);
    }
    // With a true course of 95.0 and a threshold declination of 7.0 the course is 88.0; without a
    // threshold and with 6.5 at the airport it is 88.5. This has to follow the threshold step,
    // which sets tms. Without a true course the field stays unset.
    if (end.trueCourse)
        v.course = MagneticRunwayCourse(*end.trueCourse, v.tms.value_or(airportDeclination));
    return v;
}

// The statements are built from the parameter `db`, since m_db is declared after them and is not
// yet initialised at that point. In the updates the new declination is bound even when the CASE
// keeps the typed one, so the number of parameters does not depend on the row.
WorldRowWriter::WorldRowWriter(const QSqlDatabase& db)
    : m_insertPoint(db, QStringLiteral("INSERT INTO Punkts (ID, Type, Name, Freq, LAT, LON, MS, FHMS, H, ATIS) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, FALSE, ?, ?)")),
      m_updatePoint(db, QStringLiteral("UPDATE Punkts SET ID = ?, Type = ?, Name = ?, Freq = ?, LAT = ?, LON = ?, "
                                       "MS = CASE WHEN FHMS = TRUE THEN MS ELSE ? END, H = ?, ATIS = ? WHERE Code = ?")),
      m_insertRunway(db, QStringLiteral("INSERT INTO Runways (AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, FALSE)")),
      m_updateRunway(db, QStringLiteral("UPDATE Runways SET AP = ?, Runway = ?, TMCourse = ?, FT = ?, TLat = ?, "
                                        "TLon = ?, TMS = CASE WHEN TFHMS = TRUE THEN TMS ELSE ? END WHERE Code = ?")),
      m_clearCorrection(db, QStringLiteral("UPDATE Runways SET IZPU_P = NULL, Sm_P = NULL, Zm_P = NULL WHERE Code = ?")),
      m_insertBeacon(db, QStringLiteral("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range) "
                                        "VALUES (?, ?, ?, ?, TRUE, ?, NULL, ?, ?)")),
      m_updateBeacon(db, QStringLiteral("UPDATE RSBN SET ID = ?, Name = ?, LAT = ?, LON = ?, FVOR = TRUE, Freq = ?, "
                                        "Channel = NULL, Angle = ?, Range = ? WHERE Code = ?")),
      m_db(db)
{
}

// Writes nothing: rows still waiting in a batch and codes not yet booked are lost, so
// bookRecorded() or flush() must come first.
WorldRowWriter::~WorldRowWriter() = default;

void WorldRowWriter::record(const QString& kind, const QString& source, qint64 code)
{
    // Only remembers the code. The row itself may still be waiting in a batch, so its values
    // cannot be read from the table yet.
    m_recorded.append({kind, source, code});
}

// One statement over all the rows: booking them one by one, each with its own
// statement building its JSON, cost as much as writing the rows themselves.
void WorldRowWriter::bookRecorded()
{
    // Must precede the booking, whose join would silently miss rows not yet inserted. It runs even
    // when nothing was recorded, so a writer that books nothing still gets its rows written.
    flush();
    if (m_recorded.isEmpty())
        return;
    db::Exec(m_db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS WorldRowsToBook (Kind TEXT, Source TEXT, Code INTEGER)"));
    // Starting from an empty table, SQLite numbers the staged rows from 1 in the order recorded,
    // which BookSql relies on.
    db::Exec(m_db, QStringLiteral("DELETE FROM temp.WorldRowsToBook"));
    {
        std::optional<db::RepeatedStatement> batch;
        std::optional<db::RepeatedStatement> single;
        qsizetype at = 0;
        const qsizetype n = m_recorded.size();
        while (at < n) {
            // Full batches first, then the rest one by one: 250 records make two statements of 100
            // rows and 50 of one row. Only two statement texts are ever needed, each prepared when
            // first used.
            const qsizetype rows = n - at >= kBookBatch ? kBookBatch : 1;
            std::optional<db::RepeatedStatement>& statement = rows == kBookBatch ? batch : single;
            if (!statement)
                statement.emplace(m_db, StageSql(rows));
            m_row.start();
            for (qsizetype i = at; i < at + rows; ++i) {
                const Recorded& r = m_recorded[i];
                m_row.add(r.kind).add(r.source).add(r.code);
            }
            statement->run(m_row.values());
            at += rows;
        }
    }
    // Read once, before any kind is booked, so all three statements add the same offset. With 500
    // as the largest rowid, the third recorded row gets 503 whatever its kind. An empty table
    // gives 0, and numbering starts at 1.
    const qint64 last = db::Scalar(m_db, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM WorldRows")).toLongLong();
    // Airports and navaids go together because they have the same table and the same list of
    // values.
    const std::pair<QString, QString> kinds[] = {{kAirportKind, QStringLiteral("'Airport', 'Navaid'")},
                                                 {kRunwayKind, QStringLiteral("'Runway'")},
                                                 {kBeaconKind, QStringLiteral("'Beacon'")}};
    for (const auto& [kind, names] : kinds)
        db::Exec(m_db, BookSql(kind, names), {last});
    db::Exec(m_db, QStringLiteral("DELETE FROM temp.WorldRowsToBook"));
    // Cleared only after every statement has succeeded; a failure above leaves the list as it was.
    m_recorded.clear();
}

namespace {
constexpr auto kNullWhenEmpty = WorldRowValues::Text::NullWhenEmpty;
}  // namespace

// Clearing keeps the vectors' memory, so later rows seldom allocate. It ends the validity of the
// span values() gave before.
WorldRowValues& WorldRowValues::start()
{
    m_values.clear();
    m_texts.clear();
    m_bytes.clear();
    return *this;
}

WorldRowValues& WorldRowValues::add(const QString& text, Text how)
{
    // By default an empty but non-null text is stored as an empty text; with NullWhenEmpty it
    // becomes Null as well.
    if (how == WorldRowValues::Text::NullWhenEmpty ? text.isEmpty() : text.isNull())
        return add(db::BoundNumber());
    const qsizetype from = qsizetype(m_bytes.size());
    // Three bytes per UTF-16 unit is the most UTF-8 can need, as a surrogate pair takes four bytes
    // for two units. A four-letter identifier reserves 12 bytes and is cut back to 4 below. The
    // output pointer is taken after this resize, which may move the buffer.
    m_bytes.resize(size_t(from + 3 * text.size()));
    char* out = m_bytes.data() + from;
    // Nearly every text is ASCII: copied as it is.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const inEnd = in + text.size();
    while (in < inEnd && *in < 0x80)
        *out++ = char(*in++);
    // The encoder takes over at the first non-ASCII character and converts the whole remainder.
    if (in < inEnd)
        out = m_encoder.appendToBuffer(out, QStringView(in, inEnd - in));
    m_bytes.resize(size_t(out - m_bytes.data()));
    // Keeps an offset, not a pointer, because later texts may move the buffer. The empty value
    // pushed next holds the text's place among the parameters until values() fills it in.
    m_texts.push_back({qsizetype(m_values.size()), from, qsizetype(m_bytes.size()) - from});
    m_values.push_back({});
    return *this;
}

WorldRowValues& WorldRowValues::add(const db::BoundNumber& number)
{
    m_values.push_back(number);
    return *this;
}

// Call it once the row or batch is complete: a further add() may move both the values and the
// bytes the span refers to.
std::span<const db::BoundValue> WorldRowValues::values()
{
    // The views are made last: the bytes may have moved while they grew.
    for (const Encoded& t : m_texts)
        m_values[size_t(t.value)] = db::BoundValue::utf8(QByteArrayView(m_bytes.data() + t.from, t.size));
    return m_values;
}

// The fields a statement sets, in the order of its "?"; an update adds the
// Code. Texts go to SQLite as UTF-8, as the file stores them (bound as UTF-16,
// each was copied and converted again by SQLite).
WorldRowValues& WorldRowWriter::pointValues(WorldRowValues& row, const WorldPoint& p, double ms,
                                            std::optional<double> atis)
{
    // Nine values for the single insert, the batched insert and the update alike. FHMS is missing
    // because the inserts write it as a literal and the update leaves it alone.
    return row.add(p.id).add(p.type).add(p.name, kNullWhenEmpty).add(p.freq, kNullWhenEmpty)
        .add(p.lat).add(p.lon).add(ms).add(p.elevationFt).add(atis);
}

WorldRowValues& WorldRowWriter::runwayValues(WorldRowValues& row, qint64 airport, const RunwayValues& v)
{
    // FT is bound as 0 or 1. Without a threshold, the empty TLat and TLon are stored as Null.
    return row.add(airport).add(v.designator).add(v.course).add(qint64(v.threshold))
        .add(v.tlat, kNullWhenEmpty).add(v.tlon, kNullWhenEmpty).add(v.tms);
}

WorldRowValues& WorldRowWriter::beaconValues(WorldRowValues& row, const WorldBeacon& b)
{
    // FVOR and Channel are literals in the statements, so an update also empties a Channel the row
    // held.
    return row.add(b.id).add(b.name, kNullWhenEmpty).add(b.lat).add(b.lon).add(b.freqMhz).add(b.angle).add(b.rangeKm);
}

qint64 WorldRowWriter::insertPoint(const WorldPoint& p, double ms, std::optional<double> atis)
{
    if (m_newPoints) {
        // begin() has to come before the values: it may send off a full batch, and it puts the
        // Code in front of the row's other fields. The Code is final, but the row is not in the
        // table until the batch is flushed.
        const qint64 code = m_newPoints->begin();
        pointValues(m_newPoints->row(), p, ms, atis);
        return code;
    }
    m_insertPoint.run(pointValues(m_row.start(), p, ms, atis).values());
    return m_insertPoint.lastInsertId();
}

void WorldRowWriter::updatePoint(qint64 code, const WorldPoint& p, double ms, std::optional<double> atis)
{
    // The point may itself still be waiting in the batch, where the UPDATE would match no row and
    // change nothing without an error.
    if (m_newPoints)
        m_newPoints->flush();
    m_updatePoint.run(pointValues(m_row.start(), p, ms, atis).add(code).values());
}

qint64 WorldRowWriter::insertRunway(qint64 airport, const RunwayValues& v)
{
    if (m_newRunways) {
        const qint64 code = m_newRunways->begin();
        runwayValues(m_newRunways->row(), airport, v);
        return code;
    }
    m_insertRunway.run(runwayValues(m_row.start(), airport, v).values());
    return m_insertRunway.lastInsertId();
}

void WorldRowWriter::updateRunway(qint64 code, qint64 airport, const RunwayValues& v, bool clearCorrection)
{
    if (m_newRunways)
        m_newRunways->flush();
    m_updateRunway.run(runwayValues(m_row.start(), airport, v).add(code).values());
    if (clearCorrection)
        m_clearCorrection.run({code});
}

qint64 WorldRowWriter::insertBeacon(const WorldBeacon& b)
{
    if (m_newBeacons) {
        const qint64 code = m_newBeacons->begin();
        beaconValues(m_newBeacons->row(), b);
        return code;
    }
    m_insertBeacon.run(beaconValues(m_row.start(), b).values());
    return m_insertBeacon.lastInsertId();
}

void WorldRowWriter::updateBeacon(qint64 code, const WorldBeacon& b)
{
    if (m_newBeacons)
        m_newBeacons->flush();
    m_updateBeacon.run(beaconValues(m_row.start(), b).add(code).values());
}

// The "?" must stand in the same order as in the single-row inserts, as the same functions supply
// the values. A second call replaces the batches and drops rows still waiting in them, so flush()
// first.
void WorldRowWriter::insertInBatches()
{
    m_newPoints = std::make_unique<BatchedInsert>(m_db, QStringLiteral("Punkts"),
                                                  QStringLiteral("ID, Type, Name, Freq, LAT, LON, MS, FHMS, H, ATIS"),
                                                  QStringLiteral("?, ?, ?, ?, ?, ?, ?, FALSE, ?, ?"));
    m_newRunways = std::make_unique<BatchedInsert>(m_db, QStringLiteral("Runways"),
                                                   QStringLiteral("AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS"),
                                                   QStringLiteral("?, ?, ?, ?, ?, ?, ?, FALSE"));
    m_newBeacons = std::make_unique<BatchedInsert>(m_db, QStringLiteral("RSBN"),
                                                   QStringLiteral("ID, Name, LAT, LON, FVOR, Freq, Channel, Angle, Range"),
                                                   QStringLiteral("?, ?, ?, ?, TRUE, ?, NULL, ?, ?"));
}

void WorldRowWriter::flush()
{
    // The pointers are null unless insertInBatches() was called, and then this does nothing.
    for (const auto& batch : {m_newPoints.get(), m_newRunways.get(), m_newBeacons.get()}) {
        if (batch)
            batch->flush();
    }
}

BatchedInsert::BatchedInsert(const QSqlDatabase& db, const QString& table, const QString& columns,
                             const QString& values)
    : m_db(db), m_table(table), m_columns(columns), m_values(values)
{
}

BatchedInsert::~BatchedInsert() = default;

qint64 BatchedInsert::begin()
{
    // Read at the first new row only and counted in memory from then on, so no one else may insert
    // into the table meanwhile. The sequence covers deleted rows: with seq 120 and a largest Code
    // of 117 the next is 121, not 118. A table never used starts at 1.
    if (m_next == 0) {
        // As SQLite numbers a row of a table with AUTOINCREMENT.
        m_next = db::Scalar(m_db, QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                                 "coalesce((SELECT max(Code) FROM %1), 0)) + 1")
                                      .arg(m_table),
                            {m_table})
                     .toLongLong();
    }
    // A full batch is sent when the next row begins, not when its last one does, because that
    // row's values are added only after begin() returns. The 51st call thus inserts the first 50
    // rows.
    if (m_count == kRows)
        flush();
    if (m_count == 0)
        m_rows.start();
    ++m_count;
    m_rows.add(m_next);
    return m_next++;
}

db::RepeatedStatement& BatchedInsert::statement(int rows)
{
    // Most statements hold a full batch, but a flush before an update can leave any smaller count,
    // and each count needs its own text. They are kept for reuse, at most one for each size from 1
    // to 50. Held by pointer, they stay in place when the vector grows.
    for (auto& [n, statement] : m_statements) {
        if (n == rows)
            return *statement;
    }
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("(?, %1)").arg(m_values);
    m_statements.emplace_back(rows, std::make_unique<db::RepeatedStatement>(
                                        m_db, QStringLiteral("INSERT INTO %1 (Code, %2) VALUES %3")
                                                  .arg(m_table, m_columns, values.join(QStringLiteral(", ")))));
    return *m_statements.back().second;
}

void BatchedInsert::flush()
{
    if (m_count == 0)
        return;
    const int rows = m_count;
    // Reset before running, so after a failure the batch counts as empty and its rows are not
    // tried again; their Codes have already been handed out, and the caller's transaction has to
    // be rolled back.
    m_count = 0;
    statement(rows).run(m_rows.values());
}

}  // namespace arvel::exchange

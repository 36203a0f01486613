#include "exchange/worldimport.h"

#include "db/direct.h"
#include "db/sql.h"
#include "exchange/worlddata.h"
#include "exchange/worldedits.h"
#include "exchange/worldrows.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"
#include "nav/beaconsearch.h"
#include "nav/coords.h"
#include "nav/magdec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace arvel::exchange {
namespace {

constexpr int kMaxRunways = 10;
// Rows between two progress reports: often enough for a smooth meter and a
// quick Cancel, rarely enough to cost nothing.
constexpr qint64 kProgressEvery = 250;

struct Cancelled
{
};
struct InputError
{
    QString text;
};

// The data row a database row was made from: its kind and the data's id.
// The published ids are numbers (a runway end's with "/le" or "/he"); packed
// into one 64-bit key they cost far less to hash and keep than their texts,
// which the rows of a whole world made the larger part of the import's own
// work. Any other id is kept as text.
template <class Value>
class BySource
{
public:
    // The entry, made empty when there is none.
    template <class Text>
    Value& operator()(int kind, const Text& source)
    {
        if (const auto key = Packed(kind, source))
            return m_numbers[*key];
        return m_texts[TextKey(kind, source)];
    }
    // The entry, or null.
    template <class Text>
    const Value* find(int kind, const Text& source) const
    {
        if (const auto key = Packed(kind, source)) {
            const auto it = m_numbers.constFind(*key);
            return it == m_numbers.cend() ? nullptr : &*it;
        }
        const auto it = m_texts.constFind(TextKey(kind, source));
        return it == m_texts.cend() ? nullptr : &*it;
    }
    void reserve(qsizetype n) { m_numbers.reserve(n); }

private:
    static QString TextKey(int kind, const QString& source) { return QString::number(kind) + u'/' + source; }
    static QString TextKey(int kind, const QByteArray& source) { return TextKey(kind, QString::fromUtf8(source)); }

    // Digits without a leading zero, at most 15 of them, then nothing or
    // "/le" or "/he".
    static char16_t At(const QString& text, qsizetype i) { return text[i].unicode(); }
    static char16_t At(const QByteArray& text, qsizetype i) { return uchar(text[i]); }

    template <class Text>
    static std::optional<quint64> Packed(int kind, const Text& source)
    {
        const qsizetype n = source.size();
        qsizetype digits = 0;
        quint64 number = 0;
        while (digits < n && digits < 16 && At(source, digits) >= u'0' && At(source, digits) <= u'9') {
            number = number * 10 + quint64(At(source, digits) - u'0');
            ++digits;
        }
        if (digits == 0 || digits > 15 || (digits > 1 && At(source, 0) == u'0'))
            return std::nullopt;
        quint64 end = 0;
        if (digits + 3 == n && At(source, digits) == u'/' && At(source, digits + 2) == u'e'
            && (At(source, digits + 1) == u'l' || At(source, digits + 1) == u'h'))
            end = At(source, digits + 1) == u'l' ? 1 : 2;
        else if (digits != n)
            return std::nullopt;
        return (number << 4) | (end << 2) | quint64(kind);
    }

    QHash<quint64, Value> m_numbers;
    QHash<QString, Value> m_texts;
};

int KindIndex(const QString& kind)
{
    return kind == kAirportKind ? 0 : kind == kNavaidKind ? 1 : kind == kBeaconKind ? 2 : 3;
}

// What the bookkeeping tells of a data row, and what this run did with it.
struct Made
{
    qint64 code = 0;          // the row made from it; 0: none
    bool edited = false;      // changed by the user since it was written
    bool unrecorded = false;  // bookkept before the written values were
    bool placed = false;      // placed by this run
};

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}


struct PointRow
{
    QString id, type, name, freq, lat, lon;
    double ms = 0;
    bool typed = false;  // FHMS
    std::optional<double> h, atis;

    QString identity() const { return id + u'\t' + type + u'\t' + lat + u'\t' + lon; }
};

struct RunwayRow
{
    qint64 ap = 0;
    RunwayValues values;
    bool typed = false;  // TFHMS
};

struct BeaconRow
{
    WorldBeacon values;
    bool vor = true;
    bool channel = false;  // Channel holds a value

    QString identity() const { return values.id + u'\t' + values.lat + u'\t' + values.lon; }
};

QString PointIdentity(const WorldPoint& p)
{
    return p.id + u'\t' + p.type + u'\t' + p.lat + u'\t' + p.lon;
}

QString BeaconIdentity(const WorldBeacon& b)
{
    return b.id + u'\t' + b.lat + u'\t' + b.lon;
}

qint64 TotalChanges(const QSqlDatabase& db)
{
    return db::Scalar(db, QStringLiteral("SELECT total_changes()")).toLongLong();
}

// Temporary files in memory while the import runs. A statement that writes
// many rows (fifty new rows, or the bookkeeping of a whole kind) keeps the
// pages it changes in a statement journal, which SQLite writes out to a
// temporary file beyond 64 KiB: over a hundred thousand writes for a whole
// world. The connection's setting comes back afterwards.
class TempStoreInMemory
{
public:
    explicit TempStoreInMemory(const QSqlDatabase& db)
        : m_db(db), m_before(db::Scalar(db, QStringLiteral("PRAGMA temp_store")).toInt())
    {
        db::Exec(m_db, QStringLiteral("PRAGMA temp_store = MEMORY"));
    }
    ~TempStoreInMemory()
    {
        try {
            db::Exec(m_db, QStringLiteral("PRAGMA temp_store = %1").arg(m_before));
        } catch (const db::SqlError&) {
            // Only where temporary files go: nothing of the import depends on it.
        }
    }
    TempStoreInMemory(const TempStoreInMemory&) = delete;
    TempStoreInMemory& operator=(const TempStoreInMemory&) = delete;

private:
    QSqlDatabase m_db;
    int m_before;
};

struct Inputs
{
    CsvTable airports, frequencies, runways, navaids;
};

class Importer
{
public:
    Importer(const QSqlDatabase& db, const nav::MagDecTable& table, const WorldImportProgress& progress,
             qint64 total)
        : m_db(db), m_table(table), m_progress(progress), m_total(total)
    {
    }

    // Each file's table is let go once its rows are placed: the database's
    // pages grow meanwhile.
    WorldImportSummary run(Inputs in)
    {
        m_changesBefore = TotalChanges(m_db);
        EnsureWorldRowsTable(m_db);
        // Room for every row the files can give, taken once rather than
        // grown (and rehashed) step by step.
        const qsizetype points = in.airports.rowCount() + in.navaids.rowCount();
        m_made.reserve(points + 2 * in.runways.rowCount());
        m_points.reserve(points);
        m_pointIdentities.reserve(points);
        m_runways.reserve(2 * in.runways.rowCount());
        loadState();
        WorldRowWriter writer(m_db);
        writer.insertInBatches();
        m_writer = &writer;

        importAirports(in);
        in.airports = {};
        in.frequencies = {};
        importRunways(in.runways);
        in.runways = {};
        importNavaids(in.navaids);
        in.navaids = {};
        writer.bookRecorded();

        for (qint64 code : std::as_const(m_movedPoints))
            db::Exec(m_db, QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code IN "
                                          "(SELECT Route FROM Points WHERE Punkt = %1)")
                               .arg(code));
        for (qint64 code : std::as_const(m_changedBeacons))
            nav::ClearBeaconDependents(m_db, code);
        report(Tr(phrase::WorldSaving));
        return m_summary;
    }

    // Whether the run changed any row (a run that did not must write nothing).
    bool wroteRows() const { return TotalChanges(m_db) != m_changesBefore; }

private:
    // ---- what the database holds before --------------------------------------

    // Read straight through SQLite: on a rerun over the whole world these
    // reads are most of the work.
    void loadState()
    {
        db::DirectQuery kept(m_db, WorldRowStatesSql());
        while (kept.next()) {
            const qint64 code = kept.integer(2);
            const QString kind = kept.text(0);
            Made& made = m_made(KindIndex(kind), kept.text(1));
            made.code = code;
            const auto state = static_cast<WorldRowState>(kept.integer(3));
            made.edited = state == WorldRowState::Edited;
            // Bookkept before the written values were: they are taken now.
            made.unrecorded = state == WorldRowState::Written && kept.integer(4) != 0;
            if (kind == kBeaconKind)
                m_madeBeacons.insert(code);
            else if (kind != kRunwayKind)
                m_madePoints.insert(code);
        }
        const auto optional = [](const db::DirectQuery& q, int column) {
            return q.isNull(column) ? std::nullopt : std::optional<double>(q.value(column).toDouble());
        };
        const auto real = [](const db::DirectQuery& q, int column) { return q.value(column).toDouble(); };

        db::DirectQuery points(m_db, QStringLiteral("SELECT Code, ID, Type, Name, Freq, LAT, LON, MS, FHMS, H, ATIS FROM Punkts"));
        while (points.next()) {
            PointRow p;
            p.id = points.text(1);
            p.type = points.text(2);
            p.name = points.text(3);
            p.freq = points.text(4);
            // Stored texts may carry a decimal comma; the identity is the text read.
            p.lat = nav::CommaToDot(points.text(5));
            p.lon = nav::CommaToDot(points.text(6));
            p.ms = real(points, 7);
            p.typed = points.integer(8) != 0;
            p.h = optional(points, 9);
            p.atis = optional(points, 10);
            const qint64 code = points.integer(0);
            m_pointIdentities.insert(p.identity(), code);
            m_points.insert(code, std::move(p));
        }

        db::DirectQuery runways(m_db, QStringLiteral("SELECT Code, AP, Runway, TMCourse, FT, TLat, TLon, TMS, TFHMS FROM Runways"));
        while (runways.next()) {
            RunwayRow r;
            r.ap = runways.integer(1);
            r.values.designator = runways.text(2);
            r.values.course = optional(runways, 3);
            r.values.threshold = runways.integer(4) != 0;
            r.values.tlat = runways.text(5);
            r.values.tlon = runways.text(6);
            r.values.tms = optional(runways, 7);
            r.typed = runways.integer(8) != 0;
            ++m_runwaysOf[r.ap];
            m_runways.insert(runways.integer(0), std::move(r));
        }

        db::DirectQuery beacons(m_db, QStringLiteral("SELECT Code, ID, Name, LAT, LON, FVOR, Freq, Angle, Range, Channel FROM RSBN"));
        while (beacons.next()) {
            BeaconRow b;
            b.values.id = beacons.text(1);
            b.values.name = beacons.text(2);
            b.values.lat = nav::CommaToDot(beacons.text(3));
            b.values.lon = nav::CommaToDot(beacons.text(4));
            b.vor = beacons.integer(5) != 0;
            b.values.freqMhz = real(beacons, 6);
            b.values.angle = real(beacons, 7);
            b.values.rangeKm = real(beacons, 8);
            b.channel = !beacons.isNull(9) && !beacons.text(9).isEmpty();
            const qint64 code = beacons.integer(0);
            if (b.vor)
                m_beaconIdentities.insert(b.identity(), code);
            m_beacons.insert(code, std::move(b));
        }
    }

    // ---- the rows ---------------------------------------------------------------

    void count(RowFault fault)
    {
        switch (fault) {
        case RowFault::NoIdentifier:
            ++m_summary.noIdentifier;
            break;
        case RowFault::NoPosition:
            ++m_summary.noPosition;
            break;
        case RowFault::NoFrequency:
            ++m_summary.noFrequency;
            break;
        case RowFault::None:
            break;
        }
    }

    // The identity is taken by a row other than `self`: the user's own, or
    // one this import made from another data row.
    bool taken(const QHash<QString, qint64>& identities, const QSet<qint64>& made, const QString& identity,
               qint64 self)
    {
        const auto it = identities.constFind(identity);
        if (it == identities.cend() || *it == self)
            return false;
        ++(made.contains(*it) ? m_summary.repeated : m_summary.usersOwn);
        return true;
    }

    void remember(const QString& kind, const QString& source, Made& made, qint64 code)
    {
        m_writer->record(kind, source, code);
        made.code = code;
    }

    // The bookkeeping of a data row about to be placed. A data row giving
    // the same row as an earlier one of this run makes a rerun find
    // something to change again: no later run may then skip the comparison
    // on the strength of this one.
    Made& placing(const QString& kind, const QString& source)
    {
        Made& made = m_made(KindIndex(kind), source);
        if (made.placed)
            m_repeatedKeys = true;
        made.placed = true;
        return made;
    }

    // A row the import made and the user changed or deleted since is the
    // user's: it is counted and left as it is. True for such a row.
    bool usersNow(const Made& made, bool deleted)
    {
        if (deleted) {
            ++m_summary.keptDeleted;
            return true;
        }
        if (made.edited) {
            ++m_summary.keptEdited;
            return true;
        }
        return false;
    }

    // An unchanged row whose written values were never booked gets them now.
    void unchanged(const QString& kind, const QString& source, Made& made, WorldImportCounts& counts)
    {
        if (made.unrecorded)
            remember(kind, source, made, made.code);
        ++counts.unchanged;
    }

    // The Code of the point made from `p`, or nullopt when it is left out.
    std::optional<qint64> placePoint(const QString& kind, const WorldPoint& p, std::optional<double> atis,
                                     WorldImportCounts& counts)
    {
        Made& made = placing(kind, p.source);
        const QString identity = PointIdentity(p);
        const qint64 existing = made.code;
        const auto row = m_points.find(existing);
        if (existing != 0 && usersNow(made, row == m_points.end()))
            return row == m_points.end() ? std::nullopt : std::optional<qint64>(existing);
        if (existing == 0) {
            if (taken(m_pointIdentities, m_madePoints, identity, 0))
                return std::nullopt;
            const double ms = m_table.at(p.lat, p.lon);
            const qint64 code = m_writer->insertPoint(p, ms, atis);
            remember(kind, p.source, made, code);
            m_madePoints.insert(code);
            m_pointIdentities.insert(identity, code);
            m_points.insert(code, PointRow{p.id, p.type, p.name, p.freq, p.lat, p.lon, ms, false, p.elevationFt, atis});
            ++counts.added;
            return code;
        }
        if (taken(m_pointIdentities, m_madePoints, identity, existing))
            return std::nullopt;  // the data moved it onto another point: that one stays, and so does ours
        PointRow& old = row.value();
        // What the data lacks, the row keeps: a value the user entered is never lost.
        WorldPoint data = p;
        if (data.name.isEmpty())
            data.name = old.name;
        if (data.freq.isEmpty())
            data.freq = old.freq;
        if (!data.elevationFt)
            data.elevationFt = old.h;
        if (!atis)
            atis = old.atis;
        const double ms = old.typed ? old.ms : m_table.at(data.lat, data.lon);
        const bool moved = old.lat != data.lat || old.lon != data.lon || old.ms != ms;
        if (moved || old.id != data.id || old.type != data.type || old.name != data.name || old.freq != data.freq
            || !SameNumber(old.h, data.elevationFt) || !SameNumber(old.atis, atis)) {
            m_writer->updatePoint(existing, data, ms, atis);
            remember(kind, p.source, made, existing);
            if (moved)
                m_movedPoints.insert(existing);
            m_pointIdentities.remove(old.identity());
            m_pointIdentities.insert(identity, existing);
            old = PointRow{data.id, data.type, data.name, data.freq, data.lat, data.lon, ms, old.typed, data.elevationFt, atis};
            ++counts.updated;
        } else {
            unchanged(kind, p.source, made, counts);
        }
        return existing;
    }

    void placeRunway(const WorldRunwayEnd& end, qint64 airport, double airportMs)
    {
        Made& made = placing(kRunwayKind, end.source);
        const qint64 existing = made.code;
        const auto row = m_runways.find(existing);
        if (existing != 0 && usersNow(made, row == m_runways.end()))
            return;
        if (existing == 0) {
            if (m_runwaysOf.value(airport) >= kMaxRunways) {
                ++m_summary.runwaysOverLimit;
                return;
            }
            const RunwayValues v = RunwayRowValues(end, m_table, airportMs);
            remember(kRunwayKind, end.source, made, m_writer->insertRunway(airport, v));
            ++m_runwaysOf[airport];
            ++m_summary.runways.added;
            return;
        }
        RunwayRow& old = row.value();
        RunwayValues v =
            RunwayRowValues(end, m_table, airportMs, old.typed && old.values.tms ? old.values.tms : std::nullopt);
        // A threshold or course the data lacks and the row holds stays.
        if (!v.threshold && old.values.threshold) {
            v.threshold = true;
            v.tlat = old.values.tlat;
            v.tlon = old.values.tlon;
            v.tms = old.values.tms;
        }
        if (!v.course)
            v.course = old.values.course;
        const bool geometry = old.values.threshold != v.threshold || old.values.tlat != v.tlat
            || old.values.tlon != v.tlon || !SameNumber(old.values.course, v.course)
            || !SameNumber(old.values.tms, v.tms);
        if (geometry || old.ap != airport || old.values.designator != v.designator) {
            m_writer->updateRunway(existing, airport, v, geometry);
            remember(kRunwayKind, end.source, made, existing);
            old.ap = airport;
            old.values = v;
            ++m_summary.runways.updated;
        } else {
            unchanged(kRunwayKind, end.source, made, m_summary.runways);
        }
    }

    void placeBeacon(const WorldBeacon& b)
    {
        Made& made = placing(kBeaconKind, b.source);
        const QString identity = BeaconIdentity(b);
        const qint64 existing = made.code;
        const auto row = m_beacons.find(existing);
        WorldImportCounts& counts = m_summary.beacons;
        if (existing != 0 && usersNow(made, row == m_beacons.end()))
            return;
        if (existing == 0) {
            if (taken(m_beaconIdentities, m_madeBeacons, identity, 0))
                return;
            const qint64 code = m_writer->insertBeacon(b);
            remember(kBeaconKind, b.source, made, code);
            m_madeBeacons.insert(code);
            m_beaconIdentities.insert(identity, code);
            m_beacons.insert(code, BeaconRow{b, true, false});
            ++counts.added;
            return;
        }
        if (taken(m_beaconIdentities, m_madeBeacons, identity, existing))
            return;
        BeaconRow& old = row.value();
        const WorldBeacon& o = old.values;
        // What routes and runways computed from the beacon depends on.
        const bool moved = !old.vor || o.lat != b.lat || o.lon != b.lon || o.angle != b.angle;
        if (moved || old.channel || o.id != b.id || o.name != b.name || o.freqMhz != b.freqMhz
            || o.rangeKm != b.rangeKm) {
            m_writer->updateBeacon(existing, b);
            remember(kBeaconKind, b.source, made, existing);
            if (moved)
                m_changedBeacons.insert(existing);
            m_beaconIdentities.remove(old.identity());
            m_beaconIdentities.insert(identity, existing);
            old = BeaconRow{b, true, false};
            ++counts.updated;
        } else {
            unchanged(kBeaconKind, b.source, made, counts);
        }
    }

    // ---- the files --------------------------------------------------------------

    void importAirports(const Inputs& in)
    {
        BySource<std::optional<double>> atis;  // by airport id: the first ATIS frequency of the airport
        const qsizetype ref = in.frequencies.column(QStringLiteral("airport_ref"));
        for (qsizetype r = 0; r < in.frequencies.rowCount(); ++r) {
            std::optional<double>& first = atis(0, in.frequencies.bytes(r, ref));
            if (!first)
                first = AtisFrequency(in.frequencies, r);
        }
        const QString stage = Tr(phrase::WorldAirports);
        report(stage);
        for (qsizetype r = 0; r < in.airports.rowCount(); ++r) {
            step(stage);
            RowFault fault = RowFault::None;
            const auto p = AirportPoint(in.airports, r, &fault);
            if (!p) {
                count(fault);
                continue;
            }
            const std::optional<double>* a = atis.find(0, p->source);
            const auto code = placePoint(kAirportKind, *p, a ? *a : std::nullopt, m_summary.airports);
            if (code)
                m_airports(0, p->source) = {*code, m_points.value(*code).ms};
        }
    }

    void importRunways(const CsvTable& runways)
    {
        const QString stage = Tr(phrase::WorldRunways);
        report(stage);
        const qsizetype ref = runways.column(QStringLiteral("airport_ref"));
        for (qsizetype r = 0; r < runways.rowCount(); ++r) {
            step(stage);
            // Runways go with their airport: none for an airport left out.
            const Airport* airport = m_airports.find(0, runways.bytes(r, ref));
            if (!airport)
                continue;
            for (const WorldRunwayEnd& end : RunwayEnds(runways, r))
                placeRunway(end, airport->code, airport->ms);
        }
    }

    void importNavaids(const CsvTable& navaids)
    {
        const QString stage = Tr(phrase::WorldNavaids);
        report(stage);
        const qsizetype type = navaids.column(QStringLiteral("type"));
        for (qsizetype r = 0; r < navaids.rowCount(); ++r) {
            step(stage);
            RowFault fault = RowFault::None;
            switch (UseOfNavaid(navaids.value(r, type))) {
            case NavaidUse::NdbPoint:
            case NavaidUse::VorPoint: {
                const bool ndb = UseOfNavaid(navaids.value(r, type)) == NavaidUse::NdbPoint;
                const auto p = NavaidPoint(navaids, r, ndb ? QStringLiteral("NDB") : QStringLiteral("VOR"), &fault);
                if (p)
                    placePoint(kNavaidKind, *p, std::nullopt, ndb ? m_summary.ndb : m_summary.vor);
                break;
            }
            case NavaidUse::VorDmeBeacon:
                if (const auto b = NavaidBeacon(navaids, r, &fault)) {
                    placeBeacon(*b);
                    // The station is a point to fly to as well: a VOR point at
                    // the beacon's position, so that a route can lead to the
                    // beacon it is corrected on.
                    if (const auto p = NavaidPoint(navaids, r, QStringLiteral("VOR")))
                        placePoint(kNavaidKind, *p, std::nullopt, m_summary.vor);
                }
                break;
            case NavaidUse::Skipped:
                break;
            }
            count(fault);
        }
    }

    void step(const QString& stage)
    {
        if (++m_done % kProgressEvery == 0)
            report(stage);
    }

    void report(const QString& stage)
    {
        if (m_progress && !m_progress(stage, m_done, m_total))
            throw Cancelled{};
    }

    struct Airport
    {
        qint64 code = 0;
        double ms = 0;
    };

    QSqlDatabase m_db;
    const nav::MagDecTable& m_table;
    const WorldImportProgress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_changesBefore = 0;
    WorldRowWriter* m_writer = nullptr;
    WorldImportSummary m_summary;

    BySource<Made> m_made;
    QSet<qint64> m_madePoints, m_madeBeacons;  // Codes of the Punkts and RSBN rows made
    QHash<qint64, PointRow> m_points;
    QHash<QString, qint64> m_pointIdentities;
    QHash<qint64, RunwayRow> m_runways;
    QHash<qint64, int> m_runwaysOf;  // runway rows by airport Code
    QHash<qint64, BeaconRow> m_beacons;
    QHash<QString, qint64> m_beaconIdentities;  // VOR-DME beacons only
    BySource<Airport> m_airports;  // the airports imported now, by data id
    QSet<qint64> m_movedPoints, m_changedBeacons;
    bool m_repeatedKeys = false;

public:
    // False when a rerun over the same inputs and an untouched database could
    // still change something.
    bool settled() const { return !m_repeatedKeys; }
};

CsvTable Read(const QString& path, const CsvFilter& filter)
{
    QString error;
    auto table = ReadCsvFile(path, filter, &error, CsvForm::Bytes);
    if (!table)
        throw InputError{error};
    return std::move(*table);
}

QSet<QByteArray> ColumnValues(const CsvTable& table, const QString& column)
{
    QSet<QByteArray> out;
    const qsizetype c = table.column(column);
    out.reserve(table.rowCount());
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        out.insert(table.bytes(r, c));
    return out;
}

// The quick checks, before anything is read: the files are there, the
// country codes are known. Returns the codes in upper case.
QSet<QString> CheckInputs(const WorldImportOptions& options)
{
    const QString data = WithTrailingSlash(options.dataFolder);
    QStringList missing;
    for (const QString& f : {kAirportsFile, kRunwaysFile, kNavaidsFile, kFrequenciesFile, kCountriesFile}) {
        if (!QFileInfo(data + f).isFile())
            missing << QDir::toNativeSeparators(data + f);
    }
    if (!missing.isEmpty())
        throw InputError{QStringLiteral("world data not found: %1").arg(missing.join(QStringLiteral(", ")))};

    QSet<QString> countries;
    for (const QString& c : options.countries)
        countries.insert(c.trimmed().toUpper());
    if (!countries.isEmpty()) {
        QString error;
        const auto known = ReadCountries(data, &error);
        if (!known)
            throw InputError{error};
        QSet<QString> unknown = countries;
        for (const Country& c : *known)
            unknown.remove(c.code);
        if (!unknown.isEmpty()) {
            QStringList codes(unknown.begin(), unknown.end());
            codes.sort();
            throw InputError{QStringLiteral("unknown country code: %1").arg(codes.join(QStringLiteral(", ")))};
        }
    }
    return countries;
}

Inputs ReadInputs(const WorldImportOptions& options, const QSet<QString>& countries,
                  const WorldImportProgress& progress)
{
    const QString data = WithTrailingSlash(options.dataFolder);
    const QString stage = Tr(phrase::WorldReading);
    const auto tell = [&] {
        if (progress && !progress(stage, 0, 0))
            throw Cancelled{};
    };
    Inputs in;
    tell();
    CsvFilter airports(QStringLiteral("type"),
                       {QStringLiteral("large_airport"), QStringLiteral("medium_airport"), QStringLiteral("small_airport")});
    CsvFilter navaids(QStringLiteral("type"), {QStringLiteral("NDB"), QStringLiteral("NDB-DME"), QStringLiteral("VOR"),
                                               QStringLiteral("VOR-DME"), QStringLiteral("VORTAC")});
    if (!countries.isEmpty()) {
        airports.where(QStringLiteral("iso_country"), countries);
        navaids.where(QStringLiteral("iso_country"), countries);
    }
    in.airports = Read(data + kAirportsFile, airports.needs(kAirportsNeeded));
    const QSet<QByteArray> ids = ColumnValues(in.airports, QStringLiteral("id"));
    tell();
    in.frequencies = Read(data + kFrequenciesFile, CsvFilter().whereUtf8(QStringLiteral("airport_ref"), ids).needs(kFrequenciesNeeded));
    tell();
    in.runways = Read(data + kRunwaysFile, CsvFilter().whereUtf8(QStringLiteral("airport_ref"), ids).needs(kRunwaysNeeded));
    tell();
    in.navaids = Read(data + kNavaidsFile, navaids.needs(kNavaidsNeeded));
    return in;
}

QString CountsLine(const Phrase& what, const WorldImportCounts& c)
{
    return Tr(phrase::WorldCounts).arg(Tr(what)).arg(c.added).arg(c.updated).arg(c.unchanged);
}

// ---- the quick rerun ------------------------------------------------------------
//
// Rereading and comparing a whole world takes most of a first import's time,
// though usually nothing has changed. An import that wrote keeps, in table
// WorldImport, a fingerprint of what it read and the change counter the file
// has after its commit, with the summary a rerun would give. A rerun whose
// inputs have the same fingerprint on a file with that counter finds the
// same rows as the import left them (every write by any program, the user's
// edits in the windows included, raises the counter), so it reports that
// summary without reading the rows. Anything else runs the full comparison.

// Changed whenever the rows made from the same inputs change (the mapping of
// worlddata.cpp, the values written): a fingerprint made by an older mapping
// then never matches.
constexpr char kStateFormat[] = "world import 1";

// The inputs' bytes (data files and declination table) and the countries
// chosen; empty when a file cannot be read (the import then says why).
QByteArray Fingerprint(const WorldImportOptions& options, const QSet<QString>& countries)
{
    // A change detector, not a seal: MD5 reads the few megabytes fastest.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArrayView(kStateFormat));
    const QString data = WithTrailingSlash(options.dataFolder);
    for (const QString& path : {data + kAirportsFile, data + kFrequenciesFile, data + kRunwaysFile,
                                data + kNavaidsFile, options.magDecTable}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return {};
        hash.addData(QByteArray::number(bytes.size()) + '\n');
        hash.addData(bytes);
    }
    QStringList codes(countries.begin(), countries.end());
    codes.sort();
    hash.addData(codes.join(u',').toUtf8());
    return hash.result().toHex();
}

// The summary of a rerun that finds nothing to change after an import that
// reported `s`: every row it placed is found as it was left.
WorldImportSummary RerunSummary(const WorldImportSummary& s)
{
    WorldImportSummary r = s;
    for (WorldImportCounts* c : {&r.airports, &r.runways, &r.ndb, &r.vor, &r.beacons}) {
        c->unchanged += c->added + c->updated;
        c->added = c->updated = 0;
    }
    return r;
}

QList<int*> SummaryFields(WorldImportSummary& s)
{
    QList<int*> f;
    for (WorldImportCounts* c : {&s.airports, &s.runways, &s.ndb, &s.vor, &s.beacons})
        f << &c->added << &c->updated << &c->unchanged;
    f << &s.noIdentifier << &s.noPosition << &s.noFrequency << &s.usersOwn << &s.repeated << &s.runwaysOverLimit
      << &s.keptEdited << &s.keptDeleted;
    return f;
}

QString SummaryText(WorldImportSummary s, qint64 total)
{
    QStringList numbers{QString::number(total)};
    for (const int* n : SummaryFields(s))
        numbers << QString::number(*n);
    return numbers.join(u' ');
}

std::optional<std::pair<WorldImportSummary, qint64>> SummaryFromText(const QString& text)
{
    const QStringList numbers = text.split(u' ');
    WorldImportSummary s;
    const QList<int*> fields = SummaryFields(s);
    if (numbers.size() != fields.size() + 1)
        return std::nullopt;
    bool ok = false;
    const qint64 total = numbers[0].toLongLong(&ok);
    for (qsizetype i = 0; ok && i < fields.size(); ++i)
        *fields[i] = numbers[i + 1].toInt(&ok);
    return ok ? std::optional(std::pair(s, total)) : std::nullopt;
}

bool HasStateTable(const QSqlDatabase& db)
{
    return db::Scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'WorldImport'"))
               .toLongLong()
        > 0;
}

// The summary and row total kept by the last import when nothing can have
// changed since; reads only.
std::optional<std::pair<WorldImportSummary, qint64>> UnchangedSince(const QSqlDatabase& db, const QByteArray& fingerprint)
{
    if (fingerprint.isEmpty())
        return std::nullopt;
    // The state and the counter read under one read lock: no other
    // connection can commit between the two.
    db::Transaction reading(db);
    if (!HasStateTable(db))
        return std::nullopt;
    db::DirectQuery state(db, QStringLiteral("SELECT Fingerprint, ChangeCounter, Summary FROM WorldImport"));
    if (!state.next() || state.text(0).toLatin1() != fingerprint)
        return std::nullopt;
    const auto counter = db::FileChangeCounter(db);
    if (!counter || state.isNull(1) || quint32(state.integer(1)) != *counter)
        return std::nullopt;
    return SummaryFromText(state.text(2));
}

// Inside the import's transaction, after its last write: the state a rerun
// may rely on, or none when it may not.
void KeepState(const QSqlDatabase& db, const QByteArray& fingerprint, const WorldImportSummary& summary, qint64 total,
               bool settled)
{
    db::Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS WorldImport (\n"
                                "  Fingerprint TEXT NOT NULL,    -- of the inputs the last import read\n"
                                "  ChangeCounter INTEGER,        -- the file's change counter after its commit\n"
                                "  Summary TEXT NOT NULL         -- a rerun's row total and summary counts\n"
                                ")"));
    db::Exec(db, QStringLiteral("DELETE FROM WorldImport"));
    // The commit raises the counter the file holds now by one. No page of
    // the file is written before the commit (the program's connections never
    // spill their cache), so the file still holds the value before this
    // transaction.
    const auto counter = db::FileChangeCounter(db);
    if (fingerprint.isEmpty() || !settled || !counter)
        return;
    db::Exec(db, QStringLiteral("INSERT INTO WorldImport (Fingerprint, ChangeCounter, Summary) VALUES (?, ?, ?)"),
             {QString::fromLatin1(fingerprint), qint64(quint32(*counter + 1)), SummaryText(RerunSummary(summary), total)});
}

}  // namespace

WorldImportResult ImportWorld(const QSqlDatabase& db, const WorldImportOptions& options,
                              const WorldImportProgress& progress)
{
    WorldImportResult result;
    try {
        const QSet<QString> countries = CheckInputs(options);
        QString reason;
        const auto table = nav::MagDecTable::load(options.magDecTable, &reason);
        if (!table) {
            result.error = QStringLiteral("the simulator's declination table %1 cannot be read: %2")
                               .arg(QDir::toNativeSeparators(options.magDecTable), reason);
            return result;
        }
        const QByteArray fingerprint = Fingerprint(options, countries);
        if (const auto kept = UnchangedSince(db, fingerprint)) {
            if (progress && !(progress(Tr(phrase::WorldReading), 0, 0)
                              && progress(Tr(phrase::WorldSaving), kept->second, kept->second)))
                throw Cancelled{};
            result.summary = kept->first;
            result.outcome = WorldImportResult::Outcome::Done;
            return result;
        }
        Inputs in = ReadInputs(options, countries, progress);
        const qint64 total = in.airports.rowCount() + in.runways.rowCount() + in.navaids.rowCount();
        const TempStoreInMemory inMemory(db);
        db::Transaction transaction(db);
        Importer importer(db, *table, progress, total);
        result.summary = importer.run(std::move(in));
        if (importer.wroteRows())
            KeepState(db, fingerprint, result.summary, total, importer.settled());
        transaction.commit();
        result.outcome = WorldImportResult::Outcome::Done;
    } catch (const Cancelled&) {
        result.outcome = WorldImportResult::Outcome::Cancelled;
        result.summary = {};
    } catch (const InputError& e) {
        result.error = e.text;
    } catch (const db::SqlError& e) {
        result.error = db::UserText(e);
    } catch (const nav::CoordinateError& e) {
        result.error = e.message();
    }
    return result;
}

QStringList WorldImportSummaryLines(const WorldImportSummary& s)
{
    QStringList lines{CountsLine(phrase::WorldAirportsLabel, s.airports), CountsLine(phrase::WorldRunwaysLabel, s.runways),
                      CountsLine(phrase::WorldNdbLabel, s.ndb), CountsLine(phrase::WorldVorLabel, s.vor),
                      CountsLine(phrase::WorldBeaconsLabel, s.beacons)};
    const std::pair<int, const Phrase*> skipped[] = {
        {s.noIdentifier, &phrase::WorldNoIdentifier}, {s.noPosition, &phrase::WorldNoPosition},
        {s.noFrequency, &phrase::WorldNoFrequency},   {s.usersOwn, &phrase::WorldUsersOwn},
        {s.repeated, &phrase::WorldRepeated},         {s.runwaysOverLimit, &phrase::WorldOverLimit},
        {s.keptEdited, &phrase::WorldKeptEdited},     {s.keptDeleted, &phrase::WorldKeptDeleted},
    };
    for (const auto& [n, text] : skipped) {
        if (n > 0)
            lines << Tr(*text).arg(n);
    }
    return lines;
}

}  // namespace arvel::exchange

/*
 * Runs the world data import on real databases in temporary program folders and checks the rows it
 * leaves, the counts it reports and what it must not touch. Qt Test calls the private slots in the
 * order they are declared, and that order matters: initTestCase() imports the whole world once,
 * and the tests up to the route calculation share that database and the result kept in m_world.
 * Later tests begin with freshFolder(), which throws the shared database away, so a test that
 * needs the whole world has to stand before them. Where nothing may change, a digest of the
 * database is taken before and after.
 */
#include "db/database.h"
#include "db/sql.h"
#include "exchange/csvtable.h"
#include "exchange/worldedits.h"
#include "exchange/worldimport.h"
#include "exchange/worldrows.h"
#include "foundation/phrasebook.h"
#include "nav/routecalc.h"
#include "tests/exchange/worldfixture.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using Outcome = WorldImportResult::Outcome;

namespace {

// Looks at the added and updated counts alone, so rows that were skipped, left as edited or left
// deleted do not make it false. A further kind of row has to join the list below, or its changes
// would go unnoticed here.
bool AllUnchanged(const WorldImportSummary& s)
{
    for (const WorldImportCounts* c : {&s.airports, &s.runways, &s.ndb, &s.vor, &s.beacons}) {
        if (c->added != 0 || c->updated != 0)
            return false;
    }
    return true;
}

// Serves as the failure message of many checks, and in quickRerunReportsAsTheComparison() as the
// whole report of a run, to be compared as one string.
QString Text(const WorldImportResult& r)
{
    return r.error + u'\n' + WorldImportSummaryLines(r.summary).join(u'\n');
}

// What tells a written file: its change counter and modification time.
QString FileState(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string instead of a state.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An SQLite file keeps its change counter in bytes 24 to 27 of its header: reading 28 bytes
    // and dropping the first 24 leaves those four.
    return QString::fromLatin1(f.read(28).mid(24).toHex()) + u' '
        + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs);
}

}  // namespace

// The whole world goes into one database (initTestCase) that the first tests
// share; the others work on small databases of their own.
class TestWorldImport : public QObject
{
    Q_OBJECT

private:
    // Owns the folder that holds the open database and the simulator folder; replacing it ends the
    // life of both.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<test::RecordingMessages> m_messages;
    // The settings import() starts from. freshFolder() sets both paths again, so a test may point
    // dataFolder at data of its own without passing it on to the next test.
    WorldImportOptions m_options;
    // The result of the import in initTestCase(). It describes the open database only until the
    // first freshFolder() of a later test.
    WorldImportResult m_world;

    // Asked for anew on each call, since freshFolder() puts another database in place of the one a
    // kept handle would refer to.
    QSqlDatabase db() const { return db::Connection(); }
    qint64 count(const QString& sql, const QVariantList& values = {}) const { return test::Count(db(), sql, values); }

    // Works on a copy of the options, so the country list of one run does not stay for the next.
    // An empty list imports all countries.
    WorldImportResult import(const QStringList& countries, const WorldImportProgress& progress = {})
    {
        WorldImportOptions o = m_options;
        o.countries = countries;
        return ImportWorld(db(), o, progress);
    }

    // A fresh program folder with an empty database and a simulator folder.
    void freshFolder()
    {
        // The old folder has to go first: in the assignment alone the new one would be built while
        // the old one, with its database, still existed.
        m_folder.reset();
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_folder->openDatabase();
        m_options.dataFolder = test::kWorldData;
        m_options.magDecTable = test::MakeSimulatorFolder(m_folder->path()) + QStringLiteral("Scenery/BASE/Scenery/magdec.bgl");
    }

    // Identifier and type together pick the point, as an airport and a navaid may share an
    // identifier. Two rows with the same pair leave open which one is found, so a test that makes
    // such twins keeps the code from its own insert.
    qint64 pointCode(const QString& id, const QString& type = QStringLiteral("Airport")) const
    {
        return db::Scalar(db(), QStringLiteral("SELECT Code FROM Punkts WHERE ID = ? AND Type = ?"), {id, type}).toLongLong();
    }

    // Books the present values of row `code` as the ones the last import
    // wrote: as if the data had held them then.
    void rebook(const QString& kind, qint64 code)
    {
        // The table name and the list of values are put into the text, as SQL cannot bind them;
        // kind and code are bound. The alias t has to be the one handed to WrittenValuesSql().
        // Without this step the next import would take the changed row for an edit of the user's
        // and leave it alone.
        db::Exec(db(), QStringLiteral("UPDATE WorldRows SET Written = (SELECT %1 FROM %2 t WHERE t.Code = WorldRows.Code) "
                                      "WHERE Kind = ? AND Code = ?")
                           .arg(WrittenValuesSql(kind, QStringLiteral("t")), TableOfKind(kind)),
                 {kind, code});
    }

    // The route starts as calculated, so that a test can see whether an import took that away.
    // Nothing is really calculated here.
    qint64 addRoute(const QList<qint64>& points)
    {
        db::Exec(db(), QStringLiteral("INSERT INTO Routes (Name, AP_V, AP_P, FL, FCalc) VALUES ('R', 'A', 'B', 9100, TRUE)"));
        // Relies on the new route having the highest code in the table.
        const qint64 route = db::Scalar(db(), QStringLiteral("SELECT max(Code) FROM Routes")).toLongLong();
        // Counted up before use, so the points are numbered from 1; updatesTheRowsItMade()
        // addresses the first of them by that number.
        int n = 0;
        for (qint64 p : points)
            db::Exec(db(), QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (?, ?, ?)"), {route, ++n, p});
        return route;
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so none of them runs on a half-filled
    // database.
    void initTestCase()
    {
        m_messages = std::make_unique<test::RecordingMessages>();
        freshFolder();
        m_world = import({});
        QVERIFY2(m_world.outcome == Outcome::Done, qPrintable(Text(m_world)));
    }

    // Every taken row of the data files became a row, or is reported skipped.
    void wholeWorldMatchesTheDataFiles()
    {
        const WorldImportSummary& s = m_world.summary;
        QString error;
        // Reads the file again, apart from the import, keeping the rows whose type is one of those
        // listed. Heliports and closed airports drop out here as they do in the import.
        const auto airports = ReadCsvFile(test::kWorldData + u'/' + kAirportsFile,
                                          {QStringLiteral("type"), {"large_airport", "medium_airport", "small_airport"}}, &error);
        const auto navaids = ReadCsvFile(test::kWorldData + u'/' + kNavaidsFile,
                                         {QStringLiteral("type"), {"NDB", "NDB-DME", "VOR", "VOR-DME", "VORTAC"}}, &error);
        QVERIFY2(airports && navaids, qPrintable(error));
        // Guards the comparisons below: with a nearly empty data file they could all hold and
        // prove nothing.
        QVERIFY(airports->rows.size() > 40000);

        // The database was empty before the import, so the rows in each table must be as many as
        // the summary says were added.
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE Type = 'Airport'"), qint64(s.airports.added));
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE Type = 'NDB'"), qint64(s.ndb.added));
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE Type = 'VOR'"), qint64(s.vor.added));
        QCOMPARE(count("SELECT count(*) FROM RSBN WHERE FVOR = TRUE"), qint64(s.beacons.added));
        QCOMPARE(count("SELECT count(*) FROM Runways"), qint64(s.runways.added));
        QCOMPARE(s.usersOwn, 0);
        // Every VOR-DME beacon is a VOR point as well, at its position.
        const qint64 twins = count("SELECT count(*) FROM Punkts p WHERE Type = 'VOR' AND EXISTS (SELECT 1 FROM RSBN b "
                                   "WHERE b.FVOR AND b.ID = p.ID AND b.LAT = p.LAT AND b.LON = p.LON)");
        // The other direction: no beacon may be without its VOR point.
        QCOMPARE(count("SELECT count(*) FROM RSBN b WHERE FVOR AND NOT EXISTS (SELECT 1 FROM Punkts p "
                       "WHERE p.Type = 'VOR' AND b.ID = p.ID AND b.LAT = p.LAT AND b.LON = p.LON)"),
                 qint64(0));
        // Shows that the zero above was not reached for want of beacons.
        QVERIFY(twins > 1000);
        // Each row read must end in one of the counts. A VOR-DME or VORTAC row gives a point and a
        // beacon, so the twins are taken off once. In the small data set of
        // badRowsAreSkippedAndCounted() this reads 1 + 1 + 2 - 1 + 1 stored and 2 + 2 + 1 + 1
        // skipped, which is 10: five airport rows and five navaid rows of Latvia with the types
        // taken.
        QCOMPARE(airports->rows.size() + navaids->rows.size(),
                 qsizetype(s.airports.added + s.ndb.added + s.vor.added - twins + s.beacons.added + s.noIdentifier
                           + s.noPosition + s.noFrequency + s.repeated));
        // Few rows are bad: the summary says how many.
        QVERIFY2(s.skipped() < 200, qPrintable(Text(m_world)));

        // Two rows per open runway with both designators at an imported
        // airport, less those beyond an airport's ten.
        const auto runways = ReadCsvFile(test::kWorldData + u'/' + kRunwaysFile, {}, &error);
        QVERIFY(runways);
        // WorldRows.Source holds the id an airport has in the data file, the same value by which
        // the runways file refers to it in airport_ref.
        QSet<QString> imported;
        db::Query made(db(), QStringLiteral("SELECT Source FROM WorldRows WHERE Kind = 'Airport'"));
        made.exec();
        while (made.next())
            imported.insert(made.value(0).toString());
        // Counts runway ends, not runways: the database has one row for each direction.
        qint64 ends = 0;
        for (qsizetype r = 0; r < runways->rows.size(); ++r) {
            if (imported.contains(runways->value(r, QStringLiteral("airport_ref")))
                && runways->value(r, QStringLiteral("closed")) != QLatin1String("1")
                && !runways->value(r, QStringLiteral("le_ident")).trimmed().isEmpty()
                && !runways->value(r, QStringLiteral("he_ident")).trimmed().isEmpty())
                ends += 2;
        }
        // Ends beyond the limit are reported instead of stored, so only the sum matches the file.
        // Six open runways at one airport make 12 ends: 10 stored and 2 over.
        QCOMPARE(qint64(s.runways.added) + s.runwaysOverLimit, ends);
        // Exactly ten: no airport has more, and at least one reaches the limit, so the limit was
        // really put to the test.
        QCOMPARE(count("SELECT max(n) FROM (SELECT count(*) AS n FROM Runways GROUP BY AP)"), qint64(10));

        // What the program's own windows and calculations expect of the rows.
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE FHMS <> FALSE OR MS IS NULL OR length(LAT) <> 9 "
                       "OR length(LON) <> 10 OR length(ID) NOT BETWEEN 1 AND 10 OR ID <> upper(ID)"),
                 qint64(0));
        // FT marks a runway with a known threshold, so its position and declination have to be
        // there as well.
        QCOMPARE(count("SELECT count(*) FROM Runways WHERE FT = TRUE AND (TLat IS NULL OR TMS IS NULL)"), qint64(0));
        // North is written as 360, so a course of 0 is as wrong as one above 360.
        QCOMPARE(count("SELECT count(*) FROM Runways WHERE TMCourse <= 0 OR TMCourse > 360"), qint64(0));
        QCOMPARE(count("SELECT count(*) FROM RSBN WHERE Freq NOT BETWEEN 1 AND 999.999 OR Range NOT IN (45, 75, 240) "
                       "OR Angle NOT BETWEEN -359.9 AND 359.9 OR Channel IS NOT NULL"),
                 qint64(0));
        // Shows that the frequencies file was matched to the airports at all.
        QVERIFY(count("SELECT count(*) FROM Punkts WHERE Type = 'Airport' AND ATIS IS NOT NULL") > 1000);

        // Sheremetyevo 06C: true course 75.1 between the thresholds, less the
        // table's 12.1 east there; the declinations are the table's.
        const qint64 uuee = pointCode(QStringLiteral("UUEE"));
        QVERIFY(uuee > 0);
        const auto course = db::Scalar(db(), QStringLiteral("SELECT TMCourse FROM Runways WHERE AP = ? AND Runway = '06C'"), {uuee});
        // 75.1 less 12.1 is 63.0; half a degree to either side is allowed.
        QVERIFY2(course.toDouble() > 62.5 && course.toDouble() < 63.5, qPrintable(course.toString()));
        // Loaded here a second time, apart from the import, so that the stored declination is held
        // against the table itself.
        const nav::MagDecTable table = *nav::MagDecTable::load(m_options.magDecTable);
        db::Query p(db(), QStringLiteral("SELECT LAT, LON, MS, H, Name FROM Punkts WHERE Code = ?"));
        p.bind(uuee).exec();
        QVERIFY(p.next());
        QCOMPARE(p.number("MS"), table.at(p.text("LAT"), p.text("LON")));
        QCOMPARE(p.number("H"), 622.0);
        QCOMPARE(p.text("Name"), QStringLiteral("Sheremetyevo International Airport"));
    }

    // A second run finds every row as it left it and writes nothing.
    void secondRunChangesNothing()
    {
        // The digest is taken before the run, so that a write which leaves the counts alone would
        // still show.
        const QByteArray before = test::DatabaseDigest(db());
        const WorldImportResult again = import({});
        QVERIFY2(again.outcome == Outcome::Done, qPrintable(Text(again)));
        QVERIFY2(AllUnchanged(again.summary), qPrintable(Text(again)));
        // What the first run added, this one must find unchanged, row for row. Nothing was written
        // in between, so the next test covers the case where the rows have to be compared.
        QCOMPARE(again.summary.airports.unchanged, m_world.summary.airports.added);
        QCOMPARE(again.summary.runways.unchanged, m_world.summary.runways.added);
        QCOMPARE(again.summary.beacons.unchanged, m_world.summary.beacons.added);
        QCOMPARE(again.summary.repeated, m_world.summary.repeated);
        QCOMPARE(test::DatabaseDigest(db()), before);
    }

    // On a file nobody has written since the last import, a rerun over the
    // same inputs reports what the full comparison reports without reading
    // the rows; any write in between (here one that changes no row at all)
    // makes it compare them.
    void quickRerunReportsAsTheComparison()
    {
        const QString path = db().databaseName();
        QStringList stages;
        // Notes the stages a run reports. Returning true lets the import go on; false would cancel
        // it.
        const auto seen = [&](const QString& stage, qint64, qint64) {
            stages << stage;
            return true;
        };
        const QString before = FileState(path);
        const WorldImportResult quick = import({}, seen);
        // The airports stage belongs to the full comparison, so its absence shows that the quick
        // way was taken.
        QVERIFY2(!stages.contains(Tr(phrase::WorldAirports)), qPrintable(stages.join(u',')));
        QCOMPARE(FileState(path), before);

        // Creating and dropping a table leaves the rows as they were but is a write to the file,
        // which is enough to rule out the quick way.
        db::Exec(db(), QStringLiteral("CREATE TABLE Scratch (A)"));
        db::Exec(db(), QStringLiteral("DROP TABLE Scratch"));
        // Without this the stages of the first run would stay in the list and blur which run
        // reported what.
        stages.clear();
        const WorldImportResult full = import({}, seen);
        QVERIFY(stages.contains(Tr(phrase::WorldAirports)));
        // Compares the error text and all summary lines at once: the user must not be able to tell
        // from the report which way was taken.
        QCOMPARE(Text(quick), Text(full));
        QCOMPARE(quick.summary.skipped(), full.summary.skipped());
    }

    // Shows that imported points are good enough for the route calculation. It leaves a route
    // behind in the shared database, which does no harm as the last test to use it.
    void routeBetweenImportedAirportsCalculates()
    {
        const qint64 route = addRoute({pointCode("UUEE"), pointCode("ULLI")});
        // addRoute() stores the route as calculated; it is cleared first so that a true value
        // afterwards can only come from the calculation.
        db::Exec(db(), QStringLiteral("UPDATE Routes SET FCalc = FALSE WHERE Code = ?"), {route});
        QVERIFY(nav::CalculateRoute(route));
        db::Query r(db(), QStringLiteral("SELECT S, FCalc FROM Routes WHERE Code = ?"));
        r.bind(route).exec();
        QVERIFY(r.next());
        QVERIFY(r.boolean("FCalc"));
        // The distance is about 600. The window is wide enough for small changes in the data,
        // while a misread coordinate would fall outside it.
        QVERIFY2(r.number("S") > 590 && r.number("S") < 610, qPrintable(r.text("S")));
    }

    // ---- on small databases ------------------------------------------------------

    // The user's own rows stay as they are; a data row with the identity of a
    // point or beacon the user has is left out, and so are its runways.
    void usersRowsAreNeverTouched()
    {
        freshFolder();
        // Returns the new row's code through last_insert_rowid(), which holds for the latest
        // insert on this connection. The code cannot be looked up by identifier here, as there
        // will be two points called EVRA.
        const auto add = [this](const QString& sql, const QVariantList& values) {
            db::Exec(db(), sql, values);
            return db::Scalar(db(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        };
        // Riga as the data has it, typed by the user, and a second Riga of the user's elsewhere.
        const qint64 riga = add("INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS, FHMS, FL_PER) "
                                "VALUES ('EVRA', 'Airport', 'My Riga', 'N56*55.25', 'E023*58.24', 7.5, TRUE, 1500)", {});
        add("INSERT INTO Punkts (ID, Type, Name, LAT, LON, MS, FHMS) VALUES ('EVRA', 'Airport', 'Old Riga', 'N56*55.00', "
            "'E023*58.00', 7.0, FALSE)", {});
        // The one runway the user's Riga has. The count checked after the import shows that none
        // from the data was added to it.
        add("INSERT INTO Runways (AP, Runway, FT) VALUES (?, '18', FALSE)", {riga});
        add("INSERT INTO GOPunkts (AP, ID, Lat, Lon) VALUES (?, 'MO1', 'N56*50.00', 'E023*50.00')", {riga});
        add("INSERT INTO Punkts (ID, Type, LAT, LON, MS, FHMS) VALUES ('DEMO', 'Intersection', 'N56*00.00', 'E024*00.00', 7, FALSE)", {});
        // The Daugavpils VOR-DME of the data, and an RSBN station.
        add("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Freq, Angle, Range) "
            "VALUES ('DGP', 'Mine', 'N55*56.84', 'E026*40.53', TRUE, 114.1, 1.0, 100)", {});
        add("INSERT INTO RSBN (ID, Name, LAT, LON, FVOR, Channel, Angle, Range) "
            "VALUES ('R1', 'Rsbn', 'N56*00.00', 'E025*00.00', FALSE, 12, 0, 360)", {});
        // Runs through the user's Riga by its code, so a change to that point by the import would
        // show in the route as well.
        const qint64 route = addRoute({riga, pointCode("DEMO", "Intersection")});
        // No import has run yet, so this covers all rows of these tables; after the import the
        // same call leaves out the rows it made. The two agree only if the user's rows are the
        // same to the last value.
        const QByteArray users = usersRows();

        const WorldImportResult r = import({QStringLiteral("LV")});
        QVERIFY2(r.outcome == Outcome::Done, qPrintable(Text(r)));
        // The airport Riga and the Daugavpils beacon. The user's second Riga does not raise the
        // count.
        QCOMPARE(r.summary.usersOwn, 2);
        QCOMPARE(usersRows(), users);
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID = 'EVRA'"), qint64(2));
        QCOMPARE(count("SELECT count(*) FROM Runways WHERE AP = ?", {riga}), qint64(1));
        QCOMPARE(count("SELECT count(*) FROM RSBN WHERE ID = 'DGP'"), qint64(1));
        // The route was stored as calculated and its points have not moved, so it has to stay so.
        QVERIFY(count("SELECT FCalc FROM Routes WHERE Code = ?", {route}) != 0);
        // The rest of Latvia must still come in; an import that did nothing would pass the checks
        // above.
        QVERIFY(r.summary.airports.added > 50);

        // A wider set of countries: Latvia's rows stay as they are, Lithuania's are added.
        const QByteArray latvia = test::DatabaseDigest(db());
        // Taken before the second import for the sum below, which holds only if no point was
        // removed or added unreported.
        const qint64 points = count("SELECT count(*) FROM Punkts");
        // The code in small letters is deliberate: country codes are taken in either case.
        const WorldImportResult wider = import({QStringLiteral("LV"), QStringLiteral("lt")});
        QVERIFY2(wider.outcome == Outcome::Done, qPrintable(Text(wider)));
        QCOMPARE(wider.summary.airports.unchanged, r.summary.airports.added);
        QCOMPARE(wider.summary.airports.updated, 0);
        QVERIFY(wider.summary.airports.added > 20);
        // Beacons are missing from this sum because they are stored in RSBN, not in Punkts.
        QCOMPARE(count("SELECT count(*) FROM Punkts"), points + wider.summary.airports.added + wider.summary.ndb.added
                     + wider.summary.vor.added);
        QCOMPARE(usersRows(), users);
        // Also shows that the digest notices new rows, on which the tests for an unchanged
        // database depend.
        QVERIFY(test::DatabaseDigest(db()) != latvia);
    }

    // Rows the import made are brought back to the data; what the user keeps
    // on them stays; a moved point makes its routes not calculated and a
    // changed beacon loses what was computed from it.
    void updatesTheRowsItMade()
    {
        freshFolder();
        QVERIFY(import({QStringLiteral("LV")}).outcome == Outcome::Done);
        const qint64 riga = pointCode("EVRA");
        const qint64 beacon = db::Scalar(db(), "SELECT Code FROM RSBN WHERE ID = 'DGP'").toLongLong();
        // Any runway of Riga will do; the lowest code makes the choice the same on each run.
        const qint64 runway = db::Scalar(db(), "SELECT min(Code) FROM Runways WHERE AP = ?", {riga}).toLongLong();
        const qint64 route = addRoute({riga, pointCode("EVLA")});
        // Kept before the change below, so the test does not depend on the exact position in the
        // data.
        const QString original = db::Scalar(db(), "SELECT LAT FROM Punkts WHERE Code = ?", {riga}).toString();
        // As if the data had moved and renamed them, and the user had added what is theirs to keep.
        db::Exec(db(), "UPDATE Punkts SET LAT = 'N56*50.00', Name = 'Moved', FL_PER = 1800, RSBN = ? WHERE Code = ?", {beacon, riga});
        // A declination marked as typed by the user. It is not booked below, and still the import
        // neither resets it nor counts it as an edit.
        db::Exec(db(), "UPDATE Punkts SET MS = 3.3, FHMS = TRUE WHERE Code = ?", {pointCode("EVLA")});
        // Three sorts of values in one row: the course comes from the data and must be put back,
        // DPRM is the user's and must stay, and the last three are computed and must be emptied.
        db::Exec(db(), "UPDATE Runways SET TMCourse = 1.0, DPRM = 310.5, IZPU_P = 1, Sm_P = 2, Zm_P = 3 WHERE Code = ?", {runway});
        db::Exec(db(), "UPDATE RSBN SET Angle = 0.5 WHERE Code = ?", {beacon});
        // Stands for values computed from the beacon on a route point; they must go once the
        // beacon changes.
        db::Exec(db(), "UPDATE Points SET RSBN = ?, Sm = 1, Zm = 2, UKm = 3, Am = 4, Dm = 5 WHERE Route = ? AND Number = 1",
                 {beacon, route});
        // Values the data lacks, entered by the user.
        const qint64 noAtis = db::Scalar(db(), "SELECT min(Code) FROM Punkts WHERE Type = 'Airport' AND ATIS IS NULL").toLongLong();
        const qint64 noThreshold = db::Scalar(db(), "SELECT min(Code) FROM Runways WHERE FT = FALSE").toLongLong();
        // Both searches depend on the data having such rows. Without this check the updates below
        // could miss and the test would fail far from the cause.
        QVERIFY(noAtis > 0 && noThreshold > 0);
        db::Exec(db(), "UPDATE Punkts SET ATIS = 121.5 WHERE Code = ?", {noAtis});
        db::Exec(db(), "UPDATE Runways SET FT = TRUE, TLat = 'N56*00.00', TLon = 'E024*00.00', TMS = 8.0, TFHMS = TRUE "
                       "WHERE Code = ?", {noThreshold});
        // The data held the first changes; the last two are the user's edits.
        rebook(kAirportKind, riga);
        // Has to come after the updates, as it books the values present now. The rows chosen for
        // lacking an ATIS or a threshold are left out on purpose, so their new values differ from
        // what was booked and count as edits.
        rebook(kRunwayKind, runway);
        rebook(kBeaconKind, beacon);

        const WorldImportResult r = import({QStringLiteral("LV")});
        QVERIFY2(r.outcome == Outcome::Done, qPrintable(Text(r)));
        QCOMPARE(r.summary.airports.updated, 1);
        QCOMPARE(r.summary.runways.updated, 1);
        QCOMPARE(r.summary.beacons.updated, 1);
        // The changed rows must be recognised as the ones made before and not be added a second
        // time.
        QCOMPARE(r.summary.airports.added + r.summary.runways.added + r.summary.beacons.added, 0);
        // The airport given an ATIS and the runway given a threshold.
        QCOMPARE(r.summary.keptEdited, 2);

        db::Query p(db(), "SELECT LAT, Name, FL_PER, RSBN FROM Punkts WHERE Code = ?");
        p.bind(riga).exec();
        QVERIFY(p.next());
        QCOMPARE(p.text("LAT"), original);
        QCOMPARE(p.text("Name"), QStringLiteral("Riga International Airport"));
        QCOMPARE(p.integer("FL_PER"), 1800);
        QVERIFY(p.isNull("RSBN"));  // the beacon changed: airports lose it
        QCOMPARE(db::Scalar(db(), "SELECT MS FROM Punkts WHERE Code = ?", {pointCode("EVLA")}).toDouble(), 3.3);
        // Riga was moved back to its place in the data, so the route through it is no longer
        // calculated.
        QCOMPARE(count("SELECT FCalc FROM Routes WHERE Code = ?", {route}), qint64(0));

        db::Query w(db(), "SELECT TMCourse, DPRM, IZPU_P FROM Runways WHERE Code = ?");
        w.bind(runway).exec();
        QVERIFY(w.next());
        QVERIFY(w.number("TMCourse") > 1.0);
        QCOMPARE(w.number("DPRM"), 310.5);
        // The computed value is gone while DPRM, entered by the user in the same row, is still
        // there.
        QVERIFY(w.isNull("IZPU_P"));
        QCOMPARE(count("SELECT count(*) FROM Points WHERE RSBN IS NOT NULL OR Sm IS NOT NULL"), qint64(0));
        QVERIFY(db::Scalar(db(), "SELECT Angle FROM RSBN WHERE Code = ?", {beacon}).toDouble() != 0.5);
        QCOMPARE(db::Scalar(db(), "SELECT ATIS FROM Punkts WHERE Code = ?", {noAtis}).toDouble(), 121.5);
        // Joined in SQL so that one comparison covers position and declination; SQLite writes the
        // real number 8 as 8.0.
        QCOMPARE(db::Scalar(db(), "SELECT TLat || ' ' || TMS FROM Runways WHERE Code = ?", {noThreshold}).toString(),
                 QStringLiteral("N56*00.00 8.0"));

        // A row the user deleted stays deleted.
        db::Exec(db(), "DELETE FROM Punkts WHERE ID = 'EVLA'");
        const WorldImportResult back = import({QStringLiteral("LV")});
        // The import still has the row booked in WorldRows, so it knows it made the airport once
        // and does not take it for a new one.
        QCOMPARE(back.summary.airports.added, 0);
        QCOMPARE(back.summary.keptDeleted, 1);
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID = 'EVLA'"), qint64(0));
    }

    // A row the user changed (by any means: here straight in the table) or
    // deleted is theirs: a later import leaves it and counts it, the list
    // names it, and a restore puts it back as the import wrote it, after
    // which imports bring it up to date again.
    void usersEditsAreKeptAndRestored()
    {
        freshFolder();
        QVERIFY(import({QStringLiteral("LV")}).outcome == Outcome::Done);
        const qint64 riga = pointCode("EVRA");
        const qint64 runway = db::Scalar(db(), "SELECT min(Code) FROM Runways WHERE AP = ?", {riga}).toLongLong();
        const qint64 beacon = db::Scalar(db(), "SELECT Code FROM RSBN WHERE ID = 'DGP'").toLongLong();
        // Some third airport, to be deleted. Riga and EVLA are ruled out because the route runs
        // through them and they are changed in other ways.
        const qint64 other = db::Scalar(db(), "SELECT min(Code) FROM Punkts WHERE Type = 'Airport' AND ID NOT IN ('EVRA', 'EVLA')").toLongLong();
        // Identifier and name have to be read now: the list of edits shows them for deleted rows,
        // when the table no longer has them.
        const QString otherId = db::Scalar(db(), "SELECT ID || ' ' || Name FROM Punkts WHERE Code = ?", {other}).toString();
        const QString beaconName = db::Scalar(db(), "SELECT Name FROM RSBN WHERE Code = ?", {beacon}).toString();
        const qint64 route = addRoute({riga, pointCode("EVLA")});
        // Typed declinations and transition levels are kept by the import anyway: no edit.
        db::Exec(db(), "UPDATE Punkts SET MS = 1.5, FHMS = TRUE, FL_PER = 1500 WHERE Code = ?", {pointCode("EVLA")});
        db::Exec(db(), "UPDATE Punkts SET Name = 'My Riga', LAT = 'N56*50.00' WHERE Code = ?", {riga});
        db::Exec(db(), "UPDATE Runways SET Runway = '18X' WHERE Code = ?", {runway});
        db::Exec(db(), "DELETE FROM RSBN WHERE Code = ?", {beacon});
        db::Exec(db(), "DELETE FROM Punkts WHERE Code = ?", {other});
        // Taken after the user's changes: the import that follows must leave the database exactly
        // in this state.
        const QByteArray edited = test::DatabaseDigest(db());

        const WorldImportResult r = import({QStringLiteral("LV")});
        QVERIFY2(r.outcome == Outcome::Done, qPrintable(Text(r)));
        // Edited are Riga and its runway; deleted are the beacon and the third airport. EVLA, with
        // its typed declination and transition level, is in neither count.
        QCOMPARE(r.summary.keptEdited, 2);
        QCOMPARE(r.summary.keptDeleted, 2);
        QVERIFY(AllUnchanged(r.summary));
        QCOMPARE(test::DatabaseDigest(db()), edited);
        const QStringList lines = WorldImportSummaryLines(r.summary);
        QVERIFY(lines.contains(QStringLiteral("Left as you changed them: 2")));
        QVERIFY(lines.contains(QStringLiteral("Left deleted, as you deleted them: 2")));

        QList<WorldEdit> edits = ListWorldEdits(db());
        QStringList listed;
        // An edited row is listed under the name it has now, a deleted one under the name it had.
        for (const WorldEdit& e : edits)
            listed << e.kind + u' ' + e.id + u' ' + e.name + (e.deleted ? QStringLiteral(" deleted") : QString());
        QStringList expected{QStringLiteral("Airport EVRA My Riga"), "Airport " + otherId + " deleted",
                             "Beacon DGP " + beaconName + " deleted", QStringLiteral("Runway EVRA 18X")};
        // The list runs by kind and then by identifier. Whether the third airport comes before or
        // after Riga depends on the data, so the two airports are sorted here; the beacon and the
        // runway have fixed places after them.
        std::sort(expected.begin(), expected.begin() + 2);
        QCOMPARE(listed, expected);

        // Back as imported: the moved airport makes its route not calculated.
        QString error;
        // Goes in the order of the list, in which airports stand before runways: a runway can be
        // restored only while its airport is there.
        for (const WorldEdit& e : edits)
            QVERIFY2(RestoreWorldRow(db(), e.kind, e.source, m_options.magDecTable, &error), qPrintable(error));
        QVERIFY(ListWorldEdits(db()).isEmpty());
        // Restoring moved Riga back from the user's position, which counts as a move like any
        // other.
        QCOMPARE(count("SELECT FCalc FROM Routes WHERE Code = ?", {route}), qint64(0));
        QCOMPARE(db::Scalar(db(), "SELECT Name FROM Punkts WHERE Code = ?", {riga}).toString(),
                 QStringLiteral("Riga International Airport"));
        QCOMPARE(count("SELECT count(*) FROM RSBN WHERE ID = 'DGP'"), qint64(1));
        // Looked up by identifier and name, so the check does not depend on the restored row
        // having its old code.
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID || ' ' || Name = ? AND Type = 'Airport'", {otherId}), qint64(1));
        // With the user's declination removed and no longer marked as typed, the next import has
        // to fill in the table's value: the one update expected below.
        db::Exec(db(), "UPDATE Punkts SET MS = NULL, FHMS = FALSE, FL_PER = NULL WHERE Code = ?", {pointCode("EVLA")});
        db::Exec(db(), "UPDATE Routes SET FCalc = TRUE WHERE Code = ?", {route});
        const WorldImportResult again = import({QStringLiteral("LV")});
        // After the restore the rows no longer count as edited or deleted, so the import looks
        // after them again.
        QCOMPARE(again.summary.keptEdited + again.summary.keptDeleted, 0);
        QCOMPARE(again.summary.airports.updated, 1);  // EVLA's declination, emptied above
    }

    // An airport deleted with its runways comes back with them; a runway
    // whose airport is gone is refused until the airport is back.
    void restoringAnAirportBringsItsRunways()
    {
        freshFolder();
        QVERIFY(import({QStringLiteral("LV")}).outcome == Outcome::Done);
        const qint64 riga = pointCode("EVRA");
        const qint64 runways = count("SELECT count(*) FROM Runways WHERE AP = ?", {riga});
        QVERIFY(runways > 0);
        // Runways and airport are both deleted, so the list must have one entry for each of them,
        // as checked below.
        db::Exec(db(), "DELETE FROM Runways WHERE AP = ?", {riga});
        db::Exec(db(), "DELETE FROM Punkts WHERE Code = ?", {riga});
        QList<WorldEdit> edits = ListWorldEdits(db());
        QCOMPARE(edits.size(), 1 + runways);
        // Airports are listed before runways, so the first entry is Riga and the last one of its
        // runways.
        const WorldEdit airport = edits.first();
        QCOMPARE(airport.kind, kAirportKind);
        QString error;
        // The wrong order is tried first, while the airport is still missing.
        QVERIFY(!RestoreWorldRow(db(), edits.last().kind, edits.last().source, m_options.magDecTable, &error));
        QCOMPARE(error, QStringLiteral("The runway's airport is not in the database: restore the airport first."));
        QVERIFY2(RestoreWorldRow(db(), airport.kind, airport.source, m_options.magDecTable, &error), qPrintable(error));
        // One restore of the airport emptied the whole list, so its runways came back with it.
        QVERIFY(ListWorldEdits(db()).isEmpty());
        // The code is looked up again, as the restored airport need not have the one held in riga.
        QCOMPARE(count("SELECT count(*) FROM Runways WHERE AP = ?", {pointCode("EVRA")}), runways);
        const WorldImportResult again = import({QStringLiteral("LV")});
        // The next import finds nothing to do: the restore wrote what an import would have
        // written.
        QVERIFY(AllUnchanged(again.summary));
        QCOMPARE(again.summary.keptEdited + again.summary.keptDeleted, 0);
    }

    // A value changed behind the import's back that no window counts as an
    // edit (a declination) is put back by the next import; data whose rows
    // repeat an id, which a rerun changes again, is always compared.
    void writesInBetweenAreCompared()
    {
        freshFolder();
        QVERIFY(import({QStringLiteral("LV")}).outcome == Outcome::Done);
        const qint64 riga = pointCode("EVRA");
        const double ms = db::Scalar(db(), "SELECT MS FROM Punkts WHERE Code = ?", {riga}).toDouble();
        // The declination changes but is not marked as typed, so it is not the user's to keep. The
        // typed one of EVLA in the other tests stays for that reason.
        db::Exec(db(), "UPDATE Punkts SET MS = MS + 1 WHERE Code = ?", {riga});
        const WorldImportResult mended = import({QStringLiteral("LV")});
        QVERIFY2(mended.outcome == Outcome::Done, qPrintable(Text(mended)));
        QCOMPARE(mended.summary.airports.updated, 1);
        QCOMPARE(db::Scalar(db(), "SELECT MS FROM Punkts WHERE Code = ?", {riga}).toDouble(), ms);

        const QString data = m_folder->path() + QStringLiteral("data/");
        // The data file names include this subfolder, and QFile::copy() does not create folders.
        QVERIFY(QDir().mkpath(data + QStringLiteral("ourairports")));
        QVERIFY(QFile::copy(test::kWorldData + u'/' + kCountriesFile, data + kCountriesFile));
        // Two rows with the same id, the key under which an import remembers the rows it made.
        QVERIFY(test::WriteGzip(data + kAirportsFile,
            "id,ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,icao_code,gps_code,local_code\n"
            "1,XAAA,small_airport,First,56.5,24.5,,LV,XAAA,,\n"
            "1,XBBB,small_airport,Second,56.6,24.6,,LV,XBBB,,\n"));
        // A header without rows: the file has to be there with its columns even if it has nothing
        // to offer.
        QVERIFY(test::WriteGzip(data + kRunwaysFile,
            "id,airport_ref,closed,le_ident,le_latitude_deg,le_longitude_deg,le_heading_degT,"
            "he_ident,he_latitude_deg,he_longitude_deg,he_heading_degT\n"));
        QVERIFY(test::WriteGzip(data + kFrequenciesFile, "id,airport_ref,type,frequency_mhz\n"));
        QVERIFY(test::WriteGzip(data + kNavaidsFile,
            "id,ident,name,type,frequency_khz,latitude_deg,longitude_deg,slaved_variation_deg,"
            "magnetic_variation_deg,power,iso_country\n"));
        m_options.dataFolder = data;
        // The first row adds the point and the second, having the same id, finds it booked and
        // changes it, so one is added and not two.
        QCOMPARE(import({QStringLiteral("LV")}).summary.airports.added, 1);
        for (int run = 0; run < 2; ++run) {
            const WorldImportResult again = import({QStringLiteral("LV")});
            // Each rerun writes First and then Second over the same point, which makes two updates
            // every time. A run that skipped the comparison could not report them, hence two
            // rounds.
            QCOMPARE(again.summary.airports.updated, 2);
            // The row read last wins.
            QCOMPARE(db::Scalar(db(), "SELECT Name FROM Punkts WHERE Code = (SELECT Code FROM WorldRows WHERE Kind = 'Airport' AND Source = '1')").toString(),
                     QStringLiteral("Second"));
        }
    }

    // Cancelled at any stage, or failing anywhere, the import leaves the file
    // exactly as it was: on a database that never had one, not even its
    // bookkeeping table appears.
    void cancelOrFailureLeavesTheDatabase_data()
    {
        QTest::addColumn<bool>("importedBefore");
        QTest::addColumn<QString>("stopAt");  // the stage text at which to cancel; empty: fail instead
        QTest::addColumn<int>("after");       // progress reports at that stage before cancelling
        // The number is how many reports pass before the cancel: with 2, the first and second
        // report of that stage go through and the third stops the import.
        QTest::newRow("cancel while reading, first import") << false << "Reading the world data..." << 2;
        QTest::newRow("cancel among the airports") << true << "Airports..." << 3;
        QTest::newRow("cancel among the runways, first import") << false << "Runways..." << 1;
        // With 0 the first report of the stage already cancels.
        QTest::newRow("cancel while saving") << true << "Saving..." << 0;
        QTest::newRow("a runway cannot be stored, first import") << false << "" << 0;
        QTest::newRow("a runway cannot be stored") << true << "" << 0;
    }
    void cancelOrFailureLeavesTheDatabase()
    {
        QFETCH(bool, importedBefore);
        QFETCH(QString, stopAt);
        QFETCH(int, after);
        freshFolder();
        if (importedBefore)
            QVERIFY(import({QStringLiteral("LV")}).outcome == Outcome::Done);
        if (stopAt.isEmpty()) {
            // Makes SQLite refuse one particular runway, so the import fails in the middle of its
            // work. The trigger is set up before the digest and thus belongs to the state that
            // must be kept.
            db::Exec(db(), "CREATE TRIGGER forced BEFORE INSERT ON Runways WHEN NEW.Runway = '08' "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        }
        const QByteArray before = test::DatabaseDigest(db());
        int seen = 0;
        // Russia is in the list so that there are runways to insert even where Latvia was imported
        // before; otherwise the trigger would not fire.
        const WorldImportResult r = import({QStringLiteral("LV"), QStringLiteral("RU")},
                                           [&](const QString& stage, qint64, qint64) {
                                               // At other stages the left side is true and seen is
                                               // not counted up. At the chosen stage, with after at
                                               // 3, the reports that find 0, 1 and 2 go on and the
                                               // one that finds 3 returns false, which cancels.
                                               return stage != stopAt || seen++ < after;
                                           });
        if (stopAt.isEmpty()) {
            QCOMPARE(r.outcome, Outcome::Failed);
            // The reason given by the database has to reach the user, not just the fact that the
            // import failed.
            QVERIFY2(r.error.contains(QStringLiteral("forced failure")), qPrintable(r.error));
        } else {
            QCOMPARE(r.outcome, Outcome::Cancelled);
        }
        QCOMPARE(test::DatabaseDigest(db()), before);
        QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE name = 'WorldRows'"), qint64(importedBefore ? 1 : 0));
    }

    // An empty data or table entry keeps the working path of freshFolder(), so that one thing is
    // wrong in each row.
    void refusedBeforeWriting_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<QString>("error");
        QTest::newRow("no declination table") << "" << "none.bgl" << QStringList{} << "declination table";
        QTest::newRow("no data") << "empty" << "" << QStringList{} << "airports.csv.gz";
        // The unknown codes are named in sorted order, not as given, and the known LV is not among
        // them.
        QTest::newRow("unknown country") << "" << "" << QStringList{"LV", "XX", "QQ"} << "unknown country code: QQ, XX";
    }
    void refusedBeforeWriting()
    {
        QFETCH(QString, data);
        QFETCH(QString, table);
        QFETCH(QStringList, countries);
        QFETCH(QString, error);
        freshFolder();
        const QByteArray before = test::DatabaseDigest(db());
        WorldImportOptions o = m_options;
        o.countries = countries;
        // Names a folder that was not created, so the import finds no data files there.
        if (!data.isEmpty())
            o.dataFolder = m_folder->path() + data;
        if (!table.isEmpty())
            o.magDecTable = m_folder->path() + table;
        // Called directly, since import() would take its paths from m_options and not from this
        // copy.
        const WorldImportResult r = ImportWorld(db(), o);
        QCOMPARE(r.outcome, Outcome::Failed);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        QCOMPARE(test::DatabaseDigest(db()), before);
    }

    // A damaged data file is refused whole before anything is stored: a
    // navaids file cut at 90% once stored the rest and moved points to the
    // position of a cut row.
    void damagedFileRefusedWhole_data()
    {
        // The damage is "cut", "short row" or, for anything else, the name of a column to be
        // renamed in the header.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        QTest::newRow("navaids cut at 90%") << kNavaidsFile << "cut" << "ends early";
        QTest::newRow("airports cut at 90%") << kAirportsFile << "cut" << "ends early";
        QTest::newRow("airports without a position column") << kAirportsFile << "latitude_deg" << "no column latitude_deg";
        QTest::newRow("navaids without a type column") << kNavaidsFile << "type" << "no column type";
        QTest::newRow("runways with a short row") << kRunwaysFile << "short row" << "fields where the header has 20";
    }
    void damagedFileRefusedWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, error);
        freshFolder();
        const QByteArray before = test::DatabaseDigest(db());
        const QString data = m_folder->path() + QStringLiteral("data/");
        QVERIFY(QDir().mkpath(data + QStringLiteral("ourairports")));
        // All five files are copied intact first, so the one damaged below is the only possible
        // reason for the refusal.
        for (const QString& f : {kAirportsFile, kRunwaysFile, kNavaidsFile, kFrequenciesFile, kCountriesFile})
            QVERIFY(QFile::copy(test::kWorldData + u'/' + f, data + f));
        QFile damaged(data + file);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QByteArray whole = damaged.readAll();
        damaged.close();
        // Removed and written anew: QFile::copy() passes on the permissions of the source, and a
        // copy of a read-only file could not be opened for writing.
        QVERIFY(damaged.remove());
        if (damage == "cut") {
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // Cuts the compressed bytes, not the text, so the gzip stream itself ends too soon.
            damaged.write(whole.left(whole.size() * 9 / 10));
            damaged.close();
        } else {
            QByteArray text = *Gunzip(whole);
            if (damage == "short row")
                text += "1,2,3\n";
            else {
                // Only the header is changed, as the column name could also occur as a word in the
                // rows.
                const qsizetype end = text.indexOf('\n');
                QByteArray header = text.left(end);
                // If the column were not there, the replacement would do nothing and the file
                // would stay whole.
                QVERIFY(header.contains(damage.toUtf8()));
                // The second part starts at the line break itself, so the header stays a line of
                // its own.
                text = header.replace(damage.toUtf8(), "renamed") + text.mid(end);
            }
            QVERIFY(test::WriteGzip(data + file, text));
        }
        m_options.dataFolder = data;
        const WorldImportResult r = import({QStringLiteral("RU")});
        QCOMPARE(r.outcome, Outcome::Failed);
        // The message must tell which file is damaged as well as what is wrong with it.
        QVERIFY2(r.error.contains(QFileInfo(file).fileName()) && r.error.contains(error), qPrintable(r.error));
        QCOMPARE(test::DatabaseDigest(db()), before);
    }

    // Bad and incomplete rows of a small data set of our own, each counted by reason.
    void badRowsAreSkippedAndCounted()
    {
        freshFolder();
        const QString data = m_folder->path() + QStringLiteral("data/");
        // The first copy works only if the subfolder is there already; otherwise the folder is
        // made and the copy tried again.
        QVERIFY(QFile::copy(test::kWorldData + u'/' + kCountriesFile, data + kCountriesFile)
                || (QDir().mkpath(data + QStringLiteral("ourairports"))
                    && QFile::copy(test::kWorldData + u'/' + kCountriesFile, data + kCountriesFile)));
        // Row 1 is taken. Row 2 has no identifier and row 3 no position. Row 4 counts as having no
        // position too: 0.00001 degrees is 0.0006 minutes, which is zero at the two decimals
        // stored. Row 5 repeats row 1 in identifier and place. Rows 6 and 7 are of types not taken
        // and row 8 is in another country; these three are in no count.
        QVERIFY(test::WriteGzip(data + kAirportsFile,
            "id,ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,icao_code,gps_code,local_code\n"
            "1,XAAA,large_airport,Good,56.5,24.5,100,LV,XAAA,,\n"
            "2,,small_airport,No identifier,56.6,24.6,,LV,,,\n"
            "3,XBBB,small_airport,No position,,,,LV,,,\n"
            "4,XCCC,medium_airport,On the equator,0.00001,24.6,,LV,,,\n"
            "5,XAAA,small_airport,Twin of Good,56.5,24.5,,LV,XAAA,,\n"
            "6,XDDD,heliport,Left out,56.7,24.7,,LV,,,\n"
            "7,XEEE,closed,Left out,56.8,24.8,,LV,,,\n"
            "8,XFFF,small_airport,Elsewhere,50.5,30.5,,UA,,,\n"));
        QString runways = "id,airport_ref,airport_ident,closed,le_ident,le_latitude_deg,le_longitude_deg,le_heading_degT,"
                          "he_ident,he_latitude_deg,he_longitude_deg,he_heading_degT\n";
        // Six open runways at airport 1, which makes 12 ends. The first has the ends 01L and 19R
        // with the headings 10 and 190, and no threshold positions.
        for (int i = 1; i <= 6; ++i)
            runways += QStringLiteral("%1,1,XAAA,0,%2L,,,%3,%4R,,,%5\n").arg(i).arg(i, 2, 10, QChar(u'0')).arg(i * 10).arg(i + 18).arg(i * 10 + 180);
        // Runway 7 is closed and runway 8 has a designator at one end only, so neither gives a row
        // or counts against the limit.
        runways += "7,1,XAAA,1,09,,,90,27,,,270\n8,1,XAAA,0,H1,,,,,,,\n";
        QVERIFY(test::WriteGzip(data + kRunwaysFile, runways.toUtf8()));
        // Three cases in one: the tower frequency must be passed over, the type must be found
        // whatever its case, and the first of two ATIS frequencies must win, which is 127.25.
        QVERIFY(test::WriteGzip(data + kFrequenciesFile, "id,airport_ref,type,frequency_mhz\n1,1,TWR,118.1\n2,1,Atis,127.25\n3,1,ATIS,128.5\n"));
        // Of these the row without identifier and the VOR-DME without frequency are counted as
        // skipped, while the TACAN is of a type not taken and is not counted.
        QVERIFY(test::WriteGzip(data + kNavaidsFile,
            "id,ident,name,type,frequency_khz,latitude_deg,longitude_deg,slaved_variation_deg,magnetic_variation_deg,power,iso_country\n"
            "1,AB,Good NDB,NDB,350,56.1,24.1,,6,,LV\n"
            "2,,No identifier,NDB,351,56.2,24.2,,6,,LV\n"
            "3,VD,Silent,VOR-DME,,56.3,24.3,,6,HIGH,LV\n"
            "4,TC,Military,TACAN,,56.4,24.4,,6,,LV\n"
            "5,VX,Good VOR-DME,VORTAC,113500,56.5,24.5,5.0,6,HIGH,LV\n"
            "6,VR,Good VOR,VOR,114500,56.6,24.6,,6,,LV\n"));
        m_options.dataFolder = data;

        const WorldImportResult r = import({QStringLiteral("LV")});
        QVERIFY2(r.outcome == Outcome::Done, qPrintable(Text(r)));
        const WorldImportSummary& s = r.summary;
        QCOMPARE(s.airports.added, 1);
        // One airport and one navaid: the reasons are counted across both files.
        QCOMPARE(s.noIdentifier, 2);
        QCOMPARE(s.noPosition, 2);
        QCOMPARE(s.noFrequency, 1);
        QCOMPARE(s.repeated, 1);
        // Of the 12 ends ten are stored and the other two are reported below.
        QCOMPARE(s.runways.added, 10);
        QCOMPARE(s.runwaysOverLimit, 2);
        QCOMPARE(s.ndb.added, 1);
        // The VORTAC is a beacon and a VOR point at the same position; the
        // silent VOR-DME neither.
        QCOMPARE(s.vor.added, 2);
        QCOMPARE(s.beacons.added, 1);
        // The file gives 113500 kHz, which is stored with the point as the text 113.50, in MHz
        // with two decimals.
        QCOMPARE(count("SELECT count(*) FROM Punkts p JOIN RSBN b ON b.ID = p.ID AND b.LAT = p.LAT AND b.LON = p.LON "
                       "WHERE p.ID = 'VX' AND p.Type = 'VOR' AND p.Freq = '113.50'"),
                 qint64(1));
        QCOMPARE(count("SELECT count(*) FROM Punkts WHERE ID = 'VD'"), qint64(0));
        QCOMPARE(db::Scalar(db(), "SELECT ATIS FROM Punkts WHERE ID = 'XAAA'").toDouble(), 127.25);
        // The station's own variation of 5.0 is used, not the magnetic variation of 6 in the next
        // column.
        QCOMPARE(db::Scalar(db(), "SELECT Angle FROM RSBN WHERE ID = 'VX'").toDouble(), 5.0);
        // Thresholds the data lacks stay empty; the course comes from the heading.
        QCOMPARE(count("SELECT count(*) FROM Runways WHERE FT = FALSE AND TLat IS NULL AND TMS IS NULL "
                       "AND TMCourse IS NOT NULL"),
                 qint64(10));
        const QStringList lines = WorldImportSummaryLines(s);
        QVERIFY2(lines.contains(QStringLiteral("Airports: 1 added, 0 updated, 0 unchanged")), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains(QStringLiteral("Skipped, without identifier: 2")));
        QVERIFY(lines.contains(QStringLiteral("Runways beyond the ten of an airport: 2")));
        // No row of the user's was in the way, so the line about them has to be missing, not show
        // a zero.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("already in your database")));
    }

    // Takes things down in the reverse of the order in initTestCase(): the folder with its
    // database first, then the message recorder.
    void cleanupTestCase()
    {
        m_folder.reset();
        m_messages.reset();
    }

private:
    // The user's rows: every point not made by the import, their runways and
    // MO points, the beacons not made by the import, all routes.
    QByteArray usersRows() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Before the first import there is no WorldRows table, and a query naming it would fail.
        // At that time all rows are the user's, so no condition is needed.
        const bool kept = count("SELECT count(*) FROM sqlite_master WHERE name = 'WorldRows'") > 0;
        const QString notMade = kept ? QStringLiteral(" WHERE Code NOT IN (SELECT Code FROM WorldRows WHERE Kind IN ('Airport', 'Navaid'))")
                                     : QString();
        // Beacons need a condition of their own: they are in another table, and a code there may
        // equal the code of a point.
        const QString notMadeBeacon = kept ? QStringLiteral(" WHERE Code NOT IN (SELECT Code FROM WorldRows WHERE Kind = 'Beacon')")
                                           : QString();
        // The last three tables without a condition are taken whole, as the import adds no rows to
        // them. Routes includes FCalc, so a route that lost its calculation would change the
        // result too.
        for (const QString& sql : {QStringLiteral("SELECT * FROM Punkts") + notMade,
                                   QStringLiteral("SELECT * FROM Runways WHERE AP IN (SELECT Code FROM Punkts") + notMade + u')',
                                   QStringLiteral("SELECT * FROM GOPunkts"), QStringLiteral("SELECT * FROM RSBN") + notMadeBeacon,
                                   QStringLiteral("SELECT * FROM Routes"), QStringLiteral("SELECT * FROM Points")}) {
            // Sorted by the first column, so the hash does not depend on the order in which the
            // database happens to return the rows.
            db::Query q(db(), sql + QStringLiteral(" ORDER BY 1"));
            q.exec();
            while (q.next()) {
                // The separator after each value keeps the borders between columns: without it
                // "ab" and "c" would give the same hash as "a" and "bc".
                for (int i = 0; i < q.raw().record().count(); ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '\x1f');
            }
        }
        return hash.result();
    }
};

// Runs the tests without a graphical application, so no display is needed. The moc file is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWorldImport)
#include "tst_worldimport.moc"

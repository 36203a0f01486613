/*
 * Tests BuildDemoFolder() by building into temporary folders and examining the files it leaves,
 * largely through the program's own readers for settings, declinations, routes and flight plans.
 * Each test makes its own folder, so none depends on what another left behind; what they share is
 * the source data in ARVEL_DATA, whose presence initTestCase() checks first. Expected values are
 * taken from the magnetic model, from the declination table just written, or from known facts of
 * the data set. The last two tests cover a repeated build over existing files and a build without
 * source data.
 */
#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "exchange/planformats.h"
#include "exchange/routeimport.h"
#include "exchange/worlddata.h"
#include "nav/routereport.h"
#include "nav/wmm.h"
#include "tools/demofolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace arvel;
using namespace arvel::exchange;
using namespace arvel::tools;

namespace {

const QString kData = QStringLiteral(ARVEL_DATA);

// An empty `relative` gives the demo simulator folder itself, with a trailing slash.
QString Demo(const QString& folder, const QString& relative)
{
    return WithTrailingSlash(folder) + kDemoSimulatorFolder + u'/' + relative;
}

// The order matters: keepsWhatExists() takes entry 0 as the database and entry 1 as the settings
// file.
QStringList OutputFiles(const QString& folder)
{
    const QString f = WithTrailingSlash(folder);
    return {f + db::kDatabaseFileName, f + kSettingsFileName, Demo(folder, kDemoMagDecPath), Demo(folder, kDemoQ40Path)};
}

// A file that cannot be opened gives an empty array, which never equals the 32 bytes of a real
// SHA-256 digest, so a file that vanished between two calls shows up as a difference.
QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// An open connection of its own on the demo database, closed on destruction.
class DemoDatabase
{
public:
    // The connection name is the same for each instance, so only one may be alive at a time. A
    // failed open is not reported here; databaseHoldsTheDataSet() checks db().isValid() itself.
    explicit DemoDatabase(const QString& folder)
    {
        m_db = db::OpenNamed(kName, WithTrailingSlash(folder) + db::kDatabaseFileName);
    }
    ~DemoDatabase()
    {
        // The member would outlive this body, so its handle is dropped by hand before the
        // connection is closed by name; Qt expects no handle in use at that point.
        m_db = QSqlDatabase();
        db::CloseNamed(kName);
    }
    const QSqlDatabase& db() const { return m_db; }
    // For queries that give a single value. A NULL result reads as 0, so a check for 0 should rest
    // on count(*), which is never NULL.
    qint64 count(const QString& sql, const QVariantList& values = {}) const
    {
        return db::Scalar(m_db, sql, values).toLongLong();
    }

private:
    inline static const QString kName = QStringLiteral("tst_demofolder");
    QSqlDatabase m_db;
};

}  // namespace

// Qt Test runs the private slots in order of declaration. A failed check ends only the slot it
// stands in, except in initTestCase(), where it keeps the other tests from running.
class TestDemoFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(kData + u'/' + kAirportsFile).isFile(),
                 qPrintable(QStringLiteral("the demo data is expected in %1").arg(kData)));
    }

    void makesEveryFileOfTheFolder()
    {
        QTemporaryDir dir;
        const DemoResult r = BuildDemoFolder({dir.path(), kData});
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList expected = OutputFiles(dir.path());
        // Compared as sets, because the order in which the builder reports its files does not
        // matter here.
        QCOMPARE(QSet<QString>(r.created.begin(), r.created.end()), QSet<QString>(expected.begin(), expected.end()));
        QVERIFY(r.kept.isEmpty());
        for (const QString& f : r.created)
            QVERIFY2(QFileInfo(f).size() > 0, qPrintable(f));

        // Each cell takes two bytes after the header, so a table with a missing or doubled row or
        // column has the wrong size.
        QCOMPARE(QFileInfo(Demo(dir.path(), kDemoMagDecPath)).size(),
                 qint64(nav::kMagDecHeaderSize + 2 * nav::kMagDecColumns * nav::kMagDecRows));

        QFile q40(Demo(dir.path(), kDemoQ40Path));
        // Opened without the Text flag, so that the line ends arrive as stored and the CR LF pairs
        // around the section name can be checked.
        QVERIFY(q40.open(QIODevice::ReadOnly));
        const QByteArray config = q40.readAll();
        QVERIFY(config.contains("\r\n[ppm]\r\n"));
    }

    // The settings point at the demo simulator, and the program's own lookup
    // (FSPath of arvel.ini, then the table below it) finds the model's value.
    void settingsLeadToTheDeclinationTable()
    {
        QTemporaryDir dir;
        const DemoResult r = BuildDemoFolder({dir.path(), kData});
        QVERIFY2(r.ok, qPrintable(r.error));

        Settings s;
        ReadSettings(s, dir.path());
        QVERIFY(s.FSPath.endsWith(QDir::separator()));
        // The two spellings may differ in separators, a trailing slash or a symbolic link on the
        // way to the temporary folder; the canonical paths do not.
        QCOMPARE(QFileInfo(NativePath(s.FSPath)).canonicalFilePath(),
                 QFileInfo(Demo(dir.path(), QString())).canonicalFilePath());
        QCOMPARE(s.NADataPath_Varnek, kDefaultVarnekPath);

        const auto model = nav::MagneticModel::load(kData + u'/' + kWmmFile);
        QVERIFY(model);
        // N57*20.00 E061*55.00 is the grid node 57N 62E.
        const double wmm = model->field(57, 62, 0, kDemoDeclinationYear).declination;
        // The position rounds to the node: 57*20 is 57.33 and gives 57, 61*55 is 61.92 and gives
        // 62. The table holds whole multiples of kMagDecUnit, so the model's value is first put on
        // that step and then rounded to a tenth. Rounding the raw value directly could end on the
        // neighbouring tenth.
        const double cell = std::lround(wmm / nav::kMagDecUnit) * nav::kMagDecUnit;
        const double expected = nav::RoundHalfEven(cell * 10) / 10;
        // About 15.5 degrees east at the start of 2026.
        QVERIFY2(expected > 15 && expected < 16, qPrintable(QString::number(expected)));
        QCOMPARE(nav::MagneticDeclinationFromTable(QStringLiteral("N57*20.00"), QStringLiteral("E061*55.00"),
                                                   Demo(dir.path(), kDemoMagDecPath)).value(),
                 expected);
        // The same reading once more, this time from FSPath alone: it fails if the settings lead
        // to another folder than the one the table was written to.
        QCOMPARE(nav::MagneticDeclination(QStringLiteral("N57*20.00"), QStringLiteral("E061*55.00"), s.FSPath).value(), expected);
        // A southern and a western node read back as written too.
        const double south = model->field(-33, 360 - 71, 0, kDemoDeclinationYear).declination;
        // The model is asked at 360 - 71 = 289 degrees east, which is 71 west. The tolerance is
        // half a tenth for the rounding of the reading plus one table step for the stored cell.
        QVERIFY(std::fabs(nav::MagneticDeclination(QStringLiteral("S33*00.00"), QStringLiteral("W071*00.00"), s.FSPath).value()
                          - south)
                <= 0.05 + nav::kMagDecUnit);
    }

    void databaseHoldsTheDataSet()
    {
        QTemporaryDir dir;
        const DemoResult r = BuildDemoFolder({dir.path(), kData});
        QVERIFY2(r.ok, qPrintable(r.error));
        const DemoDatabase d(dir.path());
        QVERIFY(d.db().isValid());

        for (const char* type : {"Airport", "NDB", "VOR", "Intersection"})
            QVERIFY2(d.count(QStringLiteral("SELECT count(*) FROM Punkts WHERE Type = ?"), {QLatin1String(type)}) >= 3,
                     type);
        QVERIFY(d.count(QStringLiteral("SELECT count(DISTINCT AP) FROM Runways")) >= 5);
        QVERIFY(d.count(QStringLiteral("SELECT count(*) FROM Runways WHERE FT = TRUE")) >= 10);
        // The inner query counts the runways of each airport, and the outer one takes the largest
        // count, so one airport with eleven rows is enough to fail.
        QVERIFY(d.count(QStringLiteral("SELECT max(n) FROM (SELECT count(*) AS n FROM Runways GROUP BY AP)")) <= 10);
        // Checks for broken rows count the offenders and expect 0, so one bad row among many good
        // ones is noticed.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Runways WHERE FT = TRUE AND (TLat IS NULL OR TMS IS NULL)")),
                 0);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Runways WHERE TMCourse IS NULL OR TMCourse < 0 "
                                        "OR TMCourse > 360")),
                 0);

        // Declinations are those the program reads from the table (not typed).
        const QString table = Demo(dir.path(), kDemoMagDecPath);
        db::Query points(d.db(), QStringLiteral("SELECT ID, LAT, LON, MS, FHMS FROM Punkts"));
        points.exec();
        while (points.next()) {
            const QString id = points.text(QStringLiteral("ID"));
            QVERIFY2(nav::IsStoredLatitudeText(points.text(QStringLiteral("LAT"))), qPrintable(id));
            QVERIFY2(nav::IsStoredLongitudeText(points.text(QStringLiteral("LON"))), qPrintable(id));
            QVERIFY2(!points.boolean(QStringLiteral("FHMS")), qPrintable(id));
            // Looked up again from the stored coordinate texts, not from the source data, so MS
            // has to agree with what the program would find for the same point.
            QCOMPARE(points.number(QStringLiteral("MS")),
                     nav::MagneticDeclinationFromTable(points.text(QStringLiteral("LAT")),
                                                       points.text(QStringLiteral("LON")), table).value());
        }
        // Sheremetyevo 06C: true course 75.1 from threshold to threshold, less
        // about 12.1 east. (The data's heading field says 64, a magnetic value.)
        const double course = db::Scalar(d.db(),
                                         QStringLiteral("SELECT r.TMCourse FROM Runways r JOIN Punkts p ON p.Code = r.AP "
                                                        "WHERE p.ID = 'UUEE' AND r.Runway = '06C'"))
                                  .toDouble();
        // 75.1 less 12.1 is 63.0, and the band leaves half a degree on either side. An uncorrected
        // true course of 75.1 would fall outside it.
        QVERIFY2(course > 62.5 && course < 63.5, qPrintable(QString::number(course)));

        // VOR-DME beacons as the world data import makes them: angle from the
        // station's published variation (about 8 to 12 degrees east here).
        QVERIFY(d.count(QStringLiteral("SELECT count(*) FROM RSBN WHERE FVOR = TRUE AND Freq > 100 AND Angle > 5 "
                                       "AND Angle < 15 AND Range >= 45")) >= 2);
        QVERIFY(d.count(QStringLiteral("SELECT count(*) FROM RSBN WHERE FVOR = FALSE AND Range = 360 "
                                       "AND Channel BETWEEN 0 AND 99 AND Name LIKE '%demo%'"))
                >= 2);
        // The complement of the check above: beacons with FVOR false must all carry "demo" in
        // their name, not just two of them. LIKE ignores the case of ASCII letters in SQLite, so
        // "Demo" counts too.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM RSBN WHERE FVOR = FALSE AND Name NOT LIKE '%demo%'")), 0);

        // The route: numbered 1..N, from AP_V to AP_P, one leg with a beacon, not calculated.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Routes")), 1);
        db::Query route(d.db(), QStringLiteral("SELECT Code, Name, AP_V, AP_P, Dep_ID, FL, FCalc FROM Routes"));
        route.exec();
        QVERIFY(route.next());
        const qint64 code = route.integer(QStringLiteral("Code"));
        QCOMPARE(route.text(QStringLiteral("Name")),
                 QStringLiteral("Sheremetyevo International Airport - Pulkovo Airport"));
        QCOMPARE(route.text(QStringLiteral("Dep_ID")), QStringLiteral("UUEE, N55* 58.61', E37* 24.67', +000622.00"));
        QCOMPARE(route.integer(QStringLiteral("FL")), 8100);
        QVERIFY(!route.boolean(QStringLiteral("FCalc")));
        const QVariantList key{code};
        const qint64 n = d.count(QStringLiteral("SELECT count(*) FROM Points WHERE Route = ?"), key);
        QVERIFY(n >= 3);
        // There are n rows, so n different numbers between 1 and n leave no room for a gap or a
        // repeat: 1, 2, 2, 4 would give 3 instead of 4.
        QCOMPARE(d.count(QStringLiteral("SELECT count(DISTINCT Number) FROM Points WHERE Route = ? "
                                        "AND Number BETWEEN 1 AND ?"),
                         {code, n}),
                 n);
        QCOMPARE(db::Scalar(d.db(), QStringLiteral("SELECT p.ID FROM Points x JOIN Punkts p ON p.Code = x.Punkt "
                                                   "WHERE x.Route = ? AND x.Number = 1"),
                            key)
                     .toString(),
                 route.text(QStringLiteral("AP_V")));
        // The numbering was proved to be 1 to n just above, so number n is the last point of the
        // route.
        QCOMPARE(db::Scalar(d.db(), QStringLiteral("SELECT p.ID FROM Points x JOIN Punkts p ON p.Code = x.Punkt "
                                                   "WHERE x.Route = ? AND x.Number = ?"),
                            {code, n})
                     .toString(),
                 route.text(QStringLiteral("AP_P")));
        // The inner join drops points without a beacon, and also those whose RSBN code matches no
        // row, so this counts working references only.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Points x JOIN RSBN b ON b.Code = x.RSBN WHERE x.Route = ?"),
                         key),
                 1);
        // Goes with FCalc being false: a route marked as not calculated must not hold results in
        // its points.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Points WHERE IPU IS NOT NULL OR S IS NOT NULL")), 0);
    }

    // Every output is checked on its own: existing files stay byte for byte,
    // a missing one is made again.
    // Every demo route written as an XML flight plan and imported again is
    // the same points, and stores none.
    void demoRoutesRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(BuildDemoFolder({dir.path(), kData}).ok);
        const DemoDatabase d(dir.path());
        // Taken before any import, to be compared with the count after the last one.
        const qint64 punkts = d.count(QStringLiteral("SELECT count(*) FROM Punkts"));
        // Gives the point codes in flying order, so comparing two lists checks both which points a
        // route has and their sequence.
        const auto routePoints = [&](qint64 route) {
            QList<qint64> out;
            db::Query q(d.db(), QStringLiteral("SELECT Punkt FROM Points WHERE Route = ? ORDER BY Number"));
            q.bind(route).exec();
            while (q.next())
                out << q.integer(QStringLiteral("Punkt"));
            return out;
        };
        db::Query routes(d.db(), QStringLiteral("SELECT Code FROM Routes ORDER BY Code"));
        routes.exec();
        // The codes are collected before the loop starts, so a route that an import adds to the
        // table is not exported in its turn.
        QList<qint64> codes;
        while (routes.next())
            codes << routes.integer(QStringLiteral("Code"));
        QVERIFY(!codes.isEmpty());
        for (const qint64 code : codes) {
            const std::optional<nav::RouteReport> report = nav::ReadRouteReport(d.db(), code);
            QVERIFY(report);
            const QString file = dir.filePath(QStringLiteral("route%1.pln").arg(code));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(WriteXmlFlightPlan(*report));
            // Closing flushes the buffered text; the import opens the file by its path and would
            // otherwise find it incomplete.
            out.close();
            const std::optional<ImportedRoute> back =
                ImportPlanFile(d.db(), file, nav::MagDecTablePath(WithTrailingSlash(dir.path()) + kDemoSimulatorFolder + u'/'));
            QVERIFY(back);
            // Each exported point has to be matched to one already stored. The list comparison
            // below then shows that it was matched to the right one.
            QCOMPARE(back->newPoints, 0);
            QCOMPARE(routePoints(back->routeCode), routePoints(code));
        }
        // Counts the table itself, so the result does not rest only on the newPoints figure the
        // import reports.
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM Punkts")), punkts);
    }

    // Three builds into one folder: the first makes everything, the second must change nothing,
    // and the third runs with altered settings and no database and must replace only the database.
    void keepsWhatExists()
    {
        QTemporaryDir dir;
        QVERIFY(BuildDemoFolder({dir.path(), kData}).ok);
        const QStringList files = OutputFiles(dir.path());
        // Runs parallel to `files`: entry i is the digest of files[i] after the first build.
        QList<QByteArray> before;
        for (const QString& f : files)
            before << Digest(f);

        DemoResult again = BuildDemoFolder({dir.path(), kData});
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY(again.created.isEmpty());
        QCOMPARE(again.kept.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(Digest(files[i]), before[i]);

        // The user's own settings survive; only the missing database is made anew.
        QVERIFY(IniWriteSettingsForTest(dir.path()));
        QVERIFY(QFile::remove(files[0]));
        // Taken after the settings were altered, so before[1] no longer applies to this file.
        const QByteArray settings = Digest(files[1]);
        again = BuildDemoFolder({dir.path(), kData});
        QVERIFY2(again.ok, qPrintable(again.error));
        // An exact list: a settings file or table written again would appear in `created` and fail
        // the comparison.
        QCOMPARE(again.created, QStringList{files[0]});
        QCOMPARE(Digest(files[1]), settings);
        Settings s;
        ReadSettings(s, dir.path());
        // The equal digest shows that the file was left alone; this shows that it really held the
        // altered path and not the demo one.
        QCOMPARE(s.FSPath, QStringLiteral("C:\\FS9\\"));
    }

    // The data folder exists but is empty, so the build has to fail on the missing airports file,
    // name it in the error, and do so before it creates even a subfolder.
    void missingDataWritesNothing()
    {
        QTemporaryDir dir, empty;
        const DemoResult r = BuildDemoFolder({dir.path(), empty.path()});
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("airports.csv.gz")), qPrintable(r.error));
        QVERIFY(r.created.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

private:
    // Reads the present settings first and changes only FSPath, so the saved file differs from the
    // demo one in a value the test can recognise. Returns whether saving succeeded.
    static bool IniWriteSettingsForTest(const QString& folder)
    {
        Settings s;
        ReadSettings(s, folder);
        s.FSPath = QStringLiteral("C:\\FS9\\");
        return SaveSettings(s, folder);
    }
};

// Runs the tests under a QCoreApplication, so they need no display. The .moc include below is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDemoFolder)
#include "tst_demofolder.moc"

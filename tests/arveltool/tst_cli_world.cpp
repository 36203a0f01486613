// arvel-tool import-world and make-magdec: the world data window's import and
// the Settings window's declination table, run from the command line.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/settings.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QtTest>

using namespace arvel;
using test::RunTool;
using test::ToolRun;

namespace {

// Runs make-magdec, import-world and refresh-declinations as a user would and checks their output,
// exit codes and files. The long test follows one chain: a table is made, the settings point to
// it, an import stores declinations taken from it, and a table for a later year makes them stale
// until a refresh. The expected declinations come from the magnetic model, loaded in the test
// itself from the data folder. The refusal tests check that a rejected command leaves the database
// unchanged or writes no table.
const QString kData = QStringLiteral(ARVEL_DATA);

// Gives the whole result of a run as a failure message. Output and errors go in with one
// two-argument arg() call, so a percent sign followed by a digit in the output is not taken for a
// placeholder.
QString Show(const ToolRun& r)
{
    return QStringLiteral("exit %1\n%2%3").arg(r.exitCode).arg(r.out, r.err);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestCliWorld : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A program folder whose settings lead to a simulator table made by the
    // tool itself; one country imported, then again.
    void importOneCountryTwice()
    {
        test::TempProgramFolder folder;
        // Joined without a separator, as FSPath is below. Both must be built the same way, or the
        // tool would look for the table in another folder.
        const QString table = folder.path() + QStringLiteral("FS9/Scenery/BASE/Scenery/magdec.bgl");
        QDir().mkpath(QFileInfo(table).absolutePath());
        ToolRun r = RunTool({"make-magdec", table, "--year", "2026", "--data", kData});
        QCOMPARE(r.exitCode, 0);
        // The settings must be saved before import-world runs, because the tool finds the
        // simulator table through them.
        WriteDefaultSettings();
        CurrentSettings().FSPath = folder.path() + QStringLiteral("FS9/");
        QVERIFY(SaveSettings());
        QCOMPARE(RunTool({"--dir", folder.path(), "init-db"}).exitCode, 0);

        r = RunTool({"--dir", folder.path(), "import-world", "--countries", "LV"});
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(Show(r)));
        // Trimmed first, or the final line break would add an empty sixth entry.
        const QStringList lines = r.out.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 5);
        // Two digits or more: at least ten airports must be added, and a fresh database has none
        // to update or leave unchanged.
        QVERIFY2(QRegularExpression("^Airports: \\d\\d+ added, 0 updated, 0 unchanged$").match(lines[0]).hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY(lines[4].startsWith(QStringLiteral("VOR-DME beacons: ")));

        // The code is in lower case this time. No airport added or updated shows that it selects
        // the same country and that the import recognises its own rows.
        r = RunTool({"--dir", folder.path(), "import-world", "--countries", "lv", "--data", kData});
        QVERIFY2(r.exitCode == 0, qPrintable(Show(r)));
        QVERIFY2(r.out.startsWith(QStringLiteral("Airports: 0 added, 0 updated, ")), qPrintable(r.out));

        QVERIFY(db::OpenConnection(folder.file(QStringLiteral("arveldb.adb"))));
        // The stored value has come all the way from the model through the table and the import,
        // so it is compared with the model at 57, 24 for the table's year, 2026.
        const double ms = db::Scalar(db::Connection(), "SELECT MS FROM Punkts WHERE ID = 'EVRA'").toDouble();
        const auto model = nav::MagneticModel::load(kData + QStringLiteral("/wmm/WMM2025.COF"));
        QVERIFY(std::fabs(ms - model->field(57, 24, 0, 2026.0).declination) <= 0.06);
        // Closed before the tool works on the file again and its bytes are compared.
        db::CloseConnection();

        // A table of a later year: the stored declinations follow it only on request.
        QCOMPARE(RunTool({"make-magdec", table, "--year", "2029.9", "--data", kData}).exitCode, 0);
        const QByteArray before = Read(folder.file(QStringLiteral("arveldb.adb")));
        r = RunTool({"--dir", folder.path(), "refresh-declinations", "--dry-run"});
        QVERIFY2(r.exitCode == 0, qPrintable(Show(r)));
        const QStringList planned = r.out.trimmed().split(u'\n');
        QCOMPARE(planned.size(), 3);
        // The later table must change some points, while routes stay at 0 because only the import
        // has filled this database.
        QVERIFY2(planned[0] != QStringLiteral("points 0") && planned[2] == QStringLiteral("routes 0"), qPrintable(r.out));
        QCOMPARE(Read(folder.file(QStringLiteral("arveldb.adb"))), before);
        r = RunTool({"--dir", folder.path(), "refresh-declinations"});
        // The real run must report the same counts as the dry run. The run after it finds nothing
        // left to do, which shows that the new values were stored.
        QCOMPARE(r.out.trimmed().split(u'\n'), planned);
        r = RunTool({"--dir", folder.path(), "refresh-declinations"});
        QCOMPARE(r.out, QStringLiteral("points 0\nrunways 0\nroutes 0\n"));
    }

    void importRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // One good code does not carry a bad one through: LV is known, yet XX refuses the whole
        // list.
        QTest::newRow("unknown country") << QStringList{"import-world", "--countries", "LV,XX"} << "unknown country code: XX";
        QTest::newRow("no country named") << QStringList{"import-world", "--countries", ","} << "names no country";
        QTest::newRow("unknown option") << QStringList{"import-world", "--country", "LV"} << "unknown option '--country'";
        QTest::newRow("option without value") << QStringList{"import-world", "--data"} << "--data needs a value";
        // LV is a valid country, so this row gets past the country check and fails on the missing
        // table.
        QTest::newRow("no simulator table") << QStringList{"import-world", "--countries", "LV"} << "declination table";
    }
    void importRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        // With a database in place, the refusal comes from the arguments or the table, not from a
        // missing file.
        QCOMPARE(RunTool({"--dir", folder.path(), "init-db"}).exitCode, 0);
        const QByteArray before = Read(folder.file(QStringLiteral("arveldb.adb")));
        const ToolRun r = RunTool(QStringList{"--dir", folder.path()} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("error: ")) && r.err.contains(error), qPrintable(Show(r)));
        QCOMPARE(Read(folder.file(QStringLiteral("arveldb.adb"))), before);
    }

    // The file is the model's table for the year, byte for byte as the core
    // writes it (checked against NOAA's values in tst_magdecfile); a second
    // run keeps the first file as the backup and tells the largest change.
    void makeMagDec()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("magdec.bgl"));
        // Run under a Russian locale, which writes decimals with a comma; the year must still be
        // printed as 2026.0.
        ToolRun r = RunTool({"make-magdec", out, "--year", "2026"}, QStringLiteral("ru_RU.UTF-8"));
        QVERIFY2(r.exitCode == 0, qPrintable(Show(r)));
        QCOMPARE(r.out, QStringLiteral("year 2026.0\nwritten %1\n").arg(QDir::toNativeSeparators(out)));
        const auto model = nav::MagneticModel::load(kData + QStringLiteral("/wmm/WMM2025.COF"));
        const QByteArray first = Read(out);
        QCOMPARE(first, nav::MagDecTableBytes(*model, 2026.0));
        // The position lies between whole degrees: 57*20 is 57.33 and 61*55 is 61.92, so the
        // nearest table entry is 57, 62, the point the model is asked for.
        QVERIFY(std::fabs(nav::MagDecTable::fromBytes(first)->at(QStringLiteral("N57*20.00"), QStringLiteral("E061*55.00"))
                          - model->field(57, 62, 0, 2026.0).declination)
                <= 0.06);

        r = RunTool({"make-magdec", out, "--year", "2027.5"});
        QVERIFY2(r.exitCode == 0, qPrintable(Show(r)));
        const QStringList lines = r.out.trimmed().split(u'\n');
        // Two lines more than the first run printed: the largest change and the backup, which
        // appear now that a file is being replaced.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("year 2027.5"));
        QVERIFY2(QRegularExpression("^largest_change \\d+\\.\\d at [NS]\\d+ [EW]\\d+$").match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("backup %1.org").arg(QDir::toNativeSeparators(out)));
        QCOMPARE(Read(out + QStringLiteral(".org")), first);
    }

    void makeMagDecRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << QStringList{"make-magdec"} << "make-magdec takes OUT";
        QTest::newRow("bad year") << QStringList{"make-magdec", "OUT", "--year", "soon"} << "bad year 'soon'";
        // 2031 is past the model's end at 2030.0; the import test's 2029.9 is still inside.
        QTest::newRow("beyond the model") << QStringList{"make-magdec", "OUT", "--year", "2031"} << "covers the years 2025.0 to 2030.0";
        QTest::newRow("no model") << QStringList{"make-magdec", "OUT", "--data", "/nonexistent"} << "WMM2025.COF";
    }
    void makeMagDecRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QTemporaryDir dir;
        for (QString& a : args) {
            // The rows are built before the temporary folder exists, so OUT stands in for the path
            // until now.
            if (a == QLatin1String("OUT"))
                a = dir.filePath(QStringLiteral("magdec.bgl"));
        }
        const ToolRun r = RunTool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), qPrintable(Show(r)));
        // A refusal must come before the output file is created, so not even a partial table may
        // remain.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("magdec.bgl"))));
    }
};

QTEST_GUILESS_MAIN(TestCliWorld)
#include "tst_cli_world.moc"

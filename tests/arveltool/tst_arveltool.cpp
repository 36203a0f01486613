/*
 * Checks arvel-tool from the outside through RunTool, which hands back the exit code, stdout and
 * stderr. Results are compared as printed text, so a changed digit, decimal sign or line end fails
 * a test. Refused calls must end with exit code 1. Tests that need files make their own temporary
 * folder and pass it with --dir, so no test relies on another, but runs inside one test build on
 * each other: the second init-db meets the database left by the first.
 */
#include "foundation/version.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using arvel::test::RunTool;
using arvel::test::ToolRun;

class TestArvelTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The four numbers of a row hang together: convergence is back course minus course, less a
    // half turn. Along 50N that is 277.6926 - 82.3074 - 180 = 15.3852, which differs from the
    // printed 15.3853 only by rounding, so the rows cannot be edited one number at a time.
    void leg_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("along 50N") << QStringList{"N50*00.00", "E000*00.00", "N50*00.00", "E020*00.00"}
                                   << "distance_km 1424.2576\ncourse 82.3074\nback_course 277.6926\nconvergence 15.3853\n";
        QTest::newRow("Moscow to St Petersburg") << QStringList{"N55*58.40", "E037*24.90", "N59*48.00", "E030*16.00"}
                                                 << "distance_km 598.6458\ncourse 318.1877\nback_course 132.1275\nconvergence -6.0602\n";
        // Chukotka - Alaska: eastward across the 180th meridian, not its reciprocal.
        QTest::newRow("across the antimeridian") << QStringList{"N60*00.00", "E179*00.00", "N60*00.00", "W179*00.00"}
                                                 << "distance_km 111.1158\ncourse 89.1340\nback_course 270.8660\nconvergence 1.7321\n";
    }
    void leg()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // The same output, with ".", whatever the locale.
        for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")}) {
            const ToolRun r = RunTool(QStringList{"leg"} + args, locale);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, expected);
        }
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no asterisk") << QStringList{"leg", "N5000.00", "E000*00.00", "N50*00.00", "E020*00.00"};
        QTest::newRow("latitude out of range") << QStringList{"leg", "N91*00.00", "E000*00.00", "N50*00.00", "E020*00.00"};
        QTest::newRow("too few") << QStringList{"leg", "N50*00.00"};
        QTest::newRow("unknown command") << QStringList{"fly"};
        QTest::newRow("nothing") << QStringList{};
    }
    // A refused call must leave stdout empty, so that a script reading it never takes part of an
    // answer for a result; the reason goes to stderr.
    void badInput()
    {
        QFETCH(QStringList, args);
        const ToolRun r = RunTool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
    }

    void version()
    {
        const ToolRun r = RunTool({"--version"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("arvel-tool " ARVEL_VERSION "\n"));
    }

    void initDbOnce()
    {
        QTemporaryDir dir;
        ToolRun r = RunTool({"--dir", dir.path(), "init-db"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(dir.filePath("arveldb.adb")));
        r = RunTool({"--dir", dir.path(), "init-db"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.startsWith("error: "));
    }

    void magdecReadsTheSimulatorFolder()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath("FS9") + "/";
        // 13.4 degrees east at the start-up test position (column 62, row 147).
        arvel::test::WriteMagDecTable(fs + "Scenery/BASE/Scenery/magdec.bgl", [](int column, int row) {
            // Only one cell is non-zero, so a wrong row or column reads 0, and blending with the
            // neighbours would print less than 13.4. N57*20 E061*55 has its nearest whole degrees
            // at 57 and 62, and 57 + 90 gives row 147.
            return qint16(column == 62 && row == 147 ? 2440 : 0);
        });
        QFile ini(dir.filePath("arvel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(("[SETUP]\r\nFSPath=" + fs + "\r\n").toUtf8());
        ini.close();
        ToolRun r = RunTool({"--dir", dir.path(), "magdec", "N57*20.00", "E061*55.00"}, "de_DE.UTF-8");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("13.4\n"));
        // Here 0.0 is a real reading from an intact table, which is why the cut table below has to
        // fail instead of printing the same text.
        r = RunTool({"--dir", dir.path(), "magdec", "N10*00.00", "E010*00.00"});
        QCOMPARE(r.out, QString("0.0\n"));
        // The longitude lacks its E or W letter, which is an error and not taken as east.
        r = RunTool({"--dir", dir.path(), "magdec", "N57*20.00", "61*55.00"});
        QCOMPARE(r.exitCode, 1);
        // A table cut short gives no declination at all, not 0.0.
        QFile table(fs + "Scenery/BASE/Scenery/magdec.bgl");
        QVERIFY(table.resize(30000));
        r = RunTool({"--dir", dir.path(), "magdec", "N57*20.00", "E061*55.00"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.startsWith("error: "));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestArvelTool)
#include "tst_arveltool.moc"

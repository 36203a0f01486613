// arvel-tool calc: the route calculation of the desktop program, run on a
// program folder from the command line.

#include "db/database.h"
#include "db/sql.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;
using test::RunTool;
using test::ToolRun;

namespace {

// Every point gets the same ID and type, so only the returned code tells two of them apart.
qint64 InsertPunkt(const QSqlDatabase& db, const QString& lat, const QString& lon, double ms)
{
    db::Query q(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', ?, ?, ?)");
    q.bind(lat).bind(lon).bind(ms).exec();
    return q.lastInsertId();
}

// Stores an uncalculated route whose points are numbered from 1 in the order of the list. The
// beacon goes to the second point alone, and the others get 0, which stands for no beacon.
qint64 InsertRoute(const QSqlDatabase& db, const QList<qint64>& punkts, qint64 beaconOfSecond = 0)
{
    db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('cli', FALSE)");
    r.exec();
    const qint64 code = r.lastInsertId();
    for (int k = 0; k < punkts.size(); ++k)
        db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt, RSBN) VALUES (%1, %2, %3, %4)")
                         .arg(code).arg(k + 1).arg(punkts[k]).arg(k == 1 ? beaconOfSecond : 0));
    return code;
}

// A route of two points in a new database of `folder`, closed again.
qint64 TwoPointRoute(test::TempProgramFolder& folder)
{
    folder.openDatabase();
    QSqlDatabase db = db::Connection();
    const qint64 route = InsertRoute(db, {InsertPunkt(db, "N55*58.40", "E037*24.90", 10.0),
                                          InsertPunkt(db, "N59*48.00", "E030*16.00", 8.0)});
    // QSqlDatabase copies share one connection, so the local handle is released before the
    // connection is closed. The other tests do the same.
    db = QSqlDatabase();
    db::CloseConnection();
    return route;
}

}  // namespace

// Each test builds a folder, closes its own connection, runs the tool as a user would, and reopens
// the database only to look at what was stored. Keep that order: the tool and the test work on the
// same file.
class TestCliCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calc()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        QSqlDatabase db = db::Connection();
        db::Query b(db, "INSERT INTO RSBN (ID, LAT, LON, FVOR, Angle) VALUES ('B', 'N56*50.00', 'E035*54.00', TRUE, 9)");
        b.exec();
        // The beacon inserted above is attached to the middle point, because InsertRoute passes
        // its last argument to the second point only.
        const qint64 route = InsertRoute(db, {InsertPunkt(db, "N55*58.40", "E037*24.90", 10.0),
                                              InsertPunkt(db, "N56*30.00", "E035*00.00", 9.5),
                                              InsertPunkt(db, "N59*48.00", "E030*16.00", 8.0)},
                                         b.lastInsertId());
        // A route of one point has no leg to calculate; the end of the test uses it for the
        // refusal.
        const qint64 single = InsertRoute(db, {InsertPunkt(db, "N55*58.40", "E037*24.90", 10.0)});
        db = QSqlDatabase();
        db::CloseConnection();

        // The message with "." whatever the locale.
        for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8")}) {
            // Both passes calculate the same route, so the second one also shows that calculating
            // again gives the same result.
            const ToolRun r = RunTool({"--dir", folder.path(), "calc", QString::number(route)}, locale);
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, QString("Calculation is complete\n\nDistance = 619.9 km.\nFork = -4.1 deg.\n"));
        }
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        // The flag was stored as FALSE, so a 1 here can only come from the tool's run. The message
        // alone would not prove that anything was saved.
        QCOMPARE(db::Scalar(db::Connection(), QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)).toInt(), 1);
        QCOMPARE(db::Scalar(db::Connection(), QStringLiteral("SELECT Dm FROM Points WHERE Route = %1 AND Number = 2").arg(route)).toDouble(), 465.3);
        // Closed again because the tool opens this file once more below.
        db::CloseConnection();

        // The calculation's own refusal: exit 1, its message on stderr, nothing on stdout.
        const ToolRun r = RunTool({"--dir", folder.path(), "calc", QString::number(single)});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString("error: Route must contain not less two points!\n"));
    }

    // A write the disk refuses: the window's text and the cause, never the SQL.
    void failedWriteSaysWhy()
    {
#ifndef Q_OS_UNIX
        // The disk error is provoked through a limit on the size of files the tool process may
        // write, which this test sets up on Unix only.
        QSKIP("needs a per-process file size limit");
#endif
        test::TempProgramFolder folder;
        const qint64 route = TwoPointRoute(folder);
        // The journal of the first write cannot take a page.
        const ToolRun r = test::RunToolLimited({"--dir", folder.path(), "calc", QString::number(route)}, {{}, 1024});
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        // The message and its cause take one line each. A wrong count ends the test here, before
        // lines[1] is read.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("error: Error of saving record ["), qPrintable(r.err));
        // Either cause is accepted, since the refused write may be reported in both ways.
        QVERIFY2(QStringList({"The disk is full.", "The disk reports an error."}).contains(lines[1]), qPrintable(r.err));
    }

    // Regression: a read that failed part-way through the route's points was
    // taken for the last row, and the shortened route was stored as calculated.
    void damagedPageStopsTheCalculation()
    {
        test::TempProgramFolder folder;
        folder.openDatabase();
        QSqlDatabase db = db::Connection();
        QList<qint64> punkts;
        // The minutes repeat after 60 points (k = 61 gives N55*01.00 again). What matters is the
        // number of rows, which must spread the route over several pages.
        for (int k = 0; k < 600; ++k)
            punkts << InsertPunkt(db, QStringLiteral("N55*%1.00").arg(k % 60, 2, 10, QChar(u'0')), "E037*24.90", 10.0);
        const qint64 route = InsertRoute(db, punkts);
        const int pageSize = db::Scalar(db, "PRAGMA page_size").toInt();
        // dbstat is SQLite's virtual table of page usage and exists only in builds that enable it.
        // It gives the file's page numbers of the leaves holding the rows of Points.
        db::Query pages(db, "SELECT pageno FROM dbstat WHERE name = 'Points' AND pagetype = 'leaf' ORDER BY pageno");
        pages.exec();
        QList<qint64> leaves;
        while (pages.next())
            leaves << pages.integer("pageno");
        // With at least five leaves, the middle one has others before and after it, so the damage
        // falls inside the read and not at its start or end.
        QVERIFY(leaves.size() > 4);
        db = QSqlDatabase();
        db::CloseConnection();

        QFile file(folder.file(db::kDatabaseFileName));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page p starts at (p - 1) * pageSize: page 10 of 4096
        // bytes starts at 36864.
        QVERIFY(file.seek((leaves[leaves.size() / 2] - 1) * pageSize));
        // The whole page is overwritten, header included, while no connection is open. The file
        // keeps its length.
        file.write(QByteArray(pageSize, '\xff'));
        file.close();

        const ToolRun r = RunTool({"--dir", folder.path(), "calc", QString::number(route)});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("error: Error of query opening [QPoints]"), qPrintable(r.err));
        QVERIFY(db::OpenConnection(folder.file(db::kDatabaseFileName)));
        // The flag must still be 0: a route read only in part may not be marked as calculated.
        QCOMPARE(db::Scalar(db::Connection(), QStringLiteral("SELECT FCalc FROM Routes WHERE Code = %1").arg(route)).toInt(), 0);
        db::CloseConnection();
    }

    // The completion message comes in the program folder's language.
    void calcSpeaksTheLanguageOfTheFolder()
    {
        test::TempProgramFolder folder;
        const qint64 route = TwoPointRoute(folder);
        QFile ini(folder.file("arvel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The setting names a language file in the same folder; the phrase file written next holds
        // just the one phrase the test looks for.
        ini.write("[SETUP]\r\nLanguage=test.lng\r\n");
        ini.close();
        QFile lng(folder.file("test.lng"));
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write(QStringLiteral("[PHRASES]\r\nCalculationIsComplete=Расчёт выполнен\r\n").toUtf8());
        lng.close();
        const ToolRun r = RunTool({"--dir", folder.path(), "calc", QString::number(route)});
        QCOMPARE(r.exitCode, 0);
        // Only the start is compared, since the distance and fork lines follow the phrase.
        QVERIFY2(r.out.startsWith(QStringLiteral("Расчёт выполнен\n")), qPrintable(r.out));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a number") << QStringList{"calc", "abc"} << true << "bad route code 'abc'";
        // The database of this row is new and holds no routes, so any code would do.
        QTest::newRow("no such route") << QStringList{"calc", "42"} << true << "no route with code 42";
        QTest::newRow("no code") << QStringList{"calc"} << true << "calc takes CODE";
        QTest::newRow("no database") << QStringList{"calc", "1"} << false << "cannot open the database";
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, withDatabase);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        // Without this step the folder has no database file at all, which is the state the last
        // row needs.
        if (withDatabase) {
            folder.openDatabase();
            db::CloseConnection();
        }
        const ToolRun r = RunTool(QStringList{"--dir", folder.path()} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("error: " + error), qPrintable(r.err));
        // The tool never creates the database.
        QCOMPARE(QFileInfo::exists(folder.file(db::kDatabaseFileName)), withDatabase);
    }
};

QTEST_GUILESS_MAIN(TestCliCalc)
#include "tst_cli_calc.moc"

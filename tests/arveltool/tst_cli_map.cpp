// arvel-tool map: a route's map as PNG, SVG and PDF, with the IDs as text.

#include "db/database.h"
#include "db/sql.h"
#include "tests/report/reporttesting.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QtTest>

using namespace arvel;
using test::RunTool;
using test::ToolRun;

namespace {

// Runs arvel-tool's map command on a temporary program folder and checks the file it writes, or
// the error when it refuses the arguments. Each _data slot supplies the rows for the slot it is
// named after. A format row opens the folder's database, stores punkts and a route through that
// connection, then hands the route's code to the tool. What is checked afterwards depends on the
// format, since only SVG and PDF hold text that can be searched.
qint64 InsertPunkt(const QSqlDatabase& db, const QString& id, const QString& lat, const QString& lon)
{
    db::Query q(db, "INSERT INTO Punkts (ID, Type, LAT, LON) VALUES (?, 'Intersection', ?, ?)");
    q.bind(id).bind(lat).bind(lon).exec();
    return q.lastInsertId();
}

// The order of the list is the order of the route: Points are numbered from 1, so the first punkt
// gets Number 1.
qint64 InsertRoute(const QSqlDatabase& db, const QList<qint64>& punkts)
{
    db::Query r(db, "INSERT INTO Routes (Name, FCalc) VALUES ('map', FALSE)");
    r.exec();
    const qint64 code = r.lastInsertId();
    for (int k = 0; k < punkts.size(); ++k)
        db::Exec(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, %3)").arg(code).arg(k + 1).arg(punkts[k]));
    return code;
}

}  // namespace

class TestCliMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("pdf") << "route.pdf";
        QTest::newRow("svg") << "route.svg";
        QTest::newRow("png") << "route.png";
    }

    void formats()
    {
        QFETCH(QString, file);
        test::TempProgramFolder folder;
        folder.openDatabase();
        // Valid only once openDatabase() has run; the inserts below go through this connection.
        const QSqlDatabase db = db::Connection();
        // Across the 180th meridian, with a point whose coordinates cannot be read.
        const QList<qint64> punkts{InsertPunkt(db, "UHMA", "N64*44.10", "E177*44.50"), InsertPunkt(db, "BADPT", "N64*xx", "E178*00.00"),
                                   InsertPunkt(db, "PAOM", "N64*30.70", "W165*26.70"), InsertPunkt(db, "PANC", "N61*10.50", "W149*59.90")};
        const qint64 route = InsertRoute(db, punkts);
        const QString out = folder.file(file);
        const ToolRun run = RunTool({"--dir", folder.path(), "map", QString::number(route), out, "--size", "800x600"});
        // Checked ahead of the exit code so that a failing run shows its error text, not just a
        // number.
        QVERIFY2(!run.err.contains("error"), qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("note: Left out, coordinates cannot be read: BADPT"));
        QVERIFY(run.out.endsWith(QStringLiteral("written %1\n").arg(out)));
        // Pixels hold no searchable text, so a PNG is checked only for the 800x600 asked for with
        // --size.
        if (file.endsWith("png")) {
            QCOMPARE(QImage(out).size(), QSize(800, 600));
            return;
        }
        QString text;
        if (file.endsWith("svg")) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
            // The IDs must be text elements, not drawn outlines.
            QVERIFY(text.contains("<text"));
        } else {
            if (!test::HavePoppler())
                QSKIP("pdftotext not installed");
            text = test::PdfText(out);
        }
        // BADPT is not looked for: its latitude N64*xx cannot be read, and the note checked above
        // names it.
        for (const char* id : {"UHMA", "PAOM", "PANC"})
            QVERIFY2(text.contains(QLatin1String(id)), id);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("extension") << QStringList{"1", "route.jpg"} << "error: map writes .png, .svg or .pdf\n";
        QTest::newRow("size") << QStringList{"1", "route.png", "--size", "big"} << "error: --size takes WxH in pixels, such as 1200x900\n";
        QTest::newRow("arguments") << QStringList{"1"} << "error: map takes ROUTE OUT [--size WxH]\n";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        test::TempProgramFolder folder;
        folder.openDatabase();
        // The row's arguments follow the command, so the size row runs as map 1 route.png --size
        // big.
        const ToolRun run = RunTool(QStringList{"--dir", folder.path(), "map"} + args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.endsWith(error), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliMap)
#include "tst_cli_map.moc"

// The Q-40 point list: numbering, the rest of the gauge's file kept byte for
// byte, the refusals, the backup made once.

#include "exchange/q40.h"
#include "tests/exchange/exchangefixture.h"

#include <QDir>
#include <QtTest>

using namespace arvel;
using namespace arvel::exchange;
using arvel::test::ExchangeData;
using arvel::test::ExchangeFixture;
using arvel::test::ReadBytes;
using arvel::test::RecordingMessages;

namespace {

// Checks the writing of a route into the gauge's configuration at two levels. WriteQ40Config turns
// configuration bytes and a route report into new bytes, and the tests up to `hemisphere` feed it
// reports made in memory, mostly by RouteOf. ExportQ40Config takes a route from the database and
// rewrites the file in the simulator folder; the last two tests run it on a fixture and compare
// files, messages and the ".org" backup. PointKeys and ExpectedKeys reduce written and expected
// point lists to their keys, so that numbering is compared apart from coordinates.
nav::RouteReport RouteOf(int n, const QString& latLetter = "N", const QString& lonLetter = "E")
{
    nav::RouteReport r;
    r.calculated = true;
    for (int i = 0; i < n; ++i) {
        nav::RoutePointReport p;
        p.id = QStringLiteral("P%1").arg(i + 1);
        // The remainder keeps degrees between 10 and 89, valid for a latitude, for any n. The 9th
        // point gets 18, the 81st starts again at 10 and the 90th gets 19, which the line ends in
        // `numbering` rely on.
        p.lat = latLetter + QStringLiteral("%1*00.00").arg(10 + i % 80, 2, 10, QLatin1Char('0'));
        // The decimal comma is intended: the gauge's file must show a point, so "E010*30,50" is
        // expected as "010*30.50".
        p.lon = lonLetter + QStringLiteral("0%1*30,50").arg(10 + i % 80, 2, 10, QLatin1Char('0'));
        r.points.push_back(p);
    }
    return r;
}

// The keys of the point lines ("ppm_01", "", "ppm_11" ...) of a written file.
QStringList PointKeys(const QByteArray& bytes)
{
    QStringList keys;
    const QList<QByteArray> lines = bytes.split('\n');
    // Skips the section header, so this works only on bytes whose first line is [ppm].
    for (const QByteArray& l : lines.mid(1)) {
        const QByteArray t = l.trimmed();
        // A blank line has no '=' and gives an empty key, which is how the separators stay visible
        // in the list.
        keys << QString::fromLatin1(t.left(t.indexOf('=')));
    }
    // The split leaves an empty item after the final line end, and a full group of nine adds a
    // blank line; both are dropped here.
    while (!keys.isEmpty() && keys.last().isEmpty())
        keys.removeLast();
    return keys;
}

// Works out the numbering independently of the code under test. Numbers ending in 0 are skipped
// and a blank line stands in their place: after ppm_09 the counter reaches 10, an empty key is
// added and the next key is ppm_11. Twelve points therefore end with ppm_13.
QStringList ExpectedKeys(int lines)
{
    QStringList keys;
    int number = 1;
    for (int i = 0; i < lines; ++i) {
        keys << QStringLiteral("ppm_%1").arg(number, 2, 10, QLatin1Char('0'));
        if (++number % 10 == 0) {
            ++number;
            keys << QString();
        }
    }
    // Trimmed the same way as in PointKeys, or a count divisible by nine would never compare
    // equal.
    while (!keys.isEmpty() && keys.last().isEmpty())
        keys.removeLast();
    return keys;
}

}  // namespace

class TestQ40 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbering_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("9") << 9 << 9 << 0;
        QTest::newRow("12") << 12 << 12 << 0;
        QTest::newRow("81") << 81 << 81 << 0;
        // 90 is the full list: ten groups of nine two-digit numbers, from ppm_01 to ppm_99.
        QTest::newRow("90") << 90 << 90 << 0;
        // A route that is too long is cut and not refused; the surplus is reported in leftOut.
        QTest::newRow("95") << 95 << 90 << 5;
    }
    void numbering()
    {
        QFETCH(int, points);
        QFETCH(int, written);
        QFETCH(int, leftOut);
        const Q40Writing w = WriteQ40Config("[ppm]\r\n", RouteOf(points));
        // Converted to int so that QCOMPARE can print the values when they differ.
        QCOMPARE(int(w.problem), int(Q40Problem::None));
        QCOMPARE(w.written, written);
        QCOMPARE(w.leftOut, leftOut);
        QCOMPARE(PointKeys(w.bytes), ExpectedKeys(written));
        // An empty line follows each ninth line: 9 points end with one.
        if (points == 9)
            QVERIFY(w.bytes.endsWith("ppm_09=18*00.00,018*30.50\r\n\r\n"));
        if (points >= 90)
            QVERIFY(w.bytes.endsWith("ppm_99=19*00.00,019*30.50\r\n\r\n"));
    }

    // The gauge's other settings survive byte for byte, whatever their line ends and code page.
    void golden()
    {
        // One point per line, latitude and longitude parted by a blank; the empty piece after the
        // last line end is skipped.
        const QStringList pts = QString::fromLatin1(ReadBytes(ExchangeData("golden/q40_points.txt"))).split(u'\n', Qt::SkipEmptyParts);
        nav::RouteReport r;
        for (const QString& line : pts) {
            nav::RoutePointReport p;
            p.lat = line.section(u' ', 0, 0);
            p.lon = line.section(u' ', 1, 1);
            r.points.push_back(p);
        }
        const Q40Writing w = WriteQ40Config(ReadBytes(ExchangeData("golden/q40_before.cfg")), r);
        QCOMPARE(int(w.problem), int(Q40Problem::None));
        QCOMPARE(w.bytes, ReadBytes(ExchangeData("golden/q40_after.cfg")));
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("written");
        // In this table empty expected bytes stand for a refusal: `header` then expects
        // NoPointSection and no output.
        QTest::newRow("only a comment names it") << QByteArray("; see [ppm]\r\nx=1\r\n") << QByteArray();
        QTest::newRow("no section") << QByteArray("[main]\r\nx=1") << QByteArray();
        // The header has no line end of its own, so one must be added first, or the first point
        // would run on behind "[ppm]".
        QTest::newRow("header ends the file") << QByteArray("a=1\r\n[ppm]") << QByteArray("a=1\r\n[ppm]\r\nppm_01=10*00.00,010*30.50\r\n");
        // The name only has to begin with [ppm, in any case and after blanks. The old point lines
        // go, while the header's own text and the next section stay as they were.
        QTest::newRow("upper case, blanks, more after [ppm")
            << QByteArray("\t[PPM_LIST] ; points\nppm_01=1\n[next]\nz=2\n")
            << QByteArray("\t[PPM_LIST] ; points\nppm_01=10*00.00,010*30.50\n[next]\nz=2\n");
        // Only the first matching section is rewritten; the second keeps its old point.
        QTest::newRow("first of two") << QByteArray("[ppm]\r\nppm_01=1\r\n[ppm]\r\nppm_01=2\r\n")
                                      << QByteArray("[ppm]\r\nppm_01=10*00.00,010*30.50\r\n[ppm]\r\nppm_01=2\r\n");
        // New lines end as the file's own: a file kept with LF stays all LF.
        QTest::newRow("LF file") << QByteArray("a=1\n[ppm]") << QByteArray("a=1\n[ppm]\nppm_01=10*00.00,010*30.50\n");
        // The byte order mark stands before the bracket. It must neither hide the header nor be
        // lost from the output.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[ppm]\r\n") << QByteArray("\xEF\xBB\xBF[ppm]\r\nppm_01=10*00.00,010*30.50\r\n");
    }
    void header()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, written);
        const Q40Writing w = WriteQ40Config(config, RouteOf(1));
        QCOMPARE(int(w.problem), int(written.isEmpty() ? Q40Problem::NoPointSection : Q40Problem::None));
        QCOMPARE(w.bytes, written);
    }

    // The gauge's unsigned form cannot hold south or west; points after the 90th are not written.
    void hemisphere()
    {
        nav::RouteReport r = RouteOf(5);
        r.points[3].lon = "W001*00.00";
        Q40Writing w = WriteQ40Config("[ppm]\r\n", r);
        QCOMPARE(int(w.problem), int(Q40Problem::SouthOrWest));
        // The index counts from 0, so 3 is the fourth point, the one changed above.
        QCOMPARE(w.pointIndex, 3);
        // A refusal yields no bytes at all, so there is no partial list that a caller could save.
        QVERIFY(w.bytes.isEmpty());
        r.points[3].lon = "E001*00.00";
        r.points[1].lat = "S33*52.00";
        QCOMPARE(WriteQ40Config("[ppm]\r\n", r).pointIndex, 1);

        nav::RouteReport longer = RouteOf(92);
        // Index 91 is the 92nd point. It lies beyond the 90 that are written, so its southern
        // latitude is no reason to refuse.
        longer.points[91].lat = "S01*00.00";
        QCOMPARE(int(WriteQ40Config("[ppm]\r\n", longer).problem), int(Q40Problem::None));
    }

    // The whole export on a simulator folder.
    void exportToGauge()
    {
        ExchangeFixture f;
        RecordingMessages messages;
        const qint64 route = f.plainRoute(12);
        // Spelled in another case than the folder in refusalsLeaveTheFile; the export has to find
        // both.
        const QString folder = f.fsPath() + "gauges/Q40_CFG/";  // any case
        const QString config = folder + "q40_ppm.cfg";
        const QByteArray first = "[main]\r\nvolume=1\r\n[ppm]\r\nppm_01=1\r\n[after]\r\nk=v\r\n";

        QVERIFY(!ExportQ40Config(f.db, route, f.fsPath()).written);
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY(messages.errors()[0].startsWith("Directory not found ["));
        QVERIFY(messages.errors()[0].endsWith("] !\nExport impossible"));

        // The folder now exists but is empty, which moves the refusal on from the directory to the
        // file.
        QDir().mkpath(folder);
        messages.clear();
        QVERIFY(!ExportQ40Config(f.db, route, f.fsPath()).written);
        // value(0) gives an empty string if no message came, so the check fails normally where [0]
        // would be out of range.
        QVERIFY(messages.errors().value(0).startsWith("File not found "));
        QVERIFY(messages.errors().value(0).endsWith("Q40_PPM.CFG!"));

        test::WriteBytes(config, first);
        messages.clear();
        const ExportResult done = ExportQ40Config(f.db, route, f.fsPath());
        QVERIFY(done.written);
        QCOMPARE(messages.texts(), QStringList());
        // The note stays empty as long as the whole route fits.
        QCOMPARE(done.note, QString());
        const QByteArray written = ReadBytes(config);
        QVERIFY(written.startsWith("[main]\r\nvolume=1\r\n[ppm]\r\nppm_01=50*00.00,030*30.00\r\n"));
        // The twelfth point is ppm_13 because 10 is skipped. The section after the list follows
        // directly, so the old ppm_01=1 is replaced and nothing behind it is disturbed.
        QVERIFY(written.endsWith("ppm_13=61*11.00,041*30.00\r\n[after]\r\nk=v\r\n"));
        QCOMPARE(ReadBytes(config + ".org"), first);
        // Nothing else is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"q40_ppm.cfg", "q40_ppm.cfg.org"}));

        // The backup is made once.
        const qint64 other = f.plainRoute(3);
        QVERIFY(ExportQ40Config(f.db, other, f.fsPath()).written);
        // Still the file from before the first export. A backup renewed each time would now hold
        // the twelve points of the first route.
        QCOMPARE(ReadBytes(config + ".org"), first);
        QVERIFY(ReadBytes(config).contains("ppm_03="));
        // The shorter list replaces the longer one completely, with no lines left over from the
        // twelve points.
        QVERIFY(!ReadBytes(config).contains("ppm_04="));

        // A longer route says what was left out.
        const ExportResult longer = ExportQ40Config(f.db, f.plainRoute(100), f.fsPath());
        QVERIFY(longer.written);
        QCOMPARE(longer.note, QString("The Q-40 holds 90 points. Points of the route not written: 10"));
    }

    void refusalsLeaveTheFile()
    {
        ExchangeFixture f;
        RecordingMessages messages;
        const QString config = f.fsPath() + "Gauges/q40_cfg/Q40_PPM.CFG";
        const QByteArray old = "[ppm]\r\nppm_01=1\r\n";
        test::WriteBytes(config, old);

        // The first point is acceptable and the second lies only half a degree west, so the
        // refusal must come from checking every point and must name the right one.
        const qint64 west = f.route({f.punkt("EAST", "VOR", "N50*00.00", "E010*00.00"),
                                     f.punkt("WEST", "NDB", "N51*00.00", "W000*30.00")},
                                    {});
        QVERIFY(!ExportQ40Config(f.db, west, f.fsPath()).written);
        QCOMPARE(messages.errors(), QStringList{"The Q-40 takes points of the northern and eastern hemispheres only. "
                                                "Export impossible because of the point WEST (N51*00.00 W000*30.00)"});

        messages.clear();
        // The last argument stores the route as not calculated, which is refused although its only
        // point would fit the gauge.
        const qint64 uncalculated = f.route({f.punkt("A", "VOR", "N50*00.00", "E010*00.00")}, {}, false);
        QVERIFY(!ExportQ40Config(f.db, uncalculated, f.fsPath()).written);
        QCOMPARE(messages.errors(), QStringList{"Route no calculate"});

        messages.clear();
        // No route has this code, so the failure comes from reading the report and not from the
        // gauge's file.
        QVERIFY(!ExportQ40Config(f.db, 999, f.fsPath()).written);
        QCOMPARE(messages.errors(), QStringList{"Error of query opening [QPrint]"});

        messages.clear();
        // A file without a [ppm] section: there is no place for the points, so it must stay
        // exactly as it is.
        test::WriteBytes(config, "[main]\r\n");
        QVERIFY(!ExportQ40Config(f.db, f.plainRoute(2), f.fsPath()).written);
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY(messages.errors()[0].startsWith("Error of saving to file ["));
        QCOMPARE(ReadBytes(config), QByteArray("[main]\r\n"));
        // Checked at the end, so it holds for all four refusals: none of them got as far as making
        // a backup.
        QVERIFY(!QFileInfo::exists(config + ".org"));
    }
};

// No window is needed, so the test runs with a QCoreApplication alone.
QTEST_GUILESS_MAIN(TestQ40)
#include "tst_q40.moc"

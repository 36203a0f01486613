#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"
#include "tests/support/testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace arvel;
using namespace arvel::nav;

namespace {

// The cells of the columns around the ones read hold their own index, so a
// lookup tells which cell it read; the rest hold 0, so that the table stays
// near enough to the model to be taken.
qint16 CellIndex(int column, int row)
{
    const bool near = column <= 1 || column == 359 || (column >= 61 && column <= 63);
    return near ? qint16((column * kMagDecRows + row) % 32768) : qint16(0);
}

QByteArray Cells(const std::function<qint16(int, int)>& cell)
{
    QByteArray out;
    for (int c = 0; c < kMagDecColumns; ++c) {
        for (int r = 0; r < kMagDecRows; ++r) {
            const auto v = quint16(cell(c, r));
            out += char(v & 0xff);
            out += char(v >> 8);
        }
    }
    return out;
}

QByteArray Swapped(QByteArray cells)
{
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2)
        std::swap(cells[i], cells[i + 1]);
    return cells;
}

}  // namespace

class TestMagDec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("start-up test position") << "N57*20.00" << "E061*55.00" << 62 << 147;
        QTest::newRow("half degree to even down") << "N56*30.00" << "E000*00.00" << 0 << 146;
        QTest::newRow("half degree to even up") << "N57*30.00" << "E000*00.00" << 0 << 148;
        QTest::newRow("south half") << "S56*30.00" << "E000*00.00" << 0 << 34;
        // Read as 56*30.0: the hundredths digit never tips the half.
        QTest::newRow("hundredths dropped") << "N56*30.05" << "E000*00.00" << 0 << 146;
        QTest::newRow("east 180") << "N00*00.00" << "E180*00.00" << 180 << 90;
        QTest::newRow("west 180") << "N00*00.00" << "W180*00.00" << 180 << 90;
        QTest::newRow("north pole") << "N90*00.00" << "E000*00.00" << 0 << 180;
        QTest::newRow("south pole") << "S90*00.00" << "E000*00.00" << 0 << 0;
        QTest::newRow("west 1") << "N00*00.00" << "W001*00.00" << 359 << 90;
        // West longitudes rounding to 0 lie on the Greenwich meridian: column 0.
        QTest::newRow("west 0 is column 0") << "N00*00.00" << "W000*20.00" << 0 << 90;
    }
    void cells()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(int, column);
        QFETCH(int, row);
        const MagDecCell cell = MagDecCellOf(lat, lon);
        QCOMPARE(cell.column, column);
        QCOMPARE(cell.row, row);
    }

    // A stored text is read the short way; the same text with a blank before
    // it goes the general way: both give the same node everywhere, the half
    // degrees included.
    void storedTextsReadAsAnyText()
    {
        for (qint64 h = 0; h <= 180 * 6000; h += 997) {
            for (const qint64 near : {h, h - h % 3000 + 2990, h - h % 3000 + 3000, h - h % 3000 + 3009}) {
                const double degrees = double(near) / 6000.0;
                const QString lat = StoredLatitude(std::min(degrees, 90.0) * (near % 2 ? -1 : 1));
                const QString lon = StoredLongitude(std::min(degrees, 180.0) * (near % 3 ? -1 : 1));
                const MagDecCell stored = MagDecCellOf(lat, lon);
                const MagDecCell general = MagDecCellOf(u' ' + lat, u' ' + lon);
                QVERIFY2(stored.column == general.column && stored.row == general.row, qPrintable(lat + u' ' + lon));
            }
        }
    }

    void readsTheCellValue()
    {
        test::TempProgramFolder folder;
        const QString fs = folder.path() + QStringLiteral("fs9/");
        // The table is found whatever the case of its path on disk.
        const QString table = fs + QStringLiteral("scenery/base/scenery/MAGDEC.BGL");
        test::WriteMagDecTable(table, CellIndex);
        const double unit = 360.0 / 65536.0;
        // Column 62, row 147: cell 11369.
        QCOMPARE(MagneticDeclination("N57*20.00", "E061*55.00", fs).value(), RoundTenth(11369 * unit));
        QCOMPARE(MagneticDeclination("N00*00.00", "W000*20.00", fs).value(), RoundTenth(90 * unit));
    }

    void extremeCellValues()
    {
        test::TempProgramFolder folder;
        const QString path = folder.file("magdec.bgl");
        test::WriteMagDecTable(path, [](int column, int row) {
            return qint16(row != 90 ? 0 : column == 0 ? -32768 : 32767);
        });
        QCOMPARE(MagneticDeclinationFromTable("N00*00.00", "E000*00.00", path).value(), -180.0);
        QCOMPARE(MagneticDeclinationFromTable("N00*00.00", "E001*00.00", path).value(), 180.0);
    }

    // A declination of 0.0 is real; a table that cannot give one must not pass for it.
    void damagedTableGivesNoDeclination_data()
    {
        QTest::addColumn<int>("bytes");  // -1: the whole file
        QTest::addColumn<bool>("zeros");
        QTest::newRow("empty file") << 0 << false;
        QTest::newRow("header only") << kMagDecHeaderSize << false;
        // Cut off after the test position's cell (offset 22874): still too short.
        QTest::newRow("cut after the test cell") << 22876 << false;
        QTest::newRow("one byte short") << kMagDecHeaderSize + 2 * kMagDecColumns * kMagDecRows - 1 << false;
        QTest::newRow("all zeros") << -1 << true;
    }
    void damagedTableGivesNoDeclination()
    {
        QFETCH(int, bytes);
        QFETCH(bool, zeros);
        test::TempProgramFolder folder;
        QVERIFY(!MagneticDeclination("N57*20.00", "E061*55.00", folder.path()));
        QVERIFY(!MagneticDeclination("N57*20.00", "E061*55.00", QString()));
        const QString path = folder.file("damaged.bgl");
        test::WriteMagDecTable(path, [zeros](int, int) { return qint16(zeros ? 0 : 1000); }, bytes);
        QString reason;
        QVERIFY(!MagDecTable::load(path, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!MagneticDeclinationFromTable("N57*20.00", "E061*55.00", path));
    }

    void hugeCoordinateIsRefused()
    {
        // Would overflow the conversion to a whole grid node.
        QVERIFY_THROWS_EXCEPTION(CoordinateError, MagDecCellOf("N99999999999*00.00", "E061*55.00"));
        QVERIFY_THROWS_EXCEPTION(CoordinateError, MagDecCellOf("N57*20.00", "E1e300*00.00"));
    }

    // A file of the right size is a declination table only near the model.
    // Tables of any year the simulator's users meet pass with a wide margin;
    // damaged ones (which gave new points 174.2, 142.6 and 180.0 degrees) are
    // refused. The deviations printed are the calibration of the threshold.
    void plausibility_data()
    {
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<bool>("accepted");
        const qsizetype size = 2 * kMagDecColumns * kMagDecRows;
        // The ends of the span (2025 is the model itself, 0 degrees off).
        const QByteArray y2003 = MagDecTableBytes(BuiltInMagneticModel(), 2003).mid(kMagDecHeaderSize);
        QTest::newRow("model 2003") << y2003 << true;
        QTest::newRow("model 2030") << MagDecTableBytes(BuiltInMagneticModel(), 2030).mid(kMagDecHeaderSize) << true;
        // The tables tests write for other parts: zero but for a few cells,
        // about 10 degrees from the model; taken, though nearer the threshold.
        QTest::newRow("zeros but one cell") << Cells([](int c, int r) { return qint16(c == 62 && r == 147 ? 2440 : 0); })
                                            << true;
        QByteArray random(size, Qt::Uninitialized);
        QRandomGenerator generator(18);
        for (char& b : random)
            b = char(generator.bounded(256));
        QTest::newRow("random bytes") << random << false;
        const QByteArray prose = "The declination table of the simulator, overwritten by a text file. ";
        QTest::newRow("text") << prose.repeated(size / prose.size() + 1).left(size) << false;
        QTest::newRow("saturated east") << Cells([](int, int) { return qint16(32767); }) << false;
        QTest::newRow("saturated west") << Cells([](int, int) { return qint16(-32768); }) << false;
        QTest::newRow("bytes swapped") << Swapped(y2003) << false;
    }
    void plausibility()
    {
        QFETCH(QByteArray, cells);
        QFETCH(bool, accepted);
        const double deviation = MagDecDeviationFromModel(cells);
        qInfo("median deviation %.2f degrees", deviation);
        // Far from the threshold either way, not just on its side.
        const bool model = QByteArray(QTest::currentDataTag()).startsWith("model");
        if (model)
            QVERIFY2(deviation < kMaxMagDecDeviation / 4, qPrintable(QString::number(deviation)));
        else if (!accepted)
            QVERIFY2(deviation > kMaxMagDecDeviation * 2, qPrintable(QString::number(deviation)));
        QString reason;
        QCOMPARE(MagDecTable::fromBytes(QByteArray(kMagDecHeaderSize, '\0') + cells, &reason).has_value(), accepted);
        QCOMPARE(reason.contains(QLatin1String("damaged")), !accepted);
    }

    void unreadableCoordinateThrows()
    {
        QVERIFY_THROWS_EXCEPTION(CoordinateError, MagDecCellOf("N5720.00", "E061*55.00"));
        QVERIFY_THROWS_EXCEPTION(CoordinateError, MagDecCellOf("N57*20.00", "E0x1*55.00"));
    }
};

QTEST_GUILESS_MAIN(TestMagDec)
#include "tst_magdec.moc"

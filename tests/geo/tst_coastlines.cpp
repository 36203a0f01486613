/*
 * Checks the readers of the binned GSHHG shoreline and border files, the atlas that loads them by
 * resolution, and the building of closed land rings from one bin. The readers are compared with
 * known counts and with values taken from the crude file by another tool, then given damaged or
 * wrong files, which must yield an error and no data. The atlas tests cover loading on request,
 * reuse of a loaded level and the text of problem(). The ring test builds its bins by hand and
 * needs no files.
 */
#include "geo/coastlines.h"
#include "geo/gshhg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace arvel;

namespace {

// ARVEL_BIN_DIR has to be a string literal, as it is joined to the rest at compile time.
QString GshhgFolder() { return QStringLiteral(ARVEL_BIN_DIR "/data/gshhg"); }
QString GshhgFile(const QString& name) { return GshhgFolder() + QLatin1Char('/') + name; }

void RequireData()
{
    if (!QFile::exists(GshhgFile(QStringLiteral("binned_GSHHS_c.nc"))))
        QSKIP("the GSHHG files are not in the build's program folder (gmt-gshhg-low not installed)");
}

}  // namespace

class TestCoastlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsOfEveryFile_data();
    void countsOfEveryFile();
    void crudeFileAgainstIndependentReading();
    void badFiles_data();
    void badFiles();
    void atlasWithoutFiles();
    void atlasWithDamagedFile();
    void atlasReadsEachFileOnce();
    void landRingsOfASeaAndALandBin();
};

// Counts as the files' own headers give them (ncdump -h).
void TestCoastlines::countsOfEveryFile_data()
{
    QTest::addColumn<QString>("file");
    // Chooses the reader: true for ReadBinnedShorelines, false for ReadBinnedBorders. Border files
    // have no polygons, hence the zeros in their rows.
    QTest::addColumn<bool>("shore");
    QTest::addColumn<int>("binMinutes");
    QTest::addColumn<int>("polygons");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("points");
    QTest::newRow("crude") << "binned_GSHHS_c.nc" << true << 1200 << 1781 << 2258 << 14138;
    QTest::newRow("low") << "binned_GSHHS_l.nc" << true << 600 << 10717 << 12326 << 96280;
    QTest::newRow("intermediate") << "binned_GSHHS_i.nc" << true << 300 << 41230 << 45515 << 472443;
    QTest::newRow("borders crude") << "binned_border_c.nc" << false << 1200 << 0 << 1397 << 5021;
    QTest::newRow("borders low") << "binned_border_l.nc" << false << 600 << 0 << 1758 << 15141;
    QTest::newRow("borders intermediate") << "binned_border_i.nc" << false << 300 << 0 << 2470 << 48718;
}

void TestCoastlines::countsOfEveryFile()
{
    RequireData();
    QFETCH(QString, file);
    QFETCH(bool, shore);
    QFETCH(int, binMinutes);
    QFETCH(int, polygons);
    QFETCH(int, segments);
    QFETCH(int, points);
    const geo::BinnedReading r = shore ? geo::ReadBinnedShorelines(GshhgFile(file)) : geo::ReadBinnedBorders(GshhgFile(file));
    // Either data is set or error says why not, so the error is printed when this check fails.
    QVERIFY2(r.data, qPrintable(r.error));
    QCOMPARE(r.data->binSizeMinutes, binMinutes);
    QCOMPARE(r.data->polygons, polygons);
    QCOMPARE(r.data->segments, segments);
    QCOMPARE(r.data->points, points);
    // The bins cover the globe without gaps. At 1200 minutes (20 degrees) that is 21600 / 1200 =
    // 18 columns by 10800 / 1200 = 9 rows, 162 bins; at 300 minutes it is 72 by 36, 2592 bins.
    QCOMPARE(int(r.data->bins.size()), (360 * 60 / binMinutes) * (180 * 60 / binMinutes));
    // Every segment and point of the file lands in some bin, inside its box.
    int segs = 0, pts = 0;
    for (const geo::ShoreBin& b : r.data->bins) {
        // Adding both lists lets the same loop serve shoreline and border files.
        segs += int(b.segments.size() + b.borders.size());
        // Coordinates are in degrees. The small tolerance allows for rounding in points that lie
        // exactly on the edge of a bin.
        auto inside = [&b](QPointF p) {
            return p.x() >= b.west - 1e-9 && p.x() <= b.west + b.size + 1e-9 && p.y() >= b.south - 1e-9
                   && p.y() <= b.south + b.size + 1e-9;
        };
        for (const auto& s : b.segments) {
            pts += int(s.points.size());
            QVERIFY(std::all_of(s.points.begin(), s.points.end(), inside));
            // A segment that enters through no side is a closed ring inside the bin, so its first
            // point must be repeated as its last.
            if (s.entry == geo::BinSide::None)
                QCOMPARE(s.points.front(), s.points.back());
        }
        for (const auto& l : b.borders)
            pts += int(l.points.size());
    }
    QCOMPARE(segs, segments);
    QCOMPARE(pts, points);
}

// tests/geo/data/binned_GSHHS_c.expected holds values read with ncdump.
void TestCoastlines::crudeFileAgainstIndependentReading()
{
    RequireData();
    const geo::BinnedReading r = geo::ReadBinnedShorelines(GshhgFile(QStringLiteral("binned_GSHHS_c.nc")));
    QVERIFY2(r.data, qPrintable(r.error));
    QFile expected(QStringLiteral(ARVEL_TEST_DATA "/binned_GSHHS_c.expected"));
    QVERIFY(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    // Global segment number -> (bin, index in bin).
    std::vector<std::pair<size_t, size_t>> where;
    // The expected values number segments through the whole file, while the reader stores them by
    // bin. Walking the bins in order restores the numbering: with 3 segments in bin 0 and 2 in bin
    // 1, segment 4 is (1, 1).
    for (size_t b = 0; b < r.data->bins.size(); ++b)
        for (size_t s = 0; s < r.data->bins[b].segments.size(); ++s)
            where.emplace_back(b, s);
    int checked = 0;
    while (!expected.atEnd()) {
        // simplified() drops the line end and joins runs of blanks. Splitting an empty line still
        // gives one empty field, so front() is valid there too.
        const QStringList f = QString::fromUtf8(expected.readLine()).simplified().split(QLatin1Char(' '));
        if (f.front() == QLatin1String("counts")) {
            QCOMPARE(r.data->binSizeMinutes, f[1].toInt());
            QCOMPARE(int(r.data->bins.size()), f[2].toInt());
            QCOMPARE(r.data->polygons, f[3].toInt());
            QCOMPARE(int(where.size()), f[4].toInt());
            QCOMPARE(r.data->points, f[5].toInt());
        } else if (f.front() == QLatin1String("bin")) {
            const geo::ShoreBin& b = r.data->bins[size_t(f[1].toInt())];
            QCOMPARE(int(b.segments.size()), f[3].toInt());
            // The four corner levels are packed three bits each, lowest corner first: 585 = 1 + 8
            // + 64 + 512 gives level 1 at every corner.
            const int levels = f[4].toInt();
            for (int k = 0; k < 4; ++k)
                QCOMPARE(b.cornerLevels[size_t(k)], (levels >> (3 * k)) & 7);
            // An empty bin has no first segment of its own, so its start number is not looked up.
            if (b.segments.size() > 0)
                QCOMPARE(where[size_t(f[2].toInt())].first, size_t(f[1].toInt()));
        } else if (f.front() == QLatin1String("segment")) {
            const auto [bin, index] = where[size_t(f[1].toInt())];
            const geo::ShoreBin& b = r.data->bins[bin];
            const geo::ShoreSegment& s = b.segments[index];
            // The number of points sits above bit 8 and the level in bits 6 to 8: 5184 = 10 * 512
            // + 1 * 64 means 10 points at level 1.
            const int info = f[2].toInt();
            QCOMPARE(int(s.points.size()), info >> 9);
            QCOMPARE(s.level, (info >> 6) & 7);
            // Positions are 16-bit fractions of the bin's size. The mask turns a negative number
            // into its unsigned reading: -1 becomes 65535, the far edge of the bin, and 0 is its
            // west or south edge.
            const double lon = b.west + (f[4].toInt() & 0xFFFF) / 65535.0 * b.size;
            const double lat = b.south + (f[5].toInt() & 0xFFFF) / 65535.0 * b.size;
            QVERIFY(std::abs(s.points.front().x() - lon) < 1e-9 && std::abs(s.points.front().y() - lat) < 1e-9);
        } else {
            // Lines of another kind, blank ones included, are passed over without being counted.
            continue;
        }
        ++checked;
    }
    // Without this count, an expected file that is empty or no longer recognised would pass with
    // nothing compared.
    QCOMPARE(checked, 12);
    // Bin 0 is the north-west corner of the grid: longitude 0 east, latitudes 70..90.
    QCOMPARE(r.data->bins[0].west, 0.0);
    QCOMPARE(r.data->bins[0].south, 70.0);
}

void TestCoastlines::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("copyOf");  // a GSHHG file to start from, cut to the content's length when given
    QTest::addColumn<bool>("shore");
    QTest::newRow("empty") << QByteArray() << QString() << true;
    QTest::newRow("text") << QByteArray("not a netCDF file\n") << QString() << true;
    // Only the length of these bytes matters: the file under test is the first 40000 bytes of the
    // real one, not a run of x.
    QTest::newRow("truncated") << QByteArray(40000, 'x') << "binned_GSHHS_c.nc" << true;
    QTest::newRow("header only") << QByteArray(3000, 'x') << "binned_GSHHS_c.nc" << true;
    // With empty content the whole file is copied. It is intact but of the other kind, so the
    // reader has to notice what it was given.
    QTest::newRow("borders read as shores") << QByteArray() << "binned_border_c.nc" << true;
    QTest::newRow("shores read as borders") << QByteArray() << "binned_GSHHS_c.nc" << false;
    // A single "-" means that no file is written, unlike the "empty" row, which leaves a file of
    // zero bytes.
    QTest::newRow("missing") << QByteArray("-") << QString() << true;
}

void TestCoastlines::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, copyOf);
    QFETCH(bool, shore);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.nc"));
    if (!copyOf.isEmpty()) {
        RequireData();
        QFile in(GshhgFile(copyOf));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (!content.isEmpty())
            bytes.truncate(content.size());
        content = bytes;
    }
    if (content != "-") {
        // The block closes the file, so its bytes are on disk before the reader opens the same
        // path.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const geo::BinnedReading r = shore ? geo::ReadBinnedShorelines(path) : geo::ReadBinnedBorders(path);
    // Damage must not leave partly read data behind; a caller can rely on data being unset
    // whenever reading failed.
    QVERIFY(!r.data);
    QVERIFY(!r.error.isEmpty());
}

void TestCoastlines::atlasWithoutFiles()
{
    QTemporaryDir dir;
    geo::CoastlineAtlas atlas(dir.path());
    // Creating the atlas reports nothing even for an empty folder. The problem appears once a
    // level has been asked for.
    QVERIFY(atlas.problem().isEmpty());
    QVERIFY(!atlas.level(geo::AtlasResolution::Intermediate));
    QCOMPARE(atlas.problem(), QStringLiteral("No coastlines found"));
}

void TestCoastlines::atlasWithDamagedFile()
{
    RequireData();
    QTemporaryDir dir;
    QFile in(GshhgFile(QStringLiteral("binned_GSHHS_c.nc")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile out(dir.filePath(QStringLiteral("binned_GSHHS_c.nc")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(in.read(50000));
    // out stays in scope while the atlas reads, so it has to be closed here for the buffered bytes
    // to reach the file.
    out.close();
    geo::CoastlineAtlas atlas(dir.path());
    QVERIFY(!atlas.level(geo::AtlasResolution::Crude));
    // The message is checked up to the reader's own reason, which follows the file name.
    QVERIFY2(atlas.problem().startsWith(QStringLiteral("Coastline file cannot be read: binned_GSHHS_c.nc: ")), qPrintable(atlas.problem()));
}

void TestCoastlines::atlasReadsEachFileOnce()
{
    RequireData();
    geo::CoastlineAtlas atlas(GshhgFolder());
    const geo::AtlasLevel* crude = atlas.level(geo::AtlasResolution::Crude);
    QVERIFY(crude);
    QCOMPARE(crude->bins.size(), size_t(162));
    // The same pointer comes back, so a loaded level is kept and not read again. It also stays
    // distinct from the level loaded next.
    QCOMPARE(atlas.level(geo::AtlasResolution::Crude), crude);
    QVERIFY(atlas.level(geo::AtlasResolution::Intermediate) != crude);
    QVERIFY(atlas.problem().isEmpty());
    // The larger value selects the coarser file and the smaller one the finer file.
    QCOMPARE(geo::CoastlineAtlas::ResolutionFor(20), geo::AtlasResolution::Crude);
    QCOMPARE(geo::CoastlineAtlas::ResolutionFor(0.1), geo::AtlasResolution::Intermediate);
}

void TestCoastlines::landRingsOfASeaAndALandBin()
{
    // Corner levels are left at their defaults, which count as sea, so a bin without segments
    // gives no ring.
    geo::ShoreBin sea;
    sea.west = 340;
    sea.south = 30;
    sea.size = 20;
    QVERIFY(geo::LandRings(sea).empty());
    geo::ShoreBin land = sea;
    // With all corners on land and no coast inside, the ring is the outline of the bin itself: 340
    // to 360 east and 30 to 50 north.
    land.cornerLevels = {1, 1, 1, 1};
    const auto rings = geo::LandRings(land);
    QCOMPARE(rings.size(), size_t(1));
    QCOMPARE(QPolygonF(QList<QPointF>(rings[0].begin(), rings[0].end())).boundingRect(), QRectF(340, 30, 20, 20));
    // An island (closed) in a sea bin, and a coast entering from the west and
    // leaving through the south: the south-west corner is sea, so the coast's
    // ring runs the border round by east and north.
    geo::ShoreBin coast = sea;
    coast.segments.push_back({1, geo::BinSide::None, geo::BinSide::None, {{345, 35}, {346, 35}, {346, 36}, {345, 35}}, false});
    coast.segments.push_back({1, geo::BinSide::West, geo::BinSide::South, {{340, 40}, {350, 40}, {350, 30}}, false});
    const auto r = geo::LandRings(coast);
    QCOMPARE(r.size(), size_t(2));
    // The second ring belongs to the coast: (340, 40), (350, 40), (350, 30), then the corners
    // (360, 30), (360, 50) and (340, 50). The point (355, 45) is therefore inside, while (345, 33)
    // lies in the cut-off south-west part.
    const QPolygonF ring(QList<QPointF>(r[1].begin(), r[1].end()));
    QVERIFY(ring.containsPoint(QPointF(355, 45), Qt::OddEvenFill));
    QVERIFY(!ring.containsPoint(QPointF(345, 33), Qt::OddEvenFill));
}

QTEST_GUILESS_MAIN(TestCoastlines)
#include "tst_coastlines.moc"

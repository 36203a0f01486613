#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace arvel::nav;

namespace {

const QString kCof = QStringLiteral(ARVEL_DATA "/wmm/WMM2025.COF");
const QString kTestValues = QStringLiteral(ARVEL_DATA "/wmm/WMM2025_FINAL_TEST_VALUES_HIGHPREC.txt");

QString NodeLatitude(int lat)
{
    return StoredLatitude(lat);
}

QString NodeLongitude(int column)
{
    return StoredLongitude(column > 180 ? column - 360 : column);
}

void SetCell(QByteArray& file, int column, int row, qint16 value)
{
    qToLittleEndian(value, file.data() + kMagDecHeaderSize + 2 * (column * kMagDecRows + row));
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestMagDecFile : public QObject
{
    Q_OBJECT

private:
    std::optional<MagneticModel> m_model;
    QByteArray m_table2026;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_model = MagneticModel::load(kCof, &error);
        QVERIFY2(m_model, qPrintable(error));
        m_table2026 = MagDecTableBytes(*m_model, 2026.0);
    }

    // The program reads every node of a written table back as the model's
    // declination there, to 0.1 degree (0.05 of its own rounding to tenths
    // and half a cell unit).
    void programReadsTheModelAtEveryNode()
    {
        QCOMPARE(m_table2026.size(), qsizetype(kMagDecHeaderSize + 2 * kMagDecColumns * kMagDecRows));
        const auto table = MagDecTable::fromBytes(m_table2026);
        QVERIFY(table);
        double worst = 0;
        for (int column = 0; column < kMagDecColumns; ++column) {
            for (int lat = -90; lat <= 90; ++lat) {
                const double model = m_model->field(lat, column, 0, 2026.0).declination;
                const double read = table->at(NodeLatitude(lat), NodeLongitude(column));
                // Cells are angles: a model value of 179.99 is stored as -180.
                const double diff = std::fabs(std::remainder(read - model, 360.0));
                worst = std::max(worst, diff);
            }
        }
        QVERIFY2(worst <= 0.05 + kMagDecUnit / 2 + 1e-9, qPrintable(QString::number(worst)));
    }

    // NOAA's test values of 2026.0, at their heights of 33 to 83 km, against
    // the sea-level table at the same nodes. The field turns a little with
    // height; the model itself is checked to 0.01 degree at these points in
    // tst_wmm, so the allowance below is the height's share plus the table's
    // rounding (measured: at most about 0.1 degree away from the poles).
    void noaaTestValuesOf2026_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("declination");
        QFile file(kTestValues);
        QVERIFY(file.open(QIODevice::ReadOnly));
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f[0].toDouble() != 2026.0)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString(f[2]), QString(f[3]))))
                << f[2].toDouble() << f[3].toDouble() << f[1].toDouble() << f[4].toDouble();
        }
    }
    void noaaTestValuesOf2026()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, height);
        QFETCH(double, declination);
        const auto table = MagDecTable::fromBytes(m_table2026);
        QVERIFY(table);
        const double read = table->at(NodeLatitude(int(lat)), NodeLongitude(int(lon) < 0 ? int(lon) + 360 : int(lon)));
        const double heightShare = std::fabs(m_model->field(lat, lon, height, 2026.0).declination
                                             - m_model->field(lat, lon, 0, 2026.0).declination);
        QVERIFY2(std::fabs(read - declination) <= heightShare + 0.06,
                 qPrintable(QStringLiteral("table %1, NOAA %2 at %3 km (height turns it by %4)")
                                .arg(read)
                                .arg(declination)
                                .arg(height)
                                .arg(heightShare)));
    }

    // The update keeps the simulator's header, reports the largest change
    // where a compass is reliable (not by the magnetic poles), backs the
    // simulator's own file up once and never overwrites that backup.
    void updateKeepsHeaderAndFirstBackup()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("magdec.bgl"));
        QByteArray original = m_table2026;
        original.replace(0, 12, "FS9 HEADER 1");
        SetCell(original, 100, 90 + 60, qint16(qFromLittleEndian<qint16>(original.constData() + kMagDecHeaderSize
                                                                         + 2 * (100 * kMagDecRows + 150))
                                               - 1000));
        SetCell(original, 135, 90 - 64, 12345);  // by the south magnetic pole: not counted
        QVERIFY(Write(path, original));

        QString error;
        auto update = PlanMagDecUpdate(path, *m_model, 2026.0, &error);
        QVERIFY2(update, qPrintable(error));
        QVERIFY(update->oldReadable);
        QCOMPARE(update->file.left(12), QByteArray("FS9 HEADER 1"));
        QCOMPARE(update->file.mid(kMagDecHeaderSize), m_table2026.mid(kMagDecHeaderSize));
        QCOMPARE(update->changeLatitude, 60);
        QCOMPARE(update->changeLongitude, 100);
        QCOMPARE(update->largestChange, 1000 * kMagDecUnit);

        QVERIFY2(WriteMagDecTable(path, update->file, &error), qPrintable(error));
        QCOMPARE(Read(path), update->file);
        QCOMPARE(Read(path + kMagDecBackupSuffix), original);

        // A second update: the backup still holds the simulator's own table.
        update = PlanMagDecUpdate(path, *m_model, 2027.0, &error);
        QVERIFY(update);
        QVERIFY2(update->largestChange > 0 && update->largestChange < 2, qPrintable(QStringLiteral("%1 at %2 %3").arg(update->largestChange).arg(update->changeLatitude).arg(update->changeLongitude)));
        QVERIFY(WriteMagDecTable(path, update->file, &error));
        QCOMPARE(Read(path + kMagDecBackupSuffix), original);
        QVERIFY(std::fabs(MagDecTable::fromBytes(Read(path))->at(QStringLiteral("N55*00.00"), QStringLiteral("E037*00.00"))
                          - m_model->field(55, 37, 0, 2027.0).declination)
                <= 0.06);
    }

    void cellsWrapAround()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("magdec.bgl"));
        QByteArray old = m_table2026;
        // 179 degrees west of the new value's sign: 2 degrees away, not 358.
        const int column = 0, row = 90;
        const qint16 now = qFromLittleEndian<qint16>(old.constData() + kMagDecHeaderSize + 2 * (column * kMagDecRows + row));
        SetCell(old, column, row, qint16(quint16(now) + 32768 + 364));
        QVERIFY(Write(path, old));
        const auto update = PlanMagDecUpdate(path, *m_model, 2026.0);
        QVERIFY(update);
        QVERIFY2(std::fabs(update->largestChange - (32768 - 364) * kMagDecUnit) < 1e-9,
                 qPrintable(QString::number(update->largestChange)));
    }

    void newFileAndUnreadableOld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Scenery/magdec.bgl"));
        QString error;
        auto update = PlanMagDecUpdate(path, *m_model, 2026.0, &error);
        QVERIFY(update);
        QVERIFY(!update->oldReadable);
        QVERIFY(update->file.startsWith("Arvel magnetic declination table"));
        QVERIFY(WriteMagDecTable(path, update->file, &error));
        QVERIFY(!QFile::exists(path + kMagDecBackupSuffix));

        // A file of zeros is no table: replaced, and kept as the backup.
        QVERIFY(Write(path, QByteArray(200000, '\0')));
        update = PlanMagDecUpdate(path, *m_model, 2026.0, &error);
        QVERIFY(update && !update->oldReadable);
        QCOMPARE(update->largestChange, 0.0);
        QVERIFY(WriteMagDecTable(path, update->file, &error));
        QCOMPARE(Read(path + kMagDecBackupSuffix).size(), 200000);
    }

    void yearsOutsideTheModelAreRefused_data()
    {
        QTest::addColumn<double>("year");
        QTest::newRow("before the epoch") << 2024.9;
        QTest::newRow("after five years") << 2030.1;
    }
    void yearsOutsideTheModelAreRefused()
    {
        QFETCH(double, year);
        QString error;
        QVERIFY(!PlanMagDecUpdate(QStringLiteral("/nonexistent/magdec.bgl"), *m_model, year, &error));
        QVERIFY2(error.contains(QStringLiteral("2030.0")), qPrintable(error));
    }

    void decimalYear()
    {
        QCOMPARE(DecimalYear(QDate(2026, 1, 1)), 2026.0);
        QCOMPARE(DecimalYear(QDate(2026, 7, 2)), 2026.0 + 182.0 / 365.0);
        QCOMPARE(DecimalYear(QDate(2028, 12, 31)), 2028.0 + 365.0 / 366.0);
    }
};

QTEST_GUILESS_MAIN(TestMagDecFile)
#include "tst_magdecfile.moc"

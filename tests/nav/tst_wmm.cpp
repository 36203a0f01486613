/*
 * Checks the magnetic model against the published test values, at the poles, and on coefficient
 * files that must be refused. initTestCase loads the model once into a member that the field tests
 * share; if it fails, QtTest runs none of the tests. The published values are read from a text
 * file, one test row for each data line. The refusal tests need no loaded model, as they hand
 * their text straight to the parser.
 */
#include "nav/wmm.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using namespace arvel::nav;

namespace {

// ARVEL_DATA has to be a string literal set by the build, because it is joined to the path at
// compile time.
const QString kCof = QStringLiteral(ARVEL_DATA "/wmm/WMM2025.COF");
const QString kTestValues = QStringLiteral(ARVEL_DATA "/wmm/WMM2025_FINAL_TEST_VALUES_HIGHPREC.txt");

}  // namespace

class TestWmm : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase has run; the field tests dereference it without checking.
    std::optional<MagneticModel> m_model;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_model = MagneticModel::load(kCof, &error);
        QVERIFY2(m_model, qPrintable(error));
        QCOMPARE(m_model->epoch(), 2025.0);
        QCOMPARE(m_model->degree(), 12);
    }

    // NOAA's published test values: year, height (km), geodetic latitude and
    // longitude, then D, I, H, X, Y, Z, F. Declination is given to 0.01 degree,
    // the components to 1e-6 nT, so the components check the synthesis itself.
    void noaaTestValues_data()
    {
        QTest::addColumn<QList<double>>("fields");
        QFile file(kTestValues);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(kTestValues));
        int line = 0;
        while (!file.atEnd()) {
            const QByteArray text = file.readLine().trimmed();
            // Blank and comment lines count too, so the number in a row's name is the line to look
            // up in the file.
            ++line;
            if (text.isEmpty() || text.startsWith('#'))
                continue;
            QList<double> fields;
            for (const QByteArray& f : text.simplified().split(' '))
                fields << f.toDouble();
            // noaaTestValues reads up to index 10, so a shorter line has to stop here.
            QVERIFY2(fields.size() >= 11, qPrintable(QStringLiteral("line %1").arg(line)));
            QTest::newRow(qPrintable(QStringLiteral("line %1: %2 %3km %4 %5")
                                         .arg(line)
                                         .arg(fields[0])
                                         .arg(fields[1])
                                         .arg(fields[2])
                                         .arg(fields[3])))
                << fields;
        }
    }
    void noaaTestValues()
    {
        QFETCH(QList<double>, fields);
        // The file's column order is not the argument order: field() takes latitude, longitude,
        // height, year.
        const MagneticField f = m_model->field(fields[2], fields[3], fields[1], fields[0]);
        // Returns an empty string within the tolerance, otherwise a message naming the component,
        // so the loop below can report which one is off.
        const auto near = [](double actual, double expected, double tolerance, const char* what) {
            return std::fabs(actual - expected) <= tolerance
                ? QString()
                : QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what)).arg(actual, 0, 'f', 6).arg(expected, 0, 'f', 6);
        };
        for (const QString& fault : {near(f.declination, fields[4], 0.01, "D"), near(f.inclination, fields[5], 0.01, "I"),
                                     near(f.x, fields[7], 0.01, "X"), near(f.y, fields[8], 0.01, "Y"),
                                     near(f.z, fields[9], 0.01, "Z"), near(f.total, fields[10], 0.01, "F")})
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // At a pole north is not defined; the result is the limit along the
    // meridian, finite and continuous with the points just off the pole.
    void polesGiveTheLimitAlongTheMeridian_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("north pole, 0E") << 90.0 << 0.0;
        QTest::newRow("north pole, 120W") << 90.0 << -120.0;
        QTest::newRow("south pole, 45E") << -90.0 << 45.0;
    }
    void polesGiveTheLimitAlongTheMeridian()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const double atPole = m_model->field(latitude, longitude, 0, 2026.0).declination;
        // copysign makes the step point to the equator from either pole: 90 becomes 89.9999 and
        // -90 becomes -89.9999.
        const double nearPole =
            m_model->field(latitude - std::copysign(1e-4, latitude), longitude, 0, 2026.0).declination;
        QVERIFY(std::isfinite(atPole));
        QVERIFY2(std::fabs(atPole - nearPole) < 0.01, qPrintable(QStringLiteral("%1 vs %2").arg(atPole).arg(nearPole)));
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no coefficients") << QByteArray("    2025.0            WMM-2025     11/13/2024\n999999\n");
        QTest::newRow("short line") << QByteArray("2025.0 WMM\n  1  0  -29351.8       0.0\n");
        // Order 2 in a row of degree 1; the order can be at most the degree.
        QTest::newRow("order above degree") << QByteArray("2025.0 WMM\n  1  2  1 2 3 4\n");
        QTest::newRow("not a number") << QByteArray("2025.0 WMM\n  1  0  x 0 0 0\n");
    }
    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, text);
        QString error;
        // A refusal needs both: no model, and a reason for the caller to show, as initTestCase
        // does.
        QVERIFY(!MagneticModel::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWmm)
#include "tst_wmm.moc"

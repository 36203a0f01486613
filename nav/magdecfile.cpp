/*
 * Builds a declination table in the simulator's file format from the magnetic model, plans the
 * replacement of a table on disk and writes it. MakeGrid evaluates the model once per node and
 * yields both the cell bytes and a mask of the nodes where a compass works. PlanMagDecUpdate joins
 * those bytes to a header and uses the mask when it compares the new cells with the old ones; it
 * writes nothing. WriteMagDecTable takes the finished bytes separately, so a caller can show the
 * planned change before anything on disk is touched.
 */
#include "nav/magdecfile.h"

#include "foundation/filewrite.h"
#include "nav/magdec.h"
#include "nav/wmm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace arvel::nav {
namespace {

constexpr qsizetype kGridBytes = 2LL * kMagDecColumns * kMagDecRows;
// The model's coefficients are published for five years from their epoch.
constexpr double kModelYears = 5.0;
// The model's caution zone: below this horizontal intensity (nT) a compass
// is unreliable.
constexpr double kReliableHorizontalField = 6000.0;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The caller keeps column in 0..359, row in 0..180 and the grid at full length; nothing is checked
// here. Column 2, row 90 (the equator at 2 E) is cell 2 * 181 + 90 = 452, byte offset 904.
qint16 CellAt(const QByteArray& grid, int column, int row)
{
    const qsizetype offset = 2 * (qsizetype(column) * kMagDecRows + row);
    return qFromLittleEndian<qint16>(grid.constData() + offset);
}

struct Grid
{
    QByteArray bytes;           // little-endian cells, column after column
    std::vector<bool> reliable; // by cell index: horizontal field strong enough
};

// Columns run outside and rows inside, so bytes and mask are both indexed by column * kMagDecRows
// + row. Swapping the loops would transpose the table.
Grid MakeGrid(const MagneticModel& model, double year)
{
    Grid grid;
    grid.bytes.reserve(kGridBytes);
    grid.reliable.reserve(kMagDecColumns * kMagDecRows);
    for (int column = 0; column < kMagDecColumns; ++column) {
        for (int row = 0; row < kMagDecRows; ++row) {
            const MagneticField f = model.field(row - 90.0, column, 0.0, year);
            // +180 degrees is one unit past the largest cell value.
            const auto k = qint16(std::clamp<long>(std::lround(f.declination / kMagDecUnit), -32768, 32767));
            char bytes[2];
            qToLittleEndian(k, bytes);
            grid.bytes.append(bytes, 2);
            grid.reliable.push_back(f.horizontal >= kReliableHorizontalField);
        }
    }
    return grid;
}

// An empty header asks for the generated note; any other is kept, cut or padded to size.
QByteArray Header(const MagneticModel& model, double year, const QByteArray& header)
{
    QByteArray out = header;
    if (out.isEmpty()) {
        out = QStringLiteral("Arvel magnetic declination table: World Magnetic Model (NOAA NCEI / BGS), "
                             "epoch %1, year %2, sea level")
                  .arg(model.epoch(), 0, 'f', 1)
                  .arg(year, 0, 'f', 1)
                  .toLatin1();
    }
    // Cutting first keeps the padding count below from going negative.
    out = out.left(kMagDecHeaderSize);
    out.append(kMagDecHeaderSize - out.size(), '\0');
    return out;
}

}  // namespace

QByteArray MagDecTableBytes(const MagneticModel& model, double year, const QByteArray& header)
{
    return Header(model, year, header) + MakeGrid(model, year).bytes;
}

// 1 January gives the whole year, and 2024-07-02, day 184 of 366, gives 2024 + 183/366 = 2024.5.
// The last day of a year stays below the next whole number.
double DecimalYear(const QDate& date)
{
    return date.year() + double(date.dayOfYear() - 1) / date.daysInYear();
}

std::optional<MagDecUpdate> PlanMagDecUpdate(const QString& tablePath, const MagneticModel& model, double year,
                                             QString* error)
{
    // Both ends are accepted. Written as a negated range so that a NaN year is refused too.
    if (!(year >= model.epoch() && year <= model.epoch() + kModelYears)) {
        SetError(error, QStringLiteral("the World Magnetic Model of epoch %1 covers the years %1 to %2, not %3")
                            .arg(model.epoch(), 0, 'f', 1)
                            .arg(model.epoch() + kModelYears, 0, 'f', 1)
                            .arg(year, 0, 'f', 1));
        return std::nullopt;
    }
    QByteArray old;
    QFile file(tablePath);
    // A missing file is no error: `old` stays empty, which leads to a generated header and
    // oldReadable false.
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("cannot read %1: %2").arg(tablePath, file.errorString()));
        return std::nullopt;
    }
    if (file.isOpen())
        old = file.read(kMagDecHeaderSize + kGridBytes);

    // The old header survives even when the old cells are refused as a table, since only the
    // length decides.
    MagDecUpdate update;
    update.year = year;
    const Grid grid = MakeGrid(model, year);
    // The simulator reads the header of its own file; whatever it holds stays.
    update.file = Header(model, year, old.size() >= kMagDecHeaderSize ? old.left(kMagDecHeaderSize) : QByteArray())
        + grid.bytes;
    update.oldReadable = MagDecTable::fromBytes(old).has_value();
    // A table that passed fromBytes holds the full grid, so CellAt stays within `before`.
    if (update.oldReadable) {
        const QByteArray before = old.mid(kMagDecHeaderSize, kGridBytes);
        const QByteArray& after = grid.bytes;
        for (int column = 0; column < kMagDecColumns; ++column) {
            for (int row = 0; row < kMagDecRows; ++row) {
                if (!grid.reliable[column * kMagDecRows + row])
                    continue;
                // Cells are angles: -179 and 179 lie 2 degrees apart.
                const int units = (int(CellAt(after, column, row)) - int(CellAt(before, column, row))) & 0xFFFF;
                // Reading the low 16 bits as signed takes the short way round: new 179 (32586)
                // minus old -179 (-32586) is 65172, which becomes -364 units, about 2 degrees.
                const double change = std::abs(qint16(quint16(units)) * kMagDecUnit);
                // On a tie the first node met stays, the one with the lowest column, then the
                // southernmost.
                if (change > update.largestChange) {
                    update.largestChange = change;
                    update.changeLatitude = row - 90;
                    update.changeLongitude = column > 180 ? column - 360 : column;
                }
            }
        }
    }
    return update;
}

bool WriteMagDecTable(const QString& tablePath, const QByteArray& file, QString* error)
{
    const QString backup = tablePath + kMagDecBackupSuffix;
    QString reason;
    if (QFileInfo::exists(tablePath) && !QFileInfo::exists(backup)) {
        // Written whole under a temporary name first: a half-written backup
        // must never pass for the simulator's own table.
        QFile source(tablePath);
        if (!source.open(QIODevice::ReadOnly)) {
            SetError(error, QStringLiteral("cannot keep %1 as %2: %3").arg(tablePath, backup, source.errorString()));
            return false;
        }
        const QByteArray bytes = source.readAll();
        // readAll returns whatever it got before a failure, so without this test a truncated copy
        // could become the lasting backup.
        if (source.error() != QFileDevice::NoError) {
            SetError(error, QStringLiteral("cannot keep %1 as %2: %3").arg(tablePath, backup, source.errorString()));
            return false;
        }
        if (!WriteWholeFile(backup, bytes, &reason)) {
            SetError(error, QStringLiteral("cannot write %1: %2").arg(backup, reason));
            return false;
        }
    }
    if (!QDir().mkpath(QFileInfo(tablePath).absolutePath())) {
        SetError(error, QStringLiteral("cannot make the folder of %1").arg(tablePath));
        return false;
    }
    // The table is replaced last, so a failed backup or folder leaves it untouched. If this step
    // fails the backup stays, and the next attempt finds it and does not copy again.
    if (!WriteWholeFile(tablePath, file, &reason)) {
        SetError(error, QStringLiteral("cannot write %1: %2").arg(tablePath, reason));
        return false;
    }
    return true;
}

}  // namespace arvel::nav

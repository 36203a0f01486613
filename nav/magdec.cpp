#include "nav/magdec.h"

#include "foundation/filepaths.h"
#include "foundation/settings.h"
#include "nav/coords.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace arvel::nav {
namespace {

struct Reading
{
    QChar letter;
    double degrees = 0;
};

// "N57*20.00" is read as 57*20.0: the letter and the hundredths digit are dropped.
Reading ReadForTable(const QString& text)
{
    const QString t = DotToLocaleSeparator(text).trimmed();
    if (t.isEmpty())
        throw CoordinateError(QStringLiteral("'' is not a valid floating point value"));
    Reading r;
    r.letter = t.front();
    const QString body = t.mid(1).chopped(t.size() > 1 ? 1 : 0);
    const qsizetype star = body.indexOf(u'*');
    if (star < 0)
        throw CoordinateError(QStringLiteral("'%1' is not a valid floating point value").arg(body));
    QLocale locale;
    bool okDeg = false, okMin = false;
    const double deg = locale.toDouble(body.left(star).trimmed(), &okDeg);
    const double min = locale.toDouble(body.mid(star + 1).trimmed(), &okMin);
    if (!okDeg || !okMin)
        throw CoordinateError(QStringLiteral("'%1' is not a valid floating point value").arg(body));
    r.degrees = deg + min / 60.0;
    // Far beyond any grid node; also keeps the conversion to a whole node defined.
    if (!(std::fabs(r.degrees) <= 1000.0))
        throw CoordinateError(QStringLiteral("'%1' is out of range").arg(body));
    return r;
}

}  // namespace

QString MagDecTablePath(const QString& fsPath)
{
    return ResolvePath(fsPath, kMagDecRelativePath);
}

MagDecCell MagDecCellOf(const QString& latitudeText, const QString& longitudeText)
{
    const Reading lat = ReadForTable(latitudeText);
    const Reading lon = ReadForTable(longitudeText);
    MagDecCell cell;
    const int lonNode = int(RoundHalfEven(lon.degrees));
    cell.column = lon.letter == u'E' ? lonNode : kMagDecColumns - lonNode;
    if (cell.column == kMagDecColumns)
        cell.column = 0;  // W000*00 .. W000*30: the Greenwich meridian
    const int latNode = int(RoundHalfEven(lat.degrees));
    cell.row = lat.letter == u'S' ? 90 - latNode : 90 + latNode;
    return cell;
}

std::optional<MagDecTable> MagDecTable::load(const QString& tablePath, QString* reason)
{
    QFile file(tablePath);
    if (tablePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = QStringLiteral("the file cannot be opened");
        return std::nullopt;
    }
    // The grid is all the program reads; a longer file keeps its tail unread.
    return fromBytes(file.read(kMagDecHeaderSize + 2LL * kMagDecColumns * kMagDecRows), reason);
}

std::optional<MagDecTable> MagDecTable::fromBytes(const QByteArray& file, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    constexpr qsizetype gridBytes = 2LL * kMagDecColumns * kMagDecRows;
    if (file.size() < kMagDecHeaderSize + gridBytes)
        return fail(QStringLiteral("the file is too short"));
    MagDecTable table;
    table.m_cells = file.mid(kMagDecHeaderSize, gridBytes);
    if (table.m_cells.count('\0') == table.m_cells.size())
        return fail(QStringLiteral("the file holds no declinations"));
    return table;
}

double MagDecTable::at(const QString& latitudeText, const QString& longitudeText) const
{
    const MagDecCell cell = MagDecCellOf(latitudeText, longitudeText);
    // A node outside the grid (a damaged stored text) would read a
    // neighbouring column's cell.
    if (cell.column < 0 || cell.column >= kMagDecColumns || cell.row < 0 || cell.row >= kMagDecRows)
        return 0.0;
    const qsizetype offset = 2 * (qsizetype(cell.column) * kMagDecRows + cell.row);
    const auto k = qint16(quint16(quint8(m_cells[offset])) | quint16(quint8(m_cells[offset + 1])) << 8);
    return RoundHalfEven(k * kMagDecUnit * 10.0) / 10.0;
}

QString OwnMagDecTablePath()
{
    return ProgramFolder() + kOwnMagDecFileName;
}

QString ProgramMagDecTablePath()
{
    const Settings& s = CurrentSettings();
    return s.NoSimulator ? OwnMagDecTablePath() : MagDecTablePath(s.FSPath);
}

bool MagDecTableUsable(const QString& fsPath, QString* reason)
{
    return MagDecTable::load(MagDecTablePath(fsPath), reason).has_value();
}

std::optional<double> MagneticDeclinationFromTable(const QString& latitudeText, const QString& longitudeText,
                                                   const QString& tablePath)
{
    // Read the position first, so a bad text is reported as such whatever the table.
    MagDecCellOf(latitudeText, longitudeText);
    const std::optional<MagDecTable> table = MagDecTable::load(tablePath);
    if (!table)
        return std::nullopt;
    return table->at(latitudeText, longitudeText);
}

std::optional<double> MagneticDeclination(const QString& latitudeText, const QString& longitudeText,
                                          const QString& fsPath)
{
    return MagneticDeclinationFromTable(latitudeText, longitudeText, MagDecTablePath(fsPath));
}

}  // namespace arvel::nav

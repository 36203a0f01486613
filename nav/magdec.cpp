#include "nav/magdec.h"

#include "foundation/filepaths.h"
#include "nav/coords.h"

#include <QFile>
#include <QLocale>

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

double MagneticDeclinationFromTable(const QString& latitudeText, const QString& longitudeText,
                                    const QString& tablePath)
{
    const MagDecCell cell = MagDecCellOf(latitudeText, longitudeText);
    // A node outside the grid would read a neighbouring column's cell.
    if (cell.column < 0 || cell.column >= kMagDecColumns || cell.row < 0 || cell.row >= kMagDecRows)
        return 0.0;
    QFile file(tablePath);
    if (tablePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0.0;
    const qint64 offset = kMagDecHeaderSize + 2LL * (qint64(cell.column) * kMagDecRows + cell.row);
    if (!file.seek(offset))
        return 0.0;
    const QByteArray bytes = file.read(2);
    if (bytes.size() < 2)
        return 0.0;
    const auto k = qint16(quint16(quint8(bytes[0])) | quint16(quint8(bytes[1])) << 8);
    return RoundHalfEven(k * kMagDecUnit * 10.0) / 10.0;
}

double MagneticDeclination(const QString& latitudeText, const QString& longitudeText, const QString& fsPath)
{
    return MagneticDeclinationFromTable(latitudeText, longitudeText, MagDecTablePath(fsPath));
}

}  // namespace arvel::nav

#include "nav/magdec.h"

#include "foundation/filepaths.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/wmm.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace arvel::nav {
namespace {

struct Reading
{
    QChar letter;
    double degrees = 0;
};

// "N57*20.00" is read as 57*20.0: the letter and the hundredths digit are dropped.
// A text as the program stores it ("N57*20.00", "E037*25.50"), read without
// the locale's parsing: the same value the general reading below gives (the
// decimal digit read divided exactly as the text would be parsed).
std::optional<Reading> ReadStoredForTable(QStringView t)
{
    const qsizetype n = t.size();
    if (n != 9 && n != 10)
        return std::nullopt;
    const qsizetype star = n - 6;
    const auto digit = [&](qsizetype i) { return t[i] >= u'0' && t[i] <= u'9' ? int(t[i].unicode() - u'0') : -1; };
    int deg = 0;
    for (qsizetype i = 1; i < star; ++i) {
        if (digit(i) < 0)
            return std::nullopt;
        deg = deg * 10 + digit(i);
    }
    if (t[star] != u'*' || t[star + 3] != u'.' || digit(star + 1) < 0 || digit(star + 2) < 0 || digit(star + 4) < 0
        || digit(star + 5) < 0)
        return std::nullopt;
    const int tenths = (digit(star + 1) * 10 + digit(star + 2)) * 10 + digit(star + 4);
    Reading r;
    r.letter = t.front();
    r.degrees = double(deg) + (double(tenths) / 10.0) / 60.0;
    return r;
}

Reading ReadForTable(const QString& text)
{
    if (const auto stored = ReadStoredForTable(text))
        return *stored;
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

struct ModelNode
{
    qsizetype offset;    // of the node's cell in the grid
    double declination;  // the model's, degrees
};

// The yardstick's nodes: every 10 degrees from 60 S to 60 N, where the
// horizontal field is strong enough for declination to be steady (the
// threshold the table writer's compass check uses). Beyond 60 degrees the
// magnetic poles wander by degrees a year and the declination with them.
const std::vector<ModelNode>& ModelNodes()
{
    static const std::vector<ModelNode> nodes = [] {
        const MagneticModel& model = BuiltInMagneticModel();
        std::vector<ModelNode> out;
        for (int lat = -60; lat <= 60; lat += 10) {
            for (int lon = 0; lon < 360; lon += 10) {
                const MagneticField f = model.field(lat, lon, 0.0, model.epoch());
                if (f.horizontal < 6000.0)
                    continue;
                out.push_back({2 * (qsizetype(lon) * kMagDecRows + (lat + 90)), f.declination});
            }
        }
        return out;
    }();
    return nodes;
}

double CellDegrees(const QByteArray& cells, qsizetype offset)
{
    const auto k = qint16(quint16(quint8(cells[offset])) | quint16(quint8(cells[offset + 1])) << 8);
    return k * kMagDecUnit;
}

}  // namespace

double MagDecDeviationFromModel(const QByteArray& cells)
{
    const std::vector<ModelNode>& nodes = ModelNodes();
    std::vector<double> deviations;
    deviations.reserve(nodes.size());
    for (const ModelNode& n : nodes) {
        const double d = std::fabs(std::remainder(CellDegrees(cells, n.offset) - n.declination, 360.0));
        deviations.push_back(d);
    }
    const auto middle = deviations.begin() + qsizetype(deviations.size() / 2);
    std::nth_element(deviations.begin(), middle, deviations.end());
    return *middle;
}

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
    const double deviation = MagDecDeviationFromModel(table.m_cells);
    if (deviation > kMaxMagDecDeviation)
        return fail(QStringLiteral("the file is damaged: its declinations differ from the World Magnetic Model by "
                                   "%1 degrees in the median")
                        .arg(deviation, 0, 'f', 1));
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
    return RoundHalfEven(CellDegrees(m_cells, offset) * 10.0) / 10.0;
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

/*
 * Turns a route into the bytes one of three aircraft reads and puts them on disk. ExportNA leads:
 * it checks the simulator folder, gets the bytes, and only then creates the data folder and
 * replaces the file, so a route that is refused leaves the disk alone. Varnek and Oskelo need the
 * whole route, which NACellBytes lays out as a fixed table of doubles. Trumava's text is built by
 * NARouteFileWriter while the points are being read, and NARouteFileBytes feeds the same writer
 * from a route already in memory.
 */
#include "exchange/navcomputer.h"

#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

namespace arvel::exchange {
namespace {

// Row 1 has no name because nothing is written to it; it keeps the zeros the cell starts with.
enum Row { kPoints = 0, kLength = 2, kTrack = 3, kZm = 4, kSm = 5, kMapAngle = 6, kBeaconFlag = 7 };
// Columns of row 7 that reach the file: 4096 bytes end there.
constexpr int kFlaggedLegs = 7;

// The rsbn value alone decides, with empty and 0 both meaning no beacon. The beacon record may
// still be absent when this is true, so callers test it separately.
bool HasBeacon(const nav::RoutePointReport& p)
{
    return p.rsbn && *p.rsbn != 0;
}

// Whole number of tenths of a value, 0 when it is empty.
qint64 Tenths(const std::optional<double>& v)
{
    return v ? nav::TenthsOf(*v) : 0;
}

// Tenths as text with two decimals: 873 -> "87.30", -5 -> "-0.50", 0 -> "0.00".
void AppendTwoDecimals(SimulatorTextSink& out, qint64 tenths)
{
    // The sign is written on its own because -5 / 10 is 0 and would lose the minus.
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    if (tenths < 0)
        out('-');
    out(magnitude / 10);
    out('.');
    // Without the cast the sum is an integer and would go out as a number, 51 instead of the digit
    // 3.
    out(char('0' + magnitude % 10));
    out('0');
}

// The route file written as the route's points come: a point's line waits
// for the next point's ID, so the last point, which starts no leg, writes
// none.
class NARouteFileWriter
{
public:
    void point(QByteArrayView id, const nav::RoutePointReport& p)
    {
        // The first call has no leg to finish and writes nothing. Three points therefore give two
        // lines, and a single point gives an empty file.
        if (m_points++ > 0) {
            m_out(QLatin1StringView(m_line.ascii));
            m_out.stored(QByteArrayView(m_id));
            m_out('-');
            m_out.stored(id);
            m_out(QLatin1StringView("\"\r\n"));
        }
        // The ID is copied because the next call needs it, after the caller's view may have moved
        // on to another point.
        m_id.assign(id.data(), size_t(id.size()));
        m_line.ascii.clear();
        const qint64 channel = p.beacon && p.beacon->channel ? *p.beacon->channel : 0;
        const qint64 am = Tenths(p.am), dm = Tenths(p.dm);
        AppendTwoDecimals(m_line, Tenths(p.ozmpuV));
        m_line(QLatin1StringView(",0,0,0,"));
        // The length is stored in kilometres and loses its sign: -87.34 becomes 873 tenths, times
        // 100 is 87300 metres. An empty length is written as 0 and not refused, unlike in the cell
        // file.
        m_line(p.s ? nav::TenthsOf(std::fabs(*p.s)) * 100 : 0);
        m_line(',');
        m_line(channel);
        m_line(QLatin1StringView(",5,"));
        for (const qint64 v : {am, dm, Tenths(p.ipu), am, dm}) {
            m_line(v);
            m_line(',');
        }
        // Opens the quoted ID pair that the next call completes and closes. For the last point it
        // stays in m_line and never reaches the output.
        m_line('"');
    }

    QByteArray bytes() const { return m_out.bytes(); }

private:
    SimulatorTextSink m_out;
    SimulatorTextSink m_line;  // the last point's leg up to its IDs (numbers: ASCII)
    std::string m_id;          // the last point's ID as stored
    qint64 m_points = 0;
};

}  // namespace

// Leg j starts at points[j - 1] and fills column j, so column 0 is free for the values of the
// route as a whole.
std::optional<QByteArray> NACellBytes(Aircraft aircraft, const nav::RouteReport& route)
{
    std::array<double, kNACellSize / 8> cell{};
    const auto at = [&cell](int row, int column) -> double& { return cell[std::size_t(row * kNAColumns + column)]; };
    const int pointCount = int(route.points.size());
    // An empty route would give -1 legs; the clamp makes it 0. The upper limit of 65 keeps j
    // within the 72 columns, as the index is not checked.
    const int legs = std::clamp(pointCount - 1, 0, kNAMaxLegs);
    if (!route.vilka)
        return std::nullopt;
    // The full number of points is stored even when legs are cut: 80 points write 80 here and fill
    // 65 columns.
    at(kPoints, 0) = pointCount;
    at(kPoints, 1) = nav::RoundToTenths(*route.vilka);
    for (int j = 1; j <= legs; ++j) {
        const nav::RoutePointReport& p = route.points[std::size_t(j - 1)];
        if (!p.s)
            return std::nullopt;
        at(kLength, j) = nav::RoundToTenths(std::fabs(*p.s));
        at(kTrack, j) = p.ozmpuV ? nav::RoundToTenths(*p.ozmpuV) : 0.0;
        // Leaves rows 4 to 7 of this leg at zero, and their values may be empty without a refusal.
        if (!HasBeacon(p))
            continue;
        if (!p.zm || !p.sm)
            return std::nullopt;
        at(kZm, j) = nav::RoundToTenths(*p.zm);
        at(kSm, j) = nav::RoundToTenths(*p.sm);
        const bool vorDme = p.beacon && p.beacon->fvor;
        if (aircraft == Aircraft::Varnek) {
            if (!p.ukm)
                return std::nullopt;
            at(kMapAngle, j) = nav::RoundToTenths(*p.ukm);
        } else {
            const double angle = p.beacon ? p.beacon->angle.value_or(0.0) : 0.0;
            // The sum is rounded, not its parts: 12.34 + 0.04 gives 12.4, while rounding each
            // first would give 12.3.
            at(kMapAngle, j) = nav::RoundToTenths(p.ukm.value_or(0.0) + angle);
        }
        // Row 7, column 7 is index 7 * 72 + 7 = 511, the last of the 512 doubles. An eighth flag
        // would land outside the array.
        if (j <= kFlaggedLegs && (aircraft == Aircraft::Varnek || !vorDme))
            at(kBeaconFlag, j) = 1.0;
    }
    QByteArray bytes(kNACellSize, '\0');
    for (std::size_t k = 0; k < cell.size(); ++k)
        qToLittleEndian(std::bit_cast<quint64>(cell[k] + 0.0), bytes.data() + 8 * k);
    return bytes;
}

QByteArray NARouteFileBytes(const nav::RouteReport& route)
{
    NARouteFileWriter writer;
    for (const nav::RoutePointReport& p : route.points)
        writer.point(p.id.toUtf8(), p);
    return writer.bytes();
}

QString NACellFileName(int cell)
{
    return QStringLiteral("nvu_dat_%1.dat").arg(cell);
}

QString NARouteFileName(const QString& apV, const QString& apP)
{
    return SafeFileName(apV + u'-' + apP + QStringLiteral(".dat"));
}

QString NADataFolder(const Settings& settings, Aircraft aircraft)
{
    switch (aircraft) {
    case Aircraft::Varnek:
        return settings.NADataPath_Varnek;
    case Aircraft::Oskelo:
        return settings.NADataPath_Oskelo;
    case Aircraft::Trumava:
        break;
    }
    return settings.NADataPath_Trumava;
}

ExportResult ExportNA(const QSqlDatabase& db, qint64 routeCode, Aircraft aircraft, int cell,
                      const Settings& settings, QObject* owner)
{
    ExportResult result;
    // Without the simulator there is no folder to write into (not the current one).
    if (settings.FSPath.trimmed().isEmpty()) {
        ShowError(owner, Tr(phrase::NeedsSimulatorFolder));
        return result;
    }
    const bool cellFile = aircraft != Aircraft::Trumava;
    std::optional<nav::RouteReport> route;
    QByteArray bytes;
    if (cellFile) {
        route = ReadRouteForExport(db, routeCode, QStringLiteral(" [QPrint]"), owner, nav::RoutePart::NavComputer);
        if (!route)
            return result;
        const std::optional<QByteArray> b = NACellBytes(aircraft, *route);
        if (!b) {
            ShowError(owner, Tr(phrase::ErrorOfApropriation));
            return result;
        }
        bytes = *b;
    } else {
        // A line a leg, written as the route is read: no point is kept.
        route = CheckedRouteForExport(
            [&](qint64& points) {
                // The writer lives inside the callback, so each run starts with no leftover leg.
                // The bytes are taken after the read has returned, when the last leg is complete.
                NARouteFileWriter writer;
                const auto point = [&writer](const nav::RouteReport&, const nav::RoutePointView& p) {
                    writer.point(p.id(), p.values);
                };
                std::optional<nav::RouteReport> r = nav::ReadRoutePoints(db, routeCode, point, &points);
                bytes = writer.bytes();
                return r;
            },
            QStringLiteral(" [QPrint]"), owner);
        if (!route)
            return result;
    }

    const QString folder = ResolvePath(settings.FSPath, NADataFolder(settings, aircraft));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ShowError(owner, Tr(phrase::Error) + QStringLiteral(" [") + ShownPath(folder) + u']');
        return result;
    }
    // The route is set on both paths by now. For Trumava it serves only for the two airport IDs,
    // as its points were not kept.
    const QString name = cellFile ? NACellFileName(cell) : NARouteFileName(route->apV, route->apP);
    const std::optional<QString> path = FileInFolder(folder, name);
    if (!path) {
        result.path = folder + u'/' + name;
        ShowError(owner, SavingErrorText(result.path, QString()));
        return result;
    }
    result.path = FindExistingPath(*path);
    QString reason;
    if (!ReplaceFileContent(result.path, bytes, &reason)) {
        ShowError(owner, SavingErrorText(result.path, reason));
        return result;
    }
    result.written = true;
    const int legs = int(route->points.size()) - 1;
    // The cellFile test matters because a Trumava route holds no points, which makes legs
    // meaningless there. A cell route of 70 points has 69 legs and reports 4 left out.
    if (cellFile && legs > kNAMaxLegs)
        result.note = Tr(phrase::NALegsLeftOut) + u' ' + QString::number(legs - kNAMaxLegs);
    return result;
}

}  // namespace arvel::exchange

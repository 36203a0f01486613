/*
 * Replaces the point list inside a gauge's text configuration with the points of a stored route
 * and keeps the other sections byte for byte. The export finds the file, reads and checks the
 * route, then hands the old bytes and the first points to a writer that touches no disk and
 * returns either new bytes or a problem. Lines are held as offsets into the old bytes, so what is
 * preserved is copied, not rebuilt. The backup is written before the configuration, and the
 * earlier refusals return before either is written.
 */
#include "exchange/q40.h"

#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

namespace arvel::exchange {
namespace {

// Offsets into the file's bytes, not copies. For "[ppm]" CR LF the first line has begin 0, end 5
// and next 7; next equals end only where the file stops without a line end.
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;   // end of the text, before the line end
    qsizetype next = 0;  // start of the next line
};

// CR LF, LF and a lone CR each end a line, as the gauge's reader takes them.
std::vector<Line> SplitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype i = 0;
    while (i < bytes.size()) {
        Line line;
        line.begin = i;
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r')
            ++j;
        line.end = j;
        // The line end is taken whole: CR LF counts two bytes, a single CR or LF one. So each pass
        // moves forward and CR LF does not yield an extra empty line.
        if (j < bytes.size())
            j += (bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ? 2 : 1;
        line.next = j;
        lines.push_back(line);
        i = j;
    }
    return lines;
}

QByteArray TrimmedText(const QByteArray& bytes, const Line& line)
{
    QByteArray t = bytes.mid(line.begin, line.end - line.begin).trimmed();
    // A byte order mark before the first header would hide its "["; blanks may follow the mark,
    // hence the second trim. Only this copy for comparing loses it, since the output is cut from
    // the original bytes.
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.mid(3).trimmed();
    return t;
}

bool IsPointHeader(const QByteArray& trimmed)
{
    return trimmed.size() >= 4 && trimmed.left(4).toLower() == "[ppm";
}

// A coordinate as the gauge wants it: no hemisphere letter, "." for ",".
QString GaugeCoordinate(const QString& stored)
{
    // The first character is dropped unseen, so SouthOrWest must have passed the point before:
    // "N57*20,00" becomes "57*20.00", and "S57*20,00" would too.
    QString t = stored.mid(1);
    t.replace(u',', u'.');
    return t;
}

bool SouthOrWest(const nav::RoutePointReport& p)
{
    // An empty text gives a null QChar, which matches neither letter; front() must not be called
    // on an empty string.
    const auto first = [](const QString& t) { return t.isEmpty() ? QChar() : t.front().toUpper(); };
    return first(p.lat) == u'S' || first(p.lon) == u'W';
}

}  // namespace

Q40Writing WriteQ40Config(const QByteArray& oldConfig, const nav::RouteReport& route)
{
    return WriteQ40Config(oldConfig, route, qint64(route.points.size()));
}

Q40Writing WriteQ40Config(const QByteArray& oldConfig, const nav::RouteReport& route, qint64 pointCount)
{
    Q40Writing w;
    const std::vector<Line> lines = SplitLines(oldConfig);
    std::size_t header = 0;
    while (header < lines.size() && !IsPointHeader(TrimmedText(oldConfig, lines[header])))
        ++header;
    if (header == lines.size()) {
        w.problem = Q40Problem::NoPointSection;
        return w;
    }
    std::size_t nextSection = header + 1;
    // The next line starting with "[" closes the point section. Everything before it goes, remarks
    // and empty lines too; with no later section that is the rest of the file.
    while (nextSection < lines.size() && !TrimmedText(oldConfig, lines[nextSection]).startsWith('['))
        ++nextSection;

    // The third bound keeps the loops inside route.points. With pointCount 93 and 90 points
    // supplied, written is 90 and leftOut is 3.
    w.written = int(std::min<qint64>({pointCount, kQ40MaxPoints, qint64(route.points.size())}));
    w.leftOut = int(std::min<qint64>(pointCount - w.written, std::numeric_limits<int>::max()));
    // All points to be written are checked before any output is built, so a refusal returns no
    // bytes. Points that are left out are not checked.
    for (int i = 0; i < w.written; ++i) {
        if (SouthOrWest(route.points[std::size_t(i)])) {
            w.problem = Q40Problem::SouthOrWest;
            w.pointIndex = i;
            return w;
        }
    }

    // New lines end as the file's own do (its first line's end; CR LF for a
    // file of one line), so a file kept with LF is not left with both.
    const qsizetype firstEnd = oldConfig.indexOf('\n');
    const QByteArray eol = firstEnd > 0 && oldConfig[firstEnd - 1] == '\r' ? QByteArray("\r\n")
                         : firstEnd >= 0                                   ? QByteArray("\n")
                                                                           : QByteArray("\r\n");
    const Line& h = lines[header];
    // left(h.next) includes the header's own line end. Where next equals end there is none, and
    // without adding one ppm_01 would run on in the header line.
    QByteArray out = oldConfig.left(h.next);
    if (h.next == h.end)
        out += eol;
    int number = 1;
    for (int i = 0; i < w.written; ++i) {
        const nav::RoutePointReport& p = route.points[std::size_t(i)];
        out += QStringLiteral("ppm_%1=%2,%3")
                   .arg(number, 2, 10, QLatin1Char('0'))
                   .arg(GaugeCoordinate(p.lat), GaugeCoordinate(p.lon))
                   .toLatin1()
            + eol;
        ++number;
        // After ppm_09 the number becomes 10, which is skipped to 11, and an empty line is added.
        // The tenth point is therefore ppm_11 and the ninetieth ppm_99, which still fits two
        // digits.
        if (number % 10 == 0) {
            ++number;
            out += eol;
        }
    }
    if (nextSection < lines.size())
        out += oldConfig.mid(lines[nextSection].begin);
    w.bytes = out;
    return w;
}

ExportResult ExportQ40Config(const QSqlDatabase& db, qint64 routeCode, const QString& fsPath, QObject* owner)
{
    ExportResult result;
    // Without the simulator there is no folder to write into (not the current one).
    if (fsPath.trimmed().isEmpty()) {
        ShowError(owner, Tr(phrase::NeedsSimulatorFolder));
        return result;
    }
    const QString folder = ResolvePath(fsPath, kQ40Folder);
    if (!QFileInfo(folder).isDir()) {
        ShowError(owner, Tr(phrase::DirectoryNotFound) + QStringLiteral(" [") + ShownPath(folder)
                             + QStringLiteral("] !\n") + Tr(phrase::ExportImpossible));
        return result;
    }
    const QString config = FindExistingPath(WithTrailingSlash(folder) + kQ40ConfigName);
    // Set before the remaining checks, so a result that reports a failure from here on still names
    // the file.
    result.path = config;
    if (!QFileInfo(config).isFile()) {
        ShowError(owner, Tr(phrase::FileNotFound) + u' ' + ShownPath(config) + u'!');
        return result;
    }
    // The gauge takes the first points' positions: those are kept, the others
    // only counted (every stored value of every point is still checked as
    // for the flight log).
    nav::RouteReport firstPoints;
    qint64 pointCount = 0;
    // The returned report only tells success from refusal. The points arrive through the callback
    // in firstPoints, and the total through pointCount.
    const std::optional<nav::RouteReport> route = CheckedRouteForExport(
        [&](qint64& points) {
            std::optional<nav::RouteReport> r = nav::ReadRoutePoints(
                db, routeCode,
                [&firstPoints](const nav::RouteReport&, const nav::RoutePointView& p) {
                    if (firstPoints.points.size() >= std::size_t(kQ40MaxPoints))
                        return;
                    nav::RoutePointReport kept;
                    kept.id = QString::fromUtf8(p.id());
                    kept.lat = QString::fromUtf8(p.lat());
                    kept.lon = QString::fromUtf8(p.lon());
                    firstPoints.points.push_back(std::move(kept));
                },
                &points);
            pointCount = points;
            return r;
        },
        QStringLiteral(" [QPrint]"), owner);
    if (!route)
        return result;

    QFile in(config);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowError(owner, SavingErrorText(config, in.errorString()));
        return result;
    }
    const QByteArray old = in.readAll();
    // readAll has no failure result of its own, so a read that broke off shows only in error().
    // Unchecked, the shortened content would go into both the backup and the new file.
    if (in.error() != QFileDevice::NoError) {
        ShowError(owner, SavingErrorText(config, in.errorString()));
        return result;
    }
    // Closed before the file is replaced, because on Windows an open handle can block that.
    in.close();

    const Q40Writing w = WriteQ40Config(old, firstPoints, pointCount);
    if (w.problem == Q40Problem::NoPointSection) {
        ShowError(owner, SavingErrorText(config, QStringLiteral("no [ppm... section")));
        return result;
    }
    if (w.problem == Q40Problem::SouthOrWest) {
        const nav::RoutePointReport& p = firstPoints.points[std::size_t(w.pointIndex)];
        ShowError(owner, Tr(phrase::Q40NorthEastOnly) + QStringLiteral(" %1 (%2 %3)").arg(p.id, p.lat, p.lon));
        return result;
    }

    // The backup keeps the file as it was before the program first touched it.
    const QString backup = FindExistingPath(config + kQ40BackupSuffix);
    QString reason;
    // An existing backup stays, so a second export does not replace it with an already exported
    // file. If the copy cannot be written, the export stops with the configuration unchanged.
    if (!QFileInfo::exists(backup) && !ReplaceFileContent(backup, old, &reason)) {
        ShowError(owner, SavingErrorText(backup, reason));
        return result;
    }
    if (!ReplaceFileContent(config, w.bytes, &reason)) {
        ShowError(owner, SavingErrorText(config, reason));
        return result;
    }
    result.written = true;
    if (w.leftOut > 0)
        result.note = Tr(phrase::Q40PointsLeftOut) + u' ' + QString::number(w.leftOut);
    return result;
}

}  // namespace arvel::exchange

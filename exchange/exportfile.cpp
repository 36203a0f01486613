/*
 * Takes an export from stored route to bytes on disk: a route is read and checked, its text is
 * encoded as one whole, and the bytes replace a file whose name was made harmless beforehand. The
 * functions share no state, so the caller carries each result to the next step. Route refusals are
 * shown to the user here, whereas a failed write only hands back its reason, which SavingErrorText
 * can turn into a message.
 */
#include "exchange/exportfile.h"

#include "db/sql.h"
#include "exchange/ownfiles.h"
#include "foundation/cp1251.h"
#include "foundation/filewrite.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QDir>
#include <QFileInfo>

namespace arvel::exchange {

// Replaces one character by one, so the length never changes: "A..B?" gives "A__B_". Neighbouring
// dots are looked up in `name`, not in `out`, or the last dot of a run would no longer see its
// partner. An empty name stays empty, and FileInFolder refuses it.
QString SafeFileName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || kForbidden.contains(c)) {
            out += u'_';
        } else if (c == u'.' && ((i + 1 < name.size() && name[i + 1] == u'.') || (i > 0 && name[i - 1] == u'.'))) {
            // ".." would name the parent folder wherever it stands alone.
            out += u'_';
        } else {
            out += c;
        }
    }
    // Windows drops trailing blanks and dots, which would give another name.
    qsizetype end = out.size();
    while (end > 0 && (out[end - 1] == u' ' || out[end - 1] == u'.'))
        --end;
    for (qsizetype i = end; i < out.size(); ++i)
        out[i] = u'_';
    return out;
}

std::optional<QString> FileInFolder(const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(u'/') || fileName.contains(u'\\'))
        return std::nullopt;
    const QString dir = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(dir + u'/' + fileName);
    // Both sides are cleaned paths, so a trailing slash on `folder` does not matter. An empty
    // folder is refused: the path becomes "/name", whose parent "/" differs from "".
    if (QFileInfo(path).path() != dir)
        return std::nullopt;
    return path;
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString refusal = OwnFileRefusal(path);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

QString SavingErrorText(const QString& path, const QString& reason)
{
    QString text = Tr(phrase::ErrorOfSavingToFile) + QStringLiteral(" [") + ShownPath(path) + u']';
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return text;
}

QByteArray SimulatorText(const QString& text)
{
    // One character without a Windows-1251 byte turns the whole text into UTF-8; the two encodings
    // are never mixed in a file.
    const std::optional<QByteArray> cp1251 = EncodeCp1251(text);
    return cp1251 ? *cp1251 : text.toUtf8();
}

// Blanking comes first, so a text held back only by a tab is ASCII again and leaves the sink in
// its byte form.
void SimulatorTextSink::storedText(QByteArrayView utf8)
{
    (*this)(nav::ControlCharsToBlanks(QString::fromUtf8(utf8)));
}

QByteArray SimulatorTextSink::bytes() const
{
    return isAscii ? QByteArray(ascii.data(), qsizetype(ascii.size())) : SimulatorText(text);
}

std::optional<nav::RouteReport> CheckedRouteForExport(
    const std::function<std::optional<nav::RouteReport>(qint64& points)>& read, const QString& queryName,
    QObject* owner)
{
    std::optional<nav::RouteReport> route;
    qint64 points = 0;
    try {
        // An SqlError ends in the same message as a missing route; only a bad stored value adds
        // its own text.
        route = read(points);
    } catch (const db::SqlError&) {
        route.reset();
    } catch (const nav::StoredValueError& e) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + queryName + u'\n' + e.message());
        return std::nullopt;
    }
    // Must precede the `calculated` test, which dereferences the route.
    if (!route || points == 0) {
        ShowError(owner, Tr(phrase::ErrorQueryOpen) + queryName);
        return std::nullopt;
    }
    if (!route->calculated) {
        ShowError(owner, Tr(phrase::RouteNoCalculate));
        return std::nullopt;
    }
    return route;
}

std::optional<nav::RouteReport> ReadRouteForExport(const QSqlDatabase& db, qint64 routeCode,
                                                   const QString& queryName, QObject* owner, nav::RoutePart part)
{
    return CheckedRouteForExport(
        [&](qint64& points) {
            std::optional<nav::RouteReport> route = nav::ReadRouteReport(db, routeCode, part);
            points = route ? qint64(route->points.size()) : 0;
            return route;
        },
        queryName, owner);
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace arvel::exchange

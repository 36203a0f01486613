#pragma once

#include "nav/coords.h"
#include "nav/routereport.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string>

class QObject;

// What every export shares: file names made from route data, the check that
// such a name stays in its folder, and the one way files are written.
namespace arvel::exchange {

// What an export tells its caller beyond success or failure. The failure
// itself has already been shown through foundation/messages.h.
struct ExportResult
{
    bool written = false;
    QString path;  // the file written (or meant to be)
    // Something the user must read beside "Export is made successfully"
    // (points or legs left out); empty normally.
    QString note;
};

// A file name built from route data (airport IDs typed by a user or read from
// a flight plan). Characters no file name may hold on the systems the files
// travel to -- path separators, ':', '*', '?', '"', '<', '>', '|', control
// characters -- and runs of two or more dots become '_'; trailing blanks and
// dots (which Windows drops) too. An ordinary name comes back unchanged:
// "UUEE to ULLI (by Arvel).PLN", "UUEE-ULLI.dat".
QString SafeFileName(const QString& name);

// `folder`/`fileName` when that path lies directly inside `folder` (no
// separator or "." / ".." component in the name); nullopt otherwise.
std::optional<QString> FileInFolder(const QString& folder, const QString& fileName);

// Writes `bytes` as the whole content of `path` through WriteWholeFile:
// complete or not at all, so a failure (read-only folder, full disk, a file
// held by another program) leaves the old file exactly as it was. Refuses a
// file of the program itself (OwnFileRefusal). On failure returns false and
// sets `error` (may be null) to the reason in words.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A file's text for the simulator as it is made, thousands of small pieces
// at a time: ASCII bytes while every piece is ASCII (the same bytes in
// Windows-1251 and UTF-8), else, from the first other character on, a text
// that SimulatorText encodes at the end. bytes() is SimulatorText of the
// whole text.
struct SimulatorTextSink
{
    std::string ascii;
    QString text;
    bool isAscii = true;

    void operator()(QLatin1StringView piece)  // ASCII only
    {
        if (isAscii)
            ascii.append(piece.data(), size_t(piece.size()));
        else
            text += piece;
    }
    void operator()(QByteArrayView piece) { (*this)(QLatin1StringView(piece)); }  // ASCII only
    void operator()(char c) { (*this)(QLatin1StringView(&c, 1)); }             // ASCII only
    void operator()(QStringView piece)
    {
        if (isAscii) {
            if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; })) {
                for (const QChar c : piece)
                    ascii.push_back(char(c.unicode()));
                return;
            }
            text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
            ascii.clear();
            isAscii = false;
        }
        text += piece;
    }
    void operator()(qint64 number)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        (*this)(QLatin1StringView(digits, end - digits));
    }
    // A stored text from SQLite's UTF-8 bytes with its control characters as
    // blanks (nav::ControlCharsToBlanks): printable ASCII, nearly every
    // text, goes straight in.
    void stored(QByteArrayView utf8)
    {
        if (nav::IsPlainAscii(utf8))
            (*this)(utf8);
        else
            storedText(utf8);
    }
    QByteArray bytes() const;

private:
    void storedText(QByteArrayView utf8);
};

// "Error of saving to file [path]" and, on a second line, the reason.
QString SavingErrorText(const QString& path, const QString& reason);

// The text of a file for the simulator: Windows-1251 (the code page of the
// systems it runs on for this program's users) when every character has a
// byte there, else UTF-8. Plain ASCII is the same either way.
QByteArray SimulatorText(const QString& text);

// The route an export writes, read through ReadRouteReport. Shows the
// refusal itself (owner `owner`) and returns nullopt when the route cannot be
// read, is missing or has no points ("Error of query opening" + `queryName`,
// such as " [QPrint]"), or is not calculated ("Route no calculate").
// `part`: what the export writes (nav::ReadRouteReport).
std::optional<nav::RouteReport> ReadRouteForExport(const QSqlDatabase& db, qint64 routeCode,
                                                   const QString& queryName, QObject* owner,
                                                   nav::RoutePart part = nav::RoutePart::All);

// The same refusals around another reading of the route: `read` returns
// the route (nullopt when there is none) and sets the number of its points;
// it may throw as nav::ReadRouteReport does.
std::optional<nav::RouteReport> CheckedRouteForExport(
    const std::function<std::optional<nav::RouteReport>(qint64& points)>& read, const QString& queryName,
    QObject* owner);

// A path as the user reads it: absolute, with the system's separators.
QString ShownPath(const QString& path);

}  // namespace arvel::exchange

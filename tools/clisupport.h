#pragma once

#include "nav/sphere.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What every arvel-tool command shares: failure and output conventions, the
// reading of positions and codes, and the program folder's database.
namespace arvel::cli {

// Shows "error: TEXT" on stderr through the message interface; returns 1,
// the exit code of every failure.
int Fail(const QString& text);

// One line on stdout.
void Print(const QString& line);

// Refuses, with the error shown, an output file `out` that is one of the
// program's own files (the program folder's settings are read for the
// simulator's declination table). True when refused.
bool RefusedOutput(const QString& out, bool allowDeclinationTable = false);

// Fixed decimals with "." whatever the locale; never "-0.0".
QString Fixed(double v, int decimals);

// A position from two stored coordinate texts (a comma in place of the point
// is accepted). On failure sets `error` and returns false.
bool ReadPosition(const QString& lat, const QString& lon, nav::Position& p, QString& error);

// A positive whole number such as a route or point code; nullopt otherwise.
std::optional<qint64> ReadCode(const QString& text);

// Opens the program folder's database and reads its settings (language, paths)
// as the program does at start-up. On failure returns false and sets `error`.
bool OpenProgramDatabase(QString& error);

// The frame of a command on one route: reads the route code `codeText`,
// opens the program folder's database, makes sure the route is there, runs
// `body` with the code, reports a database failure as "error: ..." and closes
// the database again. Returns the exit code (body's, or 1 on a failure).
int RunOnRoute(const QString& codeText, const std::function<int(qint64 code)>& body);

// The same for a point of type Airport (Punkts.Code).
int RunOnAirport(const QString& codeText, const std::function<int(qint64 code)>& body);

// Sets the default locale to C so that every number printed uses ".", after
// the program folder's settings have been read.
void UseDotNumbers();

}  // namespace arvel::cli

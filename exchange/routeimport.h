#pragma once

#include "exchange/planpositions.h"
#include "exchange/planstore.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

class QObject;

// The import of a plan in any format, and of a route typed or pasted as text.
namespace arvel::exchange {

// Imports `fileName` whatever its format (DetectPlanFormat): an FS2004 plan
// as ImportFlightPlan does, an XML or X-Plane plan through its reader, a
// route text file as ImportRouteText; the route is named after the file
// (RouteNameOfFile). All or nothing; failures are shown (owner `owner`):
// "Error of reading the file NAME", "Wrong format of the file NAME (reason)",
// and those of StorePlan.
std::optional<ImportedRoute> ImportPlanFile(const QSqlDatabase& db, const QString& fileName, const QString& magDecTable,
                                            QObject* owner = nullptr);

// One word of a route text that names a point.
struct RouteWord
{
    QString text;                          // upper case, without "/..." suffixes
    std::optional<PlanPosition> position;  // a coordinate group
};

struct RouteTextReading
{
    std::vector<RouteWord> points;
    std::optional<int> cruisingAltitude;  // feet, from the first speed/level group
};

// The words of a route text: "UUEE DCT MR DCT 5630N03500E ULLI". DCT, SID,
// STAR, IFR, VFR and speed/level groups (N0430F330, M079F350, K0800S1010)
// are skipped; "WORD/..." is WORD (a runway or speed/level after the slash);
// coordinates are read by ReadRouteCoordinate; every other word names a point.
// Control characters part words like blanks. Never throws.
RouteTextReading ParseRouteText(const QString& text);

// True for a word shaped like an airway name (UL984, A1, B145, Y180, UM999).
bool LooksLikeAirway(const QString& word);

// Imports a route text as a new route named "FIRST - LAST" (or `routeName`
// when given). Each named point is the stored point with that ID (any type)
// nearest to the previous point (the first: nearest to the next point whose
// position is known, else an airport); a coordinate is a point of its own.
// Refused with an error naming the word: an unknown word ("X is not in the
// database"), an airway ("... airways are not in the database"); fewer than
// two points. Then StorePlan.
std::optional<ImportedRoute> ImportRouteText(const QSqlDatabase& db, const QString& text, const QString& magDecTable,
                                             QObject* owner = nullptr, const QString& routeName = {});

}  // namespace arvel::exchange

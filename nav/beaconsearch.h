#pragma once

#include "nav/sphere.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QObject;

// The correction beacons that can serve a position: every beacon of table
// RSBN whose own service range reaches it, collected into the scratch table
// RSBNSelect with its distance, for the beacon picker (route points and
// airports) and for arvel-tool.
//
// All work goes through the program's connection (db::Connection()); messages
// go through foundation/messages.h, owned by the caller's window.
namespace arvel::nav {

struct BeaconSearchResult
{
    enum class Outcome {
        Found,        // at least one candidate is in RSBNSelect
        NoneInRange,  // the search ran and RSBNSelect is empty
        Failed,       // a statement failed; its message has been shown
    };
    Outcome outcome = Outcome::Failed;
    int candidates = 0;
    // "ID (Code)" of every beacon left out because its stored values cannot
    // be read; already named in one message after the search.
    QStringList unreadable;
};

// Empties RSBNSelect and fills it with one row per beacon in range of
// `position`: RSBN = the beacon's Code, L = its great-circle distance in km
// rounded to tenths with halves to even (149.96 is stored as 150.0), bound as
// a number. A beacon is in range when its unrounded distance is at most its
// Range (km); a Null Range counts as 0, so such a beacon is in range only at
// the position itself.
//
// The emptying and the filling are one transaction. Failures, each shown as
// an error message owned by `owner` and ending the search (Outcome::Failed):
//   - RSBNSelect cannot be emptied: "Error of clearing [RSBNSelect]";
//   - the beacons cannot be read: "Error of query opening [RSBN]";
//   - a candidate cannot be stored: "Error of query opening [RSBNSelect]".
// A beacon whose stored values cannot be read (LAT or LON not in the stored
// form within its limits, as the route calculation demands; a Range that is
// no number) is skipped; after the search one message names every such
// beacon, and the other beacons are still searched.
//
// The "not found" message is the caller's: each caller has its own text.
BeaconSearchResult FindBeaconsInRange(Position position, QObject* owner = nullptr);

// One row of the picker's list.
struct BeaconCandidate
{
    qint64 code = 0;     // RSBN.Code
    QString id;
    QString name;
    bool vor = false;    // FVOR: TRUE for a VOR-DME, FALSE for an RSBN station
    double distanceKm = 0;  // RSBNSelect.L, tenths
};

// The picker's list QM: RSBNSelect joined to its beacons, fields RSBN, ID,
// Code, Name, FVOR, L, nearest first and, at the same distance, by Code.
// Candidates whose beacon has been deleted meanwhile are left out.
QString BeaconCandidatesSql();

// The rows of BeaconCandidatesSql() in their order. Throws db::SqlError.
QList<BeaconCandidate> ReadBeaconCandidates(const QSqlDatabase& db);

// After beacon `code` was deleted, or its type, angle or position changed:
// the runway corrections of every airport using it are emptied and the
// airports unlinked, and every route point using it loses it with the values
// computed from it (Sm, Zm, UKm, Am, Dm). Routes keep their calculated flag.
// Runs inside the caller's transaction; throws db::SqlError.
void ClearBeaconDependents(const QSqlDatabase& db, qint64 code);

// What ClearBeaconDependents(code) would change, for the question before it:
// the route points using the beacon and the names of their routes (each route
// once, by name), the IDs of the airports using it, and how many runways of
// those airports have a correction. Throws db::SqlError.
struct BeaconDependents
{
    int routePoints = 0;
    QStringList routes;
    QStringList airports;
    int runwayCorrections = 0;
    bool empty() const { return routePoints == 0 && airports.isEmpty(); }
};
BeaconDependents ReadBeaconDependents(const QSqlDatabase& db, qint64 code);

}  // namespace arvel::nav

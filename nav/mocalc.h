#pragma once

#include "nav/sphere.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

// The MO calculation: where each MO point of an airport lies relative to each
// runway whose threshold is entered, stored in table GOCalc (one row per MO
// point, one column group per runway) and printed as the MO report.
//
// X is the distance from the runway's axis, positive to the right looking
// along the runway's course; Y the distance along the axis from the
// threshold, positive ahead. Both in km, rounded to tenths with halves to even.
namespace arvel::nav {

// The most runways of an airport, and the most column groups of GOCalc.
inline constexpr int kMaxRunways = 10;

struct MOOffset
{
    double x = 0;  // km, tenths
    double y = 0;  // km, tenths
};

// The MO point `point` relative to a threshold and the runway's true course
// (degrees): D = GreatCircleDistance(point, threshold), C = TrueCourse
// (threshold, point), A = 0 when C is exactly 0 (the point on the threshold),
// else NormalizeAngleOnce(C - trueCourse); X = D sin A, Y = D cos A.
MOOffset ComputeMOOffset(Position threshold, double trueCourse, Position point);

// The airport list QGOAP: Code, Type, ID, Name and FFT of every point of type
// "Airport", in ID order. FFT counts the airport's runways whose FT is true:
// Null for an airport without runways, 0 for one whose runways all lack a
// threshold. `readyOnly` keeps only the airports ready for the calculation:
// FFT greater than 0 and at least one MO point.
QString MOAirportsSql(bool readyOnly);

struct MOCalculationResult
{
    enum class Outcome {
        Done,        // GOCalc holds one row per MO point
        NoMOPoints,  // "MO points for airport not found"; GOCalc emptied
        NoRunways,   // "MO runways for airport not found"; GOCalc emptied
        Failed,      // a message has been shown; GOCalc as it was
    };
    Outcome outcome = Outcome::Failed;
    int points = 0;             // rows written
    int runways = 0;            // column groups filled
    QStringList leftOut;        // threshold runways beyond kMaxRunways, by designator
};

// Calculates airport `airportCode` (Punkts.Code) into GOCalc.
//
// The MO points are taken in ID order, the runways with FT true in Runways
// order (Code); runway n fills VPPn (its designator, followed by " *" when
// its declination was typed by hand), MCn (TMCourse as stored), Xn and Yn.
// When more than kMaxRunways runways have a threshold, the first ten are
// calculated and one message names the runways left out.
//
// Every row is computed in memory first; then GOCalc is emptied and filled in
// one transaction, so a failure leaves the results of the previous
// calculation whole. Failures, each a message owned by `owner`:
//   - the MO points or runways cannot be read: "Error of query opening
//     [GOPunkts]" / "[Runways]";
//   - a stored value cannot be read as strictly as the route calculation
//     reads it (a position outside the stored form, a course or declination
//     that is no number within a turn): a text naming the point or runway;
//   - GOCalc cannot be written: "Error of saving record [GOCalc]" (rolled back).
// With no MO points or no threshold runway GOCalc is emptied (a failure to
// empty it: "Error of clearing [GOCalc]").
MOCalculationResult CalculateMOPoints(qint64 airportCode, QObject* owner = nullptr);

// One row of GOCalc as the report and arvel-tool read it.
struct MOResultRow
{
    qint64 pointCode = 0;
    QString id, lat, lon;
    struct Group
    {
        QString runway;  // VPPn; empty for a group without a runway
        QVariant mc, x, y;
    };
    QList<Group> groups;  // kMaxRunways groups, 1 to 10
};

// The rows of GOCalc in their stored order (Code). Throws db::SqlError.
QList<MOResultRow> ReadMOResults(const QSqlDatabase& db);

// The report's "Airport" variable: the airport's ID, two blanks, its Name.
QString MOReportAirportText(const QString& id, const QString& name);

}  // namespace arvel::nav

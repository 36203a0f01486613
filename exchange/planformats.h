#pragma once

#include "exchange/flightplan.h"

#include <QByteArray>
#include <QString>

// The plans other programs write, read into the one plan model of the import
// (FlightPlan). A waypoint of these readers may carry an ID longer than a
// stored ID (a user waypoint's name; StorePlan makes it short) and may lack a
// position (empty lat and lon; StorePlan finds it by ID and type). IDs are
// cleaned of control characters (CleanPlanText). No reader throws; any input
// is safe.
namespace arvel::exchange {

enum class PlanFormat { Unknown, Fs9, Xml, Fms, RouteText };

// The format of a file's bytes, decided by content alone:
//   Xml       a BOM or "<" first (after blanks);
//   Fms       "I" or "A" on the first line, then "3 version" or "1100 Version";
//   Fs9       a [flightplan] section;
//   RouteText one short line of route words (letters, digits, "/", ".", "-", "+");
//   Unknown   anything else.
PlanFormat DetectPlanFormat(const QByteArray& bytes);

// A reader's verdict: the plan, or the reason it was refused (a translated
// text that follows "Wrong format of the file NAME").
struct PlanReading
{
    FlightPlan plan;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// An XML flight plan (<SimBase.Document> holding <FlightPlan.FlightPlan>) as
// the simulators after FS9 and the planners for them write it.
//   Encoding: a UTF-8 or UTF-16 BOM, else the encoding the declaration names
//   (UTF-8 when none; UTF-8 that is not valid UTF-8 is read as Windows-1252,
//   the "°" of old planners); UTF-16 without BOM by its zero bytes.
//   Safety: a document type declaration is refused before anything it
//   declares could be expanded, and so is any entity reference.
//   Read: CruisingAlt (feet), DepartureID / DepartureLLA, DestinationID /
//   DestinationLLA, every ATCWaypoint: ATCWaypointType (Airport, VOR, NDB,
//   Intersection; User and anything else an intersection), WorldPosition
//   (ReadWorldPosition; missing: no position), ICAO/ICAOIdent, else the id
//   attribute. Other elements (airways, procedures, runways, parking,
//   versions) are skipped.
//   Refused: not XML, damaged or cut-off XML, another root element or no
//   FlightPlan.FlightPlan, fewer than two waypoints, a position present but
//   unreadable or out of range.
PlanReading ReadXmlFlightPlan(const QByteArray& bytes);

// An X-Plane flight plan, version 3 ("3 version": cycle line, count N, then
// N + 1 rows "TYPE IDENT ALT LAT LON") or 11 ("1100 Version": header lines
// ADEP, ADES, NUMENR n ..., then n rows "TYPE IDENT VIA ALT LAT LON"). Types
// 1 airport, 2 NDB, 3 VOR; 11 fix, 28 latitude/longitude and any other an
// intersection. The elevation of airports is their ALT; the cruising
// altitude the highest ALT of the other rows. Refused: a row that cannot be
// read, a position out of range, fewer rows than announced, fewer than two.
PlanReading ReadFmsPlan(const QByteArray& bytes);

// The XML flight plan of a route: departure and destination from the route's
// entries, one ATCWaypoint per route point with its type (an intersection
// whose ID is not a plain ICAO ident is written as User), its position in
// degrees, minutes and seconds (hundredths of a minute exactly) and its
// elevation; UTF-8, CR LF.
QByteArray WriteXmlFlightPlan(const nav::RouteReport& route);

// The file name the save dialog proposes: "AAAA to BBBB (by Arvel).pln".
QString ProposedXmlPlanName(const QString& apV, const QString& apP);

}  // namespace arvel::exchange

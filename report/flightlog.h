#pragma once

#include "nav/routereport.h"
#include "foundation/phrasebook.h"
#include "report/reportlayout.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <span>

// The flight log of a calculated route: what the program hands to the
// template pp.fr3 and how a printing is prepared. The route editor's Print
// and arvel-tool print-log share it.
//
// Datasets:
//   FRDB1  the route points in Number order. Fields: Number, Punkt,
//          Punkts.ID, Punkts.Name, Type, Punkts.Freq, LAT, LON, MS, FHMS, H,
//          ATIS, RSBNKorr, BFreqs, H_PER, FL_PER, OZMPU_V, OZMPU_P, S, LUR, Sp,
//          P_V, P_P, MPU, IPU, RSBN, RSBN.ID, Sm, Zm, UKm, Am, Dm, RSBN.Name,
//          RSBN.FVOR, RSBN.Freq, RSBN.Channel, FBeacon, RSBN.Angle, and FVOR,
//          Channel, Angle as short names of the RSBN ones. "RSBN." fields are
//          the leg's correction beacon (Null without one); RSBNKorr and
//          BFreqs describe the point's own beacon (two blanks / empty without
//          one). Punkts.Freq, stored as typed, is a number when it reads as one.
//   FRDB2, FRDB3  the runways of the first and of the last route point, in
//          Runways.Code order: Code, AP, Runway, DPRM, BPRM, ILSFreq,
//          TMCourse, Type, IZPU_P, Zm_P, Sm_P.
// Variables: Name, AP_V, AP_P (texts), SO, Vilka, FL (numbers, Null when not
// stored); VName, VH, VATIS, VFLPer, VHPer, VRSBN of the first route point and
// PName ... PRSBN of the last (VName: ID, two blanks and name, or the ID alone;
// the numbers 0 when not stored); the captions LRoute ... mBar from section
// REPORT of the language file (FlightLogLabels). Every text is handed over as
// it is, never evaluated.
namespace arvel::report {

inline const QString kFlightLogTemplate = QStringLiteral("pp.fr3");

// Variable name and caption of every label of the flight log, in the order
// they are set.
struct FlightLogLabel
{
    const char* variable;
    Phrase phrase;
};
std::span<const FlightLogLabel> FlightLogLabels();

// The datasets and variables for `route` (at least one point). Reads the
// runways through `db`; throws db::SqlError.
ReportData FlightLogData(const QSqlDatabase& db, const nav::RouteReport& route);

// A printing of the flight log, prepared or failed. On failure `message` is
// what the user is told ("Error of report opening pp.fr3", "Error of query
// opening [QP]") and `reason` says why, for a second line.
struct FlightLogPrinting
{
    std::optional<PreparedReport> report;
    QString message;
    QString reason;
};

// Prepares the flight log of route `routeCode` from the template at
// `templatePath`: the template is read first, then the route and its points
// (a failure or a missing route: "Error of query opening [QP]"), then the
// runways and variables, and the pages are laid out; every failure other
// than the route's reading gives "Error of report opening pp.fr3". Whether
// the route is calculated is the caller's to check before.
FlightLogPrinting PrepareFlightLog(const QSqlDatabase& db, qint64 routeCode, const QString& templatePath);

// PrepareFlightLog up to the layout: the template, checked against the data,
// with the data, and no pages. For a writer that lays the pages out as it
// writes them (WritePdf of the template and the data).
FlightLogPrinting LoadFlightLog(const QSqlDatabase& db, qint64 routeCode, const QString& templatePath);

// The template's place: pp.fr3 in the program folder (any case of the name).
QString FlightLogTemplatePath();

}  // namespace arvel::report

#pragma once

#include "report/reportlayout.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The MO report: the rows of the last MO calculation (GOCalc) printed from
// the template pgo.fr3. Calculating MO and arvel-tool mo share it.
//
// Dataset FRDBGO: every field of GOCalc (Code, PointCode, ID, Lat, Lon,
// VPP1..VPP10, X1..X10, Y1..Y10, MC1..MC10), the rows in their stored order.
// Variables: Airport (the airport's ID, two blanks, its name), Header01
// ("Calculation for points of MO"), ForAirport ("For airport") and Point
// ("Point"), the last three from section REPORT of the language file. Every
// text is handed over as it is, never evaluated (an airport named "St
// John's" prints as such).
namespace arvel::report {

inline const QString kMOReportTemplate = QStringLiteral("pgo.fr3");

// The datasets and variables. Throws db::SqlError.
ReportData MOReportData(const QSqlDatabase& db, const QString& airportId, const QString& airportName);

// A printing of the MO report, prepared or failed. On failure `message` is
// "Error of query opening pgo.fr3" and `reason` says why.
struct MOReportPrinting
{
    std::optional<PreparedReport> report;
    QString message;
    QString reason;
};

// Reads the template at `templatePath` and GOCalc, and lays the pages out.
MOReportPrinting PrepareMOReport(const QSqlDatabase& db, const QString& airportId, const QString& airportName,
                                 const QString& templatePath);

// The template's place: pgo.fr3 in the program folder (any case of the name).
QString MOReportTemplatePath();

}  // namespace arvel::report

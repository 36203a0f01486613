/*
 * Prints the stored rows of GOCalc through a template. PrepareMOReport loads the template, has
 * MOReportData collect the rows and captions, and lays out the pages; an error in any of these
 * steps gives one common message, and `reason` tells them apart.
 */
#include "report/moreport.h"

#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"
#include "nav/mocalc.h"

namespace arvel::report {

ReportData MOReportData(const QSqlDatabase& db, const QString& airportId, const QString& airportName)
{
    // Field names come from the query result, so a column added to GOCalc reaches templates
    // without a change here.
    db::Query q(db, QStringLiteral("SELECT * FROM GOCalc ORDER BY Code"));
    q.exec();
    ReportData data;
    data.setDataset(QStringLiteral("FRDBGO"), Dataset::fromQuery(q));
    data.setVariable(QStringLiteral("Airport"), nav::MOReportAirportText(airportId, airportName));
    data.setVariable(QStringLiteral("Header01"), Tr(report::CalculationForPointsOfMO));
    data.setVariable(QStringLiteral("ForAirport"), Tr(report::ForAirport));
    data.setVariable(QStringLiteral("Point"), Tr(report::Point));
    return data;
}

MOReportPrinting PrepareMOReport(const QSqlDatabase& db, const QString& airportId, const QString& airportName,
                                 const QString& templatePath)
{
    MOReportPrinting out;
    try {
        ReportTemplate reportTemplate = LoadTemplate(templatePath);
        ReportData data = MOReportData(db, airportId, airportName);
        Document document = PrepareReport(reportTemplate, data);
        // The layout above reads the template and data, so they may be moved only now.
        out.report = PreparedReport{std::move(reportTemplate), std::move(data), std::move(document)};
        return out;
    } catch (const ReportError& e) {
        out.reason = e.message();
    } catch (const db::SqlError& e) {
        out.reason = e.message();
    }
    // Reached only after a caught error, since success returns from inside the try.
    out.message = Tr(phrase::ErrorQueryOpen) + u' ' + kMOReportTemplate;
    return out;
}

QString MOReportTemplatePath()
{
    return FindExistingPath(ProgramFolder() + kMOReportTemplate);
}

}  // namespace arvel::report

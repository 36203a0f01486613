// The commands that print reports into files.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "report/flightlog.h"
#include "report/reportpainter.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

namespace arvel::cli {
namespace {

int PrintLogOpen(qint64 code, const QString& out)
{
    const QSqlDatabase db = db::Connection();
    const QVariant calculated = db::Scalar(db, QStringLiteral("SELECT FCalc FROM Routes WHERE Code = ?"), {code});
    if (!calculated.isValid())
        return Fail(QStringLiteral("no route with code %1 in %2").arg(code).arg(ProgramFolder() + db::kDatabaseFileName));
    if (calculated.toLongLong() == 0)
        return Fail(Tr(phrase::RouteNoCalculate));

    const report::FlightLogPrinting printing = report::PrepareFlightLog(db, code, report::FlightLogTemplatePath());
    if (!printing.report)
        return Fail(printing.message + QStringLiteral(": ") + printing.reason);
    try {
        report::WritePdf(printing.report->document, out);
    } catch (const report::ReportError& e) {
        return Fail(Tr(phrase::ErrorOfSavingToFile) + QStringLiteral(": ") + e.message());
    }
    Print(QStringLiteral("written %1 (%2 pages)").arg(out).arg(printing.report->document.pages.size()));
    return 0;
}

}  // namespace

int PrintLog(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("print-log takes CODE OUT.pdf"));
    const std::optional<qint64> code = ReadCode(args[0]);
    if (!code)
        return Fail(QStringLiteral("bad route code '%1': expected a whole number").arg(args[0]));
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    int result = 1;
    try {
        result = PrintLogOpen(*code, args[1]);
    } catch (const db::SqlError& e) {
        result = Fail(QString::fromStdString(e.what()));
    }
    db::CloseConnection();
    return result;
}

}  // namespace arvel::cli

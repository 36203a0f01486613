// The commands that print reports into files.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "report/flightlog.h"
#include "report/reportpainter.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

namespace arvel::cli {

int PrintLog(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("print-log takes CODE OUT.pdf"));
    const QString out = args[1];
    // Checked first, so that a refused file name ends the command before the database is opened.
    if (RefusedOutput(out))
        return 1;
    return RunOnRoute(args[0], [&out](qint64 code) {
        const QSqlDatabase db = db::Connection();
        // A null converts to 0 as well, so a route whose FCalc was never set is refused like one
        // marked 0.
        if (db::Scalar(db, QStringLiteral("SELECT FCalc FROM Routes WHERE Code = ?"), {code}).toLongLong() == 0)
            return Fail(Tr(phrase::RouteNoCalculate));
        const report::FlightLogPrinting printing = report::LoadFlightLog(db, code, report::FlightLogTemplatePath());
        // An empty report pointer is the sign of failure; message and reason then say what went
        // wrong, and the report must not be touched.
        if (!printing.report)
            return Fail(printing.message + QStringLiteral(": ") + printing.reason);
        // Declared outside the try block because the closing line prints it; the writer returns
        // the count once the file is done.
        int pages = 0;
        try {
            // Laid out page by page as it is written: a long route never lies in memory whole.
            pages = report::WritePdf(printing.report->reportTemplate, printing.report->data, out);
        } catch (const report::ReportError& e) {
            return Fail(Tr(phrase::ErrorOfSavingToFile) + QStringLiteral(": ") + e.message());
        }
        Print(QStringLiteral("written %1 (%2 pages)").arg(out).arg(pages));
        return 0;
    });
}

}  // namespace arvel::cli

// The commands that work on an airport: its runway corrections and its MO
// calculation. Fields of a line are separated by a tab, as runway designators
// and MO point identifiers are the user's texts and may hold blanks (a runway
// whose declination was typed by hand is listed as "09L *").

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/mocalc.h"
#include "nav/runwaycorrection.h"
#ifdef ARVEL_TOOL_PRINTS
#include "report/moreport.h"
#include "report/reportpainter.h"
#endif
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QStringList>

#include <cstdio>

namespace arvel::cli {
namespace {

// Collects the error messages of a calculation: the command decides from
// them whether it failed. Information goes to stderr as usual.
class CollectedErrors : public StderrMessages
{
public:
    CollectedErrors() : StderrMessages(false) {}
    void error(QObject*, const QString&, const QString& text) override { errors << text; }
    QStringList errors;
};

QString Number(const QVariant& v, int decimals = 1)
{
    return v.isNull() ? QStringLiteral("-") : Fixed(v.toDouble(), decimals);
}

#ifdef ARVEL_TOOL_PRINTS
// The MO report of the rows just stored, as a PDF file.
int WriteMOReport(qint64 airport, const QString& out)
{
    const QSqlDatabase db = db::Connection();
    db::Query q(db, QStringLiteral("SELECT ID, Name FROM Punkts WHERE Code = %1").arg(airport));
    q.exec();
    q.next();
    const report::MOReportPrinting printing =
        report::PrepareMOReport(db, q.text(QStringLiteral("ID")), q.text(QStringLiteral("Name")), report::MOReportTemplatePath());
    if (!printing.report)
        return Fail(printing.message + QStringLiteral(": ") + printing.reason);
    try {
        report::WritePdf(printing.report->document, out);
    } catch (const report::ReportError& e) {
        return Fail(Tr(phrase::ErrorOfSavingToFile) + QStringLiteral(": ") + e.message());
    }
    std::fputs(qPrintable(QStringLiteral("written %1 (%2 pages)\n").arg(out).arg(printing.report->document.pages.size())),
               stderr);
    return 0;
}
#else
// arvel-tool hands a command with a PDF to arvel-tool-print before it runs.
int WriteMOReport(qint64, const QString&)
{
    return Fail(QStringLiteral("mo with a PDF runs in arvel-tool-print"));
}
#endif

}  // namespace

int Runways(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("runways takes AIRPORT_CODE"));
    return RunOnAirport(args[0], [](qint64 airport) {
        UseDotNumbers();
        const QSqlDatabase db = db::Connection();
        CollectedErrors messages;
        {
            ScopedMessages scope(&messages);
            db::Transaction transaction(db);
            nav::UpdateAirportRunwayCorrections(nullptr, airport);
            // A runway that could not be calculated would keep stale values:
            // all or nothing.
            if (messages.errors.isEmpty())
                transaction.commit();
        }
        if (!messages.errors.isEmpty())
            return Fail(messages.errors.join(u'\n'));
        db::Query q(db, QStringLiteral("SELECT Runway, IZPU_P, Sm_P, Zm_P FROM Runways WHERE AP = %1 ORDER BY Code").arg(airport));
        q.exec();
        while (q.next())
            Print(QStringList{q.text(QStringLiteral("Runway")), Number(q.value(QStringLiteral("IZPU_P"))),
                              Number(q.value(QStringLiteral("Sm_P"))), Number(q.value(QStringLiteral("Zm_P")))}
                      .join(u'\t'));
        return 0;
    });
}

int MO(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return Fail(QStringLiteral("mo takes AIRPORT_CODE [OUT.pdf]"));
    if (args.size() == 2 && RefusedOutput(args[1]))
        return 1;
    return RunOnAirport(args[0], [&args](qint64 airport) {
        UseDotNumbers();
        CollectedErrors messages;
        nav::MOCalculationResult calculated;
        {
            ScopedMessages scope(&messages);
            calculated = nav::CalculateMOPoints(airport);
        }
        if (calculated.outcome != nav::MOCalculationResult::Outcome::Done)
            return Fail(messages.errors.join(u'\n'));
        for (const nav::MOResultRow& row : nav::ReadMOResults(db::Connection())) {
            QStringList fields{row.id, row.lat, row.lon};
            for (const nav::MOResultRow::Group& g : row.groups) {
                if (!g.runway.isEmpty())
                    fields << g.runway << Number(g.mc) << Number(g.x) << Number(g.y);
            }
            Print(fields.join(u'\t'));
        }
        return args.size() == 2 ? WriteMOReport(airport, args[1]) : 0;
    });
}

}  // namespace arvel::cli

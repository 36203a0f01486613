// The commands of the exchange with the simulator: flight plan import and
// export, the Q-40 point list and the navigation-computer files. They run the
// core code the windows run; where a window would ask, they go on (an
// existing file is replaced).

#include "db/database.h"
#include "exchange/flightplan.h"
#include "exchange/navcomputer.h"
#include "exchange/planexport.h"
#include "exchange/planimport.h"
#include "exchange/q40.h"
#include "exchange/routeimport.h"
#include "foundation/phrasebook.h"
#include "nav/magdec.h"
#include "foundation/settings.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QDir>

#include <functional>

namespace arvel::cli {
namespace {

// The exported file and, when there is one, what the user must know beside
// success.
int Finish(const exchange::ExportResult& result)
{
    // Sets only the exit code; without a written file there is no path to print.
    if (!result.written)
        return 1;
    // The path comes from the export, not from the arguments: the Q-40 and navigation-computer
    // exports are given no file name, so this line is how the user learns where the file went.
    Print(QDir::toNativeSeparators(result.path));
    if (!result.note.isEmpty())
        Print(result.note);
    return 0;
}

// Runs an import on the program's database; prints the new route's code and,
// with `summary`, the lines of the import's summary.
int RunImport(const std::function<std::optional<exchange::ImportedRoute>(const QSqlDatabase&)>& import, bool summary)
{
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    const std::optional<exchange::ImportedRoute> imported = import(db::Connection());
    // Closed before the outcome is looked at, so that a refused import closes it too. The imported
    // route is a value held here, and what follows needs no connection.
    db::CloseConnection();
    if (!imported)
        return 1;
    // The code stands alone on the first line, with or without a summary, so a script can take it
    // from there and pass it to calc or an export.
    Print(QString::number(imported->routeCode));
    if (summary) {
        for (const QString& line : exchange::ImportSummaryLines(*imported))
            Print(line);
    } else if (!imported->shortIds.isEmpty()) {
        Print(Tr(phrase::PlanShortIds).arg(imported->shortIds.join(QStringLiteral(", "))));
    }
    return 0;
}

// Shared by the two exports that take a file name; they differ only in the usage text and in the
// function passed as write, which must keep this signature.
int Export(const QStringList& args, const char* usage,
           exchange::ExportResult (*write)(const QSqlDatabase&, qint64, const QString&, QObject*))
{
    if (args.size() != 2)
        return Fail(QLatin1String(usage));
    // The name the route editor's save dialog would give it.
    const QString file = exchange::WithFlightPlanExtension(args[1]);
    // Tested on the name with its extension, as that is the file to be written: for "flight" the
    // test sees "flight.PLN". It comes before the route is opened, so a refused name costs no
    // database work.
    if (RefusedOutput(file))
        return 1;
    return RunOnRoute(args[0], [&](qint64 code) {
        UseDotNumbers();
        // The null stands where a window would pass itself; the tool has none.
        return Finish(write(db::Connection(), code, file, nullptr));
    });
}

}  // namespace

int ImportPln(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("import-pln takes FILE"));
    return RunImport([&](const QSqlDatabase& db) {
        return exchange::ImportFlightPlan(db, args[0], nav::ProgramMagDecTablePath());
    }, false);
}

int ImportPlan(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("import-plan takes FILE"));
    return RunImport([&](const QSqlDatabase& db) {
        return exchange::ImportPlanFile(db, args[0], nav::ProgramMagDecTablePath());
    }, true);
}

int ImportRoute(const QStringList& args)
{
    // Any number of arguments is taken, as they are joined with blanks below: UUEE DCT ULLI typed
    // without quotes gives the same text as "UUEE DCT ULLI".
    if (args.isEmpty())
        return Fail(QStringLiteral("import-route takes \"ROUTE\""));
    return RunImport([&](const QSqlDatabase& db) {
        return exchange::ImportRouteText(db, args.join(u' '), nav::ProgramMagDecTablePath());
    }, true);
}

int ExportPln(const QStringList& args)
{
    return Export(args, "export-pln takes CODE FILE", exchange::ExportFlightPlan);
}

int ExportXml(const QStringList& args)
{
    return Export(args, "export-xml takes CODE FILE", exchange::ExportXmlFlightPlan);
}

int ExportQ40(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("export-q40 takes CODE"));
    return RunOnRoute(args[0], [](qint64 code) {
        UseDotNumbers();
        return Finish(exchange::ExportQ40Config(db::Connection(), code, CurrentSettings().FSPath));
    });
}

// Aircraft and cell are checked in full before the route is opened, so a mistyped argument touches
// neither the database nor the simulator's folder.
int ExportNa(const QStringList& args)
{
    if (args.size() != 2 && args.size() != 3)
        return Fail(QStringLiteral("export-na takes CODE Varnek|Oskelo|Trumava [CELL]"));
    exchange::Aircraft aircraft;
    if (args[1].compare(QLatin1String("Varnek"), Qt::CaseInsensitive) == 0)
        aircraft = exchange::Aircraft::Varnek;
    else if (args[1].compare(QLatin1String("Oskelo"), Qt::CaseInsensitive) == 0)
        aircraft = exchange::Aircraft::Oskelo;
    else if (args[1].compare(QLatin1String("Trumava"), Qt::CaseInsensitive) == 0)
        aircraft = exchange::Aircraft::Trumava;
    else
        return Fail(QStringLiteral("unknown aircraft '%1': expected Varnek, Oskelo or Trumava").arg(args[1]));
    // Also the value handed on for Trumava, which accepts no CELL of its own.
    int cell = exchange::kNAFirstCell;
    if (args.size() == 3) {
        if (aircraft == exchange::Aircraft::Trumava)
            return Fail(QStringLiteral("Trumava takes no CELL: it writes one file per route"));
        // toInt returns 0 for a text that is no number, so the flag tells "abc" from a typed 0;
        // both are refused. The message spells out the range as 1 to 20 and must be changed
        // together with the two constants.
        bool ok = false;
        cell = args[2].toInt(&ok);
        if (!ok || cell < exchange::kNAFirstCell || cell > exchange::kNALastCell)
            return Fail(QStringLiteral("bad cell '%1': expected 1 to 20").arg(args[2]));
    }
    return RunOnRoute(args[0], [&](qint64 code) {
        UseDotNumbers();
        return Finish(exchange::ExportNA(db::Connection(), code, aircraft, cell, CurrentSettings()));
    });
}

}  // namespace arvel::cli

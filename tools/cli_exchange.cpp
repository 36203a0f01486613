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
#include "foundation/settings.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"
#include "nav/magdec.h"

#include <QDir>

namespace arvel::cli {
namespace {

// The exported file and, when there is one, what the user must know beside
// success.
int Finish(const exchange::ExportResult& result)
{
    if (!result.written)
        return 1;
    Print(QDir::toNativeSeparators(result.path));
    if (!result.note.isEmpty())
        Print(result.note);
    return 0;
}

}  // namespace

int ImportPln(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("import-pln takes FILE"));
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    const std::optional<exchange::ImportedRoute> imported =
        exchange::ImportFlightPlan(db::Connection(), args[0], nav::ProgramMagDecTablePath());
    db::CloseConnection();
    if (!imported)
        return 1;
    Print(QString::number(imported->routeCode));
    if (!imported->note.isEmpty())
        Print(imported->note);
    return 0;
}

int ExportPln(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("export-pln takes CODE FILE"));
    // The name the route editor's save dialog would give it.
    const QString file = exchange::WithFlightPlanExtension(args[1]);
    if (RefusedOutput(file))
        return 1;
    return RunOnRoute(args[0], [&file](qint64 code) {
        UseDotNumbers();
        return Finish(exchange::ExportFlightPlan(db::Connection(), code, file));
    });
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
    int cell = exchange::kNAFirstCell;
    if (args.size() == 3) {
        if (aircraft == exchange::Aircraft::Trumava)
            return Fail(QStringLiteral("Trumava takes no CELL: it writes one file per route"));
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

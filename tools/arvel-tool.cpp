// arvel-tool: the headless companion of the desktop program. It works on the
// same program folder (arvel.ini, arveldb.adb) through the same core code:
// --dir FOLDER, else the folder the desktop program would use (its own, or
// the user's when installed; foundation/userfolder.h).
//
//   arvel-tool --version
//   arvel-tool [--dir FOLDER] init-db
//   arvel-tool leg LAT1 LON1 LAT2 LON2
//   arvel-tool [--dir FOLDER] magdec LAT LON
//   arvel-tool [--dir FOLDER] calc CODE
//   arvel-tool [--dir FOLDER] print-log CODE OUT.pdf
//   arvel-tool [--dir FOLDER] map ROUTE OUT [--size WxH]
//   arvel-tool [--dir FOLDER] beacons-in-range LAT LON
//   arvel-tool [--dir FOLDER] runways AIRPORT_CODE
//   arvel-tool [--dir FOLDER] mo AIRPORT_CODE [OUT.pdf]
//   arvel-tool [--dir FOLDER] import-pln FILE
//   arvel-tool [--dir FOLDER] import-plan FILE
//   arvel-tool [--dir FOLDER] import-route "ROUTE"
//   arvel-tool [--dir FOLDER] export-pln CODE FILE
//   arvel-tool [--dir FOLDER] export-xml CODE FILE
//   arvel-tool [--dir FOLDER] export-q40 CODE
//   arvel-tool [--dir FOLDER] export-na CODE Varnek|Oskelo|Trumava [CELL]
//   arvel-tool [--dir FOLDER] import-world [--countries RU,UA,...] [--data DIR]
//   arvel-tool make-magdec OUT [--year Y] [--data DIR]
//   arvel-tool [--dir FOLDER] refresh-declinations [--dry-run]
//
// Numbers are printed with "." whatever the locale. Exit 0 on success, 1 with
// a message on stderr on failure (also when stdout could not take the
// result). No output file may be one of the program's own files.

#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/userfolder.h"
#include "foundation/version.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#ifdef ARVEL_TOOL_PRINTS
#include <QGuiApplication>
#else
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace arvel;
using namespace arvel::cli;

namespace {

constexpr const char* kUsage =
    "usage: arvel-tool [--dir FOLDER] COMMAND ...\n"
    "       arvel-tool --version\n"
    "FOLDER: the program folder; without --dir, arvel-tool's own folder when it can be written,\n"
    "else (installed) the user's folder ~/.local/share/Arvel/, made and filled on first use.\n"
    "  init-db                    create FOLDER/arveldb.adb with the empty schema\n"
    "  leg LAT1 LON1 LAT2 LON2    distance, courses and convergence between two positions\n"
    "  magdec LAT LON             magnetic declination from the simulator's table (FSPath of arvel.ini)\n"
    "  calc CODE                  calculate route CODE of FOLDER/arveldb.adb and print the distance and fork\n"
    "  print-log CODE OUT.pdf     write the flight log of calculated route CODE (template FOLDER/pp.fr3) as PDF\n"
    "  beacons-in-range LAT LON   the beacons whose range covers the position, nearest first: CODE DISTANCE_KM\n"
    "  runways AIRPORT_CODE       recompute the beacon correction of every runway of the airport (Punkts.Code)\n"
    "                             and print RUNWAY IZPU SM ZM (tab-separated, - for none)\n"
    "  mo AIRPORT_CODE [OUT.pdf]  run the MO calculation, print its rows (ID LAT LON, then RUNWAY MC X Y per\n"
    "                             runway, tab-separated) and write the MO report to OUT.pdf when given\n"
    "  import-pln FILE            import a flight plan as a new route and print its code\n"
    "  import-plan FILE           import a flight plan of any format (FS2004 or XML .pln, X-Plane .fms,\n"
    "                             a route text) as a new route; print its code and the import's summary\n"
    "  import-route \"ROUTE\"       import a route text (UUEE DCT MR DCT 5630N03500E ULLI) the same way\n"
    "  export-pln CODE FILE       write calculated route CODE as a flight plan to FILE (replaced; \".PLN\"\n"
    "                             added when the name holds no \".pln\")\n"
    "  export-xml CODE FILE       write calculated route CODE as an XML flight plan to FILE (replaced)\n"
    "  export-q40 CODE            write route CODE into the Q-40 configuration below FSPath\n"
    "  export-na CODE AIRCRAFT [CELL]  write route CODE for Varnek or Oskelo (cell 1-20, default 1)\n"
    "                             or Trumava into its data folder below FSPath\n"
    "  import-world [--countries RU,UA,...] [--data DIR]\n"
    "                             import airports, runways, NDB, VOR and VOR-DME of the world (or of the\n"
    "                             countries) from the OurAirports files into FOLDER/arveldb.adb\n"
    "  make-magdec OUT [--year Y] [--data DIR]\n"
    "                             write a declination table in the simulator's format from the World\n"
    "                             Magnetic Model for decimal year Y (default: today); an existing OUT\n"
    "                             is kept once as OUT.org\n"
    "  refresh-declinations [--dry-run]\n"
    "                             read the declinations of the points and thresholds not typed by hand\n"
    "                             from the present table again; prints what changes (points, runways,\n"
    "                             routes to calculate again), with --dry-run without changing it\n"
    "  map ROUTE OUT [--size WxH] draw route ROUTE's map, fitted to the route, as OUT.png, .svg or .pdf\n"
    "                             (IDs as text in SVG and PDF; default size 1200x900)\n"
    "Coordinates are stored texts such as N57*20.00 E061*55.00. DIR: the folder holding ourairports/ and\n"
    "wmm/ (default: data/ of FOLDER, else data/ beside arvel-tool).\n";

#ifndef ARVEL_TOOL_PRINTS
// A command that prints on paper runs in arvel-tool-print, the same tool
// with the report engine and Qt Gui, beside this program: its output, errors
// and exit code are this command's.
int RunPrintingTool(const QCoreApplication& app)
{
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("arvel-tool-print"), {QCoreApplication::applicationDirPath()});
    if (program.isEmpty())
        return Fail(QStringLiteral("arvel-tool-print is missing beside arvel-tool in %1")
                        .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    QProcess printing;
    printing.setProcessChannelMode(QProcess::ForwardedChannels);
    printing.setInputChannelMode(QProcess::ForwardedInputChannel);
    printing.start(program, app.arguments().mid(1));
    if (!printing.waitForStarted(-1))
        return Fail(QStringLiteral("arvel-tool-print cannot be started: %1").arg(printing.errorString()));
    printing.waitForFinished(-1);
    if (printing.exitStatus() != QProcess::NormalExit)
        return Fail(QStringLiteral("arvel-tool-print ended abnormally"));
    return printing.exitCode();
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    KeepQtDiagnosticsQuiet();
    // Printing lays out text, which takes a GUI application (run without a display).
    // (mo prints only when given its output file).
    const auto command = std::find_if(argv + 1, argv + argc, [](const char* a) {
        return qstrcmp(a, "print-log") == 0 || qstrcmp(a, "mo") == 0 || qstrcmp(a, "map") == 0;
    });
    const bool printing = command != argv + argc
                          && (qstrcmp(*command, "print-log") == 0 || qstrcmp(*command, "map") == 0 || argv + argc - command > 2);
#ifdef ARVEL_TOOL_PRINTS
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        printing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
#else
    const std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
    if (printing)
        return RunPrintingTool(*app);
#endif
    StderrMessages messages(true);
    SetMessages(&messages);

    QStringList args = app->arguments().mid(1);
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::fputs("arvel-tool " ARVEL_VERSION "\n", stdout);
        return 0;
    }
    QString given;
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        if (args[1].isEmpty() || !QFileInfo(args[1]).isDir())
            return Fail(QStringLiteral("no folder %1").arg(args[1]));
        given = args[1];
        args = args.mid(2);
    }
    const std::map<QString, std::function<int(const QStringList&)>> commands = {
        {QStringLiteral("init-db"), InitDb},
        {QStringLiteral("leg"), Leg},
        {QStringLiteral("magdec"), MagDec},
        {QStringLiteral("calc"), Calc},
#ifdef ARVEL_TOOL_PRINTS
        {QStringLiteral("print-log"), PrintLog},
#endif
        {QStringLiteral("beacons-in-range"), BeaconsInRange},
        {QStringLiteral("runways"), Runways},
        {QStringLiteral("mo"), MO},
        {QStringLiteral("import-pln"), ImportPln},
        {QStringLiteral("import-plan"), ImportPlan},
        {QStringLiteral("import-route"), ImportRoute},
        {QStringLiteral("export-pln"), ExportPln},
        {QStringLiteral("export-xml"), ExportXml},
        {QStringLiteral("export-q40"), ExportQ40},
        {QStringLiteral("export-na"), ExportNa},
        {QStringLiteral("import-world"), ImportWorld},
        {QStringLiteral("make-magdec"), MakeMagDec},
        {QStringLiteral("refresh-declinations"), RefreshDeclinations},
#ifdef ARVEL_TOOL_PRINTS
        {QStringLiteral("map"), Map},
#endif
    };
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    // An empty name would reach Qt's file functions, which only warn.
    if (std::any_of(args.cbegin(), args.cend(), [](const QString& a) { return a.trimmed().isEmpty(); }))
        return Fail(QStringLiteral("an argument is empty"));
    const auto it = commands.find(args[0]);
    if (it == commands.end()) {
        std::fputs(kUsage, stderr);
        return Fail(QStringLiteral("unknown command '%1'").arg(args[0]));
    }
    if (!SelectProgramFolder(given))
        return 1;
    const int result = it->second(args.mid(1));
    // A result that never reached its reader (a full device, a closed pipe)
    // is a failure: the route code of an import would be lost unseen.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail(QStringLiteral("the output cannot be written: %1").arg(LastSystemError()));
    return result;
}

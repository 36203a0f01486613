// The commands that work on coordinates, the declination table and routes.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/routecalc.h"
#include "nav/sphere.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QFileInfo>

namespace arvel::cli {

int InitDb(const QStringList& args)
{
    if (!args.isEmpty())
        return Fail(QStringLiteral("init-db takes no arguments"));
    // The name is appended without a separator, so the folder must come with its trailing one.
    const QString path = ProgramFolder() + db::kDatabaseFileName;
    if (QFileInfo::exists(path))
        return Fail(QStringLiteral("%1 exists already; not overwritten").arg(path));
    QString error;
    if (!db::CreateDatabaseFile(path, &error))
        return Fail(error);
    Print(QStringLiteral("created %1").arg(path));
    return 0;
}

int Leg(const QStringList& args)
{
    if (args.size() != 4)
        return Fail(QStringLiteral("leg takes LAT1 LON1 LAT2 LON2"));
    nav::Position a, b;
    QString error;
    // The second position is read only when the first is good, so the error reported is that of
    // the first bad one.
    if (!ReadPosition(args[0], args[1], a, error) || !ReadPosition(args[2], args[3], b, error))
        return Fail(error);
    Print(QStringLiteral("distance_km ") + Fixed(nav::GreatCircleDistance(a, b), 4));
    Print(QStringLiteral("course ") + Fixed(nav::TrueCourse(a, b), 4));
    // Calculated anew from the second position towards the first, not as the course plus 180:
    // meridians converge, so on most legs the two differ.
    Print(QStringLiteral("back_course ") + Fixed(nav::TrueCourse(b, a), 4));
    Print(QStringLiteral("convergence ") + Fixed(nav::MeridianConvergence(b, a), 4));
    return 0;
}

int MagDec(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("magdec takes LAT LON"));
    // Read only to reject bad coordinates with a proper message; the table lookup below takes the
    // texts themselves.
    nav::Position unused;
    QString error;
    if (!ReadPosition(args[0], args[1], unused, error))
        return Fail(error);
    // The path of the table is built from FSPath, which comes from the settings file, so a missing
    // file is reported as such before a table is looked for.
    if (!SettingsFileExists())
        return Fail(QStringLiteral("no %1 in %2").arg(kSettingsFileName, ProgramFolder()));
    Settings settings;
    ReadSettings(settings);
    const QString table = nav::MagDecTablePath(settings.FSPath);
    if (!QFileInfo(table).isFile())
        return Fail(QStringLiteral("declination table not found: %1").arg(table));
    QString reason;
    const std::optional<nav::MagDecTable> grid = nav::MagDecTable::load(table, &reason);
    if (!grid)
        return Fail(QStringLiteral("declination table %1 cannot be read: %2").arg(table, reason));
    // The lookup gets the typed texts with a decimal comma turned into a dot, not the position
    // parsed above.
    Print(Fixed(grid->at(nav::CommaToDot(args[0]), nav::CommaToDot(args[1])), 1));
    return 0;
}

// Errors go to stderr as with every command; the completion message is kept
// for stdout.
class CalcMessages : public StderrMessages
{
public:
    CalcMessages() : StderrMessages(false) {}
    // Each message replaces the one before, so the last one of the calculation is what gets
    // printed.
    void information(QObject*, const QString&, const QString& text) override { completion = text; }
    QString completion;
};

int Calc(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("calc takes CODE"));
    return RunOnRoute(args[0], [](qint64 code) {
        UseDotNumbers();
        CalcMessages messages;
        // Declared after the messages object and so destroyed before it: the redirection never
        // outlives its target.
        ScopedMessages scope(&messages);
        // No text is added here, since the calculation's own errors have already gone to stderr.
        if (!nav::CalculateRoute(code))
            return 1;
        // Changes the kept text in place, so that the lines end as the rest of the tool's output
        // does.
        Print(messages.completion.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return 0;
    });
}

}  // namespace arvel::cli

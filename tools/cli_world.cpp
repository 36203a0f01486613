// The commands of the world data: the import and a current declination table.

#include "db/database.h"
#include "db/sql.h"
#include "exchange/ownfiles.h"
#include "exchange/worlddata.h"
#include "exchange/worldimport.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "nav/declinationrefresh.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace arvel::cli {
namespace {

// "--name value" pairs after the positional arguments; nullopt, with the
// failure shown, for an unknown option or one without its value.
std::optional<QMap<QString, QString>> ReadOptions(const QStringList& args, const QStringList& known,
                                                  QStringList& positional)
{
    QMap<QString, QString> options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An argument without leading dashes counts as positional wherever it stands, so "OUT
        // --year 2025" and "--year 2025 OUT" give the same result.
        if (!args[i].startsWith(QLatin1String("--"))) {
            positional << args[i];
            continue;
        }
        if (!known.contains(args[i])) {
            Fail(QStringLiteral("unknown option '%1'").arg(args[i]));
            return std::nullopt;
        }
        // Checked before args[i + 1] is read: an option in last place has no value, and the index
        // would run past the end of the list.
        if (i + 1 >= args.size()) {
            Fail(QStringLiteral("%1 needs a value").arg(args[i]));
            return std::nullopt;
        }
        // insert replaces an earlier entry, so an option given twice keeps its last value. The
        // extra step of i then keeps the value from being read as a positional argument.
        options.insert(args[i], args[i + 1]);
        ++i;
    }
    return options;
}

// The world data folder of the command; its files are inputs no output may replace.
QString DataFolderOption(const QMap<QString, QString>& options)
{
    const QString folder = options.contains(QStringLiteral("--data"))
        ? WithTrailingSlash(options.value(QStringLiteral("--data")))
        : exchange::WorldDataFolder();
    // Registered as soon as the folder is known, because MakeMagDec checks its output path right
    // after this call and the check must already know these inputs.
    exchange::AddOwnInput(folder + QStringLiteral("ourairports"), true);
    exchange::AddOwnInput(folder + QStringLiteral("wmm"), true);
    return folder;
}

// Puts the sign into the hemisphere letter: with N and S, -5 gives "S5" and 12 gives "N12". Zero
// takes the positive letter.
QString Degrees(int value, QChar positive, QChar negative)
{
    return (value < 0 ? negative : positive) + QString::number(std::abs(value));
}

}  // namespace

int ImportWorld(const QStringList& args)
{
    QStringList positional;
    const auto options = ReadOptions(args, {QStringLiteral("--countries"), QStringLiteral("--data")}, positional);
    if (!options)
        return 1;
    if (!positional.isEmpty())
        return Fail(QStringLiteral("import-world takes [--countries RU,UA,...] [--data DIR]"));
    exchange::WorldImportOptions import;
    import.dataFolder = DataFolderOption(*options);
    // Empty parts are dropped, so "RU,,UA" gives two countries, while a value of nothing but
    // commas gives none and is refused. Without the option the default of import.countries stands.
    if (options->contains(QStringLiteral("--countries"))) {
        import.countries = options->value(QStringLiteral("--countries")).split(u',', Qt::SkipEmptyParts);
        if (import.countries.isEmpty())
            return Fail(QStringLiteral("--countries names no country"));
    }
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    import.magDecTable = nav::ProgramMagDecTablePath();
    UseDotNumbers();
    const exchange::WorldImportResult result = exchange::ImportWorld(db::Connection(), import);
    // Closed before the outcome is looked at, so that the failing path and the successful one both
    // leave the connection closed.
    db::CloseConnection();
    if (result.outcome != exchange::WorldImportResult::Outcome::Done)
        return Fail(result.error);
    for (const QString& line : exchange::WorldImportSummaryLines(result.summary))
        Print(line);
    return 0;
}

int MakeMagDec(const QStringList& args)
{
    QStringList positional;
    const auto options = ReadOptions(args, {QStringLiteral("--year"), QStringLiteral("--data")}, positional);
    if (!options)
        return 1;
    if (positional.size() != 1)
        return Fail(QStringLiteral("make-magdec takes OUT [--year Y] [--data DIR]"));
    const QString out = positional.first();
    // Today's date as a decimal year is the default. A --year text that is not a number ends the
    // command before anything is written.
    double year = nav::DecimalYear(QDate::currentDate());
    if (options->contains(QStringLiteral("--year"))) {
        bool ok = false;
        year = options->value(QStringLiteral("--year")).toDouble(&ok);
        if (!ok)
            return Fail(QStringLiteral("bad year '%1'").arg(options->value(QStringLiteral("--year"))));
    }
    const QString modelFile = DataFolderOption(*options) + exchange::kWmmFile;
    // Passes true because a declination table is the very thing this command writes.
    if (RefusedOutput(out, true))
        return 1;
    QString error;
    const auto model = nav::MagneticModel::load(modelFile, &error);
    if (!model)
        return Fail(error);
    // The plan is made while the old table is still in place, since it also carries the largest
    // change against that table. oldReadable tells further down whether there was one to compare
    // with.
    const auto update = nav::PlanMagDecUpdate(out, *model, year, &error);
    if (!update)
        return Fail(error);
    const QString backup = out + nav::kMagDecBackupSuffix;
    // Worked out before the write, because `out` exists afterwards in any case. It is true only
    // for an existing table that has no backup yet, and decides whether the backup line is
    // printed.
    const bool backupNow = QFileInfo::exists(out) && !QFileInfo::exists(backup);
    if (!nav::WriteMagDecTable(out, update->file, &error))
        return Fail(error);
    UseDotNumbers();
    Print(QStringLiteral("year ") + Fixed(year, 1));
    if (update->oldReadable) {
        Print(QStringLiteral("largest_change ") + Fixed(update->largestChange, 1) + QStringLiteral(" at ")
              + Degrees(update->changeLatitude, u'N', u'S') + u' ' + Degrees(update->changeLongitude, u'E', u'W'));
    }
    if (backupNow)
        Print(QStringLiteral("backup ") + QDir::toNativeSeparators(backup));
    Print(QStringLiteral("written ") + QDir::toNativeSeparators(out));
    return 0;
}

int RefreshDeclinations(const QStringList& args)
{
    // The whole list is compared, so an extra or repeated argument is refused as well.
    const bool dryRun = args == QStringList{QStringLiteral("--dry-run")};
    if (!args.isEmpty() && !dryRun)
        return Fail(QStringLiteral("refresh-declinations takes [--dry-run]"));
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    const QString path = nav::ProgramMagDecTablePath();
    QString reason;
    const auto table = nav::MagDecTable::load(path, &reason);
    if (!table)
        return Fail(QStringLiteral("the declination table %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), reason));
    nav::DeclinationRefresh plan;
    try {
        plan = nav::PlanDeclinationRefresh(db::Connection(), *table);
        // A dry run stops after the planning. The counts printed below come from the plan, so both
        // modes report in the same way.
        if (!dryRun)
            nav::ApplyDeclinationRefresh(db::Connection(), plan);
    } catch (const db::SqlError& e) {
        // The jump to this handler skips the close further down, so the connection has to be
        // closed here too.
        db::CloseConnection();
        return Fail(QString::fromStdString(e.what()));
    }
    db::CloseConnection();
    Print(QStringLiteral("points %1").arg(plan.points.size()));
    Print(QStringLiteral("runways %1").arg(plan.runways.size()));
    Print(QStringLiteral("routes %1").arg(plan.routes));
    return 0;
}

}  // namespace arvel::cli

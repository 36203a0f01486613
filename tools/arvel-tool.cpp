// arvel-tool: the headless companion of the desktop program. It works on the
// same program folder (arvel.ini, arveldb.adb) through the same core code.
//
//   arvel-tool [--dir FOLDER] init-db
//   arvel-tool leg LAT1 LON1 LAT2 LON2
//   arvel-tool [--dir FOLDER] magdec LAT LON
//   arvel-tool [--dir FOLDER] calc CODE
//
// Numbers are printed with "." whatever the locale. Exit 0 on success, 1 with
// a message on stderr on failure.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "nav/coords.h"
#include "nav/magdec.h"
#include "nav/routecalc.h"
#include "nav/sphere.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

using namespace arvel;

namespace {

constexpr const char* kUsage =
    "usage: arvel-tool [--dir FOLDER] COMMAND ...\n"
    "  init-db                    create FOLDER/arveldb.adb with the empty schema\n"
    "  leg LAT1 LON1 LAT2 LON2    distance, courses and convergence between two positions\n"
    "  magdec LAT LON             magnetic declination from the simulator's table (FSPath of arvel.ini)\n"
    "  calc CODE                  calculate route CODE of FOLDER/arveldb.adb and print the distance and fork\n"
    "Coordinates are stored texts such as N57*20.00 E061*55.00.\n";

int Fail(const QString& text)
{
    ShowError(nullptr, text);
    return 1;
}

void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
}

QString Fixed(double v, int decimals)
{
    QString s = QString::number(v, 'f', decimals);
    // "-0.0" would suggest a sign the value does not have.
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u'.').isEmpty())
        s.remove(0, 1);
    return s;
}

bool ReadPosition(const QString& lat, const QString& lon, nav::Position& p, QString& error)
{
    if (!nav::IsStoredLatitudeText(lat)) {
        error = QStringLiteral("bad latitude '%1': expected a text such as N57*20.00").arg(lat);
        return false;
    }
    if (!nav::IsStoredLongitudeText(lon)) {
        error = QStringLiteral("bad longitude '%1': expected a text such as E061*55.00").arg(lon);
        return false;
    }
    p.lat = nav::StoredCoordToRadians(nav::CommaToDot(lat));
    p.lon = nav::StoredCoordToRadians(nav::CommaToDot(lon));
    return true;
}

int InitDb(const QStringList& args)
{
    if (!args.isEmpty())
        return Fail(QStringLiteral("init-db takes no arguments"));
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
    if (!ReadPosition(args[0], args[1], a, error) || !ReadPosition(args[2], args[3], b, error))
        return Fail(error);
    Print(QStringLiteral("distance_km ") + Fixed(nav::GreatCircleDistance(a, b), 4));
    Print(QStringLiteral("course ") + Fixed(nav::TrueCourse(a, b), 4));
    Print(QStringLiteral("back_course ") + Fixed(nav::TrueCourse(b, a), 4));
    Print(QStringLiteral("convergence ") + Fixed(nav::MeridianConvergence(b, a), 4));
    return 0;
}

int MagDec(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("magdec takes LAT LON"));
    nav::Position unused;
    QString error;
    if (!ReadPosition(args[0], args[1], unused, error))
        return Fail(error);
    if (!SettingsFileExists())
        return Fail(QStringLiteral("no %1 in %2").arg(kSettingsFileName, ProgramFolder()));
    Settings settings;
    ReadSettings(settings);
    const QString table = nav::MagDecTablePath(settings.FSPath);
    if (!QFileInfo(table).isFile())
        return Fail(QStringLiteral("declination table not found: %1").arg(table));
    Print(Fixed(nav::MagneticDeclination(nav::CommaToDot(args[0]), nav::CommaToDot(args[1]), settings.FSPath), 1));
    return 0;
}

// Errors go to stderr as with every command; the completion message is kept
// for stdout.
class CalcMessages : public StderrMessages
{
public:
    CalcMessages() : StderrMessages(false) {}
    void information(QObject*, const QString&, const QString& text) override { completion = text; }
    QString completion;
};

int Calc(const QStringList& args)
{
    if (args.size() != 1)
        return Fail(QStringLiteral("calc takes CODE"));
    bool ok = false;
    const qint64 code = args[0].toLongLong(&ok);
    if (!ok || code <= 0)
        return Fail(QStringLiteral("bad route code '%1': expected a whole number").arg(args[0]));
    const QString path = ProgramFolder() + db::kDatabaseFileName;
    if (!db::OpenConnection(path))
        return Fail(QStringLiteral("cannot open the database %1").arg(path));
    // The message in the program folder's language, its numbers with "." like
    // every number this tool prints.
    if (SettingsFileExists())
        ReadSettings();
    QLocale::setDefault(QLocale::c());
    int result = 1;
    try {
        if (db::Scalar(db::Connection(), QStringLiteral("SELECT count(*) FROM Routes WHERE Code = %1").arg(code)).toInt() == 0) {
            Fail(QStringLiteral("no route with code %1 in %2").arg(code).arg(path));
        } else {
            CalcMessages messages;
            ScopedMessages scope(&messages);
            if (nav::CalculateRoute(code)) {
                Print(messages.completion.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                result = 0;
            }
        }
    } catch (const db::SqlError& e) {
        Fail(QString::fromStdString(e.what()));
    }
    db::CloseConnection();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    StderrMessages messages(true);
    SetMessages(&messages);

    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        if (!QFileInfo(args[1]).isDir())
            return Fail(QStringLiteral("no folder %1").arg(args[1]));
        SetProgramFolder(args[1]);
        args = args.mid(2);
    }
    const std::map<QString, std::function<int(const QStringList&)>> commands = {
        {QStringLiteral("init-db"), InitDb},
        {QStringLiteral("leg"), Leg},
        {QStringLiteral("magdec"), MagDec},
        {QStringLiteral("calc"), Calc},
    };
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    const auto it = commands.find(args[0]);
    if (it == commands.end()) {
        std::fputs(kUsage, stderr);
        return Fail(QStringLiteral("unknown command '%1'").arg(args[0]));
    }
    return it->second(args.mid(1));
}

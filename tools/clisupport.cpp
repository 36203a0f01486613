/*
 * Carries the steps that commands have in common, from checking an argument text to closing the
 * database. Failures come in two forms: Fail shows the text and yields the exit code, while
 * ReadPosition and OpenProgramDatabase only fill `error` and leave the showing to the caller.
 * RunOnRoute and RunOnAirport differ only in the noun and the counting query they hand to
 * RunOnRow, which opens the shared connection, runs the body and closes it again.
 */
#include "tools/clisupport.h"

#include "db/database.h"
#include "db/sql.h"
#include "exchange/exportfile.h"
#include "exchange/ownfiles.h"
#include "foundation/filepaths.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "nav/coords.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace arvel::cli {

int Fail(const QString& text)
{
    ShowError(nullptr, text);
    return 1;
}

void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
}

bool RefusedOutput(const QString& out, bool allowDeclinationTable)
{
    // Without a settings file the settings in memory are left as they are, and the check below
    // works with those.
    if (SettingsFileExists())
        ReadSettings();
    const QString refusal = exchange::OwnFileRefusal(out, allowDeclinationTable);
    if (refusal.isEmpty())
        return false;
    Fail(exchange::SavingErrorText(out, refusal));
    return true;
}

// Rounding can leave a sign on nothing: -0.04 with one decimal becomes "-0.0", whose rest is empty
// once zeros and point are removed, so the sign goes. For -0.4 a "4" remains and the sign stays.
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
    // Both texts are checked before `p` is written, so a failure leaves the caller's position
    // unchanged.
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

std::optional<qint64> ReadCode(const QString& text)
{
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    // Zero and negative numbers are refused along with texts that are no number, so a caller
    // holding a value has a positive code.
    if (!ok || code <= 0)
        return std::nullopt;
    return code;
}

bool OpenProgramDatabase(QString& error)
{
    const QString path = ProgramFolder() + db::kDatabaseFileName;
    if (!db::OpenConnection(path)) {
        error = QStringLiteral("cannot open the database %1: %2").arg(path, db::OpenFailureText(db::LastOpenFailure()));
        return false;
    }
    // Messages in the program folder's language, paths as the program has them.
    if (SettingsFileExists()) {
        // Only reached once the connection is open, so a failed open leaves the settings unread.
        ReadSettings();
        ReadLanguageSetting();
    }
    return true;
}

namespace {

// Opens the program folder's database for a command on one row: the code
// read, the row found by `countSql` (with %1 for the code), the body run,
// any database failure reported, the connection closed.
int RunOnRow(const QString& codeText, const QString& what, const QString& countSql,
             const std::function<int(qint64 code)>& body)
{
    // The text is turned into a number before it goes near the SQL, which is why the code can be
    // put into `countSql` with arg instead of being bound.
    const std::optional<qint64> code = ReadCode(codeText);
    if (!code)
        return Fail(QStringLiteral("bad %1 code '%2': expected a whole number").arg(what, codeText));
    QString error;
    if (!OpenProgramDatabase(error))
        return Fail(error);
    // Starts as a failure, so the branch for a row that is not there only has to show its message.
    int result = 1;
    try {
        if (db::Scalar(db::Connection(), countSql.arg(*code)).toInt() == 0)
            Fail(QStringLiteral("no %1 with code %2 in %3").arg(what).arg(*code).arg(ProgramFolder() + db::kDatabaseFileName));
        else
            result = body(*code);
    } catch (const db::SqlError& e) {
        result = Fail(db::UserText(e));
    }
    db::CloseConnection();
    return result;
}

}  // namespace

int RunOnRoute(const QString& codeText, const std::function<int(qint64 code)>& body)
{
    return RunOnRow(codeText, QStringLiteral("route"), QStringLiteral("SELECT count(*) FROM Routes WHERE Code = %1"), body);
}

int RunOnAirport(const QString& codeText, const std::function<int(qint64 code)>& body)
{
    // Punkts holds points of other types too, so the type is tested as well: the code of a beacon
    // point counts as no airport.
    return RunOnRow(codeText, QStringLiteral("airport"),
                    QStringLiteral("SELECT count(*) FROM Punkts WHERE Code = %1 AND Type = 'Airport'"), body);
}

void UseDotNumbers()
{
    QLocale::setDefault(QLocale::c());
}

}  // namespace arvel::cli

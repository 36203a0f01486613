#include "db/compact.h"

#include "db/database.h"
#include "db/sql.h"
#include "foundation/filepaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <filesystem>
#include <system_error>

namespace arvel::db {
namespace {

// SQLite keeps a journal and, in WAL mode, a log and an index beside a file.
// A leftover one belongs to the file it was made for and must never be read
// against another.
const QStringList kSideSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

bool RemoveWithSideFiles(const QString& path)
{
    bool ok = true;
    for (const QString& suffix : kSideSuffixes) {
        if (QFileInfo::exists(path + suffix))
            ok = QFile::remove(path + suffix) && ok;
    }
    if (QFileInfo::exists(path))
        ok = QFile::remove(path) && ok;
    return ok;
}

bool HasSideFiles(const QString& path)
{
    for (const QString& suffix : kSideSuffixes) {
        if (QFileInfo::exists(path + suffix))
            return true;
    }
    return false;
}

bool VacuumInto(const QString& source, const QString& target)
{
    const QString name = QStringLiteral("arvel-compact-source");
    bool ok = false;
    {
        // Opening the source lets SQLite finish or roll back whatever a crash
        // left in its journal, so the copy holds exactly the committed rows.
        QSqlDatabase db = OpenNamed(name, source);
        if (db.isValid()) {
            QSqlQuery q(db);
            ok = q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            ok = ok && q.exec();
        }
    }
    CloseNamed(name);
    return ok;
}

bool PassesQuickCheck(const QString& path)
{
    const QString name = QStringLiteral("arvel-compact-check");
    bool ok = false;
    {
        QSqlDatabase db = OpenNamed(name, path);
        if (db.isValid()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
                && q.value(0).toString() == QLatin1String("ok");
        }
    }
    CloseNamed(name);
    return ok;
}

}  // namespace

bool CompactDatabaseFile(const QString& folder)
{
    const QString source = WithTrailingSlash(folder) + kDatabaseFileName;
    const QString target = WithTrailingSlash(folder) + kCompactFileName;

    if (!RemoveWithSideFiles(target))
        return false;
    if (!QFileInfo(source).isFile())
        return false;
    if (!VacuumInto(source, target) || !PassesQuickCheck(target)) {
        RemoveWithSideFiles(target);
        return false;
    }
    // Closing the check connection folds the copy's log back into it; anything
    // left beside either file means a connection is still open somewhere.
    if (HasSideFiles(target) || HasSideFiles(source)) {
        RemoveWithSideFiles(target);
        return false;
    }
    std::error_code ec;
    // One rename replaces the source: on every platform the target name then
    // names either the old file or the new one, never nothing.
    std::filesystem::rename(std::filesystem::path(target.toStdU16String()),
                            std::filesystem::path(source.toStdU16String()), ec);
    if (ec) {
        RemoveWithSideFiles(target);
        return false;
    }
    return true;
}

}  // namespace arvel::db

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

bool IsOpenInThisProcess(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && QFileInfo(db.databaseName()).canonicalFilePath() == file)
            return true;
    }
    return false;
}

bool HasSideFiles(const QString& path)
{
    for (const QString& suffix : kSideSuffixes) {
        if (QFileInfo::exists(path + suffix))
            return true;
    }
    return false;
}

bool VacuumInto(const QSqlDatabase& db, const QString& target)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return false;
    q.addBindValue(target);
    return q.exec();
}

bool PassesQuickCheck(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
}

bool PassesQuickCheck(const QString& path)
{
    const QString name = QStringLiteral("arvel-compact-check");
    bool ok = false;
    {
        const QSqlDatabase db = OpenNamed(name, path);
        ok = db.isValid() && PassesQuickCheck(db);
    }
    CloseNamed(name);
    return ok;
}

// -1 when the count cannot be read.
qint64 FreePages(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next() ? q.value(0).toLongLong() : -1;
}

// Copies the source compactly into the target and checks the copy. Opening
// the source lets SQLite finish or roll back whatever a crash left in its
// journal, so the copy holds exactly the committed rows.
CompactResult CopyCompactly(const QString& source, const QString& target)
{
    const QString name = QStringLiteral("arvel-compact-source");
    CompactResult result = CompactResult::Failed;
    {
        const QSqlDatabase db = OpenNamed(name, source);
        if (db.isValid()) {
            const qint64 free = FreePages(db);
            if (free == 0) {
                // The check of the copy costs more than the copy itself; with
                // nothing to reclaim neither is worth the wait at every start.
                result = CompactResult::NothingToReclaim;
            } else if (free > 0 && VacuumInto(db, target) && PassesQuickCheck(target)) {
                result = CompactResult::Compacted;
            } else {
                // A full disk or a locked file fails the copy as well as damage
                // does; only the source's own check tells them apart.
                result = PassesQuickCheck(db) ? CompactResult::Failed : CompactResult::Damaged;
            }
        }
    }
    CloseNamed(name);
    return result;
}

}  // namespace

CompactResult CompactDatabaseFile(const QString& folder)
{
    const QString source = WithTrailingSlash(folder) + kDatabaseFileName;
    const QString target = WithTrailingSlash(folder) + kCompactFileName;

    if (!RemoveWithSideFiles(target))
        return CompactResult::Failed;
    if (!QFileInfo(source).isFile())
        return CompactResult::Failed;
    const CompactResult copied = CopyCompactly(source, target);
    if (copied != CompactResult::Compacted) {
        RemoveWithSideFiles(target);
        return copied;
    }
    // A connection of this program still open on the file would go on with
    // the old one; a journal beside either file means a write is under way
    // (or was cut off: the journal then waits for the next open). A process
    // that still holds the old file gets a write error from SQLite, which
    // sees the file moved, rather than losing rows in silence.
    if (IsOpenInThisProcess(source) || HasSideFiles(target) || HasSideFiles(source)) {
        RemoveWithSideFiles(target);
        return CompactResult::Failed;
    }
    std::error_code ec;
    // One rename replaces the source: on every platform the target name then
    // names either the old file or the new one, never nothing.
    std::filesystem::rename(std::filesystem::path(target.toStdU16String()),
                            std::filesystem::path(source.toStdU16String()), ec);
    if (ec) {
        RemoveWithSideFiles(target);
        return CompactResult::Failed;
    }
    return CompactResult::Compacted;
}

}  // namespace arvel::db

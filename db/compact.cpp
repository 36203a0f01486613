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

// -1 when the figure cannot be read.
qint64 PragmaNumber(const QSqlDatabase& db, const char* pragma)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma))) && q.next() ? q.value(0).toLongLong() : -1;
}

// The schema (tables, indexes, triggers) with every table's highest row
// number: two files that agree here hold the same trees, each table ending
// with the same row. Empty when it cannot be read.
QStringList SchemaAndLastRows(const QSqlDatabase& db)
{
    QStringList tables;
    QStringList out;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                   "ORDER BY type, name")))
            return {};
        while (q.next()) {
            if (q.value(0).toString() == QLatin1String("table"))
                tables << q.value(1).toString();
            out << q.value(2).toString();
        }
    }
    for (const QString& table : tables) {
        QSqlQuery q(db);
        // The right edge of the tree: a few pages, whatever the table's size.
        if (!q.exec(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(QString(table).replace('"', QLatin1String("\"\""))))
            || !q.next())
            return {};
        out << table + QLatin1Char('=') + q.value(0).toString();
    }
    return out;
}

// The copy is made by SQLite itself from the source's trees, and a failed
// write fails the copy; what is left to check is that the file on the disk is
// all of it and is the same database. That costs a few pages, where a walk
// of every page of the copy costs more than making it.
bool CopyMatchesSource(const QSqlDatabase& source, const QString& target)
{
    if (!IsWholeDatabaseFile(target))
        return false;
    QFile file(target);
    // Durable before it replaces anything: otherwise a power cut after the
    // rename could leave a name pointing at pages never written.
    if (!file.open(QIODevice::ReadWrite) || !SyncToDisk(file, nullptr))
        return false;
    file.close();
    const QString name = QStringLiteral("arvel-compact-check");
    bool ok = false;
    {
        const QSqlDatabase copy = OpenNamed(name, target);
        if (copy.isValid()) {
            const QStringList theirs = SchemaAndLastRows(source);
            ok = !theirs.isEmpty() && SchemaAndLastRows(copy) == theirs && PragmaNumber(copy, "freelist_count") == 0;
        }
    }
    CloseNamed(name);
    return ok;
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
            const qint64 free = PragmaNumber(db, "freelist_count");
            const qint64 pages = PragmaNumber(db, "page_count");
            if (free >= 0 && pages > 0 && !WorthCompacting(free, pages)) {
                // Free pages are taken again by the next rows written; until
                // a quarter of the file is free the copy would give back too
                // little to make the user wait for it at every start.
                result = CompactResult::NothingToReclaim;
            } else if (free > 0 && pages > 0 && VacuumInto(db, target) && CopyMatchesSource(db, target)) {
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

bool WorthCompacting(qint64 freePages, qint64 pageCount)
{
    return freePages > 0 && freePages * 4 >= pageCount;
}

bool IsWholeDatabaseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = file.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const auto u16 = [&h](int at) { return quint32(quint8(h[at])) << 8 | quint8(h[at + 1]); };
    const auto u32 = [&](int at) { return u16(at) << 16 | u16(at + 2); };
    const qint64 pageSize = u16(16) == 1 ? 65536 : u16(16);
    const qint64 pages = u32(28);
    // The page count in the header is valid only when the file was last
    // written by a build that keeps it (the two counters agree).
    return pageSize >= 512 && pages > 0 && u32(24) == u32(92) && file.size() == pages * pageSize;
}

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

#include "db/database.h"

#include "db/journalguard.h"
#include "db/schema.h"
#include "db/sql.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace arvel::db {
namespace {

// Every SQLite database file begins with these 16 bytes. Anything else (an
// empty file, an old Access file, a document saved under the wrong name) is
// refused before SQLite is let near it: it would take an empty file for an
// empty database and write its own header into it.
bool HasDatabaseHeader(const QString& path)
{
    static const QByteArray kHeader("SQLite format 3\0", 16);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kHeader.size()) == kHeader;
}

// A database of another program has none of our tables; it is left exactly as
// it is (not even switched to the write-ahead journal). One of ours that lost
// a table is still ours: the query that needs the table reports it.
bool HoldsProgramTables(const QSqlDatabase& db, QSqlError* failure)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *failure = q.lastError();
        return false;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().isValid()) {
        *failure = q.lastError();
        return false;
    }
    for (const TableDef& t : Schema()) {
        if (names.contains(QLatin1String(t.name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Settings every connection of the program uses.
// The rollback journal (DELETE) keeps nothing beside the file outside a write:
// a copy of the closed file is the whole database, and what a crash leaves
// beside it is a journal the guard (journalguard.h) can match to its file.
// A write-ahead log would hold committed rows outside the file and be
// replayed into any file later put in its place. A file an older build left
// in write-ahead mode has its log folded in and removed here.
// No cache spill: no page of the file is written before the first page (with
// the file's change counter) is in the journal, which is what lets the guard
// tell a journal's own file.
bool ApplyPragmas(const QSqlDatabase& db, QSqlError* failure)
{
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && q.exec(QStringLiteral("PRAGMA cache_spill=OFF")) && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))
        && q.next();
    if (!ok && failure)
        *failure = q.lastError();
    return ok;
}

// The SQLite result code of a failure (its primary code).
int PrimaryCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

// SQLite's primary result codes the causes are told by.
constexpr int kBusy = 5, kLocked = 6, kReadOnly = 8, kIoErr = 10, kCorrupt = 11, kFull = 13, kCantOpen = 14,
              kNotADb = 26;

OpenFailure CauseOf(const QSqlError& e, const QString& path)
{
    if (!LastRefusedSideFile().isEmpty())
        return OpenFailure::ForeignJournal;
    switch (PrimaryCode(e)) {
    case kBusy:
    case kLocked: return OpenFailure::Locked;
    case kCorrupt:
    case kNotADb: return OpenFailure::Damaged;
    case kFull: return OpenFailure::DiskFull;
    case kReadOnly:
    case kCantOpen:
        return QFileInfo(QFileInfo(path).absolutePath()).isWritable() ? OpenFailure::ReadOnlyFile : OpenFailure::ReadOnlyFolder;
    case kIoErr: return OpenFailure::Unreadable;
    default: return OpenFailure::Damaged;
    }
}

thread_local OpenFailure g_lastFailure = OpenFailure::None;

// Checks that can be made on the file before SQLite is let near it.
OpenFailure FileCheck(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenFailure::Missing;
    if (!info.isFile())
        return OpenFailure::NotDatabase;
    if (info.size() == 0)
        return OpenFailure::Empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenFailure::Unreadable;
    if (!HasDatabaseHeader(path))
        return OpenFailure::NotDatabase;
    // The program writes where its database lies (journals, compaction).
    if (!QFileInfo(info.absolutePath()).isWritable())
        return OpenFailure::ReadOnlyFolder;
    if (!info.isWritable())
        return OpenFailure::ReadOnlyFile;
    return OpenFailure::None;
}

}  // namespace

QSqlDatabase OpenNamed(const QString& name, const QString& path, bool create)
{
    InstallJournalGuard();
    ClearRefusedSideFile();
    g_lastFailure = create ? OpenFailure::None : FileCheck(path);
    if (g_lastFailure != OpenFailure::None)
        return {};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        QSqlError failure;
        if (!db.open()) {
            failure = db.lastError();
        } else if (!create && !HoldsProgramTables(db, &failure)) {
            if (!failure.isValid())
                g_lastFailure = OpenFailure::ForeignDatabase;
        } else if (ApplyPragmas(db, &failure)) {
            return db;
        }
        if (g_lastFailure == OpenFailure::None)
            g_lastFailure = CauseOf(failure, path);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

OpenFailure LastOpenFailure()
{
    return g_lastFailure;
}

QString OpenFailureText(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::None: return {};
    case OpenFailure::Missing: return Tr(phrase::DBMissing);
    case OpenFailure::Empty: return Tr(phrase::DBEmpty);
    case OpenFailure::NotDatabase: return Tr(phrase::DBNotDatabase);
    case OpenFailure::ForeignDatabase: return Tr(phrase::DBForeign);
    case OpenFailure::Damaged: return Tr(phrase::DBDamagedFile);
    case OpenFailure::Unreadable: return Tr(phrase::DBUnreadable);
    case OpenFailure::ReadOnlyFolder: return Tr(phrase::DBReadOnlyFolder);
    case OpenFailure::ReadOnlyFile: return Tr(phrase::DBReadOnlyFile);
    case OpenFailure::DiskFull: return Tr(phrase::DBDiskFull);
    case OpenFailure::Locked: return Tr(phrase::DBLocked);
    case OpenFailure::ForeignJournal:
        return Tr(phrase::DBForeignJournal).arg(QDir::toNativeSeparators(LastRefusedSideFile()));
    }
    return {};
}

void CloseNamed(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Connection()
{
    return QSqlDatabase::database(kConnectionName, false);
}

bool OpenConnection(const QString& file)
{
    CloseConnection();
    return OpenNamed(kConnectionName, file).isValid();
}

void CloseConnection()
{
    CloseNamed(kConnectionName);
}

bool IsConnectionOpen()
{
    return QSqlDatabase::contains(kConnectionName) && Connection().isOpen();
}

bool CreateDatabaseFile(const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    // Built whole under a name of its own and renamed into place: a kill at
    // any point leaves either no database or a complete one, never a file
    // that every command refuses and init-db will not replace. A pending
    // file left by such a kill is ours and goes first.
    const QString pending = path + QStringLiteral(".arvel-new");
    QFile::remove(pending);
    QFile::remove(pending + QStringLiteral("-journal"));
    const QString name = QStringLiteral("arvel-create");
    QSqlDatabase db = OpenNamed(name, pending, true);
    bool ok = db.isValid();
    if (!ok && error)
        *error = QStringLiteral("cannot create %1: %2").arg(path, OpenFailureText(LastOpenFailure()));
    if (ok) {
        try {
            Transaction t(db);
            CreateSchema(db);
            // The file's own number: a journal found beside a file with
            // another number is not its journal (journalguard.h).
            Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(QRandomGenerator::system()->bounded(1, 0x7FFFFFFF)));
            t.commit();
        } catch (const SqlError& e) {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(path, UserText(e));
        }
    }
    db = QSqlDatabase();
    CloseNamed(name);
    if (ok && !QFile::rename(pending, path)) {
        ok = false;
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(path, QFileInfo::exists(path)
                                                                           ? QStringLiteral("it exists already")
                                                                           : LastSystemError());
    }
    if (!ok) {
        QFile::remove(pending);
        QFile::remove(pending + QStringLiteral("-journal"));
    }
    return ok;
}

}  // namespace arvel::db

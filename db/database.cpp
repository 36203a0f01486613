#include "db/database.h"

#include "db/schema.h"
#include "db/sql.h"

#include <QFile>
#include <QFileInfo>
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
bool HoldsProgramTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return false;
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().isValid())
        return false;
    for (const TableDef& t : Schema()) {
        if (names.contains(QLatin1String(t.name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Settings every connection of the program uses. WAL with NORMAL sync keeps a
// committed row durable against a crash of the program while letting the route
// calculation commit every row on its own without waiting for the disk each time.
bool ApplyPragmas(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
}

}  // namespace

QSqlDatabase OpenNamed(const QString& name, const QString& path, bool create)
{
    if (!create && (!QFileInfo(path).isFile() || !HasDatabaseHeader(path)))
        return {};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open() && (create || HoldsProgramTables(db)) && ApplyPragmas(db))
            return db;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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
    const QString name = QStringLiteral("arvel-create");
    QSqlDatabase db = OpenNamed(name, path, true);
    bool ok = db.isValid();
    if (!ok && error)
        *error = QStringLiteral("cannot create %1").arg(path);
    if (ok) {
        try {
            Transaction t(db);
            CreateSchema(db);
            t.commit();
        } catch (const SqlError& e) {
            ok = false;
            if (error)
                *error = QString::fromStdString(e.what());
        }
    }
    db = QSqlDatabase();
    CloseNamed(name);
    if (!ok)
        QFile::remove(path);
    return ok;
}

}  // namespace arvel::db

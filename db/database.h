#pragma once

#include <QSqlDatabase>
#include <QString>

namespace arvel::db {

inline const QString kDatabaseFileName = QStringLiteral("arveldb.adb");
inline const QString kCompactFileName = QStringLiteral("temp.adb");
inline const QString kConnectionName = QStringLiteral("ADOC");

// The program's one connection to its database file (SQLite behind the
// historical file name). Every window and calculation works through it.
QSqlDatabase Connection();

// Opens the connection on an existing file; false when the file is missing or
// is not the program's database (empty, another kind of file, or an SQLite
// file with none of the program's tables), cannot be read or written, is
// locked, or has another file's journal beside it (LastOpenFailure says
// which). Never creates the file, and never changes a file it refuses.
bool OpenConnection(const QString& file);

// Why the last open of this thread failed.
enum class OpenFailure
{
    None,
    Missing,
    Empty,
    NotDatabase,      // not an SQLite file
    ForeignDatabase,  // an SQLite file without the program's tables
    Damaged,
    Unreadable,       // the system refuses to read it
    ReadOnlyFolder,   // its folder cannot be written (journals, compaction)
    ReadOnlyFile,
    DiskFull,
    Locked,           // another program holds it
    ForeignJournal,   // beside it lies a journal of another file (journalguard.h)
};
OpenFailure LastOpenFailure();
// The cause in the user's words, one sentence; empty for None.
QString OpenFailureText(OpenFailure failure);
void CloseConnection();
bool IsConnectionOpen();

// Opens `path` on a connection of its own name with the program's settings
// (rollback journal, normal sync, no cache spill). Unless `create`, the file must exist and
// be the program's database, as for OpenConnection.
// Returns an invalid QSqlDatabase on failure; close with CloseNamed.
QSqlDatabase OpenNamed(const QString& connectionName, const QString& path, bool create = false);
void CloseNamed(const QString& connectionName);

// Creates a new database file with the empty schema, whole or not at all (built
// beside it under "<path>.arvel-new" and renamed into place). Refuses an
// existing file. On failure returns false and sets *error.
bool CreateDatabaseFile(const QString& path, QString* error = nullptr);

}  // namespace arvel::db

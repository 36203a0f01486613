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
// file with none of the program's tables). Never creates the file, and never
// changes a file it refuses.
bool OpenConnection(const QString& file);
void CloseConnection();
bool IsConnectionOpen();

// Opens `path` on a connection of its own name with the program's settings
// (write-ahead journal, normal sync). Unless `create`, the file must exist and
// be the program's database, as for OpenConnection.
// Returns an invalid QSqlDatabase on failure; close with CloseNamed.
QSqlDatabase OpenNamed(const QString& connectionName, const QString& path, bool create = false);
void CloseNamed(const QString& connectionName);

// Creates a new database file with the empty schema. Refuses an existing file.
// On failure returns false and sets *error.
bool CreateDatabaseFile(const QString& path, QString* error = nullptr);

}  // namespace arvel::db

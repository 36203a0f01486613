#pragma once

#include <QString>

class QFileDevice;

namespace arvel {

// The program folder: where the executable lives and where arvel.ini, arveldb.adb,
// the language files and the report templates are kept. Always ends with '/'.
// Defaults to the executable's folder; arvel-tool --dir and the tests set it.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// A folder path as stored in the settings (Windows style, "Gauges\Varnek_cfg\")
// turned into a path for this file system: backslashes become '/', which Qt
// accepts on every platform.
QString NativePath(const QString& storedPath);

// The path of an existing file or folder whose name differs from `path` only in
// the case of its components, so that a table recorded as "Scenery\BASE\..." is
// found on a case-sensitive file system holding "scenery/base/...". Returns
// `path` unchanged when it exists as written or when nothing matches.
QString FindExistingPath(const QString& path);

// NativePath(folder + relative), resolved with FindExistingPath.
QString ResolvePath(const QString& storedFolder, const QString& storedRelative);

// Folder name with exactly one trailing '/' (empty stays empty).
QString WithTrailingSlash(const QString& folder);

// Makes what was written to the open `file` durable: flushed out of the
// program and out of the system's cache onto the disk. A file system that
// cannot sync (some network or special file systems) counts as success; any
// other failure returns false with the system's reason in `error`.
bool SyncToDisk(QFileDevice& file, QString* error);

// Renames `from` over `to` in one step, replacing `to` when it exists. On
// failure both are left as they were and `error` holds the system's reason.
bool RenameOver(const QString& from, const QString& to, QString* error);

// The system's words for the last failed call (errno), such as "No space
// left on device".
QString LastSystemError();

// True when `a` and `b` name the same existing file (also through a link or
// another spelling); false when either does not exist.
bool SameExistingFile(const QString& a, const QString& b);

}  // namespace arvel

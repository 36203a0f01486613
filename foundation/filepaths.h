#pragma once

#include <QString>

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

}  // namespace arvel

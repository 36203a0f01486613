#pragma once

#include <QString>

namespace arvel::db {

// Compacts folder/arveldb.adb in place, with the connection closed.
//
// The file is copied compactly into folder/temp.adb (a leftover temp.adb is
// deleted first), the copy is checked, and it replaces the source by one
// rename, so that at every moment one complete database file exists: a crash
// at any point leaves either the old file or the new one. Every failure is
// silent and leaves the source untouched. Returns true when the file was
// replaced by its compacted copy.
bool CompactDatabaseFile(const QString& folder);

}  // namespace arvel::db

#pragma once

#include <QString>

namespace arvel::db {

enum class CompactResult {
    Compacted,         // replaced by its compacted copy
    NothingToReclaim,  // no free pages: left as it is, no copy made or checked
    Damaged,           // fails SQLite's integrity check: left as it is
    Failed,            // not compacted for another reason (missing or not the program's
                       // database, in use, disk full): left as it is
};

// Compacts folder/arveldb.adb in place, with the connection closed.
//
// A file without free pages has nothing to give back and is left alone.
// Otherwise the file is copied compactly into folder/temp.adb (a leftover
// temp.adb is deleted first), the copy is checked, and it replaces the source
// by one rename, so that at every moment one complete database file exists: a
// crash at any point leaves either the old file or the new one. When the copy
// cannot be made or fails its check, the source itself is checked, to tell a
// damaged database from a passing failure. Every result but Compacted leaves
// the source untouched; nothing is reported here.
CompactResult CompactDatabaseFile(const QString& folder);

}  // namespace arvel::db

#pragma once

#include <QString>

namespace arvel::db {

enum class CompactResult {
    Compacted,         // replaced by its compacted copy
    NothingToReclaim,  // less than a quarter of the file free: left as it is, no copy made
    Damaged,           // fails SQLite's integrity check: left as it is
    Failed,            // not compacted for another reason (missing or not the program's
                       // database, in use, disk full): left as it is
};

// Compacts folder/arveldb.adb in place, with the connection closed.
//
// A file with less than a quarter of its pages free is left alone (a look at
// its header: no wait). Otherwise the file is copied compactly into
// folder/temp.adb (a leftover temp.adb is deleted first), the copy is checked
// (IsWholeDatabaseFile, the same schema and the same last row of every table
// as the source), synced to the disk, and it replaces the source by one
// rename, so that at every moment one complete database file exists: a kill
// or a power cut at any point leaves either the old file or the new one. When
// the copy cannot be made or fails its check, the source itself is checked,
// to tell a damaged database from a passing failure. Every result but
// Compacted leaves the source untouched; nothing is reported here.
CompactResult CompactDatabaseFile(const QString& folder);

// Whether a file of pageCount pages, freePages of them free, is compacted at
// start: from a quarter of the file free on.
bool WorthCompacting(qint64 freePages, qint64 pageCount);

// Whether path holds an SQLite database file of exactly the size its header
// states (page size times page count, a count the header vouches for): what
// a copy cut short or a file of another kind fails. Reads 100 bytes.
bool IsWholeDatabaseFile(const QString& path);

}  // namespace arvel::db

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What SQLite left beside a database file after an interrupted write (a
// rollback journal "-journal", or a write-ahead log "-wal" of older builds)
// is replayed into whatever file then has the database's name. Put a backup
// in place after a crash, and the old journal's pages would be written into
// it. The guard stands between SQLite and those files: a side file is
// replayed only when it can belong to the file beside it; otherwise the open
// fails with the file and the side file left exactly as they are.
namespace arvel::db {

// Makes every SQLite connection of the process go through the guard (SQLite's
// default file layer, wrapped). Idempotent. Does nothing when the program is
// built without the SQLite library the driver uses.
void InstallJournalGuard();

// Reads `size` bytes of the database file at `offset` (fewer at its end).
using DatabaseReader = std::function<QByteArray(qint64 offset, int size)>;

// Whether the rollback journal `journal` (its whole content) may be played
// back into the database file of `databaseSize` bytes read by `read`:
//   - a journal without a valid header or first record changes nothing when
//     played back (SQLite stops there): it may;
//   - a journal holding the file's first page belongs when that page's change
//     counter is the file's present one or the one before it (the write had
//     begun to reach the file) and the file's own number (user_version) is
//     the same;
//   - a journal without the first page belongs only when playing it back
//     would change nothing: the file has the size the journal starts from and
//     every page the journal holds is the file's present page (the write had
//     not reached the file; the program's connections never write a page
//     before the first page is in the journal);
// anything else is another file's journal.
bool JournalBelongs(const QByteArray& journal, qint64 databaseSize, const DatabaseReader& read);

// The side file the guard last refused in this thread, empty when none; the
// open that failed names it.
QString LastRefusedSideFile();
void ClearRefusedSideFile();

}  // namespace arvel::db

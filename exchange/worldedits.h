#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The rows the world data import made that the user has changed or deleted
// since: found by comparing each row with the values WorldRows keeps as
// written (exchange/worldrows.h), so a change by any window or tool counts.
// Such a row is the user's: later imports leave it alone. The World data
// window lists them and puts one back to what the import wrote.
namespace arvel::exchange {

enum class WorldRowState {
    Written = 0,  // holds what the import wrote (or what it wrote is not known)
    Edited = 1,   // changed since
    Deleted = 2,  // deleted since
};

// One SELECT over WorldRows giving Kind, Source, Code, the WorldRowState as
// a number, and whether Written is Null, for every bookkept row.
QString WorldRowStatesSql();

struct WorldEdit
{
    QString kind;    // kAirportKind, kNavaidKind, kBeaconKind or kRunwayKind
    QString source;  // the data row's id
    bool deleted = false;
    QString id;      // the point's or beacon's ID; a runway's airport ID
    QString name;    // the name; a runway's designator
};

// The rows changed or deleted by the user, by kind and ID. Throws db::SqlError.
QList<WorldEdit> ListWorldEdits(const QSqlDatabase& db);

// Puts row (`kind`, `source`) back to the values the import last wrote, in
// one transaction: a deleted row is made again (an airport with the runways
// deleted with it), a changed one rewritten. Declinations come from the table
// at `magDecTable` unless typed by hand; a point put back at another position
// makes its routes not calculated, a beacon put back clears what was computed
// from it, a runway's new threshold or course its correction values. A row
// bookkept before the written values were kept is forgotten, so that the next
// import makes it again. False, with *error set (in the current language when
// it is the user's to act on), when it cannot be done; nothing then changes.
bool RestoreWorldRow(const QSqlDatabase& db, const QString& kind, const QString& source, const QString& magDecTable,
                     QString* error);

}  // namespace arvel::exchange

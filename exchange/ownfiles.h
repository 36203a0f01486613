#pragma once

#include <QString>

#include <optional>

// The program's own files, which no output of the program may replace: a
// flight plan saved over the database would destroy every route.
namespace arvel::exchange {

enum class OwnFile
{
    Database,          // arveldb.adb and what SQLite and the compaction keep beside it
    Settings,          // arvel.ini
    Language,          // *.lng of the program folder
    Template,          // the report templates pp.fr3, pgo.fr3
    DeclinationTable,  // the simulator's magdec.bgl (FSPath of the settings) and its .org backup
    WorldData,         // the files of the world data folders (ourairports/, wmm/)
    Program,           // the running executable
    Input,             // a file the running command reads (AddOwnInput)
};

// Which own file `target` is: the same file under any spelling, case or link,
// existing or about to be made. nullopt when it is none of them. A writer
// whose purpose is the declination table passes `allowDeclinationTable`.
std::optional<OwnFile> OwnFileOf(const QString& target, bool allowDeclinationTable = false);

// Counts `path` among the own files for the rest of the run: what a command
// reads besides the program's files (a --data folder's files are named by
// the folder: `folder` true).
void AddOwnInput(const QString& path, bool folder = false);

// The refusal of `target` in the user's words, naming what it is; empty when
// the target may be written.
QString OwnFileRefusal(const QString& target, bool allowDeclinationTable = false);

}  // namespace arvel::exchange

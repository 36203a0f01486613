#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which folder serves as the program folder. The program keeps its files
// beside its executable; an installed package's folder belongs to the system
// and is shared by every user, so there each user gets a folder of his own in
// his data directory, filled from the package's files.
namespace arvel {

enum class FolderSource {
    Given,  // named on the command line (arvel-tool --dir)
    Own,    // the executable's folder: the portable archive, a build, a Windows folder
    User,   // the user's data directory: an installed package, a folder that cannot be written
};

struct FolderChoice
{
    QString folder;  // ends with '/'
    FolderSource source;
};

// The rule as plain values: a given folder wins; the own folder serves when
// it is usable (OwnFolderUsable); otherwise the user's folder.
FolderChoice ChooseProgramFolder(const QString& given, const QString& ownFolder, bool ownFolderUsable,
                                 const QString& userFolder);

// A package puts this file beside its executables. Its folder is then never
// the program folder, even for someone who could write into it (root), so that
// no user's database ends up among the system's files.
inline const QString kInstalledMarker = QStringLiteral("arvel.installed");

// True when a file can be made in `folder` and it holds no kInstalledMarker.
bool OwnFolderUsable(const QString& folder);

// The user's program folder: "Arvel/" in the user's data directory
// (~/.local/share/Arvel/ on Linux, AppData/Roaming/Arvel/ on Windows).
QString UserProgramFolder();

// The files of the own folder that a user's folder receives: the language
// files (*.lng) and the report templates (pp.fr3, pgo.fr3), by name.
QStringList ShippedFileNames(const QString& ownFolder);

// The record of the shipped version each file of a user's folder last
// received (one "SHA-256 NAME" line a file): tells a file the user edited
// from one he never touched.
inline const QString kShippedRecordFile = QStringLiteral("shipped.sha256");

struct FolderUpdate
{
    QStringList copied;   // written: absent before, or not edited by the user since the last copy
    QStringList offered;  // edited by the user and kept; the shipped version written beside it as NAME.new
};

// Creates `userFolder` (with its parents) when missing and brings the shipped
// files of `ownFolder` into it. A file the user has changed is never replaced:
// a shipped version he has not been given yet goes beside it as NAME.new,
// once per shipped version.
// On failure (a folder or file that cannot be written) returns nullopt and
// sets `error`; what was written before stays.
std::optional<FolderUpdate> UpdateUserFolder(const QString& ownFolder, const QString& userFolder, QString& error);

// The start-up step of both programs: chooses the folder, prepares a user's
// folder, makes it ProgramFolder(), and tells the user once about offered
// files. Returns nullopt after an error message when the user's folder cannot
// be made.
std::optional<FolderChoice> SelectProgramFolder(const QString& given = QString());

}  // namespace arvel

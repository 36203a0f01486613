#pragma once

#include "foundation/filepaths.h"

#include <QList>
#include <QString>

#include <utility>

namespace arvel {

// The six program-wide settings, kept in section SETUP of arvel.ini in the
// program folder. Folder values keep the Windows form they are stored in
// (trailing backslash); NativePath() turns them into file system paths.
struct Settings
{
    QString Language;            // bare file name of the language file; empty: built-in English
    QString FSPath;              // simulator folder, ending with a backslash
    QString PLNPath;             // folder of the flight plan dialogs, ending with a backslash
    QString NADataPath_Varnek;   // relative to FSPath
    QString NADataPath_Oskelo;   // relative to FSPath
    QString NADataPath_Trumava;  // relative to FSPath
    // The user goes on without the simulator (key NoSimulator=1): FSPath is
    // empty, declinations come from the table made from the World Magnetic
    // Model in the program folder, and the exports into the simulator's
    // folders say they need it.
    bool NoSimulator = false;
};

inline const QString kSettingsFileName = QStringLiteral("arvel.ini");
inline const QString kSetupSection = QStringLiteral("SETUP");
inline const QString kDefaultVarnekPath = QStringLiteral("Gauges\\Varnek_cfg\\");
inline const QString kDefaultOskeloPath = QStringLiteral("Gauges\\NVU_Calc_Dat\\");
inline const QString kDefaultTrumavaPath = QStringLiteral("Aircraft\\Trumava\\Utils\\RoutePlanner\\Data\\");

// The settings held for the whole run; empty until ReadSettings and ReadLanguageSetting.
Settings& CurrentSettings();

// Each operation opens the settings file in `folder` (the program folder by
// default), reads or writes, and closes it; every write reaches the file at once.
// The write operations return false when the file cannot be written (a full
// disk, a read-only folder) or exists but cannot be read; the file then stays
// as it was, and the program goes on with the values it holds. Lines of the
// file the program does not change are kept byte for byte (IniFile).
bool SettingsFileExists(const QString& folder = ProgramFolder());
bool WriteDefaultSettings(const QString& folder = ProgramFolder());
void ReadSettings(Settings& settings = CurrentSettings(), const QString& folder = ProgramFolder());
void ReadLanguageSetting(Settings& settings = CurrentSettings(), const QString& folder = ProgramFolder());
bool SaveSettings(const Settings& settings = CurrentSettings(), const QString& folder = ProgramFolder());
bool SaveLanguageSetting(const Settings& settings = CurrentSettings(), const QString& folder = ProgramFolder());

// Where the user left the windows: sizes and positions, splitters, column
// widths, the last folder of each file dialog. Kept in a section of its own
// (kWindowsSection) as plain "key=value" lines the windows write and read;
// the six settings above never mix with them. Reading a missing file or
// section gives none.
inline const QString kWindowsSection = QStringLiteral("WINDOWS");
QList<std::pair<QString, QString>> ReadWindowSettings(const QString& folder = ProgramFolder());
QString ReadWindowSetting(const QString& key, const QString& folder = ProgramFolder());
// Writes the keys in one go (unchanged values are not written again); false
// when the file cannot be written, as SaveSettings.
bool SaveWindowSettings(const QList<std::pair<QString, QString>>& values, const QString& folder = ProgramFolder());

// The folder a file dialog opens in: the one its last chosen file was in
// (key "Folder.<dialog>", stored in the settings' Windows form), or
// `fallback` when none is kept or it no longer exists. RememberFolder takes
// a chosen file's path (or a folder's, with isFolder).
QString RememberedFolder(const QString& dialog, const QString& fallback, const QString& folder = ProgramFolder());
bool RememberFolder(const QString& dialog, const QString& chosenPath, bool isFolder = false,
                    const QString& folder = ProgramFolder());


// Empty becomes the default; a trailing backslash is ensured.
QString AdjustDataFolder(const QString& value, const QString& defaultValue);

}  // namespace arvel

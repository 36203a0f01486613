#pragma once

#include "foundation/filepaths.h"

#include <QString>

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

// Empty becomes the default; a trailing backslash is ensured.
QString AdjustDataFolder(const QString& value, const QString& defaultValue);

}  // namespace arvel

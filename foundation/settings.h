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

// Window layout values (splitter sizes, panes shown) in section LAYOUT of
// arvel.ini: read with a default, written at once; false when not written.
QString ReadLayoutSetting(const QString& key, const QString& defaultValue = {}, const QString& folder = ProgramFolder());
bool SaveLayoutSetting(const QString& key, const QString& value, const QString& folder = ProgramFolder());

// Empty becomes the default; a trailing backslash is ensured.
QString AdjustDataFolder(const QString& value, const QString& defaultValue);

}  // namespace arvel

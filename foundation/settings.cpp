#include "foundation/settings.h"

#include "foundation/inifile.h"

#include <QFileInfo>

namespace arvel {
namespace {

QString SettingsPath(const QString& folder)
{
    return WithTrailingSlash(folder) + kSettingsFileName;
}

}  // namespace

Settings& CurrentSettings()
{
    static Settings settings;
    return settings;
}

QString AdjustDataFolder(const QString& value, const QString& defaultValue)
{
    QString v = value.isEmpty() ? defaultValue : value;
    if (!v.endsWith(u'\\'))
        v += u'\\';
    return v;
}

bool SettingsFileExists(const QString& folder)
{
    return QFileInfo(SettingsPath(folder)).isFile();
}

bool WriteDefaultSettings(const QString& folder)
{
    IniFile ini = IniFile::load(SettingsPath(folder));
    ini.writeString(kSetupSection, QStringLiteral("Language"), QString());
    ini.writeString(kSetupSection, QStringLiteral("FSPath"), QString());
    ini.writeString(kSetupSection, QStringLiteral("PLNPath"), QString());
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Varnek"), kDefaultVarnekPath);
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Oskelo"), kDefaultOskeloPath);
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Trumava"), kDefaultTrumavaPath);
    return ini.save(SettingsPath(folder));
}

void ReadSettings(Settings& s, const QString& folder)
{
    const IniFile ini = IniFile::load(SettingsPath(folder));
    s.FSPath = ini.readString(kSetupSection, QStringLiteral("FSPath"));
    s.PLNPath = ini.readString(kSetupSection, QStringLiteral("PLNPath"));
    s.NADataPath_Varnek = AdjustDataFolder(
        ini.readString(kSetupSection, QStringLiteral("NADataPath_Varnek"), kDefaultVarnekPath),
        kDefaultVarnekPath);
    s.NADataPath_Oskelo = AdjustDataFolder(
        ini.readString(kSetupSection, QStringLiteral("NADataPath_Oskelo"), kDefaultOskeloPath),
        kDefaultOskeloPath);
    s.NADataPath_Trumava = AdjustDataFolder(
        ini.readString(kSetupSection, QStringLiteral("NADataPath_Trumava"), kDefaultTrumavaPath),
        kDefaultTrumavaPath);
}

void ReadLanguageSetting(Settings& s, const QString& folder)
{
    s.Language = IniReadString(SettingsPath(folder), kSetupSection, QStringLiteral("Language"));
}

bool SaveSettings(const Settings& s, const QString& folder)
{
    IniFile ini = IniFile::load(SettingsPath(folder));
    ini.writeString(kSetupSection, QStringLiteral("FSPath"), s.FSPath);
    ini.writeString(kSetupSection, QStringLiteral("PLNPath"), s.PLNPath);
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Varnek"), s.NADataPath_Varnek);
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Oskelo"), s.NADataPath_Oskelo);
    ini.writeString(kSetupSection, QStringLiteral("NADataPath_Trumava"), s.NADataPath_Trumava);
    return ini.save(SettingsPath(folder));
}

bool SaveLanguageSetting(const Settings& s, const QString& folder)
{
    return IniWriteString(SettingsPath(folder), kSetupSection, QStringLiteral("Language"), s.Language);
}

}  // namespace arvel

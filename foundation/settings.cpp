/*
 * Keeps the program's settings, the window layout and the last folder of each dialog in one INI
 * file. The read functions load the file anew at each call, while the write functions all go
 * through UpdateSettingsFile, which loads, changes and saves in one step, so keys outside the set
 * being written keep their values. CurrentSettings holds the copy shared by the whole program.
 * ReadSettings and ReadLanguageSetting fill different fields of it, so both must run before it is
 * complete; SaveSettings likewise leaves Language to SaveLanguageSetting.
 */
#include "foundation/settings.h"

#include "foundation/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace arvel {
namespace {

QString SettingsPath(const QString& folder)
{
    return WithTrailingSlash(folder) + kSettingsFileName;
}

// Reads the file, lets `write` change it and saves it when anything changed:
// values the file already holds are not written again. A file that exists but
// cannot be read is not replaced, nor is one whose new text cannot be written
// in full.
template <class Write>
bool UpdateSettingsFile(const QString& folder, Write write)
{
    const QString path = SettingsPath(folder);
    std::optional<IniFile> ini = IniFile::loadForUpdate(path);
    if (!ini)
        return false;
    write(*ini);
    // With nothing changed the save is skipped and the result is still true, so false means that
    // the load or the save failed.
    return !ini->isModified() || ini->save(path);
}

}  // namespace

Settings& CurrentSettings()
{
    // Built at the first call; callers get a reference, so a change made through it is seen by all
    // later readers.
    static Settings settings;
    return settings;
}

QString AdjustDataFolder(const QString& value, const QString& defaultValue)
{
    // `Gauges\X` becomes `Gauges\X\`, and a value that already ends with a backslash stays as it
    // is.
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
    // Run on an existing file, this puts the six keys back to their defaults, the first three to
    // empty. NoSimulator is not among them, so a value already there remains.
    return UpdateSettingsFile(folder, [](IniFile& ini) {
        ini.writeString(kSetupSection, QStringLiteral("Language"), QString());
        ini.writeString(kSetupSection, QStringLiteral("FSPath"), QString());
        ini.writeString(kSetupSection, QStringLiteral("PLNPath"), QString());
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Varnek"), kDefaultVarnekPath);
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Oskelo"), kDefaultOskeloPath);
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Trumava"), kDefaultTrumavaPath);
    });
}

void ReadSettings(Settings& s, const QString& folder)
{
    const IniFile ini = IniFile::load(SettingsPath(folder));
    s.FSPath = ini.readString(kSetupSection, QStringLiteral("FSPath"));
    s.PLNPath = ini.readString(kSetupSection, QStringLiteral("PLNPath"));
    // Exactly `1` turns it on; a missing key, `0` or another text such as `true` reads as false.
    s.NoSimulator = ini.readString(kSetupSection, QStringLiteral("NoSimulator")) == QLatin1String("1");
    // The default is passed twice for two cases: readString uses it when the key is missing,
    // AdjustDataFolder when the key is there with an empty value.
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
    return UpdateSettingsFile(folder, [&s](IniFile& ini) {
        ini.writeString(kSetupSection, QStringLiteral("FSPath"), s.FSPath);
        ini.writeString(kSetupSection, QStringLiteral("PLNPath"), s.PLNPath);
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Varnek"), s.NADataPath_Varnek);
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Oskelo"), s.NADataPath_Oskelo);
        ini.writeString(kSetupSection, QStringLiteral("NADataPath_Trumava"), s.NADataPath_Trumava);
        // Written only once it has been chosen: a file without it keeps its lines.
        if (s.NoSimulator || !ini.readString(kSetupSection, QStringLiteral("NoSimulator")).isEmpty())
            ini.writeString(kSetupSection, QStringLiteral("NoSimulator"), s.NoSimulator ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

bool SaveLanguageSetting(const Settings& s, const QString& folder)
{
    return UpdateSettingsFile(folder, [&s](IniFile& ini) {
        ini.writeString(kSetupSection, QStringLiteral("Language"), s.Language);
    });
}

QList<std::pair<QString, QString>> ReadWindowSettings(const QString& folder)
{
    return IniFile::load(SettingsPath(folder)).entries(kWindowsSection);
}

QString ReadWindowSetting(const QString& key, const QString& folder)
{
    return IniFile::load(SettingsPath(folder)).readString(kWindowsSection, key);
}

bool SaveWindowSettings(const QList<std::pair<QString, QString>>& values, const QString& folder)
{
    return UpdateSettingsFile(folder, [&](IniFile& ini) {
        for (const auto& [key, value] : values)
            ini.writeString(kWindowsSection, key, value);
    });
}

namespace {

// The prefix keeps dialog folders apart from the other keys of the windows section: `Open` gives
// `Folder.Open`.
QString FolderKey(const QString& dialog)
{
    return QStringLiteral("Folder.") + dialog;
}

}  // namespace

QString RememberedFolder(const QString& dialog, const QString& fallback, const QString& folder)
{
    const QString stored = ReadWindowSetting(FolderKey(dialog), folder);
    if (stored.isEmpty())
        return fallback;
    // The folder is checked on disk at each call. One that is gone for now, such as on an
    // unplugged drive, gives the fallback, but its entry stays in the file and works again once
    // the folder is back.
    const QString path = FindExistingPath(NativePath(stored));
    return QFileInfo(path).isDir() ? QDir::cleanPath(path) : fallback;
}

bool RememberFolder(const QString& dialog, const QString& chosenPath, bool isFolder, const QString& folder)
{
    // File dialogs return an empty path when cancelled; the folder stored before is then kept.
    if (chosenPath.isEmpty())
        return false;
    const QFileInfo chosen(chosenPath);
    // Stored as the other folders of the file are: Windows separators and one
    // trailing backslash.
    QString stored = QDir::toNativeSeparators(isFolder ? chosen.absoluteFilePath() : chosen.absolutePath());
    stored.replace(u'/', u'\\');
    if (!stored.endsWith(u'\\'))
        stored += u'\\';
    return SaveWindowSettings({{FolderKey(dialog), stored}}, folder);
}


}  // namespace arvel

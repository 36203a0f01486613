/*
 * Looks up interface texts in the language file chosen in the settings: GetPhrase finds that file
 * through LanguageFilePath and gives the caller's default text when no file is found.
 */
#include "foundation/phrases.h"

#include "foundation/filepaths.h"
#include "foundation/inifile.h"
#include "foundation/settings.h"

#include <QFileInfo>

namespace arvel {

QString LanguageFilePath(const QString& language, const QString& folder)
{
    const QString name = language.trimmed();
    // The colon also rules out drive-qualified names such as `C:x.lng`, which contain no slash.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u':')
        || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString path = FindExistingPath(WithTrailingSlash(folder) + name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString GetPhrase(const QString& section, const QString& key, const QString& defaultText)
{
    const QString path = LanguageFilePath(CurrentSettings().Language, ProgramFolder());
    if (path.isEmpty())
        return defaultText;
    return IniReadString(path, section, key, defaultText);
}

}  // namespace arvel

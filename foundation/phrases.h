#pragma once

#include <QString>

namespace arvel {

// Path of the language file named by `language` in `folder`, or an empty
// string when there is none to read: an empty name, a name with a folder part
// (never followed outside the program folder), or no such file. On a
// case-sensitive file system the file is found whatever the case of its name.
QString LanguageFilePath(const QString& language, const QString& folder);

// The text of `key` in `section` of the current language file (the setting
// Language, in the program folder), or `defaultText`. The file is read anew at
// every call, so a changed language shows at once. A key present with an
// empty value gives the empty text.
QString GetPhrase(const QString& section, const QString& key, const QString& defaultText);

}  // namespace arvel

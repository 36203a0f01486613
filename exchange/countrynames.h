#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Country names in the interface language, from Debian's iso-codes package
// (ISO 3166-1 with its translations): the world data names countries in
// English only. Read from the program folder's data/iso-codes/ (where the
// build copies iso_3166-1.json and LANG/iso_3166-1.mo), else from where the
// package installs them.
namespace arvel::exchange {

// Names by ISO 3166-1 alpha-2 code (upper case) in `language` (a gettext
// language code such as "ru"): the translated common name where the standard
// has one ("Bolivia"), else the translated name. Empty when the files are not
// found or the language has no catalogue; codes without a translation are
// left out.
QHash<QString, QString> TranslatedCountryNames(const QString& language, const QString& dataFolder);

// The messages of a gettext catalogue (.mo, either byte order): msgid ->
// msgstr, without the header entry and plural forms. Empty for bytes that are
// no catalogue.
QHash<QString, QString> ReadGettextCatalogue(const QByteArray& bytes);

}  // namespace arvel::exchange

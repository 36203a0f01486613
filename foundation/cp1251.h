#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1251, the code page of Cyrillic language files made on Windows.
// Implemented here because Qt's own converters only know it when Qt was built
// with ICU, which the Windows builds are not.
namespace arvel {

// Byte 0x98, which the code page leaves unassigned, decodes to U+FFFD.
QString DecodeCp1251(const QByteArray& bytes);

// No value when the text holds a character the code page has no byte for:
// the caller chooses another encoding rather than lose the character.
std::optional<QByteArray> EncodeCp1251(const QString& text);
// Appends `text` encoded to `out`; false, with `out` holding an unspecified
// part of it, when a character has no byte.
bool AppendCp1251(QByteArray& out, QStringView text);

}  // namespace arvel

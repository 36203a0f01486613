#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251, the code page of Cyrillic language files made on Windows.
// Implemented here because Qt's own converters only know it when Qt was built
// with ICU, which the Windows builds are not.
namespace arvel {

QString DecodeCp1251(const QByteArray& bytes);

// Characters with no Windows-1251 byte become '?'.
QByteArray EncodeCp1251(const QString& text);

}  // namespace arvel

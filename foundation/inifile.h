#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

namespace arvel {

// A Windows-style INI document (settings, language files, flight plans).
//
// Reading follows the private-profile rules the files were made for:
// - section and key names match without regard to case, surrounding blanks ignored;
// - a value is trimmed, then loses one pair of enclosing double quotes;
// - at most kMaxValueLength characters of a value are returned;
// - the first of two equal keys in a section wins; lines that are neither a
//   section header nor "key=value" (and lines starting with ';') are ignored.
// Writing changes only the line of the key it writes: a changed key is rewritten
// in place, a new key goes after the last entry of its section, a new section at
// the end of the document. Every other line is kept as it was. Lines are written
// with CR LF.
//
// Files are UTF-8 (with or without BOM) or, when the bytes are not valid UTF-8,
// Windows-1251; a saved document keeps the encoding it was read in.
class IniFile
{
public:
    static constexpr int kMaxValueLength = 2047;

    enum class Encoding { Utf8, Utf8Bom, Cp1251 };

    IniFile() = default;

    // A missing or unreadable file gives an empty document.
    static IniFile load(const QString& path);
    static IniFile fromBytes(const QByteArray& bytes);

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Falls back to the default when the value is missing or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    // Every entry of the first section of that name, in file order, as
    // (key as spelt, value read as readString reads it); empty when the
    // section is missing.
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);

    QByteArray toBytes() const;
    // Writes the whole document; false when the file cannot be written.
    bool save(const QString& path) const;

    Encoding encoding() const { return m_encoding; }
    const QStringList& lines() const { return m_lines; }

private:
    struct Span { int header = -1; int end = 0; };  // header line, one past the section's last line
    Span findSection(const QString& section) const;
    int findKey(const Span& span, const QString& key) const;

    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
};

// One read or one write of a file, opened and closed within the call.
QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue = {});
bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value);

}  // namespace arvel

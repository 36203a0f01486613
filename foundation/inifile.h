#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
// Encodings. A file is UTF-8 when it starts with a UTF-8 BOM, or when at
// least as many of its non-ASCII lines are valid UTF-8 as are not (a UTF-8
// file with a few stray bytes, whose invalid lines are read as Windows-1251).
// Any other file is Windows-1251 and read so throughout: its few lines that
// are valid UTF-8 are so by chance.
// Saving writes every line the program did not change back byte for byte and
// each line it wrote in the file's encoding. A written line that Windows-1251
// cannot hold makes a Windows-1251 file UTF-8, and so does a write that would
// tip the vote of the saved file: its lines read as Windows-1251 are then
// written anew in UTF-8 with the same text, so the file is in one encoding
// again and every character survives. No character is ever written as '?'.
class IniFile
{
public:
    static constexpr int kMaxValueLength = 2047;

    enum class Encoding { Utf8, Utf8Bom, Cp1251 };

    IniFile() = default;

    // A missing or unreadable file gives an empty document.
    static IniFile load(const QString& path);
    // For reading, changing and saving a file: a missing file gives an empty
    // document; a file that exists but cannot be read gives none, since saving
    // over it would lose every key the program does not write.
    static std::optional<IniFile> loadForUpdate(const QString& path);
    static IniFile fromBytes(const QByteArray& bytes);

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Falls back to the default when the value is missing or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;

    // Writing the value a key already reads as leaves its line as it is.
    void writeString(const QString& section, const QString& key, const QString& value);
    // True once a write changed the document.
    bool isModified() const { return m_modified; }

    QByteArray toBytes() const;
    // Writes the whole document beside `path` and renames it over the file.
    // Every write and the flush are checked first: on any failure (a full disk,
    // a read-only folder) the old file stays as it was and the result is false.
    bool save(const QString& path) const;

    Encoding encoding() const { return m_encoding; }
    QStringList lines() const;

private:
    struct Line
    {
        QString text;
        QByteArray bytes;      // as read, without the line break
        bool written = false;  // set by the program: encoded anew on saving
        bool utf8 = true;      // read as UTF-8 (or ASCII), not as Windows-1251
    };
    struct Span { int header = -1; int end = 0; };  // header line, one past the section's last line
    Span findSection(const QString& section) const;
    int findKey(const Span& span, const QString& key) const;
    void putLine(int index, const QString& text, bool replace);
    void becomeUtf8();
    QByteArray savedBytes(const Line& line) const;

    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_modified = false;
};

// One read or one write of a file, opened and closed within the call.
QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue = {});
// False, with the file left as it was, when it exists but cannot be read (its
// other keys would be lost) or cannot be written.
bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value);

}  // namespace arvel

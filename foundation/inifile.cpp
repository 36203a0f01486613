#include "foundation/inifile.h"

#include "foundation/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace arvel {
namespace {

// Section name of a header line, or a null string when the line is no header.
QString HeaderName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(u';');
}

// Key of an entry line, or a null string when the line holds no entry.
QString EntryKey(const QString& line)
{
    if (IsComment(line))
        return {};
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return {};
    const QString key = line.left(eq).trimmed();
    return key.isEmpty() ? QString() : key;
}

QString EntryValue(const QString& line)
{
    QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v.left(IniFile::kMaxValueLength);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only converts when its result is taken.
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// Valid UTF-8 in a line of Windows-1251 text is rare but happens (Ukrainian
// "Ні" is CD B3), so the lines vote: a file is UTF-8 when at least as many of
// its non-ASCII lines are valid UTF-8 as are not.
IniFile::Encoding Detect(const QList<QByteArray>& lines, bool bom)
{
    if (bom)
        return IniFile::Encoding::Utf8Bom;
    int valid = 0;
    int invalid = 0;
    for (const QByteArray& b : lines) {
        if (!IsAscii(b))
            ++(IsUtf8(b) ? valid : invalid);
    }
    return valid >= invalid ? IniFile::Encoding::Utf8 : IniFile::Encoding::Cp1251;
}

}  // namespace

IniFile IniFile::fromBytes(const QByteArray& raw)
{
    IniFile ini;
    QByteArray bytes = raw;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QList<QByteArray> raws = bytes.split('\n');
    // A final line break does not start another line.
    if (!raws.isEmpty() && raws.last().isEmpty())
        raws.removeLast();

    ini.m_encoding = Detect(raws, bom);

    ini.m_lines.reserve(raws.size());
    for (QByteArray& b : raws) {
        Line line;
        line.utf8 = IsAscii(b) || (ini.m_encoding != Encoding::Cp1251 && IsUtf8(b));
        line.text = line.utf8 ? QString::fromUtf8(b) : DecodeCp1251(b);
        line.bytes = std::move(b);
        ini.m_lines << std::move(line);
    }
    return ini;
}

IniFile IniFile::load(const QString& path)
{
    return loadForUpdate(path).value_or(IniFile());
}

std::optional<IniFile> IniFile::loadForUpdate(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return IniFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return fromBytes(bytes);
}

QStringList IniFile::lines() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (const Line& l : m_lines)
        out << l.text;
    return out;
}

IniFile::Span IniFile::findSection(const QString& section) const
{
    Span span;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = HeaderName(m_lines[i].text);
        if (name.isNull())
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(name, section.trimmed()))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = int(m_lines.size());
    return span;
}

int IniFile::findKey(const Span& span, const QString& key) const
{
    if (span.header < 0)
        return -1;
    const QString wanted = key.trimmed();
    for (int i = span.header + 1; i < span.end; ++i) {
        const QString k = EntryKey(m_lines[i].text);
        if (!k.isNull() && SameName(k, wanted))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const int line = findKey(findSection(section), key);
    return line < 0 ? defaultValue : EntryValue(m_lines[line].text);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int line = findKey(findSection(section), key);
    if (line < 0)
        return defaultValue;
    bool ok = false;
    const int v = EntryValue(m_lines[line].text).toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(findSection(section), key) >= 0;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section).header >= 0;
}

void IniFile::putLine(int index, const QString& text, bool replace)
{
    Line line{text, {}, true, true};
    if (replace)
        m_lines[index] = std::move(line);
    else
        m_lines.insert(index, std::move(line));
    m_modified = true;
    if (m_encoding == Encoding::Cp1251 && !EncodeCp1251(text)) {
        becomeUtf8();
        return;
    }
    // A written or replaced line can tip the vote of the saved file, which
    // would then read its other lines in the other encoding.
    QList<QByteArray> saved;
    saved.reserve(m_lines.size());
    for (const Line& l : m_lines)
        saved << savedBytes(l);
    if (Detect(saved, m_encoding == Encoding::Utf8Bom) != m_encoding)
        becomeUtf8();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const Span span = findSection(section);
    const int line = findKey(span, key);
    if (line >= 0 && EntryValue(m_lines[line].text) == value)
        return;
    if (span.header < 0) {
        putLine(int(m_lines.size()), QLatin1Char('[') + section + QLatin1Char(']'), false);
        putLine(int(m_lines.size()), key + u'=' + value, false);
    } else if (line >= 0) {
        // Keep the spelling the file already uses for the key.
        putLine(line, EntryKey(m_lines[line].text) + u'=' + value, true);
    } else {
        int last = span.header;
        for (int i = span.header + 1; i < span.end; ++i) {
            if (!m_lines[i].text.trimmed().isEmpty())
                last = i;
        }
        putLine(last + 1, key + u'=' + value, false);
    }
}

void IniFile::becomeUtf8()
{
    if (m_encoding != Encoding::Utf8Bom)
        m_encoding = Encoding::Utf8;
    // Lines read as Windows-1251 are written anew in UTF-8 with the same text.
    for (Line& l : m_lines) {
        if (!l.utf8)
            l.written = true;
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    if (m_encoding == Encoding::Utf8Bom)
        out = "\xEF\xBB\xBF";
    for (const Line& l : m_lines)
        out += savedBytes(l) + "\r\n";
    return out;
}

QByteArray IniFile::savedBytes(const Line& line) const
{
    if (!line.written)
        return line.bytes;
    if (m_encoding == Encoding::Cp1251)
        return EncodeCp1251(line.text).value();  // putLine made the document UTF-8 otherwise
    return line.text.toUtf8();
}

bool IniFile::save(const QString& path) const
{
    // Written beside the target and renamed over it, so that a failed write
    // never leaves half a settings file. QSaveFile alone would still rename
    // after a write that failed in its buffer (a full disk shows only at the
    // flush), so both are checked here; leaving without commit() discards the
    // new file and keeps the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}

QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    return IniFile::load(path).readString(section, key, defaultValue);
}

bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value)
{
    std::optional<IniFile> ini = IniFile::loadForUpdate(path);
    if (!ini)
        return false;
    ini->writeString(section, key, value);
    return !ini->isModified() || ini->save(path);
}

}  // namespace arvel

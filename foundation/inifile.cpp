#include "foundation/inifile.h"

#include "foundation/cp1251.h"

#include <QFile>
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

}  // namespace

IniFile IniFile::fromBytes(const QByteArray& raw)
{
    IniFile ini;
    QByteArray bytes = raw;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.m_encoding = Encoding::Utf8Bom;
        bytes.remove(0, 3);
        text = QString::fromUtf8(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            ini.m_encoding = Encoding::Cp1251;
            text = DecodeCp1251(bytes);
        }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    ini.m_lines = text.split(u'\n');
    // A final line break does not start another line.
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

IniFile IniFile::load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

IniFile::Span IniFile::findSection(const QString& section) const
{
    Span span;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = HeaderName(m_lines[i]);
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
        const QString k = EntryKey(m_lines[i]);
        if (!k.isNull() && SameName(k, wanted))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const int line = findKey(findSection(section), key);
    return line < 0 ? defaultValue : EntryValue(m_lines[line]);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int line = findKey(findSection(section), key);
    if (line < 0)
        return defaultValue;
    bool ok = false;
    const int v = EntryValue(m_lines[line]).toInt(&ok);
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

QList<std::pair<QString, QString>> IniFile::entries(const QString& section) const
{
    QList<std::pair<QString, QString>> out;
    const Span span = findSection(section);
    if (span.header < 0)
        return out;
    for (int i = span.header + 1; i < span.end; ++i) {
        const QString k = EntryKey(m_lines[i]);
        if (!k.isNull())
            out.append({k, EntryValue(m_lines[i])});
    }
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const Span span = findSection(section);
    if (span.header < 0) {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << key + u'=' + value;
        return;
    }
    const int line = findKey(span, key);
    if (line >= 0) {
        // Keep the spelling the file already uses for the key.
        m_lines[line] = EntryKey(m_lines[line]) + u'=' + value;
        return;
    }
    int last = span.header;
    for (int i = span.header + 1; i < span.end; ++i) {
        if (!m_lines[i].trimmed().isEmpty())
            last = i;
    }
    m_lines.insert(last + 1, key + u'=' + value);
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const QString& l : m_lines)
        text += l + QStringLiteral("\r\n");
    switch (m_encoding) {
    case Encoding::Cp1251:
        return EncodeCp1251(text);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

bool IniFile::save(const QString& path) const
{
    // Written beside the target and renamed over it, so that a failed write
    // never leaves half a settings file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toBytes());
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
    IniFile ini = IniFile::load(path);
    ini.writeString(section, key, value);
    return ini.save(path);
}

}  // namespace arvel

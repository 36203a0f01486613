#include "exchange/csvtable.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace arvel::exchange {
namespace {

enum class Record { Read, End, OpenQuote };

// The fields of one record: views into the file's bytes, or into `owned` for
// a quoted field with doubled quotes (the only field that needs a copy).
struct Fields
{
    QList<QByteArrayView> views;
    QList<QByteArray> owned;

    void clear()
    {
        views.clear();
        owned.clear();
    }
    qsizetype size() const { return views.size(); }
};

// One field that is not a single quoted run: a quoted part up to its closing
// quote, else up to a comma or a line end. Text after a closing quote (which a
// well-formed file never has) joins the field, as it always did. Leaves `pos`
// at the field's end, or -1 when a quote is left open.
void ReadField(const char* bytes, qsizetype size, qsizetype& pos, qsizetype& line, Fields& fields)
{
    qsizetype from = pos;
    bool copy = false;  // the field's bytes are not one run of the file
    QByteArray built;
    while (pos < size) {
        const char c = bytes[pos];
        if (c == '"') {
            if (!copy && pos > from)
                built = QByteArray(bytes + from, pos - from);
            else if (!copy)
                built.clear();
            copy = true;
            ++pos;
            for (;;) {
                if (pos >= size) {
                    pos = -1;
                    return;
                }
                const char q = bytes[pos];
                if (q == '"') {
                    if (pos + 1 < size && bytes[pos + 1] == '"') {
                        built += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (q == '\n')
                    ++line;
                built += q;
                ++pos;
            }
            from = pos;
            continue;
        }
        if (c == ',' || c == '\n' || c == '\r')
            break;
        if (copy)
            built += c;
        ++pos;
    }
    if (copy) {
        fields.owned.append(built);
        fields.views.append(QByteArrayView(fields.owned.last()));
    } else {
        fields.views.append(QByteArrayView(bytes + from, pos - from));
    }
}

// Reads the record starting at `pos` into `fields` and moves `pos` past its
// line end; `line` counts the line ends passed (quoted ones too). Fields stay
// bytes until a row is known to be kept.
Record NextRecord(const QByteArray& data, qsizetype& pos, qsizetype& line, Fields& fields)
{
    fields.clear();
    const qsizetype size = data.size();
    if (pos >= size)
        return Record::End;
    const char* const bytes = data.constData();
    for (;;) {
        // Most fields of a quoting file are one quoted run: the bytes between
        // the quotes are the field, no copy needed.
        const char* close = pos < size && bytes[pos] == '"'
            ? static_cast<const char*>(std::memchr(bytes + pos + 1, '"', size_t(size - pos - 1)))
            : nullptr;
        const qsizetype after = close ? close - bytes + 1 : 0;
        if (close && (after == size || bytes[after] == ',' || bytes[after] == '\n' || bytes[after] == '\r')) {
            line += std::count(bytes + pos + 1, close, '\n');
            fields.views.append(QByteArrayView(bytes + pos + 1, close - bytes - pos - 1));
            pos = after;
        } else {
            ReadField(bytes, size, pos, line, fields);
        }
        if (pos < 0)
            return Record::OpenQuote;
        if (pos >= size)
            return Record::Read;  // the last line without a line end
        const char end = bytes[pos++];
        if (end == ',')
            continue;
        ++line;
        if (end == '\r' && pos < size && bytes[pos] == '\n')
            ++pos;
        return Record::Read;
    }
}

QStringList Decode(const Fields& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QByteArrayView f : fields.views)
        out << QString::fromUtf8(f);
    return out;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

// Fills a table of CsvForm::Bytes.
struct CsvBuilder
{
    CsvTable& table;
    const QByteArray& text;

    void begin(qsizetype width)
    {
        table.m_text = text;
        table.m_width = width;
    }
    void add(const Fields& fields)
    {
        const char* const base = text.constData();
        for (const QByteArrayView f : fields.views) {
            if (f.data() >= base && f.data() + f.size() <= base + text.size()) {
                table.m_fields.push_back({quint32(f.data() - base), quint32(f.size())});
            } else {
                table.m_fields.push_back({quint32(table.m_extra.size()) | CsvTable::kExtra, quint32(f.size())});
                table.m_extra.append(f);
            }
        }
    }
};

qsizetype CsvTable::column(const QString& name) const
{
    for (const auto& [known, index] : std::as_const(m_columns)) {
        if (known.constData() == name.constData() && known.size() == name.size())
            return index;
    }
    const qsizetype index = header.indexOf(name);
    if (m_columns.size() < 64)
        m_columns.append({name, index});
    return index;
}

QString CsvTable::value(qsizetype row, const QString& name) const
{
    return value(row, column(name));
}

QString CsvTable::value(qsizetype row, qsizetype c) const
{
    if (m_width > 0)
        return QString::fromUtf8(bytes(row, c));
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return {};
    return rows[row][c];
}

QByteArray CsvTable::bytes(qsizetype row, qsizetype c) const
{
    if (m_width == 0)
        return value(row, c).toUtf8();
    if (c < 0 || c >= m_width || row < 0 || row >= rowCount())
        return {};
    const Span s = m_fields[size_t(row * m_width + c)];
    if (s.start & kExtra)
        return QByteArray::fromRawData(m_extra.constData() + (s.start & ~kExtra), s.size);
    return QByteArray::fromRawData(m_text.constData() + s.start, s.size);
}

std::optional<CsvTable> ParseCsv(const QByteArray& utf8, const CsvFilter& filter, QString* error, CsvForm form)
{
    qsizetype pos = 0;
    qsizetype line = 0;
    // A byte order mark would become part of the first column's name.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        pos = 3;
    Fields fields;
    if (NextRecord(utf8, pos, line, fields) != Record::Read) {
        SetError(error, QStringLiteral("no header line"));
        return std::nullopt;
    }
    CsvTable table;
    table.header = Decode(fields);
    for (const QString& name : filter.required) {
        if (table.column(name) < 0) {
            SetError(error, QStringLiteral("no column %1").arg(name));
            return std::nullopt;
        }
    }
    // The values sought, as the file's bytes: a row is judged before any
    // of its fields is decoded.
    struct Key
    {
        qsizetype column;
        QSet<QByteArray> values;
    };
    QList<Key> keys;
    for (const CsvFilter::Condition& c : filter.conditions) {
        const qsizetype column = table.column(c.column);
        if (column < 0) {
            SetError(error, QStringLiteral("no column %1").arg(c.column));
            return std::nullopt;
        }
        Key key{column, c.utf8};
        for (const QString& v : c.values)
            key.values.insert(v.toUtf8());
        keys.append(std::move(key));
    }
    const auto kept = [&keys](const Fields& fields) {
        for (const Key& k : keys) {
            const QByteArrayView f = fields.views[k.column];
            if (!k.values.contains(QByteArray::fromRawData(f.data(), f.size())))
                return false;
        }
        return true;
    };
    const qsizetype width = table.header.size();
    CsvBuilder builder{table, utf8};
    const bool asBytes = form == CsvForm::Bytes && width > 0;
    if (asBytes)
        builder.begin(width);
    for (;;) {
        const qsizetype first = line + 1;
        const Record r = NextRecord(utf8, pos, line, fields);
        if (r == Record::End)
            break;
        if (r == Record::OpenQuote) {
            SetError(error, QStringLiteral("line %1: a quoted field is not closed").arg(first));
            return std::nullopt;
        }
        if (fields.size() == 1 && fields.views.first().isEmpty())
            continue;  // blank line
        // A row cut short (a file that ends early, a damaged line) would
        // otherwise read its missing fields as empty and its last field cut.
        if (fields.size() != width) {
            SetError(error, QStringLiteral("line %1 has %2 fields where the header has %3")
                                .arg(first)
                                .arg(fields.size())
                                .arg(width));
            return std::nullopt;
        }
        if (!kept(fields))
            continue;
        if (asBytes)
            builder.add(fields);
        else
            table.rows << Decode(fields);
    }
    return table;
}

std::optional<QByteArray> Gunzip(const QByteArray& gzip, QString* error)
{
    const auto magic = [](const char* p, qsizetype left) {
        return left >= 2 && uchar(p[0]) == 0x1f && uchar(p[1]) == 0x8b;
    };
    if (!magic(gzip.constData(), gzip.size())) {
        SetError(error, QStringLiteral("not gzip data"));
        return std::nullopt;
    }
    if (gzip.size() > kMaxGunzipBytes) {
        SetError(error, QStringLiteral("more than %1 bytes compressed").arg(kMaxGunzipBytes));
        return std::nullopt;
    }
    z_stream z{};
    // 16 + window bits: a gzip wrapper, whose trailer inflate checks (CRC-32
    // and length of each member) before it reports the end of the stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        SetError(error, QStringLiteral("out of memory"));
        return std::nullopt;
    }
    // Bounded so that the whole input fits inflate's 32-bit count at once.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    z.avail_in = uInt(gzip.size());
    QByteArray out;
    // The last member's trailer tells its length (modulo 4 GiB): the whole
    // when there is one member, as a published file has, so the text is not
    // copied as it grows. Only a hint: a damaged trailer may claim anything,
    // so no more than text compresses to is believed.
    if (gzip.size() >= 18) {
        const auto* t = reinterpret_cast<const uchar*>(gzip.constData() + gzip.size() - 4);
        const qsizetype length = quint32(t[0]) | (quint32(t[1]) << 8) | (quint32(t[2]) << 16) | (quint32(t[3]) << 24);
        out.reserve(std::min({length, 32 * gzip.size(), kMaxGunzipBytes}));
    }
    char buffer[1 << 16];
    QString problem;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        if (out.size() > kMaxGunzipBytes) {
            problem = QStringLiteral("more than %1 bytes uncompressed").arg(kMaxGunzipBytes);
            break;
        }
        if (r == Z_STREAM_END) {
            if (z.avail_in == 0)
                break;
            // Concatenated members are one gzip file; anything else after a
            // trailer is not part of it.
            if (!magic(reinterpret_cast<const char*>(z.next_in), z.avail_in)) {
                problem = QStringLiteral("data after the end of the compressed stream");
                break;
            }
            inflateReset(&z);
            continue;
        }
        if (r == Z_OK)
            continue;
        if (r == Z_BUF_ERROR && z.avail_in == 0)
            problem = QStringLiteral("the data ends early (cut short)");
        else
            problem = QStringLiteral("damaged data (%1)").arg(QString::fromLatin1(z.msg ? z.msg : "inflate failed"));
        break;
    }
    inflateEnd(&z);
    if (!problem.isEmpty()) {
        SetError(error, problem);
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> ReadGzipFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray compressed = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString problem;
    auto data = Gunzip(compressed, &problem);
    if (!data)
        SetError(error, QStringLiteral("cannot uncompress %1: %2").arg(path, problem));
    return data;
}

std::optional<CsvTable> ReadCsvFile(const QString& path, const CsvFilter& filter, QString* error, CsvForm form)
{
    QByteArray data;
    if (path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) {
        auto bytes = ReadGzipFile(path, error);
        if (!bytes)
            return std::nullopt;
        data = std::move(*bytes);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            SetError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return std::nullopt;
        }
        data = file.readAll();
    }
    QString parseError;
    auto table = ParseCsv(data, filter, &parseError, form);
    if (!table)
        SetError(error, QStringLiteral("%1: %2").arg(path, parseError));
    return table;
}

}  // namespace arvel::exchange

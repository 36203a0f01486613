#include "exchange/csvtable.h"

#include <QFile>

#include <zlib.h>

namespace arvel::exchange {
namespace {

enum class Record { Read, End, OpenQuote };

// Reads the record starting at `pos` into `fields` and moves `pos` past its
// line end. Fields stay bytes until a row is known to be kept.
Record NextRecord(const QByteArray& data, qsizetype& pos, QList<QByteArray>& fields)
{
    fields.clear();
    const qsizetype size = data.size();
    if (pos >= size)
        return Record::End;
    QByteArray field;
    bool quoted = false;
    while (pos < size) {
        const char c = data[pos];
        if (quoted) {
            if (c == '"') {
                if (pos + 1 < size && data[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                    continue;
                }
                quoted = false;
            } else {
                field += c;
            }
            ++pos;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c == '\n' || c == '\r') {
            ++pos;
            if (c == '\r' && pos < size && data[pos] == '\n')
                ++pos;
            fields << field;
            return Record::Read;
        } else {
            field += c;
        }
        ++pos;
    }
    if (quoted)
        return Record::OpenQuote;
    fields << field;  // the last line without a line end
    return Record::Read;
}

QStringList Decode(const QList<QByteArray>& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QByteArray& f : fields)
        out << QString::fromUtf8(f);
    return out;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

QString CsvTable::value(qsizetype row, const QString& name) const
{
    return value(row, column(name));
}

QString CsvTable::value(qsizetype row, qsizetype c) const
{
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return {};
    return rows[row][c];
}

std::optional<CsvTable> ParseCsv(const QByteArray& utf8, const CsvFilter& filter, QString* error)
{
    qsizetype pos = 0;
    // A byte order mark would become part of the first column's name.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        pos = 3;
    QList<QByteArray> fields;
    if (NextRecord(utf8, pos, fields) != Record::Read) {
        SetError(error, QStringLiteral("no header line"));
        return std::nullopt;
    }
    CsvTable table;
    table.header = Decode(fields);
    struct Key
    {
        qsizetype column;
        const QSet<QString>* values;
    };
    QList<Key> keys;
    for (const CsvFilter::Condition& c : filter.conditions) {
        const qsizetype column = table.column(c.column);
        if (column < 0) {
            SetError(error, QStringLiteral("no column %1").arg(c.column));
            return std::nullopt;
        }
        keys.append({column, &c.values});
    }
    const auto kept = [&keys](const QList<QByteArray>& fields) {
        for (const Key& k : keys) {
            if (k.column >= fields.size() || !k.values->contains(QString::fromUtf8(fields[k.column])))
                return false;
        }
        return true;
    };
    for (;;) {
        const Record r = NextRecord(utf8, pos, fields);
        if (r == Record::End)
            break;
        if (r == Record::OpenQuote) {
            SetError(error, QStringLiteral("a quoted field is not closed"));
            return std::nullopt;
        }
        if (fields.size() == 1 && fields.first().isEmpty())
            continue;  // blank line
        if (!kept(fields))
            continue;
        table.rows << Decode(fields);
    }
    return table;
}

std::optional<QByteArray> ReadGzipFile(const QString& path, QString* error)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        SetError(error, QStringLiteral("cannot open %1").arg(path));
        return std::nullopt;
    }
    QByteArray data;
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    int code = Z_OK;
    const char* message = n < 0 ? gzerror(file, &code) : nullptr;
    const QString text = message ? QString::fromLocal8Bit(message) : QString();
    gzclose(file);
    if (n < 0) {
        SetError(error, QStringLiteral("cannot uncompress %1: %2").arg(path, text));
        return std::nullopt;
    }
    return data;
}

std::optional<CsvTable> ReadCsvFile(const QString& path, const CsvFilter& filter, QString* error)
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
    auto table = ParseCsv(data, filter, &parseError);
    if (!table)
        SetError(error, QStringLiteral("%1: %2").arg(path, parseError));
    return table;
}

}  // namespace arvel::exchange

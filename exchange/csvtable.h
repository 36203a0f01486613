#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Comma-separated tables with a header row, as the OurAirports data files are
// published: fields optionally enclosed in double quotes, a quote inside a
// quoted field doubled, line breaks inside quoted fields kept, lines ended by
// LF or CR LF, text in UTF-8.
namespace arvel::exchange {

class CsvTable
{
public:
    QStringList header;
    // The rows as texts; empty for a table read in CsvForm::Bytes, whose
    // rows the accessors below read.
    QList<QStringList> rows;

    qsizetype rowCount() const { return m_width > 0 ? qsizetype(m_fields.size()) / m_width : rows.size(); }
    // Index of a header column, -1 when there is none.
    qsizetype column(const QString& name) const;
    // The field of a row by column name; empty for a missing column or a short row.
    QString value(qsizetype row, const QString& name) const;
    // The same by column index (from column()), for loops over many rows.
    QString value(qsizetype row, qsizetype column) const;
    // The field's UTF-8 bytes, the same way; for a table read as bytes, a
    // view into the table's own bytes (valid as long as the table is).
    QByteArray bytes(qsizetype row, qsizetype column) const;

private:
    friend struct CsvBuilder;
    // CsvForm::Bytes: the file's bytes, the fields that are not one run of
    // them (a quote inside a quoted field), and each row's fields in turn
    // as spans of one or the other.
    struct Span
    {
        quint32 start;  // in m_text, or with kExtra set in m_extra
        quint32 size;
    };
    static constexpr quint32 kExtra = 0x80000000u;
    QByteArray m_text;
    QByteArray m_extra;
    std::vector<Span> m_fields;
    qsizetype m_width = 0;
    // Columns looked up by name: the names are mostly the same few literals,
    // told apart by their data pointer (a copy kept here keeps it alive).
    mutable QList<std::pair<QString, qsizetype>> m_columns;
};

// How a table keeps its rows: each field decoded into a QString, or the
// file's bytes, decoded only when a field is read as text (for the large
// files of the world data, whose rows are mostly read as numbers).
enum class CsvForm { Texts, Bytes };

// Which rows to keep: those whose field `column` is one of `values`, for
// every condition; every row when there is none. Filtering while reading
// keeps a large file's unused rows out of memory.
struct CsvFilter
{
    struct Condition
    {
        QString column;
        QSet<QString> values;
        QSet<QByteArray> utf8;  // more values, as UTF-8 bytes
    };
    QList<Condition> conditions;
    // Columns the reader of the table needs: a header lacking one refuses
    // the file, so that a missing column never reads as empty fields.
    QStringList required;

    CsvFilter() = default;
    CsvFilter(const QString& column, const QSet<QString>& values) { where(column, values); }
    CsvFilter& where(const QString& column, const QSet<QString>& values)
    {
        conditions.append({column, values, {}});
        return *this;
    }
    // The same with the values as UTF-8 bytes, as a table read as bytes
    // gives them (no conversion of a large set).
    CsvFilter& whereUtf8(const QString& column, const QSet<QByteArray>& values)
    {
        conditions.append({column, {}, values});
        return *this;
    }
    CsvFilter& needs(const QStringList& columns)
    {
        required += columns;
        return *this;
    }
};

// Parses a whole table. nullopt, with *error set, for an empty text, a quote
// left open at the end, a row (kept or not) whose number of fields differs
// from the header's (the line is named), or a filter or required column the
// header lacks. A table is thus never a part of its text.
std::optional<CsvTable> ParseCsv(const QByteArray& utf8, const CsvFilter& filter = {}, QString* error = nullptr,
                                 CsvForm form = CsvForm::Texts);

// Reads a file, uncompressing it first when its name ends in ".gz" (gzip).
// nullopt, with *error naming the file, when it cannot be read, uncompressed
// or parsed.
std::optional<CsvTable> ReadCsvFile(const QString& path, const CsvFilter& filter = {}, QString* error = nullptr,
                                    CsvForm form = CsvForm::Texts);

// The uncompressed bytes of gzip data: one or more members, each checked
// against its trailer (CRC-32 and length). nullopt, with *error saying why,
// for data that is not gzip, is damaged, ends before its last trailer, has
// anything but another member after a trailer, or uncompresses to more than
// kMaxGunzipBytes.
std::optional<QByteArray> Gunzip(const QByteArray& gzip, QString* error = nullptr);
inline constexpr qsizetype kMaxGunzipBytes = qsizetype(1) << 30;

// Gunzip of a whole file; the error names the file.
std::optional<QByteArray> ReadGzipFile(const QString& path, QString* error = nullptr);

}  // namespace arvel::exchange

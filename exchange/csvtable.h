#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Comma-separated tables with a header row, as the OurAirports data files are
// published: fields optionally enclosed in double quotes, a quote inside a
// quoted field doubled, line breaks inside quoted fields kept, lines ended by
// LF or CR LF, text in UTF-8.
namespace arvel::exchange {

class CsvTable
{
public:
    QStringList header;
    QList<QStringList> rows;

    // Index of a header column, -1 when there is none.
    qsizetype column(const QString& name) const { return header.indexOf(name); }
    // The field of a row by column name; empty for a missing column or a short row.
    QString value(qsizetype row, const QString& name) const;
    // The same by column index (from column()), for loops over many rows.
    QString value(qsizetype row, qsizetype column) const;
};

// Which rows to keep: those whose field `column` is one of `values`, for
// every condition; every row when there is none. Filtering while reading
// keeps a large file's unused rows out of memory.
struct CsvFilter
{
    struct Condition
    {
        QString column;
        QSet<QString> values;
    };
    QList<Condition> conditions;
    // Columns the reader of the table needs: a header lacking one refuses
    // the file, so that a missing column never reads as empty fields.
    QStringList required;

    CsvFilter() = default;
    CsvFilter(const QString& column, const QSet<QString>& values) { where(column, values); }
    CsvFilter& where(const QString& column, const QSet<QString>& values)
    {
        conditions.append({column, values});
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
std::optional<CsvTable> ParseCsv(const QByteArray& utf8, const CsvFilter& filter = {}, QString* error = nullptr);

// Reads a file, uncompressing it first when its name ends in ".gz" (gzip).
// nullopt, with *error naming the file, when it cannot be read, uncompressed
// or parsed.
std::optional<CsvTable> ReadCsvFile(const QString& path, const CsvFilter& filter = {}, QString* error = nullptr);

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

#pragma once

#include <functional>

class QPainter;

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace arvel::db {
class Query;
}

// What the program hands to a report: named datasets (the rows data bands run
// over) and named variables. Names match without regard to case. A variable
// holds a value, never an expression: a text such as "O'Hare" prints as it is.
namespace arvel::report {

class Dataset
{
public:
    Dataset() = default;
    explicit Dataset(QStringList fields);

    const QStringList& fields() const { return m_fields; }
    // Index of field `name` (any case), -1 when there is none.
    int fieldIndex(const QString& name) const;
    int rowCount() const { return int(m_rows.size()); }
    // A row with one value per field, in field order (missing values are Null).
    void addRow(QVariantList values);
    // Null for a row or field out of range.
    QVariant value(int row, int field) const;

    // Every row of a statement that has been executed, with its column names
    // as fields. Throws db::SqlError when reading fails.
    static Dataset fromQuery(db::Query& query);

private:
    QStringList m_fields;
    QHash<QString, int> m_index;  // lower-case name -> index
    std::vector<QVariantList> m_rows;
};

class ReportData
{
public:
    void setVariable(const QString& name, const QVariant& value);
    void setDataset(const QString& name, Dataset dataset);

    bool hasVariable(const QString& name) const;
    // Null when there is no such variable.
    QVariant variable(const QString& name) const;
    // Null when there is no such dataset.
    const Dataset* dataset(const QString& name) const;

    // What a <map> object draws: a painter on a picture of `size` logical
    // pixels (about four a millimetre). Unset: the object draws only its frame.
    using MapPainter = std::function<void(QPainter& painter, QSizeF size)>;
    void setMap(MapPainter paint) { m_map = std::move(paint); }
    const MapPainter& map() const { return m_map; }

private:
    QHash<QString, QVariant> m_variables;                  // lower-case names
    QHash<QString, std::shared_ptr<const Dataset>> m_datasets;
    MapPainter m_map;
};

}  // namespace arvel::report

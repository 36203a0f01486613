/*
 * Holds the named values and tables that a report draws on. Names are lowered both when stored and
 * when looked up, so case never matters.
 */
#include "report/reportdata.h"

#include "db/sql.h"

#include <QSqlRecord>

namespace arvel::report {

Dataset::Dataset(QStringList fields) : m_fields(std::move(fields))
{
    // If two names differ only by case, the later column wins the lookup.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].toLower(), i);
}

int Dataset::fieldIndex(const QString& name) const
{
    // The -1 for an unknown name can go straight into value(), which answers it with Null.
    return m_index.value(name.toLower(), -1);
}

void Dataset::addRow(QVariantList values)
{
    while (values.size() < m_fields.size())
        values.append(QVariant());
    m_rows.push_back(std::move(values));
}

QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[std::size_t(row)].at(field);
}

Dataset Dataset::fromQuery(db::Query& query)
{
    // Names are taken before the first next(), so a result without rows still yields its fields.
    const QSqlRecord record = query.raw().record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    Dataset d(fields);
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << query.value(i);
        d.addRow(std::move(row));
    }
    return d;
}

void ReportData::setVariable(const QString& name, const QVariant& value)
{
    m_variables.insert(name.toLower(), value);
}

void ReportData::setDataset(const QString& name, Dataset dataset)
{
    m_datasets.insert(name.toLower(), std::make_shared<const Dataset>(std::move(dataset)));
}

bool ReportData::hasVariable(const QString& name) const
{
    return m_variables.contains(name.toLower());
}

QVariant ReportData::variable(const QString& name) const
{
    // An unknown name gives an invalid QVariant, the same as a stored Null; hasVariable tells them
    // apart.
    return m_variables.value(name.toLower());
}

const Dataset* ReportData::dataset(const QString& name) const
{
    const auto it = m_datasets.constFind(name.toLower());
    // The pointer is borrowed: setting a dataset of the same name may free what it points to.
    return it == m_datasets.constEnd() ? nullptr : it->get();
}

}  // namespace arvel::report

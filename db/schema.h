#pragma once

#include <QSqlDatabase>
#include <QString>

#include <span>

namespace arvel::db {

// Column kinds of the navigation database. SQLite stores them as:
//   Counter  INTEGER PRIMARY KEY AUTOINCREMENT (never reused, like the old counters)
//   Key      INTEGER holding the Code of a row in another table
//   Integer  INTEGER
//   Float    REAL
//   Text     TEXT
//   Boolean  INTEGER 0/1, written and compared with the literals TRUE and FALSE
enum class FieldType { Counter, Key, Integer, Float, Text, Boolean };

struct FieldDef
{
    const char* name;
    FieldType type;
    bool required;        // NOT NULL
    const char* meaning;  // unit, sign and who writes it
};

struct TableDef
{
    const char* name;
    std::span<const FieldDef> fields;
    const char* meaning;
};

// The eight tables, defined once.
std::span<const TableDef> Schema();
const TableDef* FindTable(const QString& name);

// CREATE TABLE / CREATE INDEX statements for the whole schema.
QStringList SchemaStatements();

// Creates the tables and indexes in an empty database (throws SqlError).
void CreateSchema(const QSqlDatabase& db);

}  // namespace arvel::db

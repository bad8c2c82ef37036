#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DatabaseConnection;

// Stock status texts, exactly as stored.
inline const QString StatusOnGoing = QStringLiteral("on going");
inline const QString StatusNeedToOrder = QStringLiteral("need to order");

struct TableDefinition
{
    QString name;
    QStringList columns; // in stored order; the first is the record ID
};

// The eighteen tables of inventory.mdb.
const std::vector<TableDefinition>& tableDefinitions();

// The record ID column of a table of the definitions ("ID", or security_tbl's "user_id"), letter case ignored in
// the table's name; empty for a table that is not one of them. Its order is the order the rows were stored in.
QString keyColumnOf(const QString& table);

// The table and columns of one of the program's indexes, by its name (letter case ignored), as the definitions
// spell them; an empty table for any other name.
struct IndexedColumns
{
    QString table;
    QStringList columns;
};
IndexedColumns indexedColumns(const QString& indexName);

// CREATE TABLE and CREATE INDEX statements for a new database, the table of stored date keys among them.
QStringList schemaStatements();

// The same for a PostgreSQL server, in its own dialect: the case-folding function inv_fold first, then each table
// with unquoted lower-case names (a bigint identity key, every other column text), then each index over the folded
// texts by code point, NULLs first as SQLite orders them, with the key column last.
QStringList serverSchemaStatements();

// Creates every table and index on an empty database, in one transaction. These three follow the connection's
// engine: the file, or the server (whose names are lower case; problems name tables and columns as the
// definitions spell them).
void createSchema(DatabaseConnection& db);

// Differences between the database and the definitions, one line each; empty when they agree: missing tables and
// columns, text columns and indexes not ordered by the program's text comparison, missing indexes; on the server
// also a missing or different inv_fold.
QStringList schemaProblems(DatabaseConnection& db);

// Creates, in one transaction, each index of the definitions that the file lacks; returns their names.
QStringList addMissingIndexes(DatabaseConnection& db);

// The table of stored date keys (data/textrules.h), on the connection's engine: one row per stock row's ID. Not one
// of the definitions' tables: what it holds is derived from product_table and is only ever read where it still
// matches it, so a database without it, or with keys gone stale, lacks nothing but speed.
QString dateKeyTableStatement(bool server);
bool hasDateKeyTable(DatabaseConnection& db);
// Creates the table when the database lacks it (one made before it), in one statement; true when it did.
bool addDateKeyTable(DatabaseConnection& db);

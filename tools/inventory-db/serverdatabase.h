#pragma once

#include <QString>
#include <QStringList>

class DatabaseConnection;

// Whether a --from or --to value names a server rather than a file: a libpq connection string (it holds "=") or a
// postgresql:// URI.
bool isConnectionString(const QString& value);

// A server's database as messages show it: its name, host, port and role, never a password the string may hold.
QString describeServer(const QString& conninfo);

// Connects to a server's database; any failure (unreachable, a refused role or database, not an inventory
// database unless creating) becomes a one-line ToolError.
void openServer(DatabaseConnection& db, const QString& conninfo, bool create);

// The inventory tables the connected database holds, as the definitions spell them; on either engine.
QStringList inventoryTablesPresent(DatabaseConnection& db);

// The engine's CREATE statements for a new database: on the server the folding function first, then the tables,
// then the indexes.
QStringList schemaStatementsFor(DatabaseConnection& db);
// Whether a statement of those must run before rows are written: a table, a function of the server's (the folded
// copies', the date keys' categories') or a trigger. The indexes may wait until the rows are in.
bool isMadeBeforeRows(const QString& statement);

// Refuses (ToolError) a database that already holds any inventory table; what is meant to be created there would
// meet another shop's rows or a half-made schema.
void requireNoInventoryTables(DatabaseConnection& db, const QString& where);

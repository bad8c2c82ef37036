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

// The engine's CREATE statements for a new database: tables first, then the indexes (and on the server the
// folding function they use).
QStringList schemaStatementsFor(DatabaseConnection& db);
bool isCreateTable(const QString& statement);

// Refuses (ToolError) a database that already holds any inventory table; what is meant to be created there would
// meet another shop's rows or a half-made schema.
void requireNoInventoryTables(DatabaseConnection& db, const QString& where);

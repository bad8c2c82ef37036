#pragma once

#include <QString>

class DatabaseConnection;

// Checks an open database's integrity (with the program's text comparison registered, so its indexes are read in
// their own order; on a server, that every row reads back) and its schema (tables, columns, text comparisons,
// indexes); prints a report naming the database as where. True when sound.
bool printHealth(DatabaseConnection& db, const QString& path);

// Refuses (ToolError) a path that is missing or not a file.
void requireFile(const QString& path);

// Opens a file read-only; a file that an interrupted save keeps unreadable to a read-only connection has that save
// rolled back first. Failures become one-line ToolErrors.
void openForReading(DatabaseConnection& db, const QString& path);

// inventory-db check: opens the file read-only, so a copy on read-only media can be checked. Returns the exit status.
int checkDatabase(const QString& path);

// inventory-db repair: converts tables still declared with SQLite's NOCASE, rebuilds every index with the program's
// text comparison, adds the indexes the file lacks, then checks the result. Returns the exit status.
int repairDatabase(const QString& path);

// The same on a server's database: its schema, and that every table reads to its end. Returns the exit status.
int checkServer(const QString& conninfo);

// On a server's database: adds the folded copies of its text columns it lacks (rewriting each table that lacks one),
// then the indexes it lacks or has over other keys, then checks the result. Returns the exit status.
int repairServer(const QString& conninfo);

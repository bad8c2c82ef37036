#pragma once

#include <QString>

class DatabaseConnection;

// Checks an open database's integrity (with the program's text comparison registered, so its indexes are read in
// their own order) and its schema (tables, columns, text comparisons, indexes); prints a report. True when sound.
bool printHealth(DatabaseConnection& db, const QString& path);

// inventory-db check: opens the file read-only, so a copy on read-only media can be checked. Returns the exit status.
int checkDatabase(const QString& path);

// inventory-db repair: converts tables still declared with SQLite's NOCASE, rebuilds every index with the program's
// text comparison, adds the indexes the file lacks, then checks the result. Returns the exit status.
int repairDatabase(const QString& path);

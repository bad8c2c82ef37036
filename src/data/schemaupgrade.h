#pragma once

#include <QString>
#include <QStringList>

class DatabaseConnection;

// Whether a CREATE statement declares SQLite's built-in NOCASE comparison anywhere.
bool declaresOldTextCollation(const QString& createStatement);

// The tables of the file that still declare SQLite's NOCASE comparison.
QStringList tablesWithOldTextCollation(DatabaseConnection& db);

// Rebuilds every table that declares NOCASE with the program's own comparison instead: same columns, rows, IDs,
// AUTOINCREMENT sequence, indexes and triggers. One transaction; nothing happens when no table needs it. Returns the
// number of tables rebuilt.
int convertOldTextCollation(DatabaseConnection& db);

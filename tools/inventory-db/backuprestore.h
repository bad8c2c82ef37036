#pragma once

#include <QString>

// Copies a database to a new file while the program may be running; the copy is kept only when it passes its
// integrity check. Throws ToolError; returns the exit status.
int runBackup(const QString& database, const QString& target);

// Puts a copy of a sound inventory database in place of another, keeping the replaced file beside it. Refused
// while a program runs on the database. Throws ToolError; returns the exit status.
int runRestore(const QString& source, const QString& database);

#pragma once

#include <QString>

// The folder that holds the program and its inventory.mdb.
QString programDirectory();

// Test seam: points programDirectory() elsewhere. Not a user setting; an empty text restores the default.
void setProgramDirectoryOverride(const QString& directory);

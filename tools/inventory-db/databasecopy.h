#pragma once

#include <QString>

// inventory-db copy: moves a shop's whole database from one file or server to another, every ID kept, in one
// transaction on the target, which must hold no inventory row. Each table's row count and checksum are compared
// on both sides before the target commits. A file's text that is not valid UTF-8 is listed, not copied, when the
// target is a server. Throws ToolError; returns the exit status.
int runCopy(const QString& from, const QString& to);

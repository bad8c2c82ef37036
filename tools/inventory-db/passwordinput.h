#pragma once

#include <QString>

// The first line of standard input, without its line ending. Refuses (ToolError) a missing or empty line.
QString passwordFromStandardInput();

// Asks twice on the terminal without echo. Refuses (ToolError) when standard input is not a terminal, when the two
// answers differ (saying that nothing was whatWouldChange, "created" say) and when the password is empty.
QString passwordFromTerminal(const QString& userName, const QString& whatWouldChange);

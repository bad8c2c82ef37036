#pragma once

#include <QString>

// A failure that ends the tool: a one-line message and the exit status.
struct ToolError
{
    enum : int
    {
        Failed = 1,
        Usage = 2
    };
    QString message;
    int exitCode = Failed;
};

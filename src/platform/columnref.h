#pragma once

#include <QString>

// A column of a fill query's rows, by name (letter case ignored) or by position (0 is the table's first column).
struct ColumnRef
{
    ColumnRef(const char* columnName) : name(QString::fromUtf8(columnName)) {}
    ColumnRef(const QString& columnName) : name(columnName) {}
    ColumnRef(int columnPosition) : position(columnPosition) {}
    // Leaves the cell empty whatever the row holds.
    static ColumnRef blank() { return ColumnRef(-2); }

    QString name;
    int position = -1;
};

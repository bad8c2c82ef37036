#pragma once

#include "testdatabase.h"

// A query's rows as one text: each row's cells joined by '|', the rows by ','. The tests compare stored columns
// this way on both engines; the server has no group_concat, and the order is the query's own.
inline QString joinedRows(TestDatabase& t, const QString& statement, const SqlParams& params = {})
{
    QStringList out;
    for (const QStringList& row : t.rows(statement, params))
        out << row.join('|');
    return out.join(',');
}

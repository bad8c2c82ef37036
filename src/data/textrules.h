#pragma once

#include "data/databaseconnection.h"

#include <QString>

// The name under which every connection registers the program's text comparison (letter case ignored in every
// alphabet, by code point), and with which the schema declares every text column. A name of our own: another SQLite
// program refuses to use these columns' indexes instead of reading them in an order of its own.
inline const QString TextCollation = QStringLiteral("INVNOCASE");

// Folds letter case as the text comparison does; equal texts under the comparison fold to equal strings.
QString foldedText(const QString& text);

// A "begins with" condition on a text column of the program's comparison: a range the column's index can serve,
// with LIKE ... ESCAPE filtering only inside it. Append `sql` to a WHERE clause and `params` to its parameters.
struct PrefixCondition
{
    QString sql;
    SqlParams params;
};
PrefixCondition beginsWith(const QString& column, const QString& prefix);

// The SQL function datekey(text): a number that orders the program's date texts chronologically, read under the
// regional settings at the time the query runs; NULL for a text that is no such date (NULLs sort first). It cannot
// back an index, so keep such orderings to small row sets.
inline const QString DateKeyFunction = QStringLiteral("datekey");

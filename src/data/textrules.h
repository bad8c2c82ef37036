#pragma once

#include "data/databaseconnection.h"

#include <functional>
#include <optional>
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

// The number datekey() gives a date text under the regional settings in force; nothing for a text that is no date.
std::optional<qint64> dateKey(const QString& text);

// Stored date keys. datekey() parses every text each time a query orders by it, which made the largest category's
// stock slow to list; so the program stores each stock row's key beside it when it saves, in DateKeyTable: the key,
// the exact date text it was read from and the setting it was read under (dateKeySetting). A stored key counts
// only while the row's date text and this desk's setting are still those: a row another program wrote or changed,
// and every row after a change of the regional setting, is parsed as before until its key is stored again. The
// keys live in a table of their own, not in product_table, so that other programs that write stock rows without
// naming the columns keep working, and nothing they do can make a key wrong.
inline const QString DateKeyTable = QStringLiteral("product_datekey");

// What a stored key was read under: the regional settings' name and date and time formats, the time zone (a local
// time that does not exist reads as no date) and Qt's version (whose locale data the parse uses).
QString dateKeySetting();

// The index of DateKeyTable by date text, setting and stock row (data/schema.h makes it). A category's rows come
// from their index in the order of their date texts; looked up by text, their keys are then read in that same order,
// a page after the other, where a look-up by row ID jumps about the whole table for each row.
inline const QString DateKeyIndex = QStringLiteral("idx_product_datekey_date_text");

// "select * from product_table ... where CONDITION order by" each row's date read as datekey() reads it (no date
// first), ties by ID: the stored key where it counts, the parse elsewhere. Its first parameter is dateKeySetting(),
// the condition's follow. The condition names product_table's columns unqualified. On the file the keys are read
// through DateKeyIndex where the database has it; the same rows in the same order either way.
QString productsByDate(DatabaseConnection& db, const QString& condition);

// The IDs of the stock rows of a category in productsByDate's order, each to onKey, read where the server keeps the
// keys' categories (data/schema.h's hasDateKeyCategories): the category's keys are one range of an index, and only
// rows without a key that counts are read and parsed. False, with nothing read, where the database cannot: the file
// (its index by date text serves productsByDate), a server database made before the categories were kept.
bool readProductsByDate(DatabaseConnection& db, const QString& category, const std::function<void(qint64)>& onKey);

// Stores the keys of the stock rows that have a date text but no key that counts, narrowed by condition (on
// product_table's columns) when given. Run it inside a transaction. Returns how many it stored.
qint64 storeDateKeys(DatabaseConnection& db, const QString& condition = {}, const SqlParams& params = {});

// The stock rows that have a date text but no stored key that counts under this desk's setting.
qint64 rowsWithoutDateKey(DatabaseConnection& db);

// Deletes the stored keys of stock rows that are gone; returns how many.
qint64 dropOrphanDateKeys(DatabaseConnection& db);

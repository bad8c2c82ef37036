#pragma once

#include <QString>

// A fill query of the form "select * from TABLE ...", the form of every list and entry-box query: the table,
// and what follows it (WHERE, ORDER BY). The fills read other columns of the same rows in the
// same order by putting their own select list in place of the "*".
struct TableQuery
{
    // Throws DatabaseError when the statement has another form.
    static TableQuery parse(const QString& statement);

    // "select COLUMNS from TABLE ..." with the rest of the query unchanged.
    QString selecting(const QString& columns) const;
    // The table's key column (data/schema.h), quoted: its order is the order the rows were stored in. Throws
    // DatabaseError for a table the program does not define.
    QString keyColumn() const;
    // The keys of the rows in the query's order, ties of its ORDER BY in key order, so as they were stored. (Entry
    // boxes read through selecting: a window that wants their ties in stored order says so in its ORDER BY, where
    // the key keeps no covering index such as (article, qty) from serving the fill.)
    QString selectingKeys() const;
    // The column of an ORDER BY that is the whole rest ("order by ID desc"), and whether it descends; an empty
    // column for any other query.
    struct SoleOrder
    {
        QString column;
        bool descending = false;
    };
    SoleOrder soleOrder() const;
    // Whether the rest is an ORDER BY on the key column alone.
    bool orderedByKeyOnly() const;
    // Whether the rest narrows the rows (a WHERE clause).
    bool narrows() const;

    QString table;
    QString rest;
};

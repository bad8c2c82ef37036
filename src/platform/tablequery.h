#pragma once

#include <QString>

// A fill query of the form "select * from TABLE ...", the form of every list and entry-box query: the table,
// and what follows it (NOT INDEXED, WHERE, ORDER BY). The fills read other columns of the same rows in the
// same order by putting their own select list in place of the "*".
struct TableQuery
{
    // Throws DatabaseError when the statement has another form.
    static TableQuery parse(const QString& statement);

    // "select COLUMNS from TABLE ..." with the rest of the query unchanged.
    QString selecting(const QString& columns) const;
    // The rowids of the rows in the query's order, ties of its ORDER BY in the order the rows were stored. (Entry
    // boxes read through selecting: their ties differ at most in letter case, and the rowid would keep SQLite from
    // reading a covering index such as (article, qty).)
    QString selectingKeys() const;
    // The column of an ORDER BY that is the whole rest ("order by ID desc"), and whether it descends; an empty
    // column for any other query.
    struct SoleOrder
    {
        QString column;
        bool descending = false;
    };
    SoleOrder soleOrder() const;
    // Whether the rest narrows the rows (a WHERE clause).
    bool narrows() const;

    QString table;
    QString rest;
};

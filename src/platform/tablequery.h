#pragma once

#include <QString>

// A fill query of the form "select * from TABLE ...", the form of every list and entry-box query: the table,
// and what follows it (NOT INDEXED, WHERE, ORDER BY). The fills read other columns of the same rows in the
// same order by putting their own select list in place of the "*".
struct TableQuery
{
    // Throws DatabaseError when the statement has another form.
    static TableQuery parse(const QString& statement);

    // "select COLUMNS from TABLE ..." with the rest of the query unchanged; ties of its ORDER BY in rowid order.
    QString selecting(const QString& columns) const;
    // Whether the rest narrows the rows (a WHERE clause).
    bool narrows() const;

    QString table;
    QString rest;
};

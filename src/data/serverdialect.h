#pragma once

#include <QString>

// The program writes its statements once, for SQLite; the PostgreSQL server runs them as serverStatement gives them:
// `?` becomes `$1`, `$2`, ... in order, quoted names become the server's unquoted lower-case names, SQLite-only
// words go, and every comparison and ordering of a text column compares the case-folded texts by code point, as the
// file's INVNOCASE collation does. NULLs sort where SQLite sorts them. Throws DatabaseError (native code -1) for a
// statement it cannot translate without changing what it means.
// With foldedCopies (a database with the folded copies of schema.h), a text column surely of a table with a copy of
// it is compared and ordered by that copy, and `*` over such a table names the program's columns, not the copies;
// without, every text is folded as it is read.
QString serverStatement(const QString& statement, bool foldedCopies = true);

// The server's case folding: inv_fold(text) gives foldedText() of the text, for every code point.
inline const QString ServerFoldFunction = QStringLiteral("inv_fold");

// The body (LANGUAGE sql) of inv_fold, generated from Qt's case folding tables; schemaProblems compares the server's
// copy with it.
const QString& serverFoldFunctionBody();

// The CREATE FUNCTION statement of inv_fold.
QString serverFoldFunctionStatement();

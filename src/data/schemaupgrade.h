#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class DatabaseConnection;

// Whether a CREATE statement declares SQLite's built-in NOCASE comparison anywhere.
bool declaresOldTextCollation(const QString& createStatement);

// The tables of the file that still declare SQLite's NOCASE comparison.
QStringList tablesWithOldTextCollation(DatabaseConnection& db);

// How far a conversion has come. The work is counted in rows: each table's rows once for the copy and once more
// for each of its indexes.
struct ConversionProgress
{
    QString table;       // the table being rebuilt
    QString step;        // what is being done to it: "copying rows", "building index NAME", "finishing"
    int tableNumber = 0; // from 1
    int tableCount = 0;
    qint64 done = 0;
    qint64 total = 0;
};

// Told of each step of a conversion, between its statements, inside its one transaction. Returning false
// abandons the conversion: everything is rolled back and the open throws ConversionCancelled.
using ConversionObserver = std::function<bool(const ConversionProgress&)>;

// The code of the DatabaseError thrown when an observer abandoned the conversion (SQLite's SQLITE_INTERRUPT).
constexpr int ConversionCancelled = 9;

// While alive, conversions made by opens on this thread report to the observer (the program's start shows them
// in a progress window). Scopes nest; the innermost one reports.
class ConversionObserverScope
{
public:
    explicit ConversionObserverScope(ConversionObserver observer);
    ~ConversionObserverScope();
    ConversionObserverScope(const ConversionObserverScope&) = delete;
    ConversionObserverScope& operator=(const ConversionObserverScope&) = delete;

private:
    ConversionObserver m_previous;
};

// Rebuilds every table that declares NOCASE with the program's own comparison instead: same columns, rows, IDs,
// AUTOINCREMENT sequence, indexes and triggers. One transaction; nothing happens when no table needs it. Returns the
// number of tables rebuilt. Large tables are copied in steps, each reported to the observer of the current scope.
int convertOldTextCollation(DatabaseConnection& db);

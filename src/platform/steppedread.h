#pragma once

#include "data/databaseconnection.h"

#include <functional>
#include <optional>
#include <QString>

struct TableQuery;

// A whole table read in its fill's order a step at a time: the order of its key alone, or of one indexed text
// column and then the key. Each step is a short read of its own through the order's index, starting after the last
// row read (by the column's value and the key), so no read stays open between steps and the steps together give the
// rows of one whole read, in its order. A row another connection adds or deletes meanwhile is read or not by where it
// falls: past the last row read it is seen, before it not; no row is read twice unless another connection moves it
// (a new value of the column) from before the last row read to after it.
class SteppedRead
{
public:
    // The steps of a fill query ("select * from TABLE ...", see TableQuery), or none for a query whose rows cannot
    // be read so: one that narrows the rows or takes parameters, or has another order.
    static std::optional<SteppedRead> of(const TableQuery& query, const SqlParams& params);

    // The order's column, as the query names it; empty for the key's order.
    const QString& column() const { return m_columnName; }
    // In the key's order, has step() give each row's value of a column after its key (an entry box in the order the
    // rows were stored, where no index holds the column's texts).
    void carry(const QString& column) { m_carried = QLatin1Char('"') + column + QLatin1Char('"'); }
    bool descending() const { return m_descending; }

    // Reads up to count more rows (a step may give up to twice count), each to onRow as (key, the column's value),
    // or in the key's order as (key) or (key, the carried column's value). True when the table has no rows past them. Throws DatabaseError, and then
    // stays where it was: the rows it gave before the failure are to be dropped.
    bool step(DatabaseConnection& db, size_t count, const std::function<void(const RowReader&)>& onRow);
    // The same, the keys alone: served by the order's index without the table's rows, the column's value read for
    // the step's last row only.
    bool stepKeys(DatabaseConnection& db, size_t count, const std::function<void(qint64)>& onKey);
    // The key of the order's last row, read by itself, for the key's order; nothing for a column's order (its last
    // row is read with the others).
    std::optional<qint64> lastKey(DatabaseConnection& db) const;

private:
    // One step, to onRow, or with onKey set to onKey alone.
    bool readOn(DatabaseConnection& db, size_t count, const std::function<void(const RowReader&)>& onRow,
                const std::function<void(qint64)>& onKey);
    // The column's value of the row of a key; false when that row is gone.
    bool readValue(DatabaseConnection& db, qint64 key, StoredValue& value) const;

    QString m_table;      // quoted
    QString m_key;        // quoted
    QString m_column;     // quoted; empty for the key's order
    QString m_columnName; // as the query names it
    QString m_carried;    // quoted; the key's order only
    bool m_descending = false;
    bool m_started = false;
    qint64 m_lastKey = 0;
    StoredValue m_lastValue; // the column's value at m_lastKey
    bool m_tiesDone = false; // no rows left with m_lastValue past m_lastKey
};

#include "platform/steppedread.h"

#include "data/schema.h"
#include "platform/tablequery.h"

#include <algorithm>
#include <QRegularExpression>
#include <vector>

std::optional<SteppedRead> SteppedRead::of(const TableQuery& query, const SqlParams& params)
{
    // The whole table, in the order of an index: what a window opens on, and what can be large.
    if (!params.empty() || query.narrows())
        return std::nullopt;
    SteppedRead read;
    read.m_table = QLatin1Char('"') + query.table + QLatin1Char('"');
    read.m_key = query.keyColumn();
    if (query.orderedByKeyOnly()) {
        read.m_descending = query.soleOrder().descending;
        return read;
    }
    // One indexed text column, ascending, then the key ascending (said or not): its index, on either engine, holds
    // the rows in that order, NULLs first, and a step starts inside it.
    static const QRegularExpression form(
        QStringLiteral(R"re(^\s*order\s+by\s+"?(\w+)"?(?:\s+asc)?\s*(?:,\s*"?(\w+)"?(?:\s+asc)?\s*)?$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(query.rest);
    if (!match.hasMatch())
        return std::nullopt;
    const QString column = match.captured(1);
    const QString then = match.captured(2);
    if (!then.isEmpty() && then.compare(keyColumnOf(query.table), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!foldedCopyColumns(query.table).contains(column, Qt::CaseInsensitive))
        return std::nullopt;
    read.m_column = QLatin1Char('"') + column + QLatin1Char('"');
    read.m_columnName = column;
    return read;
}

bool SteppedRead::step(DatabaseConnection& db, size_t count, const std::function<void(const RowReader&)>& onRow)
{
    const SteppedRead before = *this;
    try {
        return readOn(db, count, onRow, nullptr);
    } catch (...) {
        *this = before;
        throw;
    }
}

bool SteppedRead::stepKeys(DatabaseConnection& db, size_t count, const std::function<void(qint64)>& onKey)
{
    const SteppedRead before = *this;
    try {
        return readOn(db, count, nullptr, onKey);
    } catch (...) {
        *this = before;
        throw;
    }
}

bool SteppedRead::readValue(DatabaseConnection& db, qint64 key, StoredValue& value) const
{
    bool found = false;
    db.readRows(QStringLiteral("select %1 from %2 where %3 = ?").arg(m_column, m_table, m_key), {SqlParam(key)},
                [&](const RowReader& row) {
                    found = true;
                    value = row.isNull(0) ? StoredValue() : StoredValue(row.utf8(0).toByteArray());
                });
    return found;
}

bool SteppedRead::readOn(DatabaseConnection& db, size_t count, const std::function<void(const RowReader&)>& onRow,
                         const std::function<void(qint64)>& onKey)
{
    const qint64 limit = qint64(std::min<size_t>(std::max<size_t>(count, 1), size_t(1) << 40));
    const QString& k = m_key;
    if (m_column.isEmpty()) {
        const QString order = m_descending ? QStringLiteral(" desc") : QString();
        const QString columns = onKey || m_carried.isEmpty() ? k : k + QStringLiteral(", ") + m_carried;
        const QString sql =
            m_started ? QStringLiteral("select %1 from %2 where %3 %4 ? order by %3%5 limit ?")
                            .arg(columns, m_table, k, m_descending ? QStringLiteral("<") : QStringLiteral(">"), order)
                      : QStringLiteral("select %1 from %2 order by %3%4 limit ?").arg(columns, m_table, k, order);
        SqlParams params;
        if (m_started)
            params.emplace_back(m_lastKey);
        params.emplace_back(limit);
        qint64 rows = 0;
        qint64 last = m_lastKey;
        db.readRows(sql, params, [&](const RowReader& row) {
            last = row.integer(0);
            if (onKey)
                onKey(last);
            else
                onRow(row);
            ++rows;
        });
        m_lastKey = last;
        m_started = true;
        return rows < limit;
    }

    // Keys alone come from the order's index without the table's rows; they are given once the step has its new
    // place, so that a step begun again gives none twice.
    const bool keysOnly = bool(onKey);
    const SteppedRead before = *this;
    std::vector<qint64> keys;
    const auto take = [&](const RowReader& row) {
        if (keysOnly)
            keys.push_back(row.integer(0));
        else
            onRow(row);
    };
    const QString& c = m_column;
    const QString select = keysOnly ? QStringLiteral("select %1 from %2").arg(k, m_table)
                                    : QStringLiteral("select %1, %2 from %3").arg(k, c, m_table);
    const QString order = QStringLiteral(" order by %1, %2 limit ?").arg(c, k);
    qint64 tied = 0;
    if (m_started && !m_tiesDone) {
        // The rest of the rows that share the last row's value: they follow it in key order. The value is bound as a
        // closed range, not an equality: with an equality the server's plan for any value (the one it keeps after a
        // few runs) walks the key's own index, reading the table up to the key past which the value's rows lie.
        SqlParams params;
        QString sql;
        if (m_lastValue) {
            sql = select + QStringLiteral(" where %1 >= ? and %1 <= ? and %2 > ?").arg(c, k) + order;
            params.push_back(SqlParam::stored(m_lastValue));
            params.push_back(SqlParam::stored(m_lastValue));
        } else {
            sql = select + QStringLiteral(" where %1 is null and %2 > ?").arg(c, k) + order;
        }
        params.emplace_back(m_lastKey);
        params.emplace_back(limit);
        qint64 last = m_lastKey;
        db.readRows(sql, params, [&](const RowReader& row) {
            last = row.integer(0);
            take(row);
            ++tied;
        });
        m_lastKey = last;
        m_tiesDone = tied < limit;
    }
    bool end = false;
    if (!m_started || m_tiesDone) {
        // Then the rows of the values past it.
        SqlParams params;
        QString sql;
        if (!m_started) {
            sql = select + order;
        } else if (m_lastValue) {
            sql = select + QStringLiteral(" where %1 > ?").arg(c) + order;
            params.push_back(SqlParam::stored(m_lastValue));
        } else {
            sql = select + QStringLiteral(" where %1 is not null").arg(c) + order;
        }
        params.emplace_back(limit);
        qint64 after = 0;
        qint64 last = m_lastKey;
        StoredValue lastValue = m_lastValue;
        db.readRows(sql, params, [&](const RowReader& row) {
            last = row.integer(0);
            if (!keysOnly)
                lastValue = row.isNull(1) ? StoredValue() : StoredValue(row.utf8(1).toByteArray());
            take(row);
            ++after;
        });
        m_started = true;
        end = after < limit;
        if (after > 0) {
            if (keysOnly && !readValue(db, last, lastValue)) {
                // The last row went meanwhile: the step again, its values read with its keys.
                *this = before;
                return readOn(db, count, [&](const RowReader& row) { onKey(row.integer(0)); }, nullptr);
            }
            m_lastKey = last;
            m_lastValue = lastValue;
            m_tiesDone = false;
        }
    }
    for (qint64 key : keys)
        onKey(key);
    return end;
}

std::optional<qint64> SteppedRead::lastKey(DatabaseConnection& db) const
{
    if (!m_column.isEmpty())
        return std::nullopt;
    // The key's own order turned round: one key, from the other end of the table.
    qint64 last = -1;
    db.readRows(QStringLiteral("select %1 from %2 order by %1%3 limit 1")
                    .arg(m_key, m_table, m_descending ? QString() : QStringLiteral(" desc")),
                {}, [&](const RowReader& row) { last = row.integer(0); });
    return last;
}

#include "platform/steppedread.h"

#include "data/schema.h"
#include "platform/tablequery.h"

#include <algorithm>
#include <QRegularExpression>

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
        return readOn(db, count, onRow);
    } catch (...) {
        *this = before;
        throw;
    }
}

bool SteppedRead::readOn(DatabaseConnection& db, size_t count, const std::function<void(const RowReader&)>& onRow)
{
    const qint64 limit = qint64(std::min<size_t>(std::max<size_t>(count, 1), size_t(1) << 40));
    const QString& k = m_key;
    if (m_column.isEmpty()) {
        const QString order = m_descending ? QStringLiteral(" desc") : QString();
        const QString sql =
            m_started ? QStringLiteral("select %1 from %2 where %1 %3 ? order by %1%4 limit ?")
                            .arg(k, m_table, m_descending ? QStringLiteral("<") : QStringLiteral(">"), order)
                      : QStringLiteral("select %1 from %2 order by %1%3 limit ?").arg(k, m_table, order);
        SqlParams params;
        if (m_started)
            params.emplace_back(m_lastKey);
        params.emplace_back(limit);
        qint64 read = 0;
        qint64 last = m_lastKey;
        db.readRows(sql, params, [&](const RowReader& row) {
            last = row.integer(0);
            onRow(row);
            ++read;
        });
        m_lastKey = last;
        m_started = true;
        return read < limit;
    }

    const QString& c = m_column;
    const QString select = QStringLiteral("select %1, %2 from %3").arg(k, c, m_table);
    const QString order = QStringLiteral(" order by %1, %2 limit ?").arg(c, k);
    qint64 read = 0;
    if (m_started && !m_tiesDone) {
        // The rest of the rows that share the last row's value: they follow it in key order.
        SqlParams params;
        QString sql;
        if (m_lastValue) {
            sql = select + QStringLiteral(" where %1 = ? and %2 > ?").arg(c, k) + order;
            params.push_back(SqlParam::stored(m_lastValue));
        } else {
            sql = select + QStringLiteral(" where %1 is null and %2 > ?").arg(c, k) + order;
        }
        params.emplace_back(m_lastKey);
        params.emplace_back(limit);
        qint64 last = m_lastKey;
        db.readRows(sql, params, [&](const RowReader& row) {
            last = row.integer(0);
            onRow(row);
            ++read;
        });
        m_lastKey = last;
        if (read == limit)
            return false;
        m_tiesDone = true;
    }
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
    const qint64 wanted = limit - read;
    params.emplace_back(wanted);
    qint64 after = 0;
    qint64 last = m_lastKey;
    StoredValue lastValue = m_lastValue;
    db.readRows(sql, params, [&](const RowReader& row) {
        last = row.integer(0);
        lastValue = row.isNull(1) ? StoredValue() : StoredValue(row.utf8(1).toByteArray());
        onRow(row);
        ++after;
    });
    m_started = true;
    if (after > 0) {
        m_lastKey = last;
        m_lastValue = lastValue;
        m_tiesDone = false;
    }
    return after < wanted;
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

#include "platform/entrylistmodel.h"

#include "platform/tablequery.h"

#include <algorithm>
#include <QHash>
#include <QRegularExpression>

namespace {

// Gives each distinct text an index into texts, comparing with the previous text first: in an index's order
// equal texts are neighbours.
class TextIndex
{
public:
    explicit TextIndex(QStringList& texts) : m_texts(texts) {}
    int of(QByteArrayView text)
    {
        if (m_lastId >= 0 && text == QByteArrayView(m_last))
            return m_lastId;
        m_last = text.toByteArray();
        auto found = m_ids.constFind(m_last);
        if (found == m_ids.constEnd()) {
            found = m_ids.insert(m_last, int(m_texts.size()));
            m_texts << QString::fromUtf8(m_last);
        }
        m_lastId = found.value();
        return m_lastId;
    }

private:
    QStringList& m_texts;
    QByteArray m_last;
    QHash<QByteArray, int> m_ids;
    int m_lastId = -1;
};

// Whether the column is the first column of an index of the table, which holds every row's value and rowid.
bool leadsAnIndex(DatabaseConnection& db, const QString& table, const QString& column)
{
    bool found = false;
    db.readRows(QStringLiteral("select 1 from pragma_index_list(?) l, pragma_index_info(l.name) i "
                               "where l.partial = 0 and i.seqno = 0 and i.name = ? collate nocase"),
                {table, column}, [&](const RowReader&) { found = true; });
    return found;
}

} // namespace

void EntryListModel::append(std::vector<Run>& runs, int& count, int text)
{
    if (runs.empty() || runs.back().text != text)
        runs.push_back({count, text});
    ++count;
}

void EntryListModel::fill(DatabaseConnection& db, const QString& statement, const QString& column,
                          const SqlParams& params)
{
    const TableQuery query = TableQuery::parse(statement);
    const QString value = QLatin1Char('"') + column + QLatin1Char('"');
    std::vector<Run> runs;
    QStringList texts;
    TextIndex index(texts);
    int count = 0;

    static const QRegularExpression tableOrder(QStringLiteral(R"(^\s*not\s+indexed\s*$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (tableOrder.match(query.rest).hasMatch() && leadsAnIndex(db, query.table, column)) {
        // Every row in the table's own order: the column's index holds each value with its rowid and reads far
        // faster than the table; putting the values in rowid order gives the order of a scan of the table.
        qint64 low = 0, high = -1;
        db.readRows(QStringLiteral("select min(rowid), max(rowid) from \"%1\"").arg(query.table), {},
                    [&](const RowReader& row) {
                        low = row.integer(0);
                        high = row.integer(1);
                    });
        const QString byValue =
            QStringLiteral("select rowid, %1 from \"%2\" where %1 is not null order by %1").arg(value, query.table);
        std::vector<std::pair<qint64, int>> rows; // rowid, text
        if (high >= low && high - low < (qint64(1) << 22)) {
            // Dense rowids: one slot per rowid instead of a sort.
            std::vector<int> textOfRowid(size_t(high - low + 1), -1);
            size_t filled = 0;
            db.readRows(byValue, {}, [&](const RowReader& row) {
                const qint64 rowid = row.integer(0);
                if (rowid < low || rowid > high)
                    return; // added since the first read: not in this fill
                textOfRowid[size_t(rowid - low)] = index.of(row.utf8(1));
                ++filled;
            });
            runs.reserve(filled);
            for (int text : textOfRowid)
                if (text >= 0)
                    append(runs, count, text);
        } else {
            db.readRows(byValue, {},
                        [&](const RowReader& row) { rows.emplace_back(row.integer(0), index.of(row.utf8(1))); });
            std::sort(rows.begin(), rows.end());
            runs.reserve(rows.size());
            for (const auto& row : rows)
                append(runs, count, row.second);
        }
    } else {
        db.readRows(query.selecting(value), params, [&](const RowReader& row) {
            if (!row.isNull(0))
                append(runs, count, index.of(row.utf8(0)));
        });
    }
    if (runs.capacity() > runs.size() + runs.size() / 4)
        runs.shrink_to_fit();

    beginResetModel();
    m_runs = std::move(runs);
    m_texts = std::move(texts);
    m_count = count;
    endResetModel();
}

void EntryListModel::clear()
{
    if (m_count == 0)
        return;
    beginResetModel();
    std::vector<Run>().swap(m_runs);
    m_texts.clear();
    m_count = 0;
    endResetModel();
}

int EntryListModel::runOf(int row) const
{
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), row, [](int r, const Run& run) { return r < run.first; });
    return int(after - m_runs.begin()) - 1;
}

int EntryListModel::runEnd(size_t run) const
{
    return run + 1 < m_runs.size() ? m_runs[run + 1].first : m_count;
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_texts[m_runs[size_t(runOf(index.row()))].text];
}

QStringList EntryListModel::entries() const
{
    QStringList out;
    out.reserve(m_count);
    for (size_t r = 0; r < m_runs.size(); ++r)
        for (int i = m_runs[r].first; i < runEnd(r); ++i)
            out << m_texts[m_runs[r].text];
    return out;
}

QModelIndexList EntryListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    const auto kind = (flags & Qt::MatchTypeMask).toInt();
    if ((kind != Qt::MatchExactly && kind != Qt::MatchFixedString) ||
        (role != Qt::DisplayRole && role != Qt::EditRole) || start.model() != this ||
        value.typeId() != QMetaType::QString || (flags & Qt::MatchRecursive))
        return QAbstractListModel::match(start, role, value, hits, flags);
    // MatchExactly compares as QVariant does, letter case included.
    const Qt::CaseSensitivity cs =
        kind == Qt::MatchExactly || (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString wanted = value.toString();
    std::vector<char> matching(size_t(m_texts.size()));
    for (qsizetype t = 0; t < m_texts.size(); ++t)
        matching[size_t(t)] = m_texts[t].compare(wanted, cs) == 0;

    QModelIndexList found;
    const auto search = [&](int from, int to) { // rows from .. to - 1
        for (size_t r = size_t(std::max(0, runOf(from))); r < m_runs.size() && m_runs[r].first < to; ++r) {
            if (!matching[size_t(m_runs[r].text)])
                continue;
            for (int row = std::max(from, m_runs[r].first); row < std::min(to, runEnd(r)); ++row) {
                if (hits != -1 && found.size() >= hits)
                    return;
                found << index(row);
            }
        }
    };
    const int first = std::clamp(start.row(), 0, m_count);
    search(first, m_count);
    if ((flags & Qt::MatchWrap) && first > 0)
        search(0, first);
    return found;
}

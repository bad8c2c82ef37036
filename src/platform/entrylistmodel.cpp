#include "platform/entrylistmodel.h"

#include "platform/tablequery.h"

#include <algorithm>
#include <QHash>
#include <QRegularExpression>

namespace {

// Collects entries into runs of equal neighbours, each distinct text kept once.
class EntryCollector
{
public:
    void add(QByteArrayView text)
    {
        if (m_count == 0 || text != QByteArrayView(m_last)) {
            m_last = text.toByteArray();
            auto found = m_ids.constFind(m_last);
            if (found == m_ids.constEnd()) {
                found = m_ids.insert(m_last, int(texts.size()));
                texts << QString::fromUtf8(m_last);
            }
            m_lastText = found.value();
            runs.push_back({m_count, m_lastText});
        }
        ++m_count;
    }
    // Adds an entry of a text added before.
    void addText(int text)
    {
        if (m_count == 0 || text != m_lastText) {
            m_lastText = text;
            m_last.clear();
            runs.push_back({m_count, text});
        }
        ++m_count;
    }
    int lastText() const { return m_lastText; }
    int count() const { return m_count; }

    std::vector<std::pair<int, int>> runs; // first entry, text
    QStringList texts;

private:
    QByteArray m_last;
    QHash<QByteArray, int> m_ids;
    int m_lastText = -1;
    int m_count = 0;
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

void EntryListModel::fill(DatabaseConnection& db, const QString& statement, const QString& column,
                          const SqlParams& params)
{
    const TableQuery query = TableQuery::parse(statement);
    const QString value = QLatin1Char('"') + column + QLatin1Char('"');
    EntryCollector entries;

    static const QRegularExpression tableOrder(QStringLiteral(R"(^\s*not\s+indexed\s*$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (tableOrder.match(query.rest).hasMatch() && leadsAnIndex(db, query.table, column)) {
        // Every row in the table's own order: the column's index holds each value with its rowid and reads far
        // faster than the table; putting the pairs in rowid order gives the order of a scan of the table.
        std::vector<std::pair<qint64, int>> rows; // rowid, text
        EntryCollector byValue;
        db.readRows(
            QStringLiteral("select rowid, %1 from \"%2\" where %1 is not null order by %1").arg(value, query.table), {},
            [&](const RowReader& row) {
                byValue.add(row.utf8(1));
                rows.emplace_back(row.integer(0), byValue.lastText());
            });
        std::sort(rows.begin(), rows.end());
        entries.texts = byValue.texts;
        for (const auto& row : rows)
            entries.addText(row.second);
    } else {
        db.readRows(query.selecting(value), params, [&](const RowReader& row) {
            if (!row.isNull(0))
                entries.add(row.utf8(0));
        });
    }

    beginResetModel();
    m_runs.clear();
    m_runs.reserve(entries.runs.size());
    for (const auto& [first, text] : entries.runs)
        m_runs.push_back({first, text});
    m_texts = entries.texts;
    m_count = entries.count();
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

#include "platform/entrylistmodel.h"

#include "platform/tablequery.h"

#include <algorithm>
#include <QHash>
#include <QRegularExpression>

namespace {

// Builds the runs of equal neighbouring entries. A text is stored once per run, or once per distinct value
// where the caller knows the values (addStored).
class RunBuilder
{
public:
    RunBuilder(std::vector<EntryRun>& runs, std::string& bytes) : m_runs(runs), m_bytes(bytes) {}

    void add(QByteArrayView text)
    {
        if (!m_runs.empty() && bytesOf(m_runs.back()) == text) {
            ++m_count;
            return;
        }
        addStored(store(text));
    }
    // Keeps a text without adding an entry; the place to give addStored.
    std::pair<quint32, quint32> store(QByteArrayView text)
    {
        const auto offset = quint32(m_bytes.size());
        m_bytes.append(text.data(), size_t(text.size()));
        return {offset, quint32(text.size())};
    }
    void addStored(std::pair<quint32, quint32> text)
    {
        if (m_runs.empty() || m_runs.back().offset != text.first || m_runs.back().length != text.second)
            m_runs.push_back({m_count, text.first, text.second});
        ++m_count;
    }
    QByteArrayView bytesOf(const EntryRun& run) const
    {
        return QByteArrayView(m_bytes.data() + run.offset, qsizetype(run.length));
    }
    int count() const { return m_count; }

private:
    std::vector<EntryRun>& m_runs;
    std::string& m_bytes;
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
    std::vector<Run> runs;
    std::string bytes;
    RunBuilder entries(runs, bytes);

    static const QRegularExpression tableOrder(QStringLiteral(R"(^\s*not\s+indexed\s*$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (tableOrder.match(query.rest).hasMatch() && leadsAnIndex(db, query.table, column)) {
        // Every row in the table's own order: the column's index holds each value with its rowid and reads far
        // faster than the table; putting the values in rowid order gives the order of a scan of the table. In
        // the index equal values are neighbours, so each is stored once.
        qint64 low = 0, high = -1;
        db.readRows(QStringLiteral("select min(rowid), max(rowid) from \"%1\"").arg(query.table), {},
                    [&](const RowReader& row) {
                        low = row.integer(0);
                        high = row.integer(1);
                    });
        const QString byValue =
            QStringLiteral("select rowid, %1 from \"%2\" where %1 is not null order by %1").arg(value, query.table);
        std::vector<std::pair<quint32, quint32>> texts; // distinct neighbours in the index
        const auto textOf = [&](QByteArrayView text) {
            if (texts.empty() || entries.bytesOf({0, texts.back().first, texts.back().second}) != text)
                texts.push_back(entries.store(text));
            return int(texts.size() - 1);
        };
        if (high >= low && high - low < (qint64(1) << 22)) {
            // Dense rowids: one slot per rowid instead of a sort.
            std::vector<int> textOfRowid(size_t(high - low + 1), -1);
            size_t filled = 0;
            db.readRows(byValue, {}, [&](const RowReader& row) {
                const qint64 rowid = row.integer(0);
                if (rowid < low || rowid > high)
                    return; // added since the first read: not in this fill
                textOfRowid[size_t(rowid - low)] = textOf(row.utf8(1));
                ++filled;
            });
            runs.reserve(filled);
            for (int text : textOfRowid)
                if (text >= 0)
                    entries.addStored(texts[size_t(text)]);
        } else {
            std::vector<std::pair<qint64, int>> rows; // rowid, text
            db.readRows(byValue, {},
                        [&](const RowReader& row) { rows.emplace_back(row.integer(0), textOf(row.utf8(1))); });
            std::sort(rows.begin(), rows.end());
            runs.reserve(rows.size());
            for (const auto& row : rows)
                entries.addStored(texts[size_t(row.second)]);
        }
    } else {
        db.readRows(query.selecting(value), params, [&](const RowReader& row) {
            if (!row.isNull(0))
                entries.add(row.utf8(0));
        });
    }
    if (runs.capacity() > runs.size() + runs.size() / 4)
        runs.shrink_to_fit();

    beginResetModel();
    m_runs = std::move(runs);
    m_bytes = std::move(bytes);
    m_count = entries.count();
    endResetModel();
}

void EntryListModel::clear()
{
    if (m_count == 0)
        return;
    beginResetModel();
    std::vector<Run>().swap(m_runs);
    std::string().swap(m_bytes);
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

QByteArrayView EntryListModel::bytes(const Run& run) const
{
    return QByteArrayView(m_bytes.data() + run.offset, qsizetype(run.length));
}

QString EntryListModel::text(const Run& run) const
{
    return QString::fromUtf8(bytes(run));
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(m_runs[size_t(runOf(index.row()))]);
}

QStringList EntryListModel::entries() const
{
    QStringList out;
    out.reserve(m_count);
    for (size_t r = 0; r < m_runs.size(); ++r)
        for (int i = m_runs[r].first; i < runEnd(r); ++i)
            out << text(m_runs[r]);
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
    const QByteArray wantedBytes = wanted.toUtf8();
    const auto matching = [&](const Run& run) {
        return cs == Qt::CaseSensitive ? bytes(run) == QByteArrayView(wantedBytes)
                                       : text(run).compare(wanted, Qt::CaseInsensitive) == 0;
    };

    QModelIndexList found;
    const auto search = [&](int from, int to) { // rows from .. to - 1
        for (size_t r = size_t(std::max(0, runOf(from))); r < m_runs.size() && m_runs[r].first < to; ++r) {
            if (!matching(m_runs[r]))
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

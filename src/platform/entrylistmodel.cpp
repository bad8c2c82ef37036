#include "platform/entrylistmodel.h"

#include "platform/tablequery.h"

#include <algorithm>

namespace {

using Storage = EntryListModel::Storage;

QByteArrayView bytesOf(const Storage& s, const EntryListModel::Text& t)
{
    return QByteArrayView(s.bytes.data() + t.offset, qsizetype(t.length));
}

// Keeps a text unless it equals the text kept last; its place in texts.
int keep(Storage& s, QByteArrayView text)
{
    if (s.texts.empty() || bytesOf(s, s.texts.back()) != text) {
        s.texts.push_back({quint32(s.bytes.size()), quint32(text.size())});
        s.bytes.append(text.data(), size_t(text.size()));
    }
    return int(s.texts.size()) - 1;
}

// Every row of the table in key order, the order they were stored in. The column's index holds each value with its
// key and reads far faster than the table; putting the values in key order gives the order of a scan of the table.
// In the index equal values are neighbours, so each is kept once.
void readInKeyOrder(Storage& s, DatabaseConnection& db, const QString& table, const QString& key, const QString& value)
{
    qint64 low = 0, high = -1;
    // Two reads of one end of the key each, where one min-and-max would read every key.
    db.readRows(QStringLiteral("select (select min(%1) from \"%2\"), (select max(%1) from \"%2\")").arg(key, table), {},
                [&](const RowReader& row) {
                    low = row.integer(0);
                    high = row.integer(1);
                });
    const QString byValue =
        QStringLiteral("select %1, %2 from \"%3\" where %2 is not null order by %2").arg(key, value, table);
    if (high >= low && high - low < (qint64(1) << 22)) {
        // Dense keys: one slot per key instead of a sort; the byKey then become the entries in place.
        std::vector<int>& byKey = s.entryTexts;
        byKey.assign(size_t(high - low + 1), -1);
        db.readRows(byValue, {}, [&](const RowReader& row) {
            const qint64 id = row.integer(0);
            if (id >= low && id <= high) // a row added since the first read is not in this fill
                byKey[size_t(id - low)] = keep(s, row.utf8(1));
        });
        byKey.erase(std::remove(byKey.begin(), byKey.end(), -1), byKey.end());
    } else {
        std::vector<std::pair<qint64, int>> rows; // key, text
        db.readRows(byValue, {},
                    [&](const RowReader& row) { rows.emplace_back(row.integer(0), keep(s, row.utf8(1))); });
        std::sort(rows.begin(), rows.end());
        s.entryTexts.reserve(rows.size());
        for (const auto& row : rows)
            s.entryTexts.push_back(row.second);
    }
    s.count = int(s.entryTexts.size());
}

// Whether readInKeyOrder serves the query: the whole table in ascending key order, its column at the head of an index.
bool indexGivesKeyOrder(DatabaseConnection& db, const TableQuery& query, const QString& column)
{
    return query.orderedByKeyOnly() && !query.soleOrder().descending && db.leadsAnIndex(query.table, column);
}

// Adds a row's value, unless NULL, as the entry after the last.
void addEntry(Storage& s, const RowReader& row, int column)
{
    if (row.isNull(column))
        return;
    const size_t before = s.texts.size();
    const int text = keep(s, row.utf8(column));
    if (s.texts.size() != before)
        s.runs.push_back({s.count, text});
    ++s.count;
}

} // namespace

EntryListModel::Storage EntryListModel::read(const Request& request)
{
    DatabaseConnection& db = *request.db;
    const TableQuery query = TableQuery::parse(request.statement);
    const QString value = QLatin1Char('"') + request.column + QLatin1Char('"');
    Storage s;
    if (indexGivesKeyOrder(db, query, request.column)) {
        readInKeyOrder(s, db, query.table, query.keyColumn(), value);
    } else {
        db.readRows(query.selecting(value), request.params, [&](const RowReader& row) { addEntry(s, row, 0); });
        s.runs.shrink_to_fit();
        s.texts.shrink_to_fit();
    }
    return s;
}

bool EntryListModel::readPendingStep(size_t count)
{
    if (!m_pending)
        return true;
    Request& request = *m_pending;
    if (!request.stepsChecked) {
        request.stepsChecked = true;
        const TableQuery query = TableQuery::parse(request.statement);
        std::optional<SteppedRead> steps = SteppedRead::of(query, request.params);
        // Entries of the order's own column: its index gives them with their keys. Entries in key order, where no
        // index holds the column's texts (the server's hold them folded), read the table in key order, step by step;
        // where one does, one read of the index is quicker than the table's steps.
        if (steps && !steps->column().isEmpty() && steps->column().compare(request.column, Qt::CaseInsensitive) == 0) {
            request.steps = std::move(steps);
        } else if (steps && steps->column().isEmpty() && !indexGivesKeyOrder(*request.db, query, request.column)) {
            steps->carry(request.column);
            request.steps = std::move(steps);
        }
    }
    return stepInto(request, count);
}

bool EntryListModel::stepInto(Request& request, size_t count)
{
    if (!request.steps || request.stepsDone)
        return true;
    Storage& s = request.stepped;
    const size_t bytes = s.bytes.size(), texts = s.texts.size(), runs = s.runs.size();
    const int entries = s.count;
    try {
        request.stepsDone = request.steps->step(*request.db, count, [&](const RowReader& row) { addEntry(s, row, 1); });
    } catch (...) {
        // The failed step's entries go; the step is read again.
        s.bytes.resize(bytes);
        s.texts.resize(texts);
        s.runs.resize(runs);
        s.count = entries;
        throw;
    }
    return request.stepsDone;
}

EntryListModel::Storage EntryListModel::complete(Request& request)
{
    if (!request.steps)
        return read(request);
    while (!stepInto(request, size_t(1) << 40)) {
    }
    Storage& s = request.stepped;
    s.runs.shrink_to_fit();
    s.texts.shrink_to_fit();
    return std::move(s);
}

void EntryListModel::fill(DatabaseConnection& db, const QString& statement, const QString& column,
                          const SqlParams& params)
{
    Storage s = read({&db, statement, column, params});
    m_pending.reset();
    beginResetModel();
    m_entries = std::move(s);
    endResetModel();
}

void EntryListModel::fillLater(DatabaseConnection& db, const QString& statement, const QString& column,
                               const SqlParams& params)
{
    clear();
    m_pending = Request{&db, statement, column, params};
    m_quietReadFailed = false;
}

void EntryListModel::finishPending()
{
    if (!m_pending)
        return;
    Request request = std::move(*m_pending);
    m_pending.reset();
    Storage s;
    try {
        s = complete(request);
    } catch (...) {
        // Views may have been told of no entries or of none at all: either way none now.
        beginResetModel();
        m_entries = Storage();
        endResetModel();
        throw;
    }
    beginResetModel();
    m_entries = std::move(s);
    endResetModel();
}

void EntryListModel::readQuietly() const
{
    if (!m_pending || m_quietReadFailed)
        return;
    try {
        m_entries = complete(*m_pending);
        m_pending.reset();
    } catch (...) {
        m_quietReadFailed = true;
    }
}

void EntryListModel::clear()
{
    m_pending.reset();
    if (m_entries.count == 0)
        return;
    beginResetModel();
    m_entries = Storage();
    endResetModel();
}

int EntryListModel::textOf(int row) const
{
    if (!m_entries.entryTexts.empty())
        return m_entries.entryTexts[size_t(row)];
    const auto after = std::upper_bound(m_entries.runs.begin(), m_entries.runs.end(), row,
                                        [](int r, const Run& run) { return r < run.first; });
    return (after - 1)->text;
}

QString EntryListModel::text(int text) const
{
    return QString::fromUtf8(bytesOf(m_entries, m_entries.texts[size_t(text)]));
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    readQuietly();
    return m_entries.count;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    // A box asks for its current entry's icon whenever it is laid out, with no entry current: no read for that.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    readQuietly();
    if (index.row() >= m_entries.count)
        return {};
    return text(textOf(index.row()));
}

QStringList EntryListModel::entries() const
{
    readQuietly();
    QStringList out;
    out.reserve(m_entries.count);
    for (int row = 0; row < m_entries.count; ++row)
        out << text(textOf(row));
    return out;
}

QModelIndexList EntryListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    readQuietly();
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
    std::vector<char> matching(m_entries.texts.size());
    for (size_t t = 0; t < matching.size(); ++t)
        matching[t] = cs == Qt::CaseSensitive ? bytesOf(m_entries, m_entries.texts[t]) == QByteArrayView(wantedBytes)
                                              : text(int(t)).compare(wanted, Qt::CaseInsensitive) == 0;

    QModelIndexList found;
    const auto full = [&] { return hits != -1 && found.size() >= hits; };
    const auto search = [&](int from, int to) { // rows from .. to - 1
        if (!m_entries.entryTexts.empty()) {
            for (int row = from; row < to && !full(); ++row)
                if (matching[size_t(m_entries.entryTexts[size_t(row)])])
                    found << index(row);
            return;
        }
        const auto& runs = m_entries.runs;
        for (size_t r = 0; r < runs.size() && runs[r].first < to && !full(); ++r) {
            const int end = r + 1 < runs.size() ? runs[r + 1].first : m_entries.count;
            if (end <= from || !matching[size_t(runs[r].text)])
                continue;
            for (int row = std::max(from, runs[r].first); row < std::min(to, end) && !full(); ++row)
                found << index(row);
        }
    };
    const int first = std::clamp(start.row(), 0, m_entries.count);
    search(first, m_entries.count);
    if ((flags & Qt::MatchWrap) && first > 0)
        search(0, first);
    return found;
}

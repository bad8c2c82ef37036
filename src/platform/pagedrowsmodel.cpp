#include "platform/pagedrowsmodel.h"

#include "platform/tablequery.h"

#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>
#include <sqlite3.h>

namespace {

// How much of a cell a list shows, and its tooltip.
constexpr qsizetype DisplayedCharacters = 1000;
constexpr qsizetype TooltipCharacters = 4000;

// A pilcrow between blanks: every font of a list has it, and it reads as a break without hiding the lines' texts.
// Every break shows, so an empty line shows as two marks.
QString markLineBreaks(const QString& text)
{
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), isBreak))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isBreak(c)) {
            shown += c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (!shown.isEmpty() && !shown.endsWith(QLatin1Char(' ')))
            shown += QLatin1Char(' ');
        shown += QChar(0x00B6);
        shown += QLatin1Char(' ');
    }
    return shown;
}

// The page statement's column of each list column; the page rows start with the key, then the table's columns.
std::vector<int> resolveColumns(const QStringList& names, const std::vector<ColumnRef>& columns)
{
    std::vector<int> sources;
    for (const ColumnRef& column : columns) {
        if (column.position == ColumnRef::blank().position || column.isFixedText()) {
            sources.push_back(-1);
            continue;
        }
        int found = -1;
        if (column.position >= 0) {
            if (column.position + 1 < names.size())
                found = column.position + 1;
        } else {
            for (qsizetype c = 1; c < names.size() && found < 0; ++c)
                if (names[c].compare(column.name, Qt::CaseInsensitive) == 0)
                    found = int(c);
        }
        if (found < 0)
            throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1")
                                    .arg(column.position >= 0 ? QString::number(column.position) : column.name),
                                SQLITE_MISUSE);
        sources.push_back(found);
    }
    return sources;
}

QString pageStatement(const TableQuery& query)
{
    QString marks = QStringLiteral("?");
    for (int i = 1; i < PagedRowsModel::PageRows; ++i)
        marks += QStringLiteral(",?");
    const QString key = query.keyColumn();
    return QStringLiteral("select %1, * from \"%2\" where %1 in (%3)").arg(key, query.table, marks);
}

// Reads the keys of a query in its order into keys.
void readKeys(DatabaseConnection& db, const TableQuery& query, const SqlParams& params, KeyList& keys)
{
    if (query.orderedByKeyOnly()) {
        // The keys of a whole table in order: the file would walk the table itself, every column of every row;
        // its smallest index holds them all too, and reads and sorts in a third of the time.
        std::vector<qint64> read;
        db.readRows(QStringLiteral("select %1 from \"%2\"").arg(query.keyColumn(), query.table), params,
                    [&](const RowReader& row) { read.push_back(row.integer(0)); });
        if (query.soleOrder().descending)
            std::sort(read.begin(), read.end(), std::greater<>());
        else
            std::sort(read.begin(), read.end());
        for (qint64 key : read)
            keys.push(key);
        return;
    }
    db.readRows(query.selectingKeys(), params, [&](const RowReader& row) { keys.push(row.integer(0)); });
}

} // namespace

void KeyList::release()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_size = 0;
}

void KeyList::swap(KeyList& other) noexcept
{
    m_blocks.swap(other.m_blocks);
    std::swap(m_size, other.m_size);
}

qint64 KeyList::find(qint64 key) const
{
    for (size_t b = 0; b * BlockKeys < m_size; ++b) {
        const qint64* block = m_blocks[b].get();
        const size_t n = std::min(BlockKeys, m_size - b * BlockKeys);
        const qint64* found = std::find(block, block + n, key);
        if (found != block + n)
            return qint64(b * BlockKeys) + (found - block);
    }
    return -1;
}

PagedRowsModel::PagedRowsModel(const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(headers)
{
}

void PagedRowsModel::fill(DatabaseConnection& db, const QString& statement, const std::vector<ColumnRef>& columns,
                          const SqlParams& params, const KeyReader& readKeysItself)
{
    const TableQuery query = TableQuery::parse(statement);
    const QString rows = pageStatement(query);
    std::vector<int> sources = resolveColumns(db.columnNames(rows), columns);
    sources.resize(size_t(m_headers.size()), -1);

    std::optional<SteppedRead> steps = SteppedRead::of(query, params);
    m_spare.clear();
    if (readKeysItself && readKeysItself([&](qint64 key) { m_spare.push(key); })) {
        steps.reset();
    } else if (steps) {
        if (steps->stepKeys(db, m_firstRows, [&](qint64 key) { m_spare.push(key); }))
            steps.reset();
    } else {
        readKeys(db, query, params, m_spare);
    }

    beginResetModel();
    m_keys.swap(m_spare);
    // A list that shrank much gives back what the larger one used.
    if (m_spare.size() > 2 * m_keys.size() + 65536)
        m_spare.release();
    m_db = &db;
    m_pageStatement = rows;
    m_sources = std::move(sources);
    m_fixedTexts.clear();
    for (const ColumnRef& column : columns)
        m_fixedTexts << (column.isFixedText() ? column.name : QString());
    for (Page& p : m_pages)
        p = Page();
    m_steps = std::move(steps);
    m_stepFailures = 0;
    m_keyReadError.clear();
    endResetModel();
    if (!m_steps)
        emit keysComplete();
}

void PagedRowsModel::scheduleStep()
{
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    QTimer::singleShot(m_stepFailures > 0 ? 200 : 0, this, [this] {
        m_stepScheduled = false;
        runStep();
    });
}

void PagedRowsModel::runStep()
{
    if (!m_steps || !m_db)
        return;
    KeyList more;
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    try {
        done = m_steps->stepKeys(*m_db, m_stepRows, [&](qint64 key) { more.push(key); });
    } catch (const std::exception&) {
        // Another read under way, a lost connection: tried again a little later, a few times.
        if (++m_stepFailures >= 5) {
            m_keyReadError = QStringLiteral("The list's keys could not be read to the end");
            stopSteps();
        } else {
            scheduleStep();
        }
        return;
    }
    // About 10 ms a step: the window answers between steps, and a million keys take a hundred or so.
    const qint64 ms = std::max<qint64>(1, timer.elapsed());
    if (!m_fixedSteps && ms < 5)
        m_stepRows = std::min<size_t>(m_stepRows * 2, 65536);
    else if (!m_fixedSteps && ms > 20)
        m_stepRows = std::max<size_t>(m_stepRows / 2, 1024);
    m_stepFailures = 0;
    appendKeys(more);
    if (done) {
        m_steps.reset();
        emit keysComplete();
    } else {
        scheduleStep();
    }
}

void PagedRowsModel::appendKeys(const KeyList& more)
{
    if (more.empty())
        return;
    const size_t before = m_keys.size();
    // The last page may hold fewer rows than it now has.
    for (Page& p : m_pages)
        if (p.number >= 0 && size_t(p.number + 1) * PageRows > before)
            p = Page();
    beginInsertRows({}, int(before), int(before + more.size() - 1));
    for (size_t i = 0; i < more.size(); ++i)
        m_keys.push(more[i]);
    endInsertRows();
}

void PagedRowsModel::stopSteps()
{
    m_steps.reset();
}

bool PagedRowsModel::finishKeys()
{
    if (!m_steps || !m_db)
        return m_keyReadError.isEmpty();
    const bool wait = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    KeyList more;
    try {
        while (!m_steps->stepKeys(*m_db, size_t(1) << 40, [&](qint64 key) { more.push(key); })) {
        }
    } catch (const std::exception& e) {
        m_keyReadError = QString::fromUtf8(e.what());
    }
    m_steps.reset();
    appendKeys(more);
    if (wait)
        QGuiApplication::restoreOverrideCursor();
    emit keysComplete();
    return m_keyReadError.isEmpty();
}

void PagedRowsModel::setKeySteps(int firstRows, int stepRows)
{
    m_firstRows = size_t(std::max(1, firstRows));
    m_stepRows = size_t(std::max(1, stepRows));
    m_fixedSteps = true;
}

int PagedRowsModel::allRowCount()
{
    finishKeys();
    return int(m_keys.size());
}

qint64 PagedRowsModel::lastKey()
{
    if (m_steps && m_db) {
        try {
            if (const std::optional<qint64> last = m_steps->lastKey(*m_db))
                return *last;
        } catch (const std::exception&) {
            // read with the rest below
        }
    }
    finishKeys();
    return m_keys.empty() ? -1 : m_keys[m_keys.size() - 1];
}

std::vector<QString> PagedRowsModel::rowOfKeyCells(qint64 key) const
{
    const size_t columns = size_t(m_headers.size());
    std::vector<QString> cells(columns);
    for (size_t c = 0; c < columns && c < size_t(m_fixedTexts.size()); ++c)
        if (!m_fixedTexts[qsizetype(c)].isNull())
            cells[c] = m_fixedTexts[qsizetype(c)];
    if (!m_db || key < 0)
        return cells;
    SqlParams keys{SqlParam(key)};
    while (keys.size() < size_t(PageRows))
        keys.push_back(SqlParam::null());
    m_db->readRows(m_pageStatement, keys, [&](const RowReader& row) {
        for (size_t c = 0; c < columns; ++c) {
            const int source = m_sources[c];
            if (source >= 0 && !row.isNull(source))
                cells[c] = row.text(source);
        }
    });
    return cells;
}

void PagedRowsModel::clear()
{
    m_steps.reset();
    m_keyReadError.clear();
    if (m_keys.empty())
        return;
    beginResetModel();
    m_keys.release();
    m_spare.release();
    for (Page& p : m_pages)
        p = Page();
    endResetModel();
}

qint64 PagedRowsModel::key(int row) const
{
    return row >= 0 && size_t(row) < m_keys.size() ? m_keys[size_t(row)] : -1;
}

int PagedRowsModel::rowOfKey(qint64 key) const
{
    return int(m_keys.find(key));
}

const PagedRowsModel::Page& PagedRowsModel::page(int number) const
{
    Page* oldest = &m_pages[0];
    for (Page& p : m_pages) {
        if (p.number == number) {
            p.lastUse = ++m_uses;
            return p;
        }
        if (p.lastUse < oldest->lastUse)
            oldest = &p;
    }
    oldest->number = number;
    oldest->lastUse = ++m_uses;
    readPage(*oldest);
    return *oldest;
}

void PagedRowsModel::readPage(Page& page) const
{
    const int first = page.number * PageRows;
    const int count = std::min<int>(PageRows, int(m_keys.size()) - first);
    try {
        page.cells = readRows(first, count);
    } catch (const std::exception&) {
        // A page that cannot be read shows empty cells; the next fill, or a later scroll back to it, reads again.
        page.cells.assign(size_t(count) * size_t(m_headers.size()), QString());
    }
}

std::vector<QString> PagedRowsModel::readRows(int first, int count) const
{
    const size_t columns = size_t(m_headers.size());
    const size_t start = size_t(std::max(0, first));
    const qint64 available = std::max<qint64>(0, qint64(m_keys.size()) - qint64(start));
    count = int(std::min<qint64>({qint64(std::max(0, count)), qint64(PageRows), available}));
    std::vector<QString> cells(size_t(count) * columns);
    if (count == 0)
        return cells;
    // A fixed-text column (a password's mask) shows its text on every row, read or not, as text() gives it.
    for (size_t c = 0; c < columns && c < size_t(m_fixedTexts.size()); ++c)
        if (!m_fixedTexts[qsizetype(c)].isNull())
            for (int i = 0; i < count; ++i)
                cells[size_t(i) * columns + c] = m_fixedTexts[qsizetype(c)];

    SqlParams keys;
    keys.reserve(PageRows);
    QHash<qint64, int> places;
    places.reserve(count);
    for (int i = 0; i < count; ++i) {
        keys.emplace_back(m_keys[start + size_t(i)]);
        places.insert(m_keys[start + size_t(i)], i);
    }
    while (keys.size() < size_t(PageRows))
        keys.push_back(SqlParam::null()); // matches no row
    m_db->readRows(m_pageStatement, keys, [&](const RowReader& row) {
        const int slot = places.value(row.integer(0), -1);
        if (slot < 0)
            return;
        for (size_t c = 0; c < columns; ++c) {
            const int source = m_sources[c];
            if (source >= 0 && !row.isNull(source))
                cells[size_t(slot) * columns + c] = row.text(source);
        }
    });
    return cells;
}

QString PagedRowsModel::text(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_keys.size() || column < 0 || column >= m_headers.size())
        return {};
    if (column < m_fixedTexts.size() && !m_fixedTexts[column].isNull())
        return m_fixedTexts[column];
    const Page& p = page(row / PageRows);
    return p.cells[size_t(row % PageRows) * size_t(m_headers.size()) + size_t(column)];
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int PagedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant PagedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    QString value = text(index.row(), index.column());
    // A cell shows no more than a wide screen holds: laying out a text of megabytes for every paint would freeze
    // the window. The tooltip shows more, still bounded, and copying reads text() whole.
    const qsizetype shown = role == Qt::DisplayRole ? DisplayedCharacters : TooltipCharacters;
    if (value.size() > shown) {
        value.truncate(shown);
        value += QChar(0x2026);
    }
    // Rows keep one height: a multi-line value shows on one line with a mark for each line break, and whole in its
    // tooltip.
    if (role == Qt::DisplayRole)
        return markLineBreaks(value);
    return value;
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return {};
}

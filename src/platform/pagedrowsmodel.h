#pragma once

#include "data/databaseconnection.h"
#include "platform/columnref.h"
#include "platform/steppedread.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The keys of a list, in blocks: growing it never moves the keys read so far, and a cleared list keeps its
// blocks for the next fill, so a refill writes into memory already in use.
class KeyList
{
public:
    void push(qint64 key)
    {
        if (m_size == m_blocks.size() * BlockKeys)
            m_blocks.push_back(std::make_unique<qint64[]>(BlockKeys));
        m_blocks[m_size / BlockKeys][m_size % BlockKeys] = key;
        ++m_size;
    }
    qint64 operator[](size_t i) const { return m_blocks[i / BlockKeys][i % BlockKeys]; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Forgets the keys and keeps the blocks; release() gives them back.
    void clear() { m_size = 0; }
    void release();
    void swap(KeyList& other) noexcept;
    // The place of a key, or -1.
    qint64 find(qint64 key) const;

private:
    static constexpr size_t BlockKeys = 32768;
    std::vector<std::unique_ptr<qint64[]>> m_blocks;
    size_t m_size = 0;
};

// Reads a list's keys in its order a way of its own, each to onKey; false, having read nothing, leaves them to the
// list's statement.
using KeyReader = std::function<bool(const std::function<void(qint64)>& onKey)>;

// The rows of a list, read as they are shown. A fill reads only the keys (IDs) of the query's rows, in the
// query's order and through the index that order uses; the rows in view are read by key, a page at a time,
// and the last few pages are kept. The cost of a list follows the screen, not the table.
//
// What the list shows of a row is read when the row is first shown after a fill: a row that another
// connection changed after the fill shows its new values, and a row it deleted shows empty cells, until the
// next fill reads the keys afresh.
//
// A whole table in the order of its key or of one indexed text column (then the key) is read in steps (see
// SteppedRead): the fill reads the first screen's keys, and the rest follow one short read per turn of the event
// loop. rowCount() meanwhile counts the keys read so far; what needs them all (allRowCount, the last row) reads the
// rest first.
class PagedRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageRows = 64;
    // The keys of the first screen, read before the fill returns.
    static constexpr int FirstStepRows = 4 * PageRows;

    explicit PagedRowsModel(const QStringList& headers, QObject* parent = nullptr);

    // Reads the keys of the rows of statement ("select * from TABLE ...", see TableQuery) and shows those rows
    // with the given columns (one per header). Throws DatabaseError and keeps the rows it showed when the read
    // fails. The connection must outlive the model's use of it. A key reader, where given, reads the keys instead of
    // the statement when it can: the same rows in the same order.
    void fill(DatabaseConnection& db, const QString& statement, const std::vector<ColumnRef>& columns,
              const SqlParams& params = {}, const KeyReader& readKeys = {});
    void clear();

    // Whether keys are still to be read after the fill.
    bool readingKeys() const { return m_steps.has_value(); }
    // Starts reading them, a step per turn of the event loop; a fill leaves that to its list, once it has shown the
    // first screen.
    void startSteps() { scheduleStep(); }
    // Reads the keys still to be read now, under a wait cursor when there are many. A read that fails leaves the
    // list with the keys read so far, returns false and says why in keyReadError.
    bool finishKeys();
    const QString& keyReadError() const { return m_keyReadError; }
    // Every row of the list, its keys read to the end first.
    int allRowCount();
    // The key of the list's last row, or -1 for an empty list; read by itself while the keys are still being read.
    qint64 lastKey();
    // The cells of the row of a key, read afresh (empty cells for a key no longer stored).
    std::vector<QString> rowOfKeyCells(qint64 key) const;
    // Fixes how many keys a fill reads before it returns and each step after it, instead of what a step's time
    // suggests (tests).
    void setKeySteps(int firstRows, int stepRows);

    // A cell as stored (NULL as empty text); empty outside the rows and columns.
    QString text(int row, int column) const;
    // The key of a row, or -1 outside the rows.
    qint64 key(int row) const;
    // The row of a key among the keys read so far, or -1.
    int rowOfKey(qint64 key) const;
    const QStringList& headers() const { return m_headers; }
    // The cells of up to PageRows rows from first, row by row (columnCount() a row), read afresh from the
    // database past the kept pages; a row deleted since the fill has empty cells. Throws DatabaseError when
    // the read fails, where the list itself shows empty cells: an export must not pass a failed read for data.
    std::vector<QString> readRows(int first, int count) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The last key of a fill has been read.
    void keysComplete();

private:
    void scheduleStep();
    void runStep();
    void appendKeys(const KeyList& more);
    void stopSteps();

    struct Page
    {
        int number = -1;
        quint64 lastUse = 0;
        std::vector<QString> cells; // PageRows * columnCount, row by row
    };
    const Page& page(int number) const;
    void readPage(Page& page) const;

    QStringList m_headers;
    KeyList m_keys;
    KeyList m_spare; // the keys of the fill before, whose blocks the next fill reuses
    DatabaseConnection* m_db = nullptr;
    QString m_pageStatement;    // the table's rows by key, one page at a time
    std::vector<int> m_sources; // per list column: its position in a page row, or -1 for an empty cell
    QStringList m_fixedTexts;   // per list column: the text of a fixed-text column, else a null text
    mutable std::array<Page, 8> m_pages;
    mutable quint64 m_uses = 0;
    std::optional<SteppedRead> m_steps;
    int m_stepFailures = 0;
    size_t m_firstRows = FirstStepRows;
    size_t m_stepRows = 8192; // grows or shrinks so that a step takes a few milliseconds
    bool m_fixedSteps = false;
    bool m_stepScheduled = false;
    QString m_keyReadError;
};

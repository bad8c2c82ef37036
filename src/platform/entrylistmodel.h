#pragma once

#include "data/databaseconnection.h"
#include "platform/steppedread.h"

#include <optional>
#include <QAbstractListModel>
#include <QStringList>
#include <string>
#include <vector>

// The entries of an editable drop-down box filled from one column of a query: one entry per row whose value
// is not NULL, in the query's order, a value shared by several rows listed as often as it occurs. The fill
// reads only that column, through its index where the query's order has one. Texts are kept as UTF-8 in one
// block, each run of equal neighbouring entries once: a box over a million stock rows ordered by one of a few
// dozen categories holds a few dozen texts, and no entry costs an allocation of its own. Entries in key order
// (the order stored) keep one small number per entry instead. fillComboEntries (platform/fill.h) sets the model on a
// box.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the entries with the column of the rows of statement ("select * from TABLE ...", see
    // TableQuery). Throws DatabaseError and keeps the entries it had when the read fails.
    void fill(DatabaseConnection& db, const QString& statement, const QString& column, const SqlParams& params = {});
    void clear();
    QStringList entries() const;

    // The same fill, left to run later: the entries read as none until then. The first look at them (rowCount,
    // data, match, entries: a box's count, findText, its pop-up) reads them on the spot, quietly, since nothing has
    // been shown them yet; finishPending reads them and reports them as a fill. The connection must outlive the
    // wait or be told off with dropPending.
    void fillLater(DatabaseConnection& db, const QString& statement, const QString& column,
                   const SqlParams& params = {});
    bool pending() const { return m_pending.has_value(); }
    // Runs the waiting fill as fill() does; throws DatabaseError, and then leaves no entries and nothing waiting.
    void finishPending();
    // Reads up to count more entries of a waiting fill over the whole table in the column's own order, or in the
    // key's where no index holds the column's texts (see SteppedRead), keeping them unseen until the fill finishes; true when nothing is left to read in steps, and
    // finishPending then gives the entries. Throws DatabaseError, keeping what earlier steps read.
    bool readPendingStep(size_t count);
    void dropPending() { m_pending.reset(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Exact and fixed-string searches (QComboBox::findText, and the box's own search when editing finishes)
    // compare each distinct text once instead of every entry.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

    // The kept texts: UTF-8 at offset in one block.
    struct Text
    {
        quint32 offset;
        quint32 length;
    };
    // Entries first up to the next run's first show texts[text].
    struct Run
    {
        int first;
        int text;
    };
    struct Storage
    {
        std::string bytes;
        std::vector<Text> texts;
        std::vector<Run> runs;       // either runs
        std::vector<int> entryTexts; // or one text per entry
        int count = 0;
    };

private:
    struct Request
    {
        DatabaseConnection* db;
        QString statement;
        QString column;
        SqlParams params;
        bool stepsChecked = false;
        std::optional<SteppedRead> steps{}; // the column's own order or the key's, read a step at a time
        bool stepsDone = false;
        Storage stepped{}; // what the steps read so far
    };
    static Storage read(const Request& request);
    // The entries of a waiting fill: the rest of its steps, or the whole read.
    static Storage complete(Request& request);
    // One step into request.stepped; a failed one leaves it as it was.
    static bool stepInto(Request& request, size_t count);
    // The first look at entries still waiting: read them now. A read that fails here (another read under way on
    // the connection, say) leaves them waiting for finishPending, which reports them; it is not tried again here.
    void readQuietly() const;
    int textOf(int row) const;
    QString text(int text) const;

    mutable Storage m_entries;
    mutable std::optional<Request> m_pending;
    mutable bool m_quietReadFailed = false;
};

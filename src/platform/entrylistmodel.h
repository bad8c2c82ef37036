#pragma once

#include "data/databaseconnection.h"

#include <QAbstractListModel>
#include <QStringList>
#include <string>
#include <vector>

// A run of equal neighbouring entries: from entry first up to the next run's first, each showing the UTF-8
// bytes at offset in the model's block.
struct EntryRun
{
    int first;
    quint32 offset;
    quint32 length;
};

// The entries of an editable drop-down box filled from one column of a query: one entry per row whose value
// is not NULL, in the query's order, a value shared by several rows listed as often as it occurs. The fill
// reads only that column, through its index where the query's order has one, and keeps each run of equal
// neighbouring entries once, as UTF-8 in one block: a box over a million stock rows of a few dozen categories
// holds a few dozen texts, and no entry costs an allocation of its own.
// fillComboEntries (platform/fill.h) sets the model on a box.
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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Exact and fixed-string searches (QComboBox::findText, and the box's own search when editing finishes)
    // compare each run of equal entries once instead of every entry.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    using Run = EntryRun;
    int runOf(int row) const;
    int runEnd(size_t run) const;
    QByteArrayView bytes(const Run& run) const;
    QString text(const Run& run) const;

    std::vector<Run> m_runs;
    std::string m_bytes;
    int m_count = 0;
};

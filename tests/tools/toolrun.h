/*
 * Starts the tool as a child process and collects its exit code and output, and takes comparable
 * snapshots of folders, files and databases. A test can read storedRows() from two databases and
 * hand both to firstDifference(), which puts the first mismatch into words.
 */
#pragma once

// Running inventory-db as a user would, and reading a database's every stored value, for the tool's tests.

#include "data/databaseconnection.h"
#include "data/schema.h"

#include <map>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <vector>

struct ToolRun
{
    int exitCode = -1; // -1 when the tool did not exit normally
    QString out;
    QString err;
};

inline QString toolPath()
{
    // Empty when the variable is not set; the start then fails and the exit code stays -1.
    return qEnvironmentVariable("INVENTORY_DB_TOOL");
}

inline ToolRun runInventoryDb(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed UTF-8 locale keeps the tool's handling of text independent of the machine's
    // settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(toolPath(), arguments);
    ToolRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // Ends the tool's input once the bytes are written; a tool that reads to the end would
    // otherwise go on waiting.
    process.closeWriteChannel();
    // Five minutes, in milliseconds; the default of 30 seconds could cut off a long run.
    process.waitForFinished(300000);
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QStringList folderEntries(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray fileContents(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every table's rows in ID order, each cell's bytes as stored (NULL apart from the empty text).
using StoredRows = std::map<QString, std::vector<std::vector<StoredValue>>>;

inline StoredRows storedRows(DatabaseConnection& db)
{
    StoredRows rows;
    for (const TableDefinition& table : tableDefinitions()) {
        // Makes the entry before any row is read, so an empty table is still counted in
        // firstDifference().
        auto& tableRows = rows[table.name];
        db.readRows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(table.columns.join(QStringLiteral(", ")), table.name, table.columns.first()),
                    {}, [&](const RowReader& row) {
                        std::vector<StoredValue> values;
                        // A default StoredValue stands for NULL; an empty text becomes an empty
                        // byte array instead.
                        for (int c = 0; c < row.columnCount(); ++c)
                            values.push_back(row.isNull(c) ? StoredValue() : StoredValue(row.utf8(c).toByteArray()));
                        tableRows.push_back(std::move(values));
                    });
    }
    return rows;
}

// The first table whose rows differ, for a failure message; empty when all agree.
inline QString firstDifference(const StoredRows& a, const StoredRows& b)
{
    for (const auto& [table, rows] : a) {
        const auto other = b.find(table);
        if (other == b.end())
            return table + QStringLiteral(" is missing");
        // Equal sizes are settled first, so the index r below is valid in both lists.
        if (other->second.size() != rows.size())
            return QStringLiteral("%1: %2 rows against %3").arg(table).arg(rows.size()).arg(other->second.size());
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r] != other->second[r])
                return QStringLiteral("%1: row %2 differs").arg(table).arg(r);
    }
    // Each table of a was found in b by now, so a different count can only mean that b has more.
    return a.size() == b.size() ? QString() : QStringLiteral("another number of tables");
}

#include "databasecopy.h"

#include "data/databaseconnection.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "health.h"
#include "newdatabasefile.h"
#include "serverdatabase.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>
#include <QUtf8StringView>

namespace {

constexpr qint64 ProgressEvery = 50'000;

struct Place
{
    bool server = false;
    QString value; // a connection string or an absolute path
    QString shown; // for messages: never the connection string itself, which may hold a password
};

Place placeOf(const QString& value)
{
    if (isConnectionString(value))
        return {true, value, describeServer(value)};
    const QString path = QFileInfo(value).absoluteFilePath();
    return {false, path, path};
}

bool onServer(const DatabaseConnection& db)
{
    return db.engine() == DatabaseConnection::Engine::Server;
}

// The server folds unquoted names to lower case, as its schema spells them; SQLite ignores letter case.
QString selectAll(const TableDefinition& table)
{
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(table.columns.join(QStringLiteral(", ")), table.name, table.columns.first());
}

// Rows go into the target a few hundred to a statement: a server sets up a table's stored folded copies once per
// statement, which row by row costs more than the copying itself. 200 rows of the widest table stay far below
// either engine's limit on bound values.
constexpr int RowsPerInsert = 200;

QString insertRows(const TableDefinition& table, int rows)
{
    QString marks = QStringLiteral("(?");
    for (qsizetype i = 1; i < table.columns.size(); ++i)
        marks += QStringLiteral(", ?");
    marks += QLatin1Char(')');
    QStringList groups;
    for (int r = 0; r < rows; ++r)
        groups << marks;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table.name, table.columns.join(QStringLiteral(", ")), groups.join(QStringLiteral(", ")));
}

// A table's content in ID order: each cell's bytes with its length, NULL marked apart from the empty text, so two
// tables agree only when every row holds the same bytes under the same ID.
class TableChecksum
{
public:
    void addRow(const RowReader& row)
    {
        for (int c = 0; c < row.columnCount(); ++c) {
            if (row.isNull(c)) {
                m_hash.addData(QByteArrayView("\0", 1));
                continue;
            }
            const QByteArrayView bytes = row.utf8(c);
            char head[9];
            head[0] = '\1';
            qToBigEndian(quint64(bytes.size()), head + 1);
            m_hash.addData(QByteArrayView(head, sizeof head));
            m_hash.addData(bytes);
        }
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    QByteArray result() { return m_hash.result(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_rows = 0;
};

// Text a UTF-8 server refuses: bytes that are not UTF-8, and the NUL character, which its text cannot hold.
bool serverTakes(QByteArrayView bytes)
{
    return !bytes.contains('\0') && QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8();
}

// Every cell of the file that a server would refuse, as "table T, ID n, column C".
QStringList textTheServerRefuses(DatabaseConnection& source)
{
    QStringList found;
    for (const TableDefinition& table : tableDefinitions()) {
        source.readRows(selectAll(table), {}, [&](const RowReader& row) {
            for (int c = 1; c < row.columnCount(); ++c)
                if (!row.isNull(c) && !serverTakes(row.utf8(c)))
                    found
                        << QStringLiteral("table %1, ID %2, column %3").arg(table.name, row.text(0), table.columns[c]);
        });
    }
    return found;
}

// Whether a file keeps AUTOINCREMENT counters: one made by another program may have none.
bool hasCounters(DatabaseConnection& file)
{
    bool found = false;
    file.readRows(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_sequence'"), {},
                  [&](const RowReader&) { found = true; });
    return found;
}

// The highest ID the source's counter has handed out for a table (0 when none): a row deleted from the end of a
// table keeps its ID from being given again.
qint64 sourceCounter(DatabaseConnection& source, const TableDefinition& table)
{
    qint64 counter = 0;
    if (!onServer(source) && !hasCounters(source))
        return 0;
    if (onServer(source))
        source.readRows(
            QStringLiteral("select coalesce(pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass), 0)"),
            {table.name.toLower(), table.columns.first().toLower()},
            [&](const RowReader& row) { counter = row.integer(0); });
    else
        source.readRows(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table.name},
                        [&](const RowReader& row) { counter = row.integer(0); });
    return counter;
}

// Sets the target's counter so that the next row a desk adds gets an ID past next.
void setCounter(DatabaseConnection& target, const TableDefinition& table, qint64 next)
{
    if (next <= 0)
        return;
    if (onServer(target)) {
        target.readRows(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), ?)"),
                        {table.name.toLower(), table.columns.first().toLower(), next}, [](const RowReader&) {});
        return;
    }
    // SQLite raises the counter of an AUTOINCREMENT table to each ID inserted; only a higher source counter is left.
    // Without counters, a file gives the next row the ID past the highest stored.
    if (!hasCounters(target))
        return;
    target.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE AND seq < ?"),
                   {next, table.name, next});
    bool present = false;
    target.readRows(QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table.name},
                    [&](const RowReader&) { present = true; });
    if (!present)
        target.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table.name, next});
}

void refuseRows(DatabaseConnection& target, const Place& to)
{
    QStringList withRows;
    for (const TableDefinition& table : tableDefinitions())
        target.readRows(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.name), {},
                        [&](const RowReader&) { withRows << table.name; });
    if (withRows.isEmpty())
        return;
    throw ToolError{
        QStringLiteral("%1 already holds inventory rows (in %2%3); copy writes only into a database "
                       "without any; nothing was written")
            .arg(to.shown, withRows.mid(0, 3).join(QStringLiteral(", ")),
                 withRows.size() > 3 ? QStringLiteral(" and %1 more tables").arg(withRows.size() - 3) : QString())};
}

struct CopiedTable
{
    qint64 rows = 0;
    qint64 highestId = 0;
    QByteArray checksum;
};

CopiedTable copyTable(DatabaseConnection& source, DatabaseConnection& target, const TableDefinition& table)
{
    CopiedTable copied;
    TableChecksum checksum;
    const QString insert = insertRows(table, RowsPerInsert);
    SqlParams values;
    values.reserve(size_t(table.columns.size()) * RowsPerInsert);
    int pending = 0;
    source.readRows(selectAll(table), {}, [&](const RowReader& row) {
        checksum.addRow(row);
        const qint64 id = row.integer(0);
        values.emplace_back(id);
        for (int c = 1; c < row.columnCount(); ++c)
            values.push_back(row.isNull(c) ? SqlParam::null() : SqlParam::stored(row.utf8(c).toByteArray()));
        if (++pending == RowsPerInsert) {
            target.Execute(insert, values);
            values.clear();
            pending = 0;
        }
        copied.highestId = std::max(copied.highestId, id);
        if (checksum.rows() % ProgressEvery == 0)
            printLine(stderr, QStringLiteral("copying %1: %2 rows").arg(table.name).arg(checksum.rows()));
    });
    if (pending > 0)
        target.Execute(insertRows(table, pending), values);
    copied.rows = checksum.rows();
    copied.checksum = checksum.result();
    printLine(stderr, QStringLiteral("copied %1: %2 rows").arg(table.name).arg(copied.rows));
    return copied;
}

void compareWithSource(DatabaseConnection& target, const TableDefinition& table, const CopiedTable& copied)
{
    TableChecksum checksum;
    target.readRows(selectAll(table), {}, [&](const RowReader& row) { checksum.addRow(row); });
    if (checksum.rows() != copied.rows)
        throw ToolError{QStringLiteral("the copy of %1 holds %2 rows where the source holds %3; nothing was written")
                            .arg(table.name)
                            .arg(checksum.rows())
                            .arg(copied.rows)};
    if (checksum.result() != copied.checksum)
        throw ToolError{QStringLiteral("the copy of %1 differs from the source in its content (the checksums of "
                                       "its rows disagree); nothing was written")
                            .arg(table.name)};
}

void openSource(DatabaseConnection& db, const Place& from)
{
    if (from.server) {
        openServer(db, from.value, false);
        // One snapshot of every table, while desks may be writing: the session's next transaction reads as of its
        // first statement. set_config, not SET: statements are written in SQLite's grammar, which has no SET.
        db.readRows(QStringLiteral("select set_config(?, ?, ?)"),
                    {QStringLiteral("default_transaction_isolation"), QStringLiteral("repeatable read"),
                     QStringLiteral("false")},
                    [](const RowReader&) {});
        db.readRows(QStringLiteral("select set_config(?, ?, ?)"),
                    {QStringLiteral("default_transaction_read_only"), QStringLiteral("on"), QStringLiteral("false")},
                    [](const RowReader&) {});
        db.Execute(QStringLiteral("BEGIN"));
        return;
    }
    requireFile(from.value);
    openForReading(db, from.value);
    const QStringList present = inventoryTablesPresent(db);
    if (present.size() < qsizetype(tableDefinitions().size()))
        throw ToolError{QStringLiteral("%1 is not an inventory database: it lacks %2 of its tables; nothing was "
                                       "copied")
                            .arg(from.shown)
                            .arg(qsizetype(tableDefinitions().size()) - present.size())};
    // A read transaction: one snapshot of every table while the program may be saving.
    db.Execute(QStringLiteral("BEGIN"));
}

// The stored date keys as the source holds them, byte for byte: they still count wherever they counted there.
qint64 copyDateKeys(DatabaseConnection& source, DatabaseConnection& target)
{
    addDateKeyTable(target);
    if (!hasDateKeyTable(source))
        return 0;
    const QString insert =
        QStringLiteral("INSERT INTO %1 (product_id, date_text, date_format, date_key) VALUES (?, ?, ?, ?)")
            .arg(DateKeyTable);
    qint64 rows = 0;
    source.readRows(QStringLiteral("SELECT product_id, date_text, date_format, date_key FROM %1 ORDER BY product_id")
                        .arg(DateKeyTable),
                    {}, [&](const RowReader& row) {
                        SqlParams values{row.integer(0)};
                        for (int c = 1; c < 3; ++c)
                            values.push_back(row.isNull(c) ? SqlParam::null()
                                                           : SqlParam::stored(row.utf8(c).toByteArray()));
                        values.push_back(row.isNull(3) ? SqlParam::null() : SqlParam(row.integer(3)));
                        target.Execute(insert, values);
                        ++rows;
                    });
    printLine(stderr, QStringLiteral("copied %1: %2 rows").arg(DateKeyTable).arg(rows));
    return rows;
}

} // namespace

int runCopy(const QString& fromValue, const QString& toValue)
{
    const Place from = placeOf(fromValue);
    const Place to = placeOf(toValue);
    if (from.server == to.server && from.value == to.value)
        throw ToolError{QStringLiteral("--from and --to name the same database"), ToolError::Usage};
    if (!to.server && QFileInfo(to.value).exists() && !QFileInfo(to.value).isFile())
        throw ToolError{QStringLiteral("%1 is not a file").arg(to.value)};

    DatabaseConnection source;
    try {
        openSource(source, from);
        if (to.server && !from.server) {
            const QStringList refused = textTheServerRefuses(source);
            if (!refused.isEmpty())
                throw ToolError{QStringLiteral("%1 holds text a server refuses (not valid UTF-8, or a NUL character) "
                                               "in %2 place(s); nothing was copied. Mend these first:\n  %3")
                                    .arg(from.shown)
                                    .arg(refused.size())
                                    .arg(refused.join(QStringLiteral("\n  ")))};
        }
    } catch (const DatabaseError& e) {
        throw ToolError{QStringLiteral("cannot read %1: %2").arg(from.shown, oneLine(e.driverText()))};
    }

    // A new file is made beside its place and moved there only once the copy is complete and verified.
    std::unique_ptr<NewDatabaseFile> newFile;
    DatabaseConnection target;
    try {
        if (to.server) {
            openServer(target, to.value, true);
        } else if (QFileInfo::exists(to.value)) {
            target.OpenFile(to.value);
        } else {
            newFile = std::make_unique<NewDatabaseFile>(to.value);
            target.OpenFile(newFile->temporaryPath(), true);
        }
    } catch (const DatabaseError& e) {
        throw ToolError{QStringLiteral("cannot open %1: %2").arg(to.shown, oneLine(e.driverText()))};
    }

    qint64 total = 0;
    try {
        target.transaction([&] {
            total = 0;
            const QStringList present = inventoryTablesPresent(target);
            const bool create = present.isEmpty();
            // An existing file without the tables is another program's: the tables are made only in a new file
            // or in a server's database.
            if (create && !to.server && !newFile)
                throw ToolError{QStringLiteral("%1 is not an inventory database; copy makes a new file or fills one "
                                               "without rows; nothing was written")
                                    .arg(to.shown)};
            QStringList statements;
            if (create) {
                statements = schemaStatementsFor(target);
                for (const QString& statement : statements)
                    if (isMadeBeforeRows(statement))
                        target.Execute(statement);
            } else if (present.size() < qsizetype(tableDefinitions().size())) {
                throw ToolError{QStringLiteral("%1 holds only some of the inventory tables (%2 of %3); nothing was "
                                               "written")
                                    .arg(to.shown)
                                    .arg(present.size())
                                    .arg(tableDefinitions().size())};
            } else {
                // A row a desk commits meanwhile is caught by the comparison at the end, which then rolls back.
                refuseRows(target, to);
            }

            std::vector<CopiedTable> copied;
            for (const TableDefinition& table : tableDefinitions()) {
                copied.push_back(copyTable(source, target, table));
                total += copied.back().rows;
            }
            copyDateKeys(source, target);
            // One sorted build per index is much faster than keeping every index up to date row by row.
            for (const QString& statement : statements)
                if (!isMadeBeforeRows(statement))
                    target.Execute(statement);
            for (size_t i = 0; i < copied.size(); ++i) {
                const TableDefinition& table = tableDefinitions()[i];
                compareWithSource(target, table, copied[i]);
                setCounter(target, table, std::max(copied[i].highestId, sourceCounter(source, table)));
            }
        });
    } catch (const DatabaseError& e) {
        throw ToolError{QStringLiteral("cannot copy %1 to %2: %3; nothing was written")
                            .arg(from.shown, to.shown, oneLine(e.driverText()))};
    }
    target.Close();
    if (newFile)
        newFile->moveIntoPlace();
    source.Execute(QStringLiteral("COMMIT"));

    printLine(stdout, QStringLiteral("Copied %1 rows in %2 tables from %3 to %4; every table's row count and "
                                     "checksum agree, every ID is kept.")
                          .arg(total)
                          .arg(tableDefinitions().size())
                          .arg(from.shown, to.shown));
    return 0;
}

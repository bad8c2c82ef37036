#include "health.h"

#include "data/databaseconnection.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "data/textrules.h"
#include "newdatabasefile.h"
#include "serverdatabase.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <QFileInfo>
#include <sqlite3.h>

void requireFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ToolError{QStringLiteral("%1 does not exist").arg(path)};
    if (!info.isFile())
        throw ToolError{QStringLiteral("%1 is not a file").arg(path)};
}

namespace {

ToolError cannotOpen(const QString& path, const DatabaseError& e)
{
    QString text = e.driverText();
    const QString pathSuffix = QStringLiteral(": ") + path;
    if (text.endsWith(pathSuffix))
        text.chop(pathSuffix.size());
    return ToolError{QStringLiteral("cannot open %1: %2").arg(path, oneLine(text))};
}

void printProblems(const QString& heading, const QStringList& problems, const QString& whenSound)
{
    if (problems.isEmpty()) {
        printLine(stdout, heading + QStringLiteral(": ") + whenSound);
        return;
    }
    printLine(stdout, QStringLiteral("%1: %2 problem(s)").arg(heading).arg(problems.size()));
    for (const QString& problem : problems)
        printLine(stdout, QStringLiteral("  ") + problem);
}

// A save that a crash or a kill interrupted leaves its journal beside the file; SQLite rolls it back at the next
// connection that may write, and until then a read-only connection cannot read the file at all. Rolls it back as the
// program's next start would; says plainly what to do where the file cannot be written. True when it rolled back.
bool finishInterruptedWrite(const QString& path)
{
    if (!QFileInfo::exists(journalOf(path)))
        return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1)
        rc = SQLITE_READONLY;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        // Any read of a file with an unfinished write's journal rolls that write back first.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    const QString text = oneLine(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
    if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_PERM)
        throw ToolError{QStringLiteral("cannot open %1: a save that was interrupted (by a crash or a killed program) "
                                       "left its journal %2 beside it, and it can be finished only where the file "
                                       "and its folder can be written; nothing is lost: copy both files into a "
                                       "folder you may write to and run the command on the copy there")
                            .arg(path, journalOf(path))};
    if (rc != SQLITE_OK)
        throw ToolError{QStringLiteral("cannot open %1: %2").arg(path, text)};
    return !QFileInfo::exists(journalOf(path));
}

bool interruptedWriteBlocks(const DatabaseError& e)
{
    return e.nativeCode() == SQLITE_READONLY_ROLLBACK;
}

// The server keeps its own storage sound; what the tool can check is that every row of every table reads back.
QStringList serverReadProblems(DatabaseConnection& db)
{
    QStringList problems;
    for (const QString& table : inventoryTablesPresent(db)) {
        try {
            db.readRows(QStringLiteral("select * from %1").arg(table), {}, [](const RowReader&) {});
        } catch (const DatabaseError& e) {
            problems << QStringLiteral("table %1 cannot be read: %2").arg(table, oneLine(e.driverText()));
        }
    }
    return problems;
}

// A server database with none of the tables is someone else's (or a wrong name in the connection string).
void requireInventoryServer(DatabaseConnection& db, const QString& where)
{
    if (inventoryTablesPresent(db).isEmpty())
        throw ToolError{QStringLiteral("%1 is not an inventory database: it holds none of the inventory tables; "
                                       "nothing was changed")
                            .arg(where)};
}

// Stored date keys only spare the Out-Going list parsing dates: rows without one are a note, never a fault.
void printDateKeyNote(DatabaseConnection& db)
{
    try {
        if (!hasDateKeyTable(db)) {
            printLine(stdout, QStringLiteral("Date keys: none stored yet, the table %1 is missing (a note: the "
                                             "Out-Going list reads every date; inventory-db repair stores the keys)")
                                  .arg(DateKeyTable));
            return;
        }
        const QString index = dateKeyIndexProblem(db);
        if (!index.isEmpty())
            printLine(stdout, QStringLiteral("Date keys: %1 (a note: the Out-Going list of a category reads its keys "
                                             "by row, slower; inventory-db repair makes it)")
                                  .arg(index));
        const QString categories = dateKeyCategoryProblem(db);
        if (!categories.isEmpty())
            printLine(stdout, QStringLiteral("Date keys: %1 (a note: the Out-Going list of a category reads every row "
                                             "of it, slower; inventory-db repair makes it)")
                                  .arg(categories));
        const qint64 missing = rowsWithoutDateKey(db);
        if (missing == 0)
            printLine(stdout, QStringLiteral("Date keys: ok (every stock row's date has its key under this "
                                             "machine's regional setting)"));
        else
            printLine(stdout, QStringLiteral("Date keys: %1 stock row(s) without a key under this machine's regional "
                                             "setting (a note: the Out-Going list reads their dates each time; "
                                             "inventory-db repair stores the keys)")
                                  .arg(missing));
    } catch (const DatabaseError& e) {
        printLine(stdout, QStringLiteral("Date keys: cannot be read: %1").arg(oneLine(e.driverText())));
    }
}

// Creates the table of date keys where it is missing, drops those of rows gone, stores the missing and stale ones.
void repairDateKeys(DatabaseConnection& db)
{
    if (addDateKeyTable(db))
        printLine(stdout, QStringLiteral("Added the table %1").arg(DateKeyTable));
    // Before storing keys: each then takes its row's category as it is stored.
    if (addDateKeyCategories(db))
        printLine(stdout, QStringLiteral("The server now keeps each date key's category (%1)").arg(DateKeyTable));
    qint64 dropped = 0, stored = 0;
    db.transaction([&] {
        dropped = dropOrphanDateKeys(db);
        stored = storeDateKeys(db);
    });
    printLine(stdout, QStringLiteral("Stored %1 date key(s) under this machine's regional setting; dropped %2 of "
                                     "stock rows gone")
                          .arg(stored)
                          .arg(dropped));
    // After the keys: one sorted build over them all.
    if (addDateKeyIndex(db))
        printLine(stdout, QStringLiteral("Added the index %1").arg(DateKeyIndex));
}

} // namespace

void openForReading(DatabaseConnection& db, const QString& path)
{
    try {
        db.OpenReadOnly(path);
        return;
    } catch (const DatabaseError& e) {
        if (!interruptedWriteBlocks(e))
            throw cannotOpen(path, e);
    }
    if (finishInterruptedWrite(path))
        printLine(stdout, QStringLiteral("Rolled back a save that was interrupted before it finished (its journal "
                                         "lay beside %1); the file is as it was before that save")
                              .arg(path));
    try {
        db.OpenReadOnly(path);
    } catch (const DatabaseError& e) {
        throw cannotOpen(path, e);
    }
}

bool printHealth(DatabaseConnection& db, const QString& path)
{
    printLine(stdout, QStringLiteral("Checking %1").arg(path));
    const bool server = db.engine() == DatabaseConnection::Engine::Server;
    QStringList integrity;
    if (server) {
        integrity = serverReadProblems(db);
    } else {
        try {
            db.Query(QStringLiteral("PRAGMA integrity_check"));
            for (; !db.AtEnd(); db.MoveNext())
                integrity << db.FieldText(0);
            if (integrity == QStringList{QStringLiteral("ok")})
                integrity.clear();
        } catch (const DatabaseError& e) {
            integrity << oneLine(e.driverText());
        }
    }
    QStringList schema;
    try {
        schema = schemaProblems(db);
    } catch (const DatabaseError& e) {
        schema << oneLine(e.driverText());
    }

    printProblems(QStringLiteral("Integrity"), integrity,
                  server ? QStringLiteral("ok (every row of every table read back; the server's own storage is "
                                          "PostgreSQL's to check, with pg_amcheck)")
                         : QStringLiteral("ok"));
    printProblems(QStringLiteral("Tables"), schema,
                  QStringLiteral("ok (all %1 tables with their columns, text comparisons and indexes)")
                      .arg(tableDefinitions().size()));
    printDateKeyNote(db);
    const bool sound = integrity.isEmpty() && schema.isEmpty();
    printLine(stdout, sound ? QStringLiteral("Result: the database is sound")
                            : QStringLiteral("Result: the database has problems (inventory-db repair mends "
                                             "text comparisons and indexes)"));
    return sound;
}

int checkDatabase(const QString& path)
{
    requireFile(path);
    DatabaseConnection db;
    openForReading(db, path);
    return printHealth(db, path) ? 0 : ToolError::Failed;
}

int repairDatabase(const QString& path)
{
    requireFile(path);
    QStringList oldTables;
    {
        DatabaseConnection reader;
        openForReading(reader, path);
        try {
            oldTables = tablesWithOldTextCollation(reader);
        } catch (const DatabaseError& e) {
            throw cannotOpen(path, e);
        }
    }

    DatabaseConnection db;
    try {
        db.OpenFile(path); // converts the tables still declared with NOCASE
    } catch (const DatabaseError& e) {
        throw cannotOpen(path, e);
    }
    printLine(stdout, QStringLiteral("Repairing %1").arg(path));
    if (!oldTables.isEmpty())
        printLine(
            stdout,
            QStringLiteral("Converted to the program's text comparison: %1").arg(oldTables.join(QStringLiteral(", "))));
    // Indexes another program built or changed are rebuilt in the order the program reads them in.
    db.Execute(QStringLiteral("REINDEX"));
    printLine(stdout, QStringLiteral("Rebuilt every index"));
    const QStringList added = addMissingIndexes(db);
    for (const QString& name : added)
        printLine(stdout, QStringLiteral("Added the missing index %1").arg(name));
    repairDateKeys(db);
    return printHealth(db, path) ? 0 : ToolError::Failed;
}

int checkServer(const QString& conninfo)
{
    DatabaseConnection db;
    // Opened as for creating, so that a database missing some tables is reported table by table.
    openServer(db, conninfo, true);
    const QString where = describeServer(conninfo);
    requireInventoryServer(db, where);
    return printHealth(db, where) ? 0 : ToolError::Failed;
}

int repairServer(const QString& conninfo)
{
    DatabaseConnection db;
    openServer(db, conninfo, true);
    const QString where = describeServer(conninfo);
    requireInventoryServer(db, where);
    printLine(stdout, QStringLiteral("Repairing %1").arg(where));
    // The copies first: the indexes are built over them.
    for (const QString& column : addFoldedCopies(db))
        printLine(stdout, QStringLiteral("Added the stored folded copy of %1").arg(column));
    const QStringList added = addMissingIndexes(db);
    for (const QString& name : added)
        printLine(stdout, QStringLiteral("Added the missing index %1").arg(name));
    repairDateKeys(db);
    return printHealth(db, where) ? 0 : ToolError::Failed;
}

#include "backuprestore.h"

#include "data/databaseconnection.h"
#include "data/databaselock.h"
#include "data/schema.h"
#include "newdatabasefile.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <cerrno>
#include <cstring>
#include <QDateTime>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// As long as the program waits for another connection's lock.
constexpr int BusyTimeoutMs = 5000;
// Pages copied under one read lock: a save of the running program waits for one such step at most.
constexpr int PagesPerStep = 1024;
// A source that others change this often while it is copied is then copied in one step, under one read lock.
constexpr int RestartsBeforeOneStep = 3;

// One raw connection: the copy needs the backup API and open flags that DatabaseConnection does not offer.
struct Connection
{
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file read-write (read-only when the file allows no more), never creating one.
    int open(const QString& path)
    {
        int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, BusyTimeoutMs);
            registerTextRules(db);
        }
        return rc;
    }
    int execute(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int close()
    {
        const int rc = sqlite3_close(db);
        db = nullptr;
        return rc;
    }
    QString error(int rc) const
    {
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return QStringLiteral("another program has kept it locked for more than %1 seconds (%2); try again "
                                  "when it has finished")
                .arg(BusyTimeoutMs / 1000)
                .arg(QString::fromUtf8(sqlite3_errstr(rc)));
        return oneLine(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }

    sqlite3* db = nullptr;
};

// Opens the file to copy from and proves it a database. action names the command in messages ("back up").
void openBackupSource(Connection& source, const QString& path, const QString& action)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ToolError{QStringLiteral("cannot %1 %2: it does not exist").arg(action, path)};
    if (!info.isFile())
        throw ToolError{QStringLiteral("cannot %1 %2: it is not a file").arg(action, path)};
    // SQLite takes an empty file for an empty database.
    if (info.size() == 0)
        throw ToolError{QStringLiteral("cannot %1 %2: %3 (it is empty)")
                            .arg(action, path, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)))};
    // Read-write where allowed, so that a transaction a crashed program left half-done is rolled back first, as
    // the program's next start would do. Reading the schema makes a file that is not a database fail here.
    int rc = source.open(path);
    if (rc == SQLITE_OK)
        rc = source.execute("SELECT count(*) FROM sqlite_schema");
    if (rc != SQLITE_OK)
        throw ToolError{QStringLiteral("cannot %1 %2: %3").arg(action, path, source.error(rc))};
}

// Copies the source into the empty file at path with SQLite's online backup: the copy is the database as of one
// commit, while other connections go on reading and writing. Between steps the read lock is let go, so the
// running program's saves wait for one step at most; a step that meets their change starts the copy again.
void copyInto(Connection& source, const QString& sourcePath, const QString& path, const QString& action)
{
    Connection target;
    int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &target.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw ToolError{QStringLiteral("cannot write the copy %1: %2").arg(path, target.error(rc))};
    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        throw ToolError{
            QStringLiteral("cannot %1 %2: %3").arg(action, sourcePath, target.error(sqlite3_errcode(target.db)))};
    int restarts = 0;
    int previousRemaining = -1;
    do {
        rc = sqlite3_backup_step(backup, restarts >= RestartsBeforeOneStep ? -1 : PagesPerStep);
        const int remaining = sqlite3_backup_remaining(backup);
        if (rc == SQLITE_OK && previousRemaining >= 0 && remaining >= previousRemaining)
            ++restarts;
        previousRemaining = remaining;
    } while (rc == SQLITE_OK);
    // The step's error is kept on the target connection, and finish returns it again.
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = finished;
    if (rc == SQLITE_OK)
        rc = target.close();
    if (rc != SQLITE_OK)
        throw ToolError{QStringLiteral("cannot %1 %2: %3").arg(action, sourcePath, target.error(rc))};
}

// What integrity_check (and, for a database to work on, the table check) finds in a copy; empty when sound.
// Opened as the program opens it, with its text rules, by which the indexes are ordered.
QStringList problemsOf(const QString& path, bool withTables)
{
    QStringList problems;
    try {
        DatabaseConnection db;
        db.OpenFile(path);
        // Room for a large database's pages: reading them from the file again and again makes the check 2x slower.
        db.Execute(QStringLiteral("PRAGMA cache_size=-262144"));
        db.Query(QStringLiteral("PRAGMA integrity_check"));
        for (; !db.AtEnd(); db.MoveNext())
            if (db.FieldText(0) != QLatin1String("ok"))
                problems << db.FieldText(0);
        if (withTables)
            problems << schemaProblems(db);
    } catch (const DatabaseError& e) {
        problems << e.driverText();
    }
    return problems;
}

QString firstOf(const QStringList& problems)
{
    QString text = oneLine(problems.first());
    if (problems.size() > 1)
        text += QStringLiteral(", and %1 more").arg(problems.size() - 1);
    return text;
}

// Beside the database, a free name that says what the file is: inventory.before-restore-2024-05-31-174502.mdb.
// Returns the name the file was moved to.
QString moveAside(const QString& database)
{
    const QFileInfo info(database);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString kept = QStringLiteral("%1/%2.before-restore-%3%4%5")
                                 .arg(info.absolutePath(), info.completeBaseName(), stamp,
                                      attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt), suffix);
        const int error = moveWithoutReplacing(database, kept);
        if (error == EEXIST)
            continue;
        if (error != 0)
            throw ToolError{QStringLiteral("cannot move %1 aside: %2; nothing was changed")
                                .arg(database, QString::fromLocal8Bit(std::strerror(error)))};
        return kept;
    }
    throw ToolError{QStringLiteral("cannot move %1 aside: no free name beside it; nothing was changed").arg(database)};
}

} // namespace

int runBackup(const QString& database, const QString& target)
{
    if (QFileInfo(target).isDir())
        throw ToolError{QStringLiteral("%1 is a folder: name the backup file, for example %2/inventory-%3.mdb")
                            .arg(target, QFileInfo(target).absoluteFilePath(),
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))};
    NewDatabaseFile file(target);
    {
        Connection source;
        openBackupSource(source, database, QStringLiteral("back up"));
        copyInto(source, database, file.temporaryPath(), QStringLiteral("back up"));
    }
    const QStringList problems = problemsOf(file.temporaryPath(), false);
    if (!problems.isEmpty())
        throw ToolError{QStringLiteral("the copy of %1 fails its integrity check (%2); nothing was kept, and "
                                       "inventory-db check --file %1 lists every problem")
                            .arg(database, firstOf(problems))};
    file.moveIntoPlace();
    printLine(stdout, QStringLiteral("Backed up %1 to %2; the copy passed its integrity check.").arg(database, target));
    return 0;
}

int runRestore(const QString& source, const QString& database)
{
    const QFileInfo target(database);
    if (!QFileInfo(target.absolutePath()).isDir())
        throw ToolError{
            QStringLiteral("cannot restore %1: the folder %2 does not exist").arg(database, target.absolutePath())};
    if (target.exists() && !target.isFile())
        throw ToolError{QStringLiteral("cannot restore %1: it is not a file").arg(database)};
    if (target.exists() && QFileInfo(source).canonicalFilePath() == target.canonicalFilePath())
        throw ToolError{QStringLiteral("%1 is the database itself: name a backup to restore from").arg(source)};

    // Every running program holds the lock shared. A first try says so before the long copy and check; the lock
    // is taken for good only for the exchange, so a program started meanwhile is not kept waiting long.
    const auto lock = [&](DatabaseLock& held) {
        switch (held.tryLock(database, DatabaseLock::Mode::Exclusive)) {
        case DatabaseLock::Result::Locked:
            return;
        case DatabaseLock::Result::Busy:
            throw ToolError{QStringLiteral("the program is running on %1: close it and try again; nothing was changed")
                                .arg(database)};
        case DatabaseLock::Result::Failed:
            throw ToolError{QStringLiteral("cannot lock %1: %2; nothing was changed")
                                .arg(DatabaseLock::lockFilePath(database), held.errorText())};
        }
    };
    {
        DatabaseLock probe;
        lock(probe);
    }

    NewDatabaseFile file(database, NewDatabaseFile::Existing::Allow);
    {
        Connection from;
        openBackupSource(from, source, QStringLiteral("restore from"));
        copyInto(from, source, file.temporaryPath(), QStringLiteral("restore from"));
    }
    const QStringList problems = problemsOf(file.temporaryPath(), true);
    if (!problems.isEmpty())
        throw ToolError{QStringLiteral("%1 is not a sound inventory database (%2); nothing was changed, and "
                                       "inventory-db check --file %1 lists every problem")
                            .arg(source, firstOf(problems))};

    DatabaseLock running;
    lock(running);
    QString kept;
    if (target.exists() || target.isSymLink()) {
        // SQLite's exclusive lock: no other connection is inside a transaction on the file, no write-ahead log of
        // it is left, and no unfinished transaction of it can later be played into the restored file.
        Connection current;
        int rc = current.open(database);
        if (rc == SQLITE_OK)
            rc = current.execute("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE");
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw ToolError{
                QStringLiteral("cannot restore %1: %2; nothing was changed").arg(database, current.error(rc))};
        if (rc != SQLITE_OK)
            current.close(); // a damaged file, often the reason for the restore: it is replaced all the same
        kept = moveAside(database);
        // What SQLite keeps beside a file belongs to it and goes along with the kept file.
        const auto moveCompanions = [](const QString& from, const QString& to) {
            for (const char* companion : {"-journal", "-wal", "-shm"})
                if (QFileInfo::exists(from + QLatin1String(companion)))
                    moveWithoutReplacing(from + QLatin1String(companion), to + QLatin1String(companion));
        };
        moveCompanions(database, kept);
        try {
            file.moveIntoPlace();
        } catch (const ToolError& e) {
            if (moveWithoutReplacing(kept, database) != 0)
                throw ToolError{QStringLiteral("%1; the database is now %2").arg(e.message, kept)};
            moveCompanions(kept, database);
            throw;
        }
    } else {
        file.moveIntoPlace();
    }
    printLine(stdout, QStringLiteral("Restored %1 from %2.").arg(database, source));
    if (!kept.isEmpty())
        printLine(stdout, QStringLiteral("The replaced database is kept as %1.").arg(kept));
    return 0;
}

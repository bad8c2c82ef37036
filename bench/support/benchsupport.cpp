/*
 * Measures a program by starting the benchmark again as child processes and holding their figures
 * to goals. The parent reads the options, makes the demo database, may bring up a PostgreSQL
 * cluster with a copy of that database, and turns both into places, folders a child is pointed at.
 * Children print lines of name, value and raw read; measureInChildren gathers them into medians,
 * which pick and Table turn into rows with a verdict. Inside a child, the settings file in the
 * program's folder decides whether raw reads go to SQLite or to libpq. BenchServer::start must
 * succeed before databases are copied, and the server object must outlive a Scratch made on it,
 * whose destructor drops databases through it.
 */
#include "benchsupport.h"

#include "data/databaseconnection.h"
#include "data/serverdialect.h"
#include "data/textrules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimerEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The installation check and the pg_ctl calls share this folder, so a PostgreSQL elsewhere on the
// PATH counts as not installed.
const QString PostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// Looks for initdb, a server program, so a folder with just the client tools does not pass.
bool postgresInstalled()
{
    return QFileInfo(PostgresBin + QStringLiteral("/initdb")).isExecutable();
}

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The connection is returned even when it failed, with the reason printed. Callers either check
// PQstatus, as execute does, or rely on the next libpq call giving an error result.
Connection connect(const QString& conninfo)
{
    // The UTF-8 temporary lives until the end of this statement, which is long enough because
    // PQconnectdb blocks until it has connected or failed.
    Connection conn(PQconnectdb(conninfo.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        std::fprintf(stderr, "cannot connect to %s: %s", qPrintable(conninfo), PQerrorMessage(conn.get()));
    // By default libpq writes notices to stderr, for instance when DROP DATABASE IF EXISTS finds
    // nothing; the empty processor keeps them out of the benchmark's output.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

// The first column of a query's first row on the server; empty when there is none.
QString serverScalar(const QString& conninfo, const QString& sql, const QString& parameter)
{
    const Connection conn = connect(conninfo);
    const QByteArray value = parameter.toUtf8();
    // The array holds a bare pointer into value, which must stay alive until the query has run.
    // Sent as $1, the parameter needs no quoting in the SQL.
    const char* values[] = {value.constData()};
    const Result result(PQexecParams(conn.get(), sql.toUtf8().constData(), 1, nullptr, values, nullptr, nullptr, 0),
                        PQclear);
    // A failed query and a query without rows both come back empty, so a caller cannot tell them
    // apart here.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0)
        return QString();
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

// The file's statements are prepared before the clock starts. On the server each one also runs once before: a fresh
// connection's first statements spend some 10 to 30 ms loading the catalogs and the folding function, which the
// program's own connection has done by the time it runs the same read.
double fileRawReads(const QStringList& statements, bool texts)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(DatabaseConnection::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Must come before the prepares: SQLite rejects a statement at prepare time when it uses a
    // function or collation the connection does not have.
    registerTextRules(db);
    std::vector<sqlite3_stmt*> prepared;
    for (const QString& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw read %s: %s\n", qPrintable(sql), sqlite3_errmsg(db));
        // A statement that failed to prepare is stored as null. Stepping null returns an error
        // code instead of a row, so it adds nothing to the sum, and finalizing null does nothing.
        prepared.push_back(stmt);
    }
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (sqlite3_stmt* stmt : prepared) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (texts)
                sum += sqlite3_column_bytes(stmt, 0) + (sqlite3_column_text(stmt, 0) != nullptr);
            else
                sum += sqlite3_column_int64(stmt, 0);
        }
    }
    // The sum keeps the reads from being optimised away.
    const double ms = elapsedMs(timer) + double(sum == -1);
    // The time is already taken, so the clean-up is not counted. Statements are finalized first
    // because sqlite3_close refuses to close a connection that still has some.
    for (sqlite3_stmt* stmt : prepared)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms;
}

// The whole result of each statement at once (no single-row mode): the least the server and libpq take to hand
// over those rows.
double serverRawReads(const QStringList& statements, bool texts)
{
    QFile settings(DatabaseConnection::serverSettingsPath());
    // -1 tells the caller that there was no connection string to read; a measured time is never
    // negative.
    if (!settings.open(QIODevice::ReadOnly))
        return -1;
    // The first line is the connection string as writeServerSettings wrote it; trimmed() takes off
    // its newline.
    const Connection conn = connect(QString::fromUtf8(settings.readLine()).trimmed());
    QList<QByteArray> names;
    for (const QString& sql : statements) {
        // The size is read before the append, so the names run raw0, raw1, raw2. Prepared names
        // belong to one connection and cannot clash with those of another.
        names << "raw" + QByteArray::number(names.size());
        const Result result(
            PQprepare(conn.get(), names.back().constData(), serverStatement(sql).toUtf8().constData(), 0, nullptr),
            PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "raw read %s: %s", qPrintable(sql), PQresultErrorMessage(result.get()));
        // The warming run's result is freed unread. If the statement is broken, the timed loop
        // below reports it.
        PQclear(PQexecPrepared(conn.get(), names.back().constData(), 0, nullptr, nullptr, nullptr, 0));
    }
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (const QByteArray& name : names) {
        const Result result(PQexecPrepared(conn.get(), name.constData(), 0, nullptr, nullptr, nullptr, 0), PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "raw read %s: %s", name.constData(), PQresultErrorMessage(result.get()));
        // An error result has zero rows, so a failed statement skips the loop after its message.
        const int rows = PQntuples(result.get());
        for (int row = 0; row < rows; ++row) {
            // Values arrive in text format, so integer keys are parsed from their digits. A NULL
            // key reads as an empty string and adds 0; a text adds its byte length, plus one when
            // it is not NULL.
            if (texts)
                sum += PQgetlength(result.get(), row, 0) + (PQgetisnull(result.get(), row, 0) == 0);
            else
                sum += std::strtoll(PQgetvalue(result.get(), row, 0), nullptr, 10);
        }
    }
    return elapsedMs(timer) + double(sum == -1);
}

// Truncating replaces the connection string of an earlier run, and mkpath also succeeds when the
// folder is already there.
bool writeServerSettings(const QString& dir, const QString& conninfo)
{
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/inventory.server"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conninfo.toUtf8() + '\n') > 0;
}
} // namespace

const char* engineName(Engine engine)
{
    return engine == Engine::File ? "file" : "server";
}

// Options are taken in pairs of name and value. The tool path is set to its default first,
// whatever the caller put there, while dir, rows and runs keep the caller's values until an option
// replaces them.
bool parseBenchOptions(const QStringList& args, const char* program, BenchOptions& options, bool bothEngines)
{
    options.tool = QCoreApplication::applicationDirPath() + QStringLiteral("/inventory-db");
    QString engine;
    for (int i = 0; i < args.size(); i += 2) {
        // value() gives an empty string past the end instead of failing, so the check for a
        // missing value can come after it.
        const QString value = args.value(i + 1);
        if (i + 1 >= args.size()) {
            // an option without its value falls through to the usage
        } else if (args[i] == QLatin1String("--dir")) {
            options.dir = value;
            continue;
        } else if (args[i] == QLatin1String("--runs")) {
            // Text that is not a number converts to 0 and so becomes one run; measureInChildren
            // then has at least one pass.
            options.runs = std::max(1, value.toInt());
            continue;
        } else if (args[i] == QLatin1String("--tool")) {
            options.tool = value;
            continue;
        } else if (args[i] == QLatin1String("--rows")) {
            // The list given replaces the defaults instead of adding to them: 1000,50000 leaves
            // exactly those two sizes.
            options.rows.clear();
            for (const QString& n : value.split(QLatin1Char(',')))
                options.rows.push_back(n.toInt());
            continue;
        } else if (bothEngines && args[i] == QLatin1String("--engine") &&
                   QStringList{QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("both")}.contains(
                       value)) {
            // The name is kept as text because an absent option is treated differently from "both"
            // below when PostgreSQL is not installed.
            engine = value;
            continue;
        }
        std::fprintf(stderr, "usage: %s [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]%s\n", program,
                     bothEngines ? " [--engine file|server|both]" : "");
        return false;
    }
    // Without PostgreSQL, an absent --engine falls back to the file, but "server" or "both" is an
    // error, since it was asked for by name. With it, an absent option and "both" give file then
    // server, and "server" gives the server alone.
    options.engines.clear();
    if (!bothEngines || engine == QLatin1String("file")) {
        options.engines = {Engine::File};
    } else if (engine.isEmpty() && !postgresInstalled()) {
        options.engines = {Engine::File};
        std::printf("No PostgreSQL 15 in %s: the server column is skipped.\n", qPrintable(PostgresBin));
    } else {
        if (!postgresInstalled()) {
            std::fprintf(stderr, "%s: --engine %s needs PostgreSQL 15 in %s\n", program, qPrintable(engine),
                         qPrintable(PostgresBin));
            return false;
        }
        if (engine != QLatin1String("server"))
            options.engines.push_back(Engine::File);
        options.engines.push_back(Engine::Server);
    }
    return true;
}

QStringList benchArguments(int argc, char** argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// Takes its own copy, so sorting leaves the caller's order alone. With an even count the upper of
// the two middle values is returned: 1, 2, 3, 4 has size 4, index 2, and gives 3. No values give
// 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts from nanoseconds to keep fractions of a millisecond: 1,500,000 ns gives 1.5.
double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// On Linux ru_maxrss is in kilobytes, so 204800 becomes 200. It is a high-water mark that never
// falls, so the figure covers the process's whole life up to the call, not just the step measured
// last.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

PaintWatch::PaintWatch(QWidget* widget) : m_widget(widget)
{
    widget->installEventFilter(this);
}

// The filter sees a paint event before the widget does, so the count rises just before the
// painting. Returning false passes the event on; true would stop the widget from painting at all.
bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Paint)
        ++paints;
    return false;
}

StallMeter::StallMeter()
{
    // A precise timer is asked for because a coarse one may drift from its interval, and that
    // drift would be read as a stall.
    m_timer = startTimer(1, Qt::PreciseTimer);
    restart();
}

void StallMeter::restart()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
}

// Includes the gap still open since the last tick, so a stall is seen even before the loop turns
// again. With a longest gap of 40 ms, a last tick at 10 ms and a call at 250 ms, the result is
// 240.
double StallMeter::longestMs() const
{
    return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
}

void StallMeter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    // Ticks at 5 ms and then 8 ms are 3 ms apart, of which 1 ms is the timer's own interval, so 2
    // ms count as a stall. A tick that comes early gives a negative value, which loses to
    // m_longest.
    m_longest = std::max(m_longest, now - m_last - 1'000'000);
    m_last = now;
}

// The caller reads watch.paints before the action and passes it as before; if a paint has come
// since, the loop ends at once. After 60 seconds without a paint it gives up and returns normally,
// so a widget that never paints cannot hang the run.
void waitForPaint(PaintWatch& watch, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (watch.paints == before && guard.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Handles what the paint itself left in the queue, so the time includes that follow-up work.
    QApplication::processEvents();
}

// An existing file is accepted by its path alone, without a look at its row count, so databases of
// different sizes need different paths.
bool makeDemoDatabase(const BenchOptions& options, const QString& path, int rows, const char* program)
{
    if (QFile::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    std::printf("making %s ...\n", qPrintable(path));
    // Shows the message before the long wait, even when stdout is a pipe or a file and therefore
    // buffered.
    std::fflush(stdout);
    QProcess tool;
    tool.start(options.tool, {QStringLiteral("demo"), QStringLiteral("--rows"), QString::number(rows),
                              QStringLiteral("--file"), path});
    // -1 waits without limit; the default of 30 seconds could cut off a large database.
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s demo failed\n", program, qPrintable(options.tool));
        return false;
    }
    return true;
}

bool childOnServer()
{
    return QFile::exists(DatabaseConnection::serverSettingsPath());
}

double rawReads(const QStringList& statements, bool texts)
{
    // Nothing to read means a raw time of 0, without opening a connection.
    if (statements.isEmpty())
        return 0;
    return childOnServer() ? serverRawReads(statements, texts) : fileRawReads(statements, texts);
}

// measureInChildren splits this line at its spaces and expects three parts, so name must not
// contain a space.
void printFigure(const char* name, double value, double raw)
{
    std::printf("%s %.4f %.4f\n", name, value, raw);
}

// ---------------------------------------------------------------------------------------------------------
// The benchmark's cluster

BenchServer::BenchServer(const QString& benchDir)
{
    // Made absolute because the cluster's commands run with m_dir as their working directory,
    // where a relative path would point elsewhere.
    const QString dir = QDir(benchDir).absolutePath();
    m_dir = dir + QStringLiteral("/pg");
    // The socket name with its slash takes 14 bytes, so a folder of up to 86 bytes stays beside
    // the benchmark's data. A longer one moves to /tmp under a hash of the original path: the same
    // benchmark folder gives the same name, so a later run finds its kept cluster. Bytes are
    // counted, not characters, as the socket limit is in bytes.
    if ((m_dir + QStringLiteral("/.s.PGSQL.5432")).toUtf8().size() > 100)
        m_dir = QStringLiteral("/tmp/invbench-pg-") +
                QString::fromLatin1(QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Md5).toHex().left(10));
}

// Stops the cluster but deletes nothing, so the databases are there for the next run. The fast
// mode disconnects clients instead of waiting for them, and -w returns once the server is down.
BenchServer::~BenchServer()
{
    if (m_started)
        runAsOwner({PostgresBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                    QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// The cluster belongs to the user who made it (testserver.sh makes it nobody's when run as root); its own commands
// run as that user.
bool BenchServer::runAsOwner(const QStringList& command, bool quiet) const
{
    QStringList line = command;
    const QFileInfo owner(m_dir);
    // PostgreSQL refuses to run its server as root, so root steps down to the folder's owner
    // through setpriv. Any other user, or a folder owned by root, runs the command as it is.
    if (getuid() == 0 && owner.ownerId() != 0)
        line = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(owner.ownerId()),
                           QStringLiteral("--regid=%1").arg(owner.groupId()), QStringLiteral("--clear-groups"),
                           QStringLiteral("--")} +
               command;
    QProcess process;
    process.setWorkingDirectory(m_dir); // the owner may not be allowed into ours
    // The program and its arguments are passed as a list, with no shell between, so paths with
    // spaces need no quoting.
    process.start(line.first(), line.mid(1));
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (!quiet)
        std::fprintf(stderr, "%s failed:\n%s%s", qPrintable(line.join(QLatin1Char(' '))),
                     process.readAllStandardOutput().constData(), process.readAllStandardError().constData());
    return false;
}

std::unique_ptr<BenchServer> startServerIfWanted(const BenchOptions& options, bool& failed)
{
    failed = false;
    if (std::find(options.engines.begin(), options.engines.end(), Engine::Server) == options.engines.end())
        return nullptr;
    auto server = std::make_unique<BenchServer>(options.dir);
    // On failure the object is destroyed on return, and its destructor stops a cluster that had
    // already come up partway through start().
    if (!server->start()) {
        failed = true;
        return nullptr;
    }
    return server;
}

// A first run lets the script create and start the cluster, stores the settings in it, stops it
// and leaves the marker file. It then joins the path of later runs, which reads the connection
// string and starts the cluster if it is not running.
bool BenchServer::start()
{
    const QString data = m_dir + QStringLiteral("/data");
    const QString pgctl = PostgresBin + QStringLiteral("/pg_ctl");
    // Written once the cluster carries its settings: without it, the folder is made anew.
    const QString kept = m_dir + QStringLiteral("/bench-settings-kept");
    if (!QFile::exists(kept)) {
        std::printf("starting a PostgreSQL cluster in %s ...\n", qPrintable(m_dir));
        std::fflush(stdout);
        // Just the parent folder is made here; m_dir itself is left to the script.
        QDir().mkpath(QFileInfo(m_dir).path());
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(INVENTORY_TEST_SERVER_SCRIPT), QStringLiteral("start"), m_dir});
        script.waitForFinished(-1);
        if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0 ||
            !QFile::exists(m_dir + QStringLiteral("/conninfo"))) {
            std::fprintf(stderr, "cannot start the benchmark's cluster in %s:\n%s%s", qPrintable(m_dir),
                         script.readAllStandardOutput().constData(), script.readAllStandardError().constData());
            return false;
        }
        // Set as soon as the script has a server running, so that a return on a later error still
        // stops it in the destructor.
        m_started = true;
        QFile settings(m_dir + QStringLiteral("/conninfo"));
        settings.open(QIODevice::ReadOnly);
        // Needed already here, because the execute calls below build their connection strings from
        // it.
        m_conninfo = QString::fromUtf8(settings.readAll()).trimmed();
        // The script's settings kept in the cluster itself, so that a later run starts it as it is; and commits
        // flushed to disk, as on a shop's server (the tests' clusters skip that).
        for (const char* setting :
             {"listen_addresses = ''", "unix_socket_permissions = '0700'", "max_connections = 300", "fsync = on"})
            if (!execute(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET %1").arg(QLatin1String(setting))))
                return false;
        if (!execute(QStringLiteral("postgres"),
                     QStringLiteral("ALTER SYSTEM SET unix_socket_directories = '%1'").arg(m_dir)))
            return false;
        // The script's command-line settings outrank the cluster's own: started again without them.
        if (!runAsOwner({pgctl, QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("fast"),
                         QStringLiteral("-w"), QStringLiteral("stop")}))
            return false;
        // The server is down at this point; if the start below fails, the destructor has nothing
        // to stop.
        m_started = false;
        // Opening for writing creates the empty marker, whose existence is all that counts. It
        // comes last, so a failure in an earlier step makes the next run set the cluster up again.
        QFile(kept).open(QIODevice::WriteOnly);
    }
    // Read here for a kept cluster, which skipped the block above.
    QFile settings(m_dir + QStringLiteral("/conninfo"));
    settings.open(QIODevice::ReadOnly);
    m_conninfo = QString::fromUtf8(settings.readAll()).trimmed();
    // A cluster a killed run left running is used as it is.
    if (!runAsOwner({pgctl, QStringLiteral("-D"), data, QStringLiteral("status")}, true)) {
        // The status check exits with an error when no server runs, an expected answer, hence its
        // quiet flag. The start waits up to 60 seconds for the server to accept connections.
        if (!runAsOwner({pgctl, QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
            return false;
    }
    // Also set for a cluster found running, so this object stops that one at the end too.
    m_started = true;
    // The setting is asked of the running server instead of assumed, so the line shows what the
    // figures were taken with, such as "fsync on".
    std::printf(
        "PostgreSQL 15 cluster in %s (%s)\n", qPrintable(m_dir),
        qPrintable(serverScalar(conninfo(QStringLiteral("postgres")),
                                QStringLiteral("select 'fsync ' || current_setting($1)"), QStringLiteral("fsync"))));
    return true;
}

// In a libpq connection string the last of two equal keywords wins, so this dbname overrides one
// already in m_conninfo. The name is added unquoted and must not contain spaces.
QString BenchServer::conninfo(const QString& database) const
{
    return m_conninfo + QStringLiteral(" dbname=") + database;
}

// Opens a connection for one statement and closes it on return. PostgreSQL refuses to rename a
// database, or to use it as a template, while others are connected to it, so no connection may
// linger. Pass one statement at a time: several in one string share a transaction, in which CREATE
// DATABASE, VACUUM and ALTER SYSTEM are not allowed.
bool BenchServer::execute(const QString& database, const QString& sql) const
{
    const Connection conn = connect(conninfo(database));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return false;
    const Result result(PQexec(conn.get(), sql.toUtf8().constData()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    std::fprintf(stderr, "%s: %s", qPrintable(sql), PQresultErrorMessage(result.get()));
    return false;
}

// The name goes unquoted into the SQL, where PostgreSQL folds it to lower case, but is compared
// exactly in the lookup, so it must be a plain lower-case identifier. A database found under it
// counts as complete, and its contents are not compared with the file.
bool BenchServer::makeCopyOf(const QString& name, const QString& file, const QString& tool)
{
    if (!serverScalar(conninfo(QStringLiteral("postgres")),
                      QStringLiteral("select 1 from pg_database where datname = $1"), name)
             .isEmpty())
        return true;
    // Made under a name of its own and renamed once complete: a run stopped halfway leaves no half-made database.
    const QString making = name + QStringLiteral("_making");
    std::printf("copying %s to the server's database %s ...\n", qPrintable(file), qPrintable(name));
    std::fflush(stdout);
    // Clears what a stopped run left under the interim name; FORCE ends sessions still connected
    // to it. template0 is used because it accepts an encoding other than the cluster's default.
    if (!execute(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(making)) ||
        !execute(QStringLiteral("postgres"),
                 QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(making)))
        return false;
    QProcess copy;
    copy.start(tool,
               {QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), conninfo(making)});
    copy.waitForFinished(-1);
    if (copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0) {
        std::fprintf(stderr, "%s copy failed:\n%s", qPrintable(tool), copy.readAllStandardError().constData());
        execute(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(making));
        return false;
    }
    // As autovacuum leaves a table soon after a bulk load: statistics for the planner, and the visibility map that
    // lets an index alone answer a read of its keys.
    return execute(making, QStringLiteral("VACUUM ANALYZE")) &&
           execute(QStringLiteral("postgres"), QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, name));
}

// An empty result means failure: if the server's copy or its settings cannot be made, the file's
// place is dropped as well, so a run is never silently reduced to one engine. The places keep the
// order of options.engines.
std::vector<Place> placesOf(const QString& fileDir, BenchServer* server, const QString& name,
                            const BenchOptions& options)
{
    std::vector<Place> places;
    for (const Engine engine : options.engines) {
        if (engine == Engine::File) {
            places.push_back({Engine::File, fileDir, QString()});
            continue;
        }
        if (!server || !server->makeCopyOf(name, fileDir + QStringLiteral("/inventory.mdb"), options.tool))
            return {};
        const QString dir = fileDir + QStringLiteral("-server");
        if (!writeServerSettings(dir, server->conninfo(name)))
            return {};
        places.push_back({Engine::Server, dir, name});
    }
    return places;
}

// The server may be null when from holds no server place. The source databases must have no open
// connections, as PostgreSQL copies a template just when nobody else is using it.
Scratch::Scratch(const std::vector<Place>& from, BenchServer* server) : m_server(server)
{
    // Shared by all Scratch objects of the process. With the process id it keeps names apart:
    // process 4711 makes scratch_4711_1, then scratch_4711_2, even across several objects.
    static int made = 0;
    for (const Place& place : from) {
        QTemporaryDir dir;
        // The QTemporaryDir ends with this loop pass, but its folder must last as long as the
        // Scratch; the destructor removes it through m_dirs.
        dir.setAutoRemove(false);
        m_dirs.push_back(dir.path());
        if (place.engine == Engine::File) {
            QFile::copy(place.dir + QStringLiteral("/inventory.mdb"), dir.path() + QStringLiteral("/inventory.mdb"));
            m_places.push_back({Engine::File, dir.path(), QString()});
        } else {
            const QString name = QStringLiteral("scratch_%1_%2").arg(getpid()).arg(++made);
            m_server->execute(QStringLiteral("postgres"),
                              QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, place.database));
            writeServerSettings(dir.path(), m_server->conninfo(name));
            m_places.push_back({Engine::Server, dir.path(), name});
        }
    }
}

// FORCE ends connections still open on a copy, which would otherwise make the drop fail.
Scratch::~Scratch()
{
    for (const Place& place : m_places)
        if (place.engine == Engine::Server)
            m_server->execute(QStringLiteral("postgres"),
                              QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(place.database));
    for (const QString& dir : m_dirs)
        QDir(dir).removeRecursively();
}

void Scratch::execute(const QString& sql)
{
    for (const Place& place : m_places) {
        DatabaseConnection db;
        if (place.engine == Engine::File)
            db.OpenFile(place.dir + QStringLiteral("/inventory.mdb"));
        else
            db.OpenServer(m_server->conninfo(place.database));
        db.Execute(sql);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Children and the table

PerEngine<Figure> pick(const Figures& figures, const QString& name)
{
    // An engine stays empty both when it did not run and when its children never printed this
    // name; Table::print tells the two apart by the options.
    PerEngine<Figure> out;
    for (size_t e = 0; e < figures.size(); ++e)
        if (figures[e] && figures[e]->contains(name))
            out[e] = figures[e]->value(name);
    return out;
}

// The runs are the outer loop, so a slow spell of the machine falls on both engines instead of on
// one. Output is parsed even from a child that failed, so figures it printed before failing still
// count.
Figures measureInChildren(const BenchOptions& options, const std::vector<Place>& places, const QStringList& arguments)
{
    std::array<QHash<QString, std::vector<double>>, 2> values, raws;
    for (int r = 0; r < options.runs; ++r) {
        for (const Place& place : places) {
            const size_t e = engineIndex(place.engine);
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The offscreen platform lets the children open windows without a display.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process.setProcessEnvironment(env);
            process.start(QCoreApplication::applicationFilePath(),
                          QStringList{QStringLiteral("--child"), place.dir} + arguments);
            process.waitForFinished(-1);
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                std::fprintf(stderr, "child %s on the %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                             engineName(place.engine), process.readAllStandardError().right(2000).constData());
            for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                // Lines with another number of parts are skipped. A child must not print other
                // lines of three words, since they would be taken as figures.
                if (parts.size() == 3) {
                    values[e][QString::fromUtf8(parts[0])].push_back(parts[1].toDouble());
                    raws[e][QString::fromUtf8(parts[0])].push_back(parts[2].toDouble());
                }
            }
        }
    }
    Figures out;
    for (const Place& place : places) {
        const size_t e = engineIndex(place.engine);
        QHash<QString, Figure> medians;
        // Value and raw read get separate medians, which may come from different runs: values 10,
        // 30, 20 with raws 3, 1, 2 give 20 and 2.
        for (auto it = values[e].cbegin(); it != values[e].cend(); ++it)
            medians.insert(it.key(), {median(it.value()), median(raws[e].value(it.key()))});
        out[e] = medians;
    }
    return out;
}

QString scalar(const QString& path, const QString& sql)
{
    DatabaseConnection db;
    db.OpenFile(path);
    db.Query(sql);
    return db.AtEnd() ? QString() : db.FieldText(0);
}

// The limit ignores the figure it is given, so both engines are held to the same number.
Goal limitOf(const QString& text, double limit)
{
    return {text, [limit](const Figure&) { return limit; }, false};
}

// The limit moves with each engine's own raw read: with a raw read of 12.5 ms the command may take
// 112.5 ms.
Goal commandGoal()
{
    return {QStringLiteral("<= 100 + raw key read"), [](const Figure& f) { return 100 + f.raw; }, true};
}

void Table::add(const QString& what, const PerEngine<Figure>& figures, const Goal& goal)
{
    m_rows.push_back({what, figures, goal});
}

void Table::addWhere(const QString& what, const PerEngine<Figure>& figures, const Goal& goal,
                     const std::function<bool(const Figure&)>& shown)
{
    // The condition is asked just of engines that have a figure, so a row without figures is left
    // out.
    if (std::any_of(figures.begin(), figures.end(), [&](const std::optional<Figure>& f) { return f && shown(*f); }))
        add(what, figures, goal);
}

// Reads the options through the reference taken by the constructor, so they must outlive the
// table.
void Table::print()
{
    std::printf("  %-46s %19s  %-32s %17s  %s\n", "", m_unit, "", "raw read, ms", "ratio to goal");
    std::printf("  %-46s %9s %9s  %-32s %8s %8s  %6s %6s\n", "what", "file", "server", "goal", "file", "server", "file",
                "server");
    for (const Row& row : m_rows) {
        QString values, raws, ratios;
        QStringList missed;
        for (const Engine engine : AllEngines) {
            const std::optional<Figure>& f = row.figures[engineIndex(engine)];
            const bool ran =
                std::find(m_options.engines.begin(), m_options.engines.end(), engine) != m_options.engines.end();
            // "?" marks an engine that was asked for but gave no figure, "-" one that was not part
            // of the run.
            const QString none = ran ? QStringLiteral("?") : QStringLiteral("-");
            values += f ? QString::asprintf(" %9.3f", f->value) : QString::asprintf(" %9s", qPrintable(none));
            raws += f && row.goal.showsRaw ? QString::asprintf(" %8.2f", f->raw) : QString::asprintf(" %8s", "");
            if (f && row.goal.limit) {
                const double limit = row.goal.limit(*f);
                // At or below 1 the goal is met: 90 ms against a limit of 100 prints 0.90.
                ratios += QString::asprintf(" %6.2f", f->value / limit);
                // Written as a negation so that a value that is not a number counts as missed.
                if (!(f->value <= limit))
                    missed << QString::fromLatin1(engineName(engine));
            } else {
                ratios += QString::asprintf(" %6s", f ? "" : qPrintable(none));
            }
        }
        QString verdict;
        if (row.goal.limit)
            verdict = missed.isEmpty() ? QStringLiteral("met") : QStringLiteral("NOT MET: ") + missed.join(u", ");
        std::printf("  %-46s%s  %-32s%s %s  %s\n", qPrintable(row.what), qPrintable(values), qPrintable(row.goal.text),
                    qPrintable(raws), qPrintable(ratios), qPrintable(verdict));
    }
    // Emptied so that the same table can be filled and printed again for the next group of
    // figures.
    m_rows.clear();
    std::fflush(stdout);
}

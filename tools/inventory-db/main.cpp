// inventory-db: makes, checks, backs up and restores the inventory.mdb files that the program opens but never creates,
// makes and checks a shop's database on a PostgreSQL server, and copies a database between the two.

#include "backuprestore.h"
#include "data/databaseconnection.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "databasecopy.h"
#include "demodata.h"
#include "health.h"
#include "inventory_version.h"
#include "newdatabasefile.h"
#include "passwordinput.h"
#include "serverdatabase.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <cstdio>
#include <map>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <set>

namespace {

// Printed unformatted by main, so the quotes and dashes need no escaping in the raw string.
// Nothing ties the text to the code: a new command or option also needs its entry in the table of
// parseArguments, and the default of 40 rows and the 5 seconds are written out by hand here.
const char UsageText[] = R"(Usage: inventory-db <command> [options]

Commands:
  init --admin NAME [--password-stdin] [--file PATH | --server CONNINFO]
        Create a new database with every table and index and one account NAME of position
        "Administrator". Its password is asked twice on the terminal, or, with --password-stdin,
        read from the first line of standard input. On a server, the database must hold none of
        the inventory tables yet.
  passwd --user NAME [--password-stdin] [--file PATH | --server CONNINFO]
        Store a new password for the account NAME, for instance an administrator's that was lost. It is
        asked twice on the terminal, or, with --password-stdin, read from the first line of standard input.
        Only its hash is stored; an account of that name must exist.
  demo [--rows N] [--file PATH | --server CONNINFO]
        Create a database with invented sample data in every table and N stock rows (default 40).
        Prints the generated administrator and staff logins once.
  check [--file PATH | --server CONNINFO]
        Check the database's integrity and that every table, column and index is there with the
        program's text comparison. Opens the file read-only, once a save that a crash left half-done
        is rolled back. On a server, checks that every row of every table reads back (the server's
        storage is its own to check). Exit status 0 only when all is sound.
  repair [--file PATH | --server CONNINFO]
        Convert tables still declared with SQLite's NOCASE, rebuild every index with the program's
        text comparison (after another SQLite program changed the file), add missing indexes, and
        check the result. On a server, add missing indexes and check the result.
  backup --to PATH [--file PATH]
        Copy the database to the new file PATH, also while the program is running, and keep the
        copy only when it passes an integrity check. Waits up to 5 seconds for another program's
        write to finish.
  restore --from PATH [--file PATH]
        Put a copy of the backup PATH in place of the database, once it proves a sound inventory
        database. Refused while the program is running on the database. The replaced file is
        kept beside it, as inventory.before-restore-<date>-<time>.mdb.
        A server's database is backed up and restored with PostgreSQL's own pg_dump -Fc and
        pg_restore (see the README).
  copy --from (PATH|CONNINFO) --to (PATH|CONNINFO)
        Copy a shop's whole database to a new file or to a server's database without inventory
        rows (file to server, server to file, file to file), every ID kept, in one transaction that
        commits only when each table's row count and checksum agree with the source. Text in a
        file that a server refuses (not valid UTF-8) is listed by table, ID and column, and
        nothing is copied. A value holding "=" or starting with postgresql:// or postgres:// is a
        server's connection string, anything else a file.

Options:
  --file PATH   the database file (default: inventory.mdb beside this tool)
  --server CONNINFO
                a PostgreSQL server's database, by a libpq connection string
                ("host=... dbname=... user=...") or a postgresql:// URI; keep its password
                in ~/.pgpass, never in the string
  -h, --help    show this text
  --version     show the version

init, demo, backup and copy never overwrite an existing file. No command prints a password that was typed or read.
)";

constexpr int DefaultDemoRows = 40;
// The highest --rows that parseArguments accepts: 10000000 passes, 10000001 is refused. It lies
// well inside the range of int, which Arguments::rows and the demo functions use.
constexpr int MaxDemoRows = 10'000'000;

// Builds the error and leaves the throw to the caller. The code ToolError::Usage travels with it,
// and main returns it as the exit status, so a mistyped command line can end differently from a
// command that failed.
ToolError usageError(const QString& message)
{
    return ToolError{message + QStringLiteral(" (see inventory-db --help)"), ToolError::Usage};
}

// What parseArguments hands to main and the run functions. An empty server means "work on file";
// file is filled with a path even when server is set, so whoever reads it must test server first.
// Fields that the command does not use keep their defaults, and copy fills only command, copyFrom
// and copyTo.
struct Arguments
{
    bool help = false;
    QString command;
    QString file;
    QString admin;
    QString user; // --user of passwd
    bool passwordStdin = false;
    int rows = DefaultDemoRows;
    bool version = false;
    QString backupFile; // --to of backup, --from of restore
    QString server;     // --server: a connection string
    QString copyFrom;   // --from and --to of copy, as given
    QString copyTo;
};

// Checks the whole command line before a file or a server is touched, and throws a usage error at
// the first thing wrong. The list must start with the program's name, as
// QCoreApplication::arguments() gives it: the parser skips that entry. Only the form of the values
// is judged here; whether a file exists or a server answers is left to the commands.
Arguments parseArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    // An option with a value name takes a value, one without is a switch. No defaults are given to
    // the parser, so value() of an option left out is empty and the checks below can treat missing
    // and empty alike.
    const QCommandLineOption file(QStringLiteral("file"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption admin(QStringLiteral("admin"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption rows(QStringLiteral("rows"), QString(), QStringLiteral("N"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("CONNINFO"));
    parser.addOptions({file, admin, user, passwordStdin, rows, help, version, to, from, server});
    // parse() only reports a failure, where process() would print its own message and end the
    // program; this way the error leaves through main like the others. Line breaks are taken out
    // to keep it on one line.
    if (!parser.parse(arguments))
        throw usageError(parser.errorText().remove(QLatin1Char('\n')));

    Arguments result;
    // Help and version come before the command is looked at, so they work without one and also
    // after one, as in "check --help". With both given, help wins. An option the parser does not
    // know has already been refused above.
    if (parser.isSet(help)) {
        result.help = true;
        return result;
    }
    if (parser.isSet(version)) {
        result.version = true;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw usageError(QStringLiteral("no command given"));
    if (positional.size() > 1)
        throw usageError(QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    result.command = positional.first();

    // The options each command takes; its keys are also the list of known commands. backup and
    // restore list --server although they cannot use it, so that main can answer with the
    // PostgreSQL commands to use instead of "does not apply".
    static const std::map<QString, std::set<QString>> allowed = {
        {QStringLiteral("init"),
         {QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("admin"), QStringLiteral("password-stdin")}},
        {QStringLiteral("passwd"),
         {QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("user"), QStringLiteral("password-stdin")}},
        {QStringLiteral("demo"), {QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("rows")}},
        {QStringLiteral("check"), {QStringLiteral("file"), QStringLiteral("server")}},
        {QStringLiteral("repair"), {QStringLiteral("file"), QStringLiteral("server")}},
        {QStringLiteral("backup"), {QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("to")}},
        {QStringLiteral("restore"), {QStringLiteral("file"), QStringLiteral("server"), QStringLiteral("from")}},
        {QStringLiteral("copy"), {QStringLiteral("from"), QStringLiteral("to")}},
    };
    const auto command = allowed.find(result.command);
    if (command == allowed.end())
        throw usageError(QStringLiteral("unknown command '%1'").arg(result.command));
    // Holds the options actually given, so "check --rows 5" is refused rather than the 5 being
    // ignored. Help and version have returned by now and need no entry in the table.
    for (const QString& name : parser.optionNames()) {
        if (!command->second.count(name))
            throw usageError(QStringLiteral("option --%1 does not apply to %2").arg(name, result.command));
        // value() would quietly take the last of several: "--file a --file b" would work on b.
        if (parser.values(name).size() > 1)
            throw usageError(QStringLiteral("option --%1 is given more than once").arg(name));
    }

    // The table allows each of the two by itself, so the pair has to be caught separately.
    if (parser.isSet(file) && parser.isSet(server))
        throw usageError(QStringLiteral("--file and --server name two databases: give one of them"));
    if (parser.isSet(server)) {
        result.server = parser.value(server).trimmed();
        // An empty server means "use the file" everywhere later. Without this refusal, --server ""
        // or one of blanks only, say from an unset shell variable, would run the command on the
        // default file.
        if (result.server.isEmpty())
            throw usageError(QStringLiteral("--server needs a connection string"));
    }
    // Returns before the file handling: either end may be a connection string, which must not be
    // turned into an absolute path, and the default file plays no part in a copy.
    if (result.command == QLatin1String("copy")) {
        result.copyFrom = parser.value(from);
        result.copyTo = parser.value(to);
        if (result.copyFrom.isEmpty() || result.copyTo.isEmpty())
            throw usageError(QStringLiteral("copy needs --from and --to, each a file or a connection string"));
        return result;
    }
    if (parser.isSet(file)) {
        if (parser.value(file).isEmpty())
            throw usageError(QStringLiteral("--file needs a path"));
        // A relative path counts from the current folder: "--file shop.mdb" run in /home/a means
        // /home/a/shop.mdb. The default below counts from the folder of the tool itself, wherever
        // it is run from.
        result.file = QFileInfo(parser.value(file)).absoluteFilePath();
    } else {
        // Reached with --server too; the path is then set but not meant.
        result.file = QCoreApplication::applicationDirPath() + QStringLiteral("/inventory.mdb");
    }
    if (result.command == QLatin1String("init")) {
        if (!parser.isSet(admin))
            throw usageError(QStringLiteral("init needs --admin NAME"));
        // Trimmed only to test for a blank name; the account gets the name as typed, outer spaces
        // included.
        result.admin = parser.value(admin);
        if (result.admin.trimmed().isEmpty())
            throw usageError(QStringLiteral("--admin needs a name"));
        result.passwordStdin = parser.isSet(passwordStdin);
    }
    if (result.command == QLatin1String("passwd")) {
        if (!parser.isSet(user))
            throw usageError(QStringLiteral("passwd needs --user NAME"));
        result.user = parser.value(user);
        if (result.user.trimmed().isEmpty())
            throw usageError(QStringLiteral("--user needs a name"));
        result.passwordStdin = parser.isSet(passwordStdin);
    }
    // With --server the path is not asked for, because main refuses these two commands there
    // anyway and its advice should come first, not a complaint about a missing --to.
    if ((result.command == QLatin1String("backup") || result.command == QLatin1String("restore")) &&
        result.server.isEmpty()) {
        // backup writes to its file and restore reads from it, so one field serves both. Each
        // option has a single name, which gives messages such as "backup needs --to PATH".
        const QCommandLineOption& backupFile = result.command == QLatin1String("backup") ? to : from;
        if (parser.value(backupFile).isEmpty())
            throw usageError(QStringLiteral("%1 needs --%2 PATH").arg(result.command, backupFile.names().first()));
        result.backupFile = QFileInfo(parser.value(backupFile)).absoluteFilePath();
    }
    // The table lets --rows through for demo alone. toInt clears ok for text such as "2.5" and for
    // numbers too large for an int, so those are refused along with 0 and negative ones.
    if (parser.isSet(rows)) {
        bool ok = false;
        result.rows = parser.value(rows).toInt(&ok);
        if (!ok || result.rows < 1 || result.rows > MaxDemoRows)
            throw usageError(QStringLiteral("--rows needs a whole number from 1 to %1").arg(MaxDemoRows));
    }
    return result;
}

// Creates the tables and the first account in one transaction, so that no other connection sees
// the tables without an administrator in them.
int runInitOnServer(const Arguments& args)
{
    DatabaseConnection db;
    // true opens the database as for creating, since it is expected to hold none of the tables
    // yet.
    openServer(db, args.server, true);
    const QString where = describeServer(args.server);
    // Refused before the password is asked for, and again inside the transaction that creates the tables.
    requireNoInventoryTables(db, where);
    const QString password =
        args.passwordStdin ? passwordFromStandardInput() : passwordFromTerminal(args.admin, QStringLiteral("created"));
    // The hash and the list of statements are made ready before the transaction, which then stays
    // open only for the database's own work.
    const QString hash = HashPassword(password);
    const QStringList statements = schemaStatementsFor(db);
    db.transaction([&] {
        // Someone else may have created the tables while the password was being typed. Throwing
        // here leaves the transaction before its first statement.
        requireNoInventoryTables(db, where);
        for (const QString& statement : statements)
            db.Execute(statement);
        db.Execute(QStringLiteral("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, ?)"),
                   {args.admin, hash, QStringLiteral("Administrator")});
    });
    printLine(
        stdout,
        QStringLiteral("Created the inventory tables in %1 with the administrator account %2.").arg(where, args.admin));
    return 0;
}

// Builds the database under a temporary path and gives it its real name as the last step, so
// args.file never names a database without its schema or its administrator.
int runInit(const Arguments& args)
{
    if (!args.server.isEmpty())
        return runInitOnServer(args);
    // The target (and that its folder takes a new file) is checked before the password is asked for, and again
    // when the file is made.
    {
        // The block ends the probe's life before the password prompt, and so before the second
        // object for the same path is made.
        NewDatabaseFile probe(args.file);
    }
    const QString password =
        args.passwordStdin ? passwordFromStandardInput() : passwordFromTerminal(args.admin, QStringLiteral("created"));
    const QString hash = HashPassword(password);

    NewDatabaseFile file(args.file);
    {
        // The connection lives only in this block: it must be gone before moveIntoPlace, so that
        // the file is complete and not open when it gets its name.
        DatabaseConnection db;
        db.OpenFile(file.temporaryPath(), true);
        createSchema(db);
        db.Execute(QStringLiteral("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, ?)"),
                   {args.admin, hash, QStringLiteral("Administrator")});
    }
    file.moveIntoPlace();
    printLine(stdout, QStringLiteral("Created %1 with the administrator account %2.").arg(args.file, args.admin));
    return 0;
}

// Both branches leave the plain passwords in logins, and nothing is printed until the database is
// finished: logins on the screen belong to a database that exists.
int runDemo(const Arguments& args)
{
    std::vector<DemoLogin> logins;
    QString where = args.file;
    if (!args.server.isEmpty()) {
        DatabaseConnection db;
        openServer(db, args.server, true);
        where = describeServer(args.server);
        // createDemoDatabase makes the same check; here a database in use is refused before any
        // sample data is prepared.
        requireNoInventoryTables(db, where);
        logins = createDemoDatabase(db, where, args.rows);
    } else {
        NewDatabaseFile file(args.file);
        {
            DatabaseConnection db;
            db.OpenFile(file.temporaryPath(), true);
            // Room for the whole new file in memory: pages spilled in the middle of the one transaction would each
            // be written, read back and journaled.
            db.Execute(QStringLiteral("PRAGMA cache_size=-262144"));
            // A negative cache_size counts KiB, so the line above allows 262144 / 1024 = 256 MiB,
            // for this connection only. It has to come before this call, which runs the whole
            // transaction.
            logins = createDemoDatabase(db, args.file, args.rows);
        }
        file.moveIntoPlace();
    }
    printLine(stdout, QStringLiteral("Created %1 with %2 stock %3 and invented sample data in every table.")
                          .arg(where)
                          .arg(args.rows)
                          .arg(args.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
    // The last chance to learn these passwords: the database keeps only their hashes.
    for (const DemoLogin& login : logins)
        printLine(stdout, QStringLiteral("%1 login: %2 / %3").arg(login.position, login.userName, login.password));
    printLine(stdout, QStringLiteral("The passwords are shown only this once."));
    return 0;
}

// The account a name means, as the login finds it (letter case aside): the one spelled exactly so, else the only
// one of that name. Returns its user_id; refuses an unknown or ambiguous name.
QString accountNamed(DatabaseConnection& db, const QString& file, const QString& name)
{
    // The comparison ignores letter case, so several rows can come back. With accounts Ann (1) and
    // ANN (2), the name "ANN" gives 2 and "ann" is refused as ambiguous; with Ann alone, "ann"
    // gives 1. Should two accounts be spelled identically, the first in user_id order is taken.
    db.Query(QStringLiteral("SELECT user_id, user_name FROM security_tbl WHERE user_name = ? ORDER BY user_id"),
             {name});
    QStringList ids;
    QStringList names;
    for (; !db.AtEnd(); db.MoveNext()) {
        // QString's == minds letter case, unlike the query. The id is fetched before CloseResult,
        // as the fields belong to the open result, and the result is closed because rows may be
        // left unread while runPasswd goes on to an UPDATE on the same connection.
        if (db.FieldText(1) == name) {
            const QString id = db.FieldText(0);
            db.CloseResult();
            return id;
        }
        ids << db.FieldText(0);
        names << db.FieldText(1);
    }
    // Closed before the checks, so that the refusals below leave no open result behind either.
    db.CloseResult();
    if (ids.isEmpty())
        throw ToolError{QStringLiteral("%1 has no account named %2; nothing was changed").arg(file, name)};
    if (ids.size() > 1)
        throw ToolError{QStringLiteral("%1 has %2 accounts named %3 (%4): give the name as one of them is spelled; "
                                       "nothing was changed")
                            .arg(file)
                            .arg(ids.size())
                            .arg(name, names.join(QStringLiteral(", ")))};
    return ids.first();
}

// Changes one existing account and creates nothing: neither a missing file nor an unknown name is
// made good.
int runPasswd(const Arguments& args)
{
    DatabaseConnection db;
    QString where = args.file;
    if (!args.server.isEmpty()) {
        openServer(db, args.server, false);
        where = describeServer(args.server);
    } else {
        // The same two refusals as requireFile in health.cpp, made before the database is opened
        // so that a wrong path gets a plain message.
        const QFileInfo info(args.file);
        if (!info.exists())
            throw ToolError{QStringLiteral("%1 does not exist").arg(args.file)};
        if (!info.isFile())
            throw ToolError{QStringLiteral("%1 is not a file").arg(args.file)};
        db.OpenFile(args.file);
    }
    // The account is looked up before the password is asked for, and again when the hash is stored.
    accountNamed(db, where, args.user);
    const QString password =
        args.passwordStdin ? passwordFromStandardInput() : passwordFromTerminal(args.user, QStringLiteral("changed"));
    const QString hash = HashPassword(password);
    db.transaction([&] {
        // Looked up afresh, since the account may have been renamed or removed while the password
        // was typed; the id of the first call is dropped on purpose. The update goes by user_id
        // because a comparison by name ignores case and could change both Ann and ANN.
        const QString id = accountNamed(db, where, args.user);
        db.Execute(QStringLiteral("UPDATE security_tbl SET password = ? WHERE user_id = ?"),
                   {hash, SqlParam::recordId(id)});
    });
    printLine(stdout, QStringLiteral("Stored a new password for %1 in %2.").arg(args.user, where));
    return 0;
}

// A server's database has its own backup and restore, which know its every object; the tool does not offer a weaker
// one beside them.
[[noreturn]] void refuseServerBackup(const QString& command)
{
    // main calls this for backup and restore only, so whatever is not backup is restore. Both ways
    // must end in a throw, as [[noreturn]] promises.
    if (command == QLatin1String("backup"))
        throw ToolError{QStringLiteral("backup copies a file; back up a server's database with PostgreSQL's own "
                                       "pg_dump -Fc -f inventory.dump 'CONNINFO' (see \"Several desks\" in the "
                                       "README)")};
    throw ToolError{QStringLiteral("restore replaces a file; restore a server's database with PostgreSQL's own "
                                   "pg_restore --clean --if-exists --single-transaction -d 'CONNINFO' inventory.dump "
                                   "(see \"Several desks\" in the README)")};
}

} // namespace

// Parses, picks the command and turns each exception into one line on stderr and an exit status.
// The tests on args.server must stay ahead of the file commands: a check or repair meant for a
// server would otherwise fall through to args.file, which then holds the default path.
int main(int argc, char** argv)
{
    // Must exist before parseArguments, which needs it for arguments() and for
    // applicationDirPath().
    QCoreApplication app(argc, argv);
    try {
        const Arguments args = parseArguments(QCoreApplication::arguments());
        if (args.help) {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (args.version) {
            printLine(stdout, QStringLiteral("inventory-db " INVENTORY_VERSION));
            return 0;
        }
        if (args.command == QLatin1String("copy"))
            return runCopy(args.copyFrom, args.copyTo);
        if (!args.server.isEmpty() &&
            (args.command == QLatin1String("backup") || args.command == QLatin1String("restore")))
            refuseServerBackup(args.command);
        if (!args.server.isEmpty() && args.command == QLatin1String("check"))
            return checkServer(args.server);
        if (!args.server.isEmpty() && args.command == QLatin1String("repair"))
            return repairServer(args.server);
        if (args.command == QLatin1String("backup"))
            return runBackup(args.file, args.backupFile);
        // Source first, then target, as in runBackup; the two fields therefore change places.
        if (args.command == QLatin1String("restore"))
            return runRestore(args.backupFile, args.file);
        // init, passwd and demo choose between file and server themselves, so they need no server
        // test here.
        if (args.command == QLatin1String("init"))
            return runInit(args);
        if (args.command == QLatin1String("passwd"))
            return runPasswd(args);
        if (args.command == QLatin1String("demo"))
            return runDemo(args);
        if (args.command == QLatin1String("repair"))
            return repairDatabase(args.file);
        // Only check is left, because parseArguments refuses unknown commands. A command added to
        // its table but not here would end up running a check.
        return checkDatabase(args.file);
    } catch (const ToolError& e) {
        printLine(stderr, QStringLiteral("inventory-db: ") + e.message);
        // Failed for most refusals would lose the difference, so the error's own code is returned:
        // Usage for a wrong command line.
        return e.exitCode;
    } catch (const DatabaseError& e) {
        printLine(stderr, QStringLiteral("inventory-db: database error: ") + oneLine(e.driverText()));
    } catch (const std::exception& e) {
        printLine(stderr, QStringLiteral("inventory-db: ") + oneLine(QString::fromLocal8Bit(e.what())));
    }
    // Reached only from the two handlers above, whose exceptions carry no exit status of their
    // own.
    return ToolError::Failed;
}

// inventory-db: makes, checks, backs up and restores the inventory.mdb files that the program opens but never creates.

#include "backuprestore.h"
#include "data/databaseconnection.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "demodata.h"
#include "health.h"
#include "inventory_version.h"
#include "newdatabasefile.h"
#include "passwordinput.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <cstdio>
#include <map>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <set>

namespace {

const char UsageText[] = R"(Usage: inventory-db <command> [options]

Commands:
  init --admin NAME [--password-stdin] [--file PATH]
        Create a new database with every table and index and one account NAME of position
        "Administrator". Its password is asked twice on the terminal, or, with --password-stdin,
        read from the first line of standard input.
  passwd --user NAME [--password-stdin] [--file PATH]
        Store a new password for the account NAME, for instance an administrator's that was lost. It is
        asked twice on the terminal, or, with --password-stdin, read from the first line of standard input.
        Only its hash is stored; an account of that name must exist.
  demo [--rows N] [--file PATH]
        Create a database with invented sample data in every table and N stock rows (default 40).
        Prints the generated administrator and staff logins once.
  check [--file PATH]
        Check the database's integrity and that every table, column and index is there with the
        program's text comparison. Opens the file read-only, once a save that a crash left half-done
        is rolled back. Exit status 0 only when all is sound.
  repair [--file PATH]
        Convert tables still declared with SQLite's NOCASE, rebuild every index with the program's
        text comparison (after another SQLite program changed the file), add missing indexes, and
        check the result.
  backup --to PATH [--file PATH]
        Copy the database to the new file PATH, also while the program is running, and keep the
        copy only when it passes an integrity check. Waits up to 5 seconds for another program's
        write to finish.
  restore --from PATH [--file PATH]
        Put a copy of the backup PATH in place of the database, once it proves a sound inventory
        database. Refused while the program is running on the database. The replaced file is
        kept beside it, as inventory.before-restore-<date>-<time>.mdb.

Options:
  --file PATH   the database file (default: inventory.mdb beside this tool)
  -h, --help    show this text
  --version     show the version

init, demo and backup never overwrite an existing file. No command prints a password that was typed or read.
)";

constexpr int DefaultDemoRows = 40;
constexpr int MaxDemoRows = 10'000'000;

ToolError usageError(const QString& message)
{
    return ToolError{message + QStringLiteral(" (see inventory-db --help)"), ToolError::Usage};
}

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
};

Arguments parseArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption file(QStringLiteral("file"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption admin(QStringLiteral("admin"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption rows(QStringLiteral("rows"), QString(), QStringLiteral("N"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("PATH"));
    parser.addOptions({file, admin, user, passwordStdin, rows, help, version, to, from});
    if (!parser.parse(arguments))
        throw usageError(parser.errorText().remove(QLatin1Char('\n')));

    Arguments result;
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

    static const std::map<QString, std::set<QString>> allowed = {
        {QStringLiteral("init"), {QStringLiteral("file"), QStringLiteral("admin"), QStringLiteral("password-stdin")}},
        {QStringLiteral("passwd"), {QStringLiteral("file"), QStringLiteral("user"), QStringLiteral("password-stdin")}},
        {QStringLiteral("demo"), {QStringLiteral("file"), QStringLiteral("rows")}},
        {QStringLiteral("check"), {QStringLiteral("file")}},
        {QStringLiteral("repair"), {QStringLiteral("file")}},
        {QStringLiteral("backup"), {QStringLiteral("file"), QStringLiteral("to")}},
        {QStringLiteral("restore"), {QStringLiteral("file"), QStringLiteral("from")}},
    };
    const auto command = allowed.find(result.command);
    if (command == allowed.end())
        throw usageError(QStringLiteral("unknown command '%1'").arg(result.command));
    for (const QString& name : parser.optionNames()) {
        if (!command->second.count(name))
            throw usageError(QStringLiteral("option --%1 does not apply to %2").arg(name, result.command));
        if (parser.values(name).size() > 1)
            throw usageError(QStringLiteral("option --%1 is given more than once").arg(name));
    }

    if (parser.isSet(file)) {
        if (parser.value(file).isEmpty())
            throw usageError(QStringLiteral("--file needs a path"));
        result.file = QFileInfo(parser.value(file)).absoluteFilePath();
    } else {
        result.file = QCoreApplication::applicationDirPath() + QStringLiteral("/inventory.mdb");
    }
    if (result.command == QLatin1String("init")) {
        if (!parser.isSet(admin))
            throw usageError(QStringLiteral("init needs --admin NAME"));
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
    if (result.command == QLatin1String("backup") || result.command == QLatin1String("restore")) {
        const QCommandLineOption& backupFile = result.command == QLatin1String("backup") ? to : from;
        if (parser.value(backupFile).isEmpty())
            throw usageError(QStringLiteral("%1 needs --%2 PATH").arg(result.command, backupFile.names().first()));
        result.backupFile = QFileInfo(parser.value(backupFile)).absoluteFilePath();
    }
    if (parser.isSet(rows)) {
        bool ok = false;
        result.rows = parser.value(rows).toInt(&ok);
        if (!ok || result.rows < 1 || result.rows > MaxDemoRows)
            throw usageError(QStringLiteral("--rows needs a whole number from 1 to %1").arg(MaxDemoRows));
    }
    return result;
}

int runInit(const Arguments& args)
{
    // The target (and that its folder takes a new file) is checked before the password is asked for, and again
    // when the file is made.
    {
        NewDatabaseFile probe(args.file);
    }
    const QString password =
        args.passwordStdin ? passwordFromStandardInput() : passwordFromTerminal(args.admin, QStringLiteral("created"));
    const QString hash = HashPassword(password);

    NewDatabaseFile file(args.file);
    {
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

int runDemo(const Arguments& args)
{
    NewDatabaseFile file(args.file);
    std::vector<DemoLogin> logins;
    {
        DatabaseConnection db;
        db.OpenFile(file.temporaryPath(), true);
        // Room for the whole new file in memory: pages spilled in the middle of the one transaction would each be
        // written, read back and journaled.
        db.Execute(QStringLiteral("PRAGMA cache_size=-262144"));
        logins = createDemoDatabase(db, args.rows);
    }
    file.moveIntoPlace();
    printLine(stdout, QStringLiteral("Created %1 with %2 stock %3 and invented sample data in every table.")
                          .arg(args.file)
                          .arg(args.rows)
                          .arg(args.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
    for (const DemoLogin& login : logins)
        printLine(stdout, QStringLiteral("%1 login: %2 / %3").arg(login.position, login.userName, login.password));
    printLine(stdout, QStringLiteral("The passwords are shown only this once."));
    return 0;
}

// The account a name means, as the login finds it (letter case aside): the one spelled exactly so, else the only
// one of that name. Returns its user_id; refuses an unknown or ambiguous name.
QString accountNamed(DatabaseConnection& db, const QString& file, const QString& name)
{
    db.Query(QStringLiteral("SELECT user_id, user_name FROM security_tbl WHERE user_name = ? ORDER BY user_id"),
             {name});
    QStringList ids;
    QStringList names;
    for (; !db.AtEnd(); db.MoveNext()) {
        if (db.FieldText(1) == name) {
            const QString id = db.FieldText(0);
            db.CloseResult();
            return id;
        }
        ids << db.FieldText(0);
        names << db.FieldText(1);
    }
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

int runPasswd(const Arguments& args)
{
    const QFileInfo info(args.file);
    if (!info.exists())
        throw ToolError{QStringLiteral("%1 does not exist").arg(args.file)};
    if (!info.isFile())
        throw ToolError{QStringLiteral("%1 is not a file").arg(args.file)};
    DatabaseConnection db;
    db.OpenFile(args.file);
    // The account is looked up before the password is asked for, and again when the hash is stored.
    accountNamed(db, args.file, args.user);
    const QString password =
        args.passwordStdin ? passwordFromStandardInput() : passwordFromTerminal(args.user, QStringLiteral("changed"));
    const QString hash = HashPassword(password);
    db.transaction([&] {
        const QString id = accountNamed(db, args.file, args.user);
        db.Execute(QStringLiteral("UPDATE security_tbl SET password = ? WHERE user_id = ?"),
                   {hash, SqlParam::recordId(id)});
    });
    printLine(stdout, QStringLiteral("Stored a new password for %1 in %2.").arg(args.user, args.file));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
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
        if (args.command == QLatin1String("backup"))
            return runBackup(args.file, args.backupFile);
        if (args.command == QLatin1String("restore"))
            return runRestore(args.backupFile, args.file);
        if (args.command == QLatin1String("init"))
            return runInit(args);
        if (args.command == QLatin1String("passwd"))
            return runPasswd(args);
        if (args.command == QLatin1String("demo"))
            return runDemo(args);
        if (args.command == QLatin1String("repair"))
            return repairDatabase(args.file);
        return checkDatabase(args.file);
    } catch (const ToolError& e) {
        printLine(stderr, QStringLiteral("inventory-db: ") + e.message);
        return e.exitCode;
    } catch (const DatabaseError& e) {
        printLine(stderr, QStringLiteral("inventory-db: database error: ") + oneLine(e.driverText()));
    } catch (const std::exception& e) {
        printLine(stderr, QStringLiteral("inventory-db: ") + oneLine(QString::fromLocal8Bit(e.what())));
    }
    return ToolError::Failed;
}

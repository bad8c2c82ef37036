/*
 * Runs the built inventory-db tool as a separate process and judges it by its exit code, its two
 * output streams and the files it leaves. Most tests prepare a database in a temporary folder, run
 * one command on it, then open the file again and compare its rows. Connections used for
 * preparation live in inner blocks, so they are closed before the tool opens the same file. Where
 * a command must not write, the file's bytes or the folder's listing are taken before the run and
 * compared after it. The tool's path comes from the environment, and its regional settings are set
 * for every run.
 */
#include "data/databaseconnection.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "foreignconnection.h"
#include "ordinaryuser.h"
#include "testmain.h"

#include <algorithm>
#include <cstring>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1; // -1 when the tool did not exit normally
    QString out;
    QString err;
};

// Gives an empty path when the variable is unset; initTestCase then fails, and Qt Test runs none
// of the other tests.
QString toolPath()
{
    return qEnvironmentVariable("INVENTORY_DB_TOOL");
}

QProcessEnvironment toolEnvironment()
{
    // The tool writes dates in the regional settings; these make them readable with the test's en_US.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks the separate LC_ variables that the surrounding session may carry.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return env;
}

// Passes input as the whole of the tool's stdin and keeps stdout and stderr apart, because the
// refusal tests demand that one is empty while the other holds a single line.
Run runTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(toolPath(), arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // Closing the channel tells the tool that its input has ended. Without it, a read of a
    // password that has no line end, or of no input at all, would wait for more.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList entries(const QString& directory)
{
    // Hidden and system entries are listed too, so a leftover temporary file or journal shows up
    // whatever its name. Sorting by name lets the lists be compared directly.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // The marker keeps an unreadable file apart from an empty one, which some rows below use on
    // purpose. A file the tool had deleted would therefore not compare equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString value(DatabaseConnection& db, const QString& sql, const SqlParams& params = {})
{
    db.Query(sql, params);
    return db.AtEnd() ? QStringLiteral("<none>") : db.FieldText(0);
}

// A table name cannot be bound as a parameter, so it is put into the statement as a quoted
// identifier.
int count(DatabaseConnection& db, const QString& table)
{
    return value(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

// Another program's idea of the collation's name: plain byte order.
int byteOrder(void*, int length1, const void* data1, int length2, const void* data2)
{
    // SQLite hands over text by length, without a closing zero, so only the shared length is
    // compared first. When that part is equal the shorter text comes first: "ab" against "abc"
    // gives 0 from memcmp, then 2 - 3 = -1.
    const int common = std::min(length1, length2);
    const int c = std::memcmp(data1, data2, size_t(common));
    return c != 0 ? c : length1 - length2;
}

// The names mix letter cases, accents and scripts, so a byte-order sort differs from one that
// ignores case: by bytes "Zoo" comes before "apfel", and "Äpfel" after both. No two become equal
// in upper case, which lets the repair test look each one up by its upper-case form.
const QStringList SomeNames = {"Äpfel", "äpfelmus", "Öl", "Zoo", "apfel", "Émile", "élan", "Σοφία", "Москва", "Ürün"};

} // namespace

// Each slot ending in _data supplies the rows for the slot named without that ending. Every test
// that touches files makes its own temporary folder, so none relies on what another left. A
// failing check returns from its slot at once, which is why permissions are given back before the
// checks and not after them.
class TestInventoryDb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(toolPath()).isExecutable(), "INVENTORY_DB_TOOL must name the built inventory-db");
    }

    void helpPrintsUsage()
    {
        const Run run = runTool({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        // Only single words are looked for, so the help text may be reworded as long as these
        // commands and options stay in it. The word not found is the failure message.
        for (const char* word : {"Usage: inventory-db", "init", "--admin", "--password-stdin", "passwd", "--user",
                                 "demo", "--rows", "check", "repair", "--server", "copy", "pg_dump -Fc", "pg_restore"})
            QVERIFY2(run.out.contains(QLatin1String(word)), word);
    }

    void initMakesSoundDatabaseWithHashedAdministrator_data()
    {
        // input is what arrives on stdin, password what must be taken from it: the first line
        // without its LF or CR LF, read as UTF-8. From "alpha\nbeta\n" only "alpha" counts.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("password");
        QTest::newRow("line") << QByteArray("Kettle Drum 42\n") << "Kettle Drum 42";
        QTest::newRow("no line end") << QByteArray("Kettle Drum 42") << "Kettle Drum 42";
        QTest::newRow("first line only") << QByteArray("alpha\nbeta\n") << "alpha";
        QTest::newRow("CR LF") << QByteArray("alpha\r\n") << "alpha";
        QTest::newRow("not ASCII") << QByteArray("Grüße, Ωμέγα\n") << QString::fromUtf8("Grüße, Ωμέγα");
    }
    void initMakesSoundDatabaseWithHashedAdministrator()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, password);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");

        const Run init = runTool({"init", "--file", path, "--admin", "Store Keeper", "--password-stdin"}, input);
        QCOMPARE(init.exitCode, 0);
        QCOMPARE(init.err, QString());
        QVERIFY(!init.out.contains(password));
        QCOMPARE(entries(dir.path()), QStringList{"inventory.mdb"}); // no temporary file left beside it

        const Run check = runTool({"check", "--file", path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));

        DatabaseConnection db;
        db.OpenFile(path);
        db.Query("SELECT user_name, password, position FROM security_tbl");
        QCOMPARE(db.result().rowCount(), 1);
        QCOMPARE(db.FieldText("user_name"), QString("Store Keeper"));
        QCOMPARE(db.FieldText("position"), QString("Administrator"));
        const QString stored = db.FieldText("password");
        // The stored text must have the form of a hash, must not hold the password in the clear,
        // must accept the password and must refuse it with one letter added. The last check would
        // fail if verification accepted everything or ignored the end of the text.
        QVERIFY(isPasswordHash(stored));
        QVERIFY(!stored.contains(password));
        QVERIFY(VerifyPassword(password, stored).right);
        QVERIFY(!VerifyPassword(password + "x", stored).right);
        // Apart from the administrator's account, a new database holds no rows in any table of the
        // schema.
        for (const TableDefinition& table : tableDefinitions())
            if (table.name != "security_tbl")
                QVERIFY2(count(db, table.name) == 0, qPrintable(table.name));
    }

    // A lost password is replaced by a new hash for that one account; a name no account has is refused, and no
    // password is ever printed.
    void passwdStoresANewHashForOneAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("changed"); // the account whose password changes; empty when refused
        QTest::newRow("administrator") << "Store Keeper"
                                       << "Store Keeper";
        // One account matches when letter case is ignored, so this name is enough to find it.
        QTest::newRow("another letter case") << "STORE KEEPER"
                                             << "Store Keeper";
        QTest::newRow("staff") << "Clerk"
                               << "Clerk";
        // "Twin" and "twin" are two accounts. An exact spelling picks one of them, while "TWIN" in
        // the next row fits both equally and is refused.
        QTest::newRow("exact spelling among two") << "Twin"
                                                  << "Twin";
        QTest::newRow("two of that name") << "TWIN"
                                          << "";
        QTest::newRow("unknown name") << "Nobody"
                                      << "";
        // Pasted into a statement between quotes, this text would make the condition true for
        // every account. As a plain value it matches none, so the run must end like the one for an
        // unknown name.
        QTest::newRow("a name like SQL") << "x' OR '1'='1"
                                         << "";
    }
    void passwdStoresANewHashForOneAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, changed);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");
        QCOMPARE(
            runTool({"init", "--file", path, "--admin", "Store Keeper", "--password-stdin"}, "Old Secret 1\n").exitCode,
            0);
        // The stored hashes before the run, by user name. All four accounts start with the same
        // password, so only a comparison of the stored text shows whether another account's hash
        // was rewritten.
        QMap<QString, QString> hashes;
        {
            DatabaseConnection db;
            db.OpenFile(path);
            for (const char* name : {"Clerk", "Twin", "twin"})
                db.Execute("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, 'Staff')",
                           {name, HashPassword("Old Secret 1")});
            db.Query("SELECT user_name, password FROM security_tbl");
            for (; !db.AtEnd(); db.MoveNext())
                hashes.insert(db.FieldText(0), db.FieldText(1));
        }
        // Read after the block above has closed its connection, so the bytes are those the tool
        // finds.
        const QByteArray before = contents(path);

        const QString newPassword = "New Secret 7";
        const Run run = runTool({"passwd", "--file", path, "--user", user, "--password-stdin"}, newPassword.toUtf8());
        // Neither the new nor the old password may appear on either stream, whether the change is
        // made or refused, so these checks come before the two cases part.
        QVERIFY(!run.out.contains(newPassword) && !run.err.contains(newPassword));
        QVERIFY(!run.out.contains("Old Secret") && !run.err.contains("Old Secret"));
        QCOMPARE(entries(dir.path()), QStringList{"inventory.mdb"});
        if (changed.isEmpty()) {
            // A refused name ends with 1, not with the 2 of a usage error: the command line was in
            // order, but the database had no single account to change.
            QVERIFY2(run.exitCode == 1 && run.err.count('\n') == 1, qPrintable(run.err));
            QVERIFY2(run.err.contains("nothing was changed"), qPrintable(run.err));
            QCOMPARE(run.out, QString());
            QCOMPARE(contents(path), before);
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        DatabaseConnection db;
        db.OpenFile(path);
        db.Query("SELECT user_name, password FROM security_tbl");
        for (; !db.AtEnd(); db.MoveNext()) {
            const QString stored = db.FieldText(1);
            // This comparison is exact, so when "Twin" was changed, "twin" counts as another
            // account and must keep its old hash to the letter.
            if (db.FieldText(0) != changed) {
                QCOMPARE(stored, hashes.value(db.FieldText(0)));
                continue;
            }
            QVERIFY(isPasswordHash(stored));
            QVERIFY(VerifyPassword(newPassword, stored).right);
            // The old password must stop working; a change that only added a second valid password
            // would fail here.
            QVERIFY(!VerifyPassword("Old Secret 1", stored).right);
        }
    }

    // Every refusal: non-zero exit, one line on stderr, nothing on stdout, the folder as it was.
    void refusesWithOneLineAndLeavesFilesAlone_data()
    {
        QTest::addColumn<QStringList>("arguments"); // DIR stands for the test's folder
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("existing"); // contents of DIR/x.mdb before the run; "<none>" for no file

        // The last two columns treat emptiness differently: an empty input means nothing on stdin,
        // while an empty existing means a file of zero bytes. Only this marker means that there is
        // no file.
        const QByteArray none = "<none>";
        const QByteArray letter = "Dear shop, this is a letter and not a database at all. Regards.\n";
        const QString x = "DIR/x.mdb";
        QTest::newRow("no command") << QStringList{} << QByteArray() << none;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray() << none;
        QTest::newRow("two commands") << QStringList{"check", "demo", "--file", x} << QByteArray() << none;
        QTest::newRow("unknown option") << QStringList{"check", "--file", x, "--bogus"} << QByteArray() << none;
        QTest::newRow("option of another command")
            << QStringList{"check", "--file", x, "--rows", "5"} << QByteArray() << none;
        QTest::newRow("file without value") << QStringList{"demo", "--file"} << QByteArray() << none;
        QTest::newRow("init without admin")
            << QStringList{"init", "--file", x, "--password-stdin"} << QByteArray("pw\n") << none;
        QTest::newRow("admin without value") << QStringList{"init", "--file", x, "--admin"} << QByteArray() << none;
        QTest::newRow("empty admin") << QStringList{"init", "--file", x, "--admin", "", "--password-stdin"}
                                     << QByteArray("pw\n") << none;
        QTest::newRow("no password on stdin")
            << QStringList{"init", "--file", x, "--admin", "a", "--password-stdin"} << QByteArray() << none;
        QTest::newRow("empty password") << QStringList{"init", "--file", x, "--admin", "a", "--password-stdin"}
                                        << QByteArray("\n") << none;
        // The input holds a usable line, but without --password-stdin it must not be taken as the
        // password.
        QTest::newRow("no terminal to ask on")
            << QStringList{"init", "--file", x, "--admin", "a"} << QByteArray("pw\n") << none;
        QTest::newRow("rows not a number")
            << QStringList{"demo", "--file", x, "--rows", "many"} << QByteArray() << none;
        QTest::newRow("rows zero") << QStringList{"demo", "--file", x, "--rows", "0"} << QByteArray() << none;
        QTest::newRow("init over a file")
            << QStringList{"init", "--file", x, "--admin", "a", "--password-stdin"} << QByteArray("pw\n") << letter;
        QTest::newRow("demo over a file") << QStringList{"demo", "--file", x} << QByteArray() << letter;
        // Even a file of zero bytes counts as existing: demo must refuse it and leave it empty.
        QTest::newRow("demo over an empty file") << QStringList{"demo", "--file", x} << QByteArray() << QByteArray();
        QTest::newRow("missing folder") << QStringList{"init",    "--file", "/nonexistent/dir/x.mdb",
                                                       "--admin", "a",      "--password-stdin"}
                                        << QByteArray("pw\n") << none;
        // The kernel lets nobody create files in /proc, not even root, so this row holds for every
        // user. The test with a read-only folder further down has to be skipped for root.
        QTest::newRow("folder nobody may write")
            << QStringList{"demo", "--file", "/proc/inventory-test.mdb"} << QByteArray() << none;
        QTest::newRow("check a missing file") << QStringList{"check", "--file", x} << QByteArray() << none;
        QTest::newRow("check a letter") << QStringList{"check", "--file", x} << QByteArray() << letter;
        QTest::newRow("check an empty file") << QStringList{"check", "--file", x} << QByteArray() << QByteArray();
        QTest::newRow("repair a missing file") << QStringList{"repair", "--file", x} << QByteArray() << none;
        QTest::newRow("repair a letter") << QStringList{"repair", "--file", x} << QByteArray() << letter;
        QTest::newRow("passwd without user")
            << QStringList{"passwd", "--file", x, "--password-stdin"} << QByteArray("pw\n") << none;
        QTest::newRow("passwd of a missing file")
            << QStringList{"passwd", "--file", x, "--user", "a", "--password-stdin"} << QByteArray("pw\n") << none;
        QTest::newRow("passwd of a letter")
            << QStringList{"passwd", "--file", x, "--user", "a", "--password-stdin"} << QByteArray("pw\n") << letter;
        // A host that begins with a slash is a folder of local sockets to PostgreSQL's client
        // library. This one does not exist, so the connection fails at once and needs no network
        // or running server.
        const QString server = "host=/nonexistent/folder dbname=shop";
        QTest::newRow("file and server") << QStringList{"check", "--file", x, "--server", server} << QByteArray()
                                         << letter;
        QTest::newRow("server and file for init")
            << QStringList{"init", "--server", server, "--file", x, "--admin", "a", "--password-stdin"}
            << QByteArray("pw\n") << none;
        QTest::newRow("server without value") << QStringList{"check", "--server"} << QByteArray() << none;
        QTest::newRow("copy without a target") << QStringList{"copy", "--from", x} << QByteArray() << letter;
        QTest::newRow("copy with --file")
            << QStringList{"copy", "--from", x, "--to", "DIR/y.mdb", "--file", x} << QByteArray() << letter;
        // Source and target are the same file, so the check of its contents afterwards also shows
        // that the source was not emptied as a target.
        QTest::newRow("copy onto itself") << QStringList{"copy", "--from", x, "--to", x} << QByteArray() << letter;
        QTest::newRow("copy from a missing file")
            << QStringList{"copy", "--from", x, "--to", "DIR/y.mdb"} << QByteArray() << none;
        QTest::newRow("copy from a letter")
            << QStringList{"copy", "--from", x, "--to", "DIR/y.mdb"} << QByteArray() << letter;
        QTest::newRow("copy to an unreachable server")
            << QStringList{"copy", "--from", x, "--to", server} << QByteArray() << letter;
        QTest::newRow("check an unreachable server")
            << QStringList{"check", "--server", server} << QByteArray() << none;
        QTest::newRow("backup of a server")
            << QStringList{"backup", "--server", server, "--to", x} << QByteArray() << none;
    }
    void refusesWithOneLineAndLeavesFilesAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.mdb");
        // The file object ends with this block, which flushes and closes it before the tool runs.
        if (existing != "<none>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(existing);
        }
        const QStringList before = entries(dir.path());
        // The replacement minds letter case, so "/nonexistent/dir/x.mdb" stays as it is and only
        // the capital DIR becomes the temporary folder.
        for (QString& argument : arguments)
            argument.replace("DIR", dir.path());

        const Run run = runTool(arguments, input);
        // More than 0, not merely different from 0: a crash leaves -1 in exitCode and must not
        // pass for a refusal.
        QVERIFY2(run.exitCode > 0, qPrintable(QString::number(run.exitCode)));
        QCOMPARE(run.out, QString());
        // The start, the end and the count together allow exactly one line that names the tool,
        // without a second line of detail.
        QVERIFY2(run.err.startsWith("inventory-db: ") && run.err.endsWith('\n') && run.err.count('\n') == 1,
                 qPrintable(run.err));
        // A refused init, demo or copy must not leave a new file behind, not even an empty one,
        // and a refused command must not remove the old one.
        QCOMPARE(entries(dir.path()), before);
        if (existing != "<none>")
            QCOMPARE(contents(path), existing);
        // This path lies outside the temporary folder, so the listing above would not show it.
        QVERIFY(!QFile::exists("/proc/inventory-test.mdb"));
    }

    // Every command that takes a database takes one: a file or a server, never both.
    void fileAndServerTogetherIsAUsageError_data()
    {
        // Each row holds only what the command needs besides a database. The test adds the same
        // file and the same server to all of them.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("init") << QStringList{"init", "--admin", "a", "--password-stdin"};
        QTest::newRow("passwd") << QStringList{"passwd", "--user", "a", "--password-stdin"};
        QTest::newRow("demo") << QStringList{"demo"};
        QTest::newRow("check") << QStringList{"check"};
        QTest::newRow("repair") << QStringList{"repair"};
        // The backup named here and in the next row does not exist. The clash of options must be
        // the message, so it has to be reported ahead of any trouble with these paths.
        QTest::newRow("backup") << QStringList{"backup", "--to", "/nonexistent/b.mdb"};
        QTest::newRow("restore") << QStringList{"restore", "--from", "/nonexistent/b.mdb"};
    }
    void fileAndServerTogetherIsAUsageError()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const Run run = runTool(arguments + QStringList{"--file", dir.filePath("x.mdb"), "--server",
                                                        "host=/nonexistent/folder dbname=shop"},
                                "pw\n");
        // Exit code 2 marks a mistake in the command line, apart from the 1 that stands for a
        // refusal or a problem found in a database.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--file and --server name two databases") && run.err.count('\n') == 1,
                 qPrintable(run.err));
        // The file named by --file must not have been created before the clash was noticed.
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void refusesFolderWithoutWriteAccess()
    {
        // Permission bits do not hold root back, so the tool would succeed and the test would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        // The owner may still list and enter the folder, but can create no file in it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const Run run = runTool({"init", "--file", dir.filePath("x.mdb"), "--admin", "a", "--password-stdin"}, "pw\n");
        // Given back before the first check: a failing check returns at once, and the temporary
        // folder has to be writable again when it is cleaned up.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(run.exitCode > 0);
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void demoFillsEveryTableAndPrintsWorkingLogins_data()
    {
        QTest::addColumn<QStringList>("extra");
        // The stock rows expected in product_table, which --rows sets; without the option there
        // are 40.
        QTest::addColumn<int>("stockRows");
        QTest::newRow("default") << QStringList{} << 40;
        QTest::newRow("500 rows") << QStringList{"--rows", "500"} << 500;
    }
    void demoFillsEveryTableAndPrintsWorkingLogins()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, stockRows);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");
        const Run demo = runTool(QStringList{"demo", "--file", path} + extra);
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
        QCOMPARE(entries(dir.path()), QStringList{"inventory.mdb"});
        const Run check = runTool({"check", "--file", path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));

        DatabaseConnection db;
        db.OpenFile(path);
        QCOMPARE(count(db, "product_table"), stockRows);
        // --rows governs the stock only, yet no table of the schema may stay empty.
        for (const TableDefinition& table : tableDefinitions())
            QVERIFY2(count(db, table.name) > 0, qPrintable(table.name));

        // Each printed login works, and the database holds only its hash.
        const QList<QPair<QString, QString>> logins = {{"Administrator", "admin"}, {"Staff", "staff"}};
        for (const auto& [position, user] : logins) {
            // With the multiline option, ^ and $ match at every line of the output, so each login
            // must fill a line of its own. The brackets capture the twelve characters of the
            // password, which is then verified against the stored hash.
            const QRegularExpression line(QStringLiteral("^%1 login: %2 / (\\S{12})$").arg(position, user),
                                          QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = line.match(demo.out);
            QVERIFY2(match.hasMatch(), qPrintable(demo.out));
            const QString stored = value(db, "SELECT password FROM security_tbl WHERE user_name = ?", {user});
            QVERIFY(isPasswordHash(stored));
            QVERIFY(VerifyPassword(match.captured(1), stored).right);
            QCOMPARE(value(db, "SELECT position FROM security_tbl WHERE user_name = ?", {user}), position);
        }

        // Stock rows look like the ones the windows write: every one dated with a time of day, and a status that
        // agrees with its quantity wherever it has a re-order level.
        db.Query("SELECT qty, critical_level, status, DatenTime, code, Name, Category FROM product_table");
        for (; !db.AtEnd(); db.MoveNext()) {
            const QDateTime received = parseDateText(db.FieldText("DatenTime"));
            // Exactly midnight counts as a date without a time of day, so no demo row may carry
            // it.
            QVERIFY2(received.isValid() && received.time() != QTime(0, 0), qPrintable(db.FieldText("DatenTime")));
            QVERIFY(!db.FieldText("code").isEmpty() && !db.FieldText("Name").isEmpty());
            QVERIFY(!db.FieldText("Category").isEmpty());
            const QString status = db.FieldText("status");
            // Without a re-order level there is nothing to fall below, so the status is the
            // ordinary one whatever the quantity.
            if (db.FieldIsNull("critical_level")) {
                QCOMPARE(status, StatusOnGoing);
            } else {
                // Both fields are compared as numbers, since as text "9" would come after "10".
                // Only a quantity below the level needs an order: with a level of 5, a quantity of
                // 4 does and a quantity of 5 does not.
                const bool below = leadingNumber(db.FieldText("qty")) < leadingNumber(db.FieldText("critical_level"));
                QCOMPARE(status, below ? StatusNeedToOrder : StatusOnGoing);
            }
        }
        QVERIFY(value(db, "SELECT count(DISTINCT Category) FROM product_table").toInt() >= 10);
        // The loop above would also pass if no row were low on stock, so at least one such row is
        // demanded here. The next query does the same for rows with all three product name parts
        // filled.
        QVERIFY(value(db, "SELECT count(*) FROM product_table WHERE status = ?", {StatusNeedToOrder}).toInt() > 0);
        QVERIFY(value(db,
                      "SELECT count(*) FROM product_table WHERE Prod_Name IS NOT NULL AND Prod_Sub_Name IS NOT NULL "
                      "AND Prod_Sub_Asmbly IS NOT NULL")
                    .toInt() > 0);
        // The journal windows list the current year.
        QVERIFY(value(db, "SELECT count(*) FROM OutGoing_Delivery WHERE year_today = ?", {workingYear()}).toInt() > 0);
    }

    void interruptedDemoLeavesNothing()
    {
        QTemporaryDir dir;
        QProcess process;
        process.setProcessEnvironment(toolEnvironment());
        // Five million rows keep the build busy long enough for the signal to arrive in the middle
        // of it.
        process.start(toolPath(), {"demo", "--file", dir.filePath("inventory.mdb"), "--rows", "5000000"});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!entries(dir.path()).isEmpty(), 60000); // the build has begun
        // On Unix this sends SIGTERM, which a program can catch to clean up; SIGKILL would give it
        // no chance to remove its files.
        process.terminate();
        QVERIFY(process.waitForFinished(60000));
        // Neither the half-built database nor a temporary file or journal may remain. The exit
        // code is not judged.
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // A file another program changed: check (read-only) names the fault, repair mends it, check then passes.
    void checkAndRepairFilesOtherProgramsTouched_data()
    {
        // How the file is prepared: "old" makes it with another text comparison, "reindexed" sorts
        // its indexes by another rule, and "dropped" removes one index. The other two columns hold
        // only a part of the expected line.
        QTest::addColumn<QString>("touch");
        QTest::addColumn<QString>("problem");  // a line check reports
        QTest::addColumn<QString>("repaired"); // a line repair reports
        QTest::newRow("made with SQLite's NOCASE")
            << "old"
            << "column customer_table.customer_name compares text by NOCASE, not by the program's INVNOCASE"
            << "Converted to the program's text comparison: ";
        QTest::newRow("indexes rebuilt by another rule") << "reindexed"
                                                         << "Integrity: "
                                                         << "Rebuilt every index";
        QTest::newRow("index dropped") << "dropped"
                                       << "index idx_customer_table_customer_name on customer_table (customer_name) "
                                          "is missing"
                                       << "Added the missing index idx_customer_table_customer_name";
    }
    void checkAndRepairFilesOtherProgramsTouched()
    {
        QFETCH(QString, touch);
        QFETCH(QString, problem);
        QFETCH(QString, repaired);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");
        if (touch == "old") {
            createOldStyleDatabase(path);
            ForeignConnection old(path);
            // run returns the error text, so an empty string means that the insert succeeded.
            for (const QString& name : SomeNames)
                QCOMPARE(old.run("INSERT INTO customer_table (customer_name) VALUES (?)", {name}), QString());
        } else {
            {
                DatabaseConnection db;
                db.OpenFile(path, true);
                createSchema(db);
                for (const QString& name : SomeNames)
                    db.Execute("INSERT INTO customer_table (customer_name) VALUES (?)", {name});
                if (touch == "dropped")
                    db.Execute("DROP INDEX idx_customer_table_customer_name");
            }
            if (touch == "reindexed") {
                ForeignConnection other(path);
                // The other connection registers a different function under the program's
                // collation name. REINDEX then succeeds, but it sorts the entries by bytes, "Zoo"
                // before "apfel". The program's own rule finds them out of order, which the
                // integrity check reports.
                sqlite3_create_collation(other.handle(), TextCollation.toUtf8().constData(), SQLITE_UTF8, nullptr,
                                         byteOrder);
                QCOMPARE(other.run("REINDEX"), QString());
            }
        }

        // Taken after the preparing connections are closed. check may only report, so the file
        // must still have these bytes after it has found a fault.
        const QByteArray before = contents(path);
        const Run check = runTool({"check", "--file", path});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.out.contains(problem), qPrintable(check.out));
        QVERIFY(check.out.contains("Result: the database has problems"));
        QCOMPARE(contents(path), before);

        const Run repair = runTool({"repair", "--file", path});
        QVERIFY2(repair.exitCode == 0, qPrintable(repair.out + repair.err));
        QVERIFY2(repair.out.contains(repaired), qPrintable(repair.out));
        QVERIFY2(repair.out.contains("Result: the database is sound"), qPrintable(repair.out));
        // A new process reads the file again, so the result rests on what repair stored and not
        // only on what it printed.
        const Run again = runTool({"check", "--file", path});
        QVERIFY2(again.exitCode == 0, qPrintable(again.out));

        DatabaseConnection db;
        db.OpenFile(path);
        QCOMPARE(count(db, "customer_table"), SomeNames.size());
        // The search is in upper case and the answer must be the stored spelling: "ÄPFELMUS" finds
        // "äpfelmus". SQLite's own NOCASE folds only the ASCII letters and would miss it. Together
        // with the count, this shows that repair lost no row and changed no name.
        for (const QString& name : SomeNames)
            QCOMPARE(value(db, "SELECT customer_name FROM customer_table WHERE customer_name = ?", {name.toUpper()}),
                     name);
    }

    // Stored date keys only spare parsing: rows without one (another program's, a file made before the keys) are a
    // note of check, never a fault; repair stores them, renews stale ones and drops those of rows gone.
    void checkNotesAndRepairStoresDateKeys_data()
    {
        QTest::addColumn<bool>("withTable"); // false: a file made before the table of keys
        QTest::addColumn<bool>("withIndex"); // false: a file made before the index of the keys by date text
        QTest::newRow("keys missing and stale") << true << true;
        QTest::newRow("no index of the keys") << true << false;
        QTest::newRow("no table of keys") << false << false;
    }
    void checkNotesAndRepairStoresDateKeys()
    {
        QFETCH(bool, withTable);
        QFETCH(bool, withIndex);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");
        {
            DatabaseConnection db;
            db.OpenFile(path, true);
            createSchema(db);
            // In a new table the rows get the numbers 1 to 4 in this order, and the row without a
            // date below becomes 5. The keys inserted next refer to these numbers.
            for (const char* text : {"1/10/2026", "1/9/2026 3:00:00 PM", "not a date", "12/31/2025"})
                db.Execute("INSERT INTO product_table (Category, DatenTime) VALUES ('Hinges', ?)", {text});
            db.Execute("INSERT INTO product_table (Category) VALUES ('Hinges')");
            // Key 1 was made under another setting and is stale, key 2 is current, and key 99
            // belongs to no stock row. Rows 3 and 4 have a date text but no key, so check counts
            // three rows without a usable one: 1, 3 and 4.
            db.Execute("INSERT INTO product_datekey (product_id, date_text, date_format, date_key) VALUES "
                       "(1, '1/10/2026', 'another setting', 1), (2, '1/9/2026 3:00:00 PM', ?, ?), (99, 'x', ?, 3)",
                       {dateKeySetting(), *dateKey("1/9/2026 3:00:00 PM"), dateKeySetting()});
            // Dropping a table takes its indexes along, so the index is dropped separately only
            // while the table stays.
            if (!withTable)
                db.Execute("DROP TABLE product_datekey");
            else if (!withIndex)
                db.Execute("DROP INDEX idx_product_datekey_date_text");
        }
        const Run check = runTool({"check", "--file", path});
        // Exit code 0 although keys are missing: the remarks about keys do not make the database
        // faulty.
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));
        QVERIFY2(
            check.out.contains(withTable ? "Date keys: 3 stock row(s) without a key" : "Date keys: none stored yet"),
            qPrintable(check.out));
        // Comparing with a condition tests both ways: the line must appear when only the index is
        // gone, and must not appear when the whole table is missing or nothing is.
        QCOMPARE(check.out.contains("Date keys: index idx_product_datekey_date_text on product_datekey is missing"),
                 withTable && !withIndex);

        const Run repair = runTool({"repair", "--file", path});
        QVERIFY2(repair.exitCode == 0, qPrintable(repair.out + repair.err));
        // With the table, repair stores keys for rows 1, 3 and 4, leaves the current key 2 alone
        // and drops key 99, giving 3 and 1. Without the table all four dated rows need a key and
        // there is nothing to drop, giving 4 and 0.
        QVERIFY2(repair.out.contains(QStringLiteral("Stored %1 date key(s) under this machine's regional setting; "
                                                    "dropped %2 of stock rows gone")
                                         .arg(withTable ? 3 : 4)
                                         .arg(withTable ? 1 : 0)),
                 qPrintable(repair.out));
        QVERIFY2(repair.out.contains("Date keys: ok"), qPrintable(repair.out));
        QCOMPARE(repair.out.contains("Added the index idx_product_datekey_date_text"), withTable && !withIndex);
        QVERIFY2(!repair.out.contains("index idx_product_datekey_date_text on product_datekey is"),
                 qPrintable(repair.out));

        // Under the tool's setting (its test runs in the United States, as this one does): every key as datekey()
        // reads the text, NULL for no date; the row without a date has none.
        DatabaseConnection db;
        db.OpenFile(path);
        // IS is used because = gives NULL when both sides are NULL, as they are for a text that is
        // no date. IS gives 1 there, so agreement on "no key" counts as agreement.
        db.Query("SELECT product_id, date_text, date_key IS datekey(date_text), date_key IS NULL FROM product_datekey "
                 "ORDER BY product_id");
        QStringList keys;
        for (; !db.AtEnd(); db.MoveNext())
            keys << db.FieldText(0) + ' ' + db.FieldText(1) + ' ' + db.FieldText(2) + db.FieldText(3);
        // The two digits at the end are the results of the two conditions. "10" is a key that
        // matches and is not NULL; "11" is the text that is no date, where both sides are NULL.
        // Neither row 5 nor the dropped key 99 may appear.
        QCOMPARE(keys,
                 QStringList({"1 1/10/2026 10", "2 1/9/2026 3:00:00 PM 10", "3 not a date 11", "4 12/31/2025 10"}));
    }

    // A copy on read-only media can be checked; repairing it is refused in one line.
    void checkOpensReadOnly()
    {
        QTemporaryDir dir;
        // A temporary folder is private to the user who made it, so another user could not reach
        // the file in it without this.
        openToOrdinaryUser(dir.path());
        const QString media = dir.filePath("media");
        QVERIFY(QDir().mkdir(media));
        const QString path = media + "/inventory.mdb";
        {
            DatabaseConnection db;
            db.OpenFile(path, true);
            createSchema(db);
        }
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QFile::setPermissions(path, readOnly);
        // The folder is made read-only as well as the file, because SQLite would otherwise be able
        // to create a journal beside it. The execute bits stay, as nobody could enter the folder
        // without them.
        QFile::setPermissions(media, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);

        // The tool runs as an ordinary user because root would write in spite of the permission
        // bits. Both runs are made before any check, so that the permissions can be given back
        // once for both.
        const ProcessRun check = runAsOrdinaryUser(toolPath(), {"check", "--file", path}, toolEnvironment());
        const ProcessRun repair = runAsOrdinaryUser(toolPath(), {"repair", "--file", path}, toolEnvironment());
        QFile::setPermissions(media, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // notRun holds the reason when the tool could not be started as that user; the test is
        // then skipped, not failed.
        if (!check.notRun.isEmpty())
            QSKIP(qPrintable(check.notRun));
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QVERIFY(check.out.contains("Result: the database is sound"));
        QVERIFY2(repair.exitCode == 1 && repair.err.count('\n') == 1 && repair.err.contains("readonly"),
                 qPrintable(repair.err));
        // Neither run may leave a journal or another file on the media.
        QCOMPARE(entries(media), QStringList{"inventory.mdb"});
    }

    // A save the program did not finish (it was killed) leaves its journal beside the file: check and repair
    // finish it as the program's next start would, and where the file cannot be written say what to do instead
    // of blaming a read-only database.
    void checkAndRepairFinishAnInterruptedSave_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("readOnlyMedia");
        QTest::newRow("check") << "check" << false;
        QTest::newRow("repair") << "repair" << false;
        QTest::newRow("check on read-only media") << "check" << true;
        QTest::newRow("repair on read-only media") << "repair" << true;
    }
    void checkAndRepairFinishAnInterruptedSave()
    {
        QFETCH(QString, command);
        QFETCH(bool, readOnlyMedia);
        QTemporaryDir dir;
        openToOrdinaryUser(dir.path());
        const QString saved = dir.filePath("saved.mdb");
        {
            DatabaseConnection db;
            db.OpenFile(saved, true);
            createSchema(db);
            for (const QString& name : SomeNames)
                db.Execute("INSERT INTO customer_table (customer_name) VALUES (?)", {name});
        }
        // The state of the last finished save, to which an interrupted one has to be brought back.
        const QByteArray committed = contents(saved);

        // The file and its journal as a save left them when it was killed: pages of the unfinished save already
        // written into the file (a small cache spills them), the journal holding what they replaced.
        const QString media = dir.filePath("media");
        QVERIFY(QDir().mkdir(media));
        const QString path = media + "/inventory.mdb";
        {
            DatabaseConnection writer;
            writer.OpenFile(saved);
            // With room for about ten pages, SQLite has to write changed pages into the file
            // before the transaction ends. With a larger cache they could all stay in memory, and
            // the copied file would show nothing of the unfinished save.
            writer.Execute("PRAGMA cache_size=10");
            writer.Execute("BEGIN IMMEDIATE");
            // The addresses alone come to 2000 times 200, or 400,000 characters, far more than ten
            // pages of SQLite's usual size can hold.
            for (int i = 0; i < 2000; ++i)
                writer.Execute("INSERT INTO customer_table (customer_name, address) VALUES (?, ?)",
                               {QStringLiteral("Unsaved %1").arg(i), QString(200, QLatin1Char('x'))});
            // Both files are copied while the transaction is open, because ending it also ends the
            // journal's use. SQLite finds a journal by its name, so the copy must be called like
            // the new database with "-journal" added.
            QVERIFY(QFile::copy(saved, path));
            QVERIFY(QFile::copy(saved + "-journal", path + "-journal"));
            // This undoes the rows in the first file only; the two copies keep the interrupted
            // state.
            writer.Execute("ROLLBACK");
        }
        QVERIFY(contents(path) != committed); // the unfinished save reached the file

        // Finishing the rollback means writing the file and deleting the journal, so the user who
        // runs the tool needs rights to the folder as well as to both files.
        for (const QString& file : {media, path, path + "-journal"})
            handToOrdinaryUser(file);
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (readOnlyMedia) {
            for (const QString& file : {path, path + "-journal"})
                QFile::setPermissions(file, readOnly);
            QFile::setPermissions(media, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        }
        // These are the bytes with the unfinished save in them, which differ from committed. On
        // read-only media they must stay as they are.
        const QByteArray left = contents(path);
        const ProcessRun run = runAsOrdinaryUser(toolPath(), {command, "--file", path}, toolEnvironment());
        // The folder becomes writable again before any check or skip can leave the test, so that
        // it can be cleaned up.
        QFile::setPermissions(media, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!run.notRun.isEmpty())
            QSKIP(qPrintable(run.notRun));

        // Without write access the rollback cannot be done, so the tool has to refuse. The journal
        // must remain, since it alone holds the pages needed to restore the file; that is why the
        // advice is to copy both.
        if (readOnlyMedia) {
            QVERIFY2(run.exitCode == 1 && run.err.count('\n') == 1, qPrintable(run.out + run.err));
            QVERIFY2(!run.err.contains("readonly database"), qPrintable(run.err));
            QVERIFY2(run.err.contains("interrupted") && run.err.contains("copy both files"), qPrintable(run.err));
            QCOMPARE(run.out, QString());
            QCOMPARE(contents(path), left);
            QCOMPARE(entries(media), (QStringList{"inventory.mdb", "inventory.mdb-journal"}));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains("Rolled back a save that was interrupted"), qPrintable(run.out));
        QVERIFY2(run.out.contains("Result: the database is sound"), qPrintable(run.out));
        // The journal is gone once its pages are back in the file. If it stayed, the next start
        // would find an interrupted save again.
        QCOMPARE(entries(media), QStringList{"inventory.mdb"});
        // Only check is held to the exact bytes, as repair may write to the file beyond the
        // rollback. For repair the row count below has to do.
        if (command == "check")
            QVERIFY(contents(path) == committed); // exactly as the last finished save left it
        DatabaseConnection db;
        db.OpenFile(path);
        // The ten names of the finished save are there, and none of the 2000 unsaved rows.
        QCOMPARE(count(db, "customer_table"), SomeNames.size());
    }

    void checkReportsMissingTablesAndColumns_data()
    {
        QTest::addColumn<QStringList>("statements"); // run on a new file; "SCHEMA" creates every table first
        QTest::addColumn<QString>("problem");
        QTest::newRow("one table only") << QStringList{"CREATE TABLE customer_table (ID INTEGER PRIMARY KEY, "
                                                       "customer_name TEXT)"}
                                        << "table security_tbl is missing";
        QTest::newRow("column dropped") << QStringList{"SCHEMA", "ALTER TABLE customer_table DROP COLUMN terms"}
                                        << "table customer_table lacks column terms";
        // The table has both of its columns, but in the other order. check goes by position as
        // well as by name, so this is a problem although no column is missing.
        QTest::newRow("columns swapped")
            << QStringList{"SCHEMA", "DROP TABLE Customer_Product",
                           "CREATE TABLE Customer_Product (Product_Name TEXT, ID INTEGER PRIMARY KEY)"}
            << "table Customer_Product has Product_Name at position 0 where ID belongs";
    }
    void checkReportsMissingTablesAndColumns()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath("inventory.mdb");
        {
            DatabaseConnection db;
            db.OpenFile(path, true);
            // The statements run in order, so "SCHEMA" has to come before those that change or
            // drop one of its tables.
            for (const QString& statement : statements) {
                if (statement == "SCHEMA")
                    createSchema(db);
                else
                    db.Execute(statement);
            }
        }
        const QByteArray before = contents(path);
        const Run run = runTool({"check", "--file", path});
        QCOMPARE(run.exitCode, 1);
        // The two leading spaces and the line end make this a whole line, so a longer name that
        // merely begins alike would not pass.
        QVERIFY2(run.out.contains("  " + problem + "\n"), qPrintable(run.out));
        // SQLite's own integrity is reported separately: the file is intact as a database although
        // tables or columns of the program are missing or out of place.
        QVERIFY(run.out.contains("Integrity: ok"));
        QVERIFY(run.out.contains("has problems"));
        // check may not add what it finds missing.
        QCOMPARE(contents(path), before);
    }
};

// The class with Q_OBJECT is declared in this source file, so the code that moc generates for it
// is included below; without it the program would not link.
INVENTORY_TEST_MAIN(TestInventoryDb)
#include "tst_inventorydb.moc"

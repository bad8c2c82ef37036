/*
 * Tests the tool's backup and restore commands by running the built program as a child process and
 * looking at what it leaves on disk. A test makes a demo database in a temporary folder of its
 * own, runs the tool, then compares its exit code, its output, the folder's entries and the
 * database's rows with what is expected. startTool() and finish() are separate so that a test can
 * act while the tool runs; runTool() joins them for the plain case. Rows named "Writer n" show
 * which commits a copy holds, and the marker row tells two databases apart.
 */
#include "data/databaseconnection.h"
#include "data/databaselock.h"
#include "inventory_version.h"
#include "testmain.h"

#include <atomic>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/file.h>
#include <thread>

namespace {

struct Run
{
    int exitCode = -1; // -1 when the tool did not exit normally
    QString out;
    QString err;
};

// The caller owns the process and must pass it to finish(), which reads its output and deletes it.
QProcess* startTool(const QStringList& arguments)
{
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8")); // file names of any alphabet
    process->setProcessEnvironment(env);
    process->start(qEnvironmentVariable("INVENTORY_DB_TOOL"), arguments);
    // Returns once the tool is running, so whatever the caller does next happens beside it.
    process->waitForStarted();
    return process;
}

Run finish(QProcess* process)
{
    Run run;
    // Waits up to five minutes; for a process that has ended already it returns at once, and the
    // exit code and output can still be read.
    process->waitForFinished(300000);
    if (process->exitStatus() == QProcess::NormalExit)
        run.exitCode = process->exitCode();
    run.out = QString::fromUtf8(process->readAllStandardOutput());
    run.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    return run;
}

Run runTool(const QStringList& arguments)
{
    return finish(startTool(arguments));
}

// A demo database; rows decides its size (20000 stock rows make about 2000 pages, several steps of the copy).
QString makeDatabase(const QString& path, int rows = 40)
{
    // An empty text means success, so callers compare the result with QString() and a failure
    // shows the tool's own message.
    const Run demo = runTool({"demo", "--file", path, "--rows", QString::number(rows)});
    return demo.exitCode == 0 ? QString() : demo.err;
}

// Every file of a folder but the program's lock files, which a refused restore may leave.
QStringList entries(const QString& directory)
{
    QStringList names =
        QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Without this a lock file left by the tool would make the before and after lists differ.
    names.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".inuse")); });
    return names;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that has gone missing reads as the marker and so differs from its earlier contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString value(DatabaseConnection& db, const QString& sql)
{
    db.Query(sql);
    return db.AtEnd() ? QStringLiteral("<none>") : db.FieldText(0);
}

void verifyOneLineError(const Run& run)
{
    // Above zero rather than just not zero: -1 stands for a crash, which is no refusal.
    QVERIFY2(run.exitCode > 0, qPrintable(QString::number(run.exitCode)));
    QCOMPARE(run.out, QString());
    // The line break must be there, be the last character and be the only one, so a second line or
    // a cut-off message fails.
    QVERIFY2(run.err.startsWith("inventory-db: ") && run.err.endsWith('\n') && run.err.count('\n') == 1,
             qPrintable(run.err));
}

void verifySound(const QString& path)
{
    // The tool's own check command judges the file; its output is shown when it finds something.
    const Run check = runTool({"check", "--file", path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
}

const char Marker[] = "Restore marker";

// Each transaction adds one customer and one employee of the same number: a copy of one commit holds as many of
// each, numbered 1 to n without a gap.
void verifyWholeCommits(const QString& path, int atLeast)
{
    DatabaseConnection db;
    db.OpenFile(path);
    const int customers = value(db, "SELECT count(*) FROM customer_table WHERE customer_name LIKE 'Writer %'").toInt();
    const int employees =
        value(db, "SELECT count(*) FROM employees_table WHERE employees_name LIKE 'Writer %'").toInt();
    // A copy taken in the middle of a transaction could hold a customer without the employee of
    // the same number.
    QCOMPARE(customers, employees);
    QVERIFY2(customers >= atLeast, qPrintable(QStringLiteral("%1 of %2 rows").arg(customers).arg(atLeast)));
    // SQL counts characters from 1 and "Writer " has seven, so "Writer 12" gives 12. The highest
    // number must equal the count: rows 1, 2 and 4 would give 4 against a count of 3.
    QCOMPARE(value(db, "SELECT max(CAST(substr(customer_name, 8) AS INTEGER)) FROM customer_table "
                       "WHERE customer_name LIKE 'Writer %'")
                 .toInt(),
             customers);
}

} // namespace

// The tests that need a database each make their own folder and files, so none depends on what
// another left behind or on the order they run in.
class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here stops the whole class, so a wrong path shows up once instead of as a
        // failure in every test.
        QVERIFY2(QFileInfo(qEnvironmentVariable("INVENTORY_DB_TOOL")).isExecutable(),
                 "INVENTORY_DB_TOOL must name the built inventory-db");
    }

    void versionAndHelp()
    {
        const Run version = runTool({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("inventory-db %1\n").arg(INVENTORY_VERSION));
        QVERIFY(QString(INVENTORY_VERSION).contains(QRegularExpression("^\\d+\\.\\d+")));

        const Run help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        // The pattern wants the command at the start of a line after two blanks, so a mention of
        // it elsewhere in the help does not count.
        for (const char* command : {"init", "demo", "check", "repair", "backup", "restore"})
            QVERIFY2(help.out.contains(QRegularExpression(QStringLiteral("^  %1 ").arg(command),
                                                          QRegularExpression::MultilineOption)),
                     command);
        for (const char* option : {"--to PATH", "--from PATH", "--version"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
    }

    // Every refusal: non-zero exit, one line on stderr, the database and the folder as they were.
    void refusesWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments"); // DIR is the test's folder, which holds a sound DIR/db.mdb
        QTest::addColumn<QString>("file");          // a file made before the run: DIR/<name>
        QTest::addColumn<QByteArray>("fileContents");

        const QByteArray letter = "Dear shop, this is a letter and not a database at all. Regards.\n";
        QTest::newRow("backup to an existing file")
            << QStringList{"backup", "--file", "DIR/db.mdb", "--to", "DIR/old.mdb"} << "old.mdb" << letter;
        QTest::newRow("backup to a missing folder")
            << QStringList{"backup", "--file", "DIR/db.mdb", "--to", "DIR/missing/b.mdb"} << "" << QByteArray();
        QTest::newRow("backup to a folder")
            << QStringList{"backup", "--file", "DIR/db.mdb", "--to", "DIR"} << "" << QByteArray();
        QTest::newRow("backup from a letter")
            << QStringList{"backup", "--file", "DIR/letter.mdb", "--to", "DIR/b.mdb"} << "letter.mdb" << letter;
        // The file is made with no bytes at all, unlike the next row, where it does not exist.
        QTest::newRow("backup from an empty file")
            << QStringList{"backup", "--file", "DIR/empty.mdb", "--to", "DIR/b.mdb"} << "empty.mdb" << QByteArray();
        QTest::newRow("backup from a missing file")
            << QStringList{"backup", "--file", "DIR/none.mdb", "--to", "DIR/b.mdb"} << "" << QByteArray();
        QTest::newRow("backup without --to") << QStringList{"backup", "--file", "DIR/db.mdb"} << "" << QByteArray();
        QTest::newRow("restore without --from") << QStringList{"restore", "--file", "DIR/db.mdb"} << "" << QByteArray();
        QTest::newRow("restore option of backup")
            << QStringList{"backup", "--file", "DIR/db.mdb", "--to", "DIR/b.mdb", "--from", "DIR/db.mdb"} << ""
            << QByteArray();
        QTest::newRow("restore from a letter")
            << QStringList{"restore", "--from", "DIR/letter.mdb", "--file", "DIR/db.mdb"} << "letter.mdb" << letter;
        QTest::newRow("restore from a missing file")
            << QStringList{"restore", "--from", "DIR/none.mdb", "--file", "DIR/db.mdb"} << "" << QByteArray();
        // "<other tables>" and, in the next row, "<cut>" are not file contents but signs for the
        // test, which then builds a real database of that kind.
        QTest::newRow("restore from a database of other tables")
            << QStringList{"restore", "--from", "DIR/other.mdb", "--file", "DIR/db.mdb"} << "other.mdb"
            << QByteArray("<other tables>");
        QTest::newRow("restore from a cut-off database")
            << QStringList{"restore", "--from", "DIR/cut.mdb", "--file", "DIR/db.mdb"} << "cut.mdb"
            << QByteArray("<cut>");
        QTest::newRow("restore the database onto itself")
            << QStringList{"restore", "--from", "DIR/db.mdb", "--file", "DIR/db.mdb"} << "" << QByteArray();
        QTest::newRow("restore into a missing folder")
            << QStringList{"restore", "--from", "DIR/db.mdb", "--file", "DIR/missing/db.mdb"} << "" << QByteArray();
    }
    // Prepares the folder, notes its state, runs the tool and compares. The state is noted after
    // the row's own file is made, so that file counts as part of what must stay unchanged.
    void refusesWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QByteArray, fileContents);
        QTemporaryDir dir;
        const QString db = dir.filePath("db.mdb");
        QCOMPARE(makeDatabase(db), QString());
        if (fileContents == "<other tables>") {
            DatabaseConnection other;
            other.OpenFile(dir.filePath(file), true);
            // A sound database, but without the program's tables, so it can only be refused for
            // what it holds.
            other.Execute("CREATE TABLE notes (ID INTEGER PRIMARY KEY, note TEXT)");
        } else if (fileContents == "<cut>") {
            QCOMPARE(makeDatabase(dir.filePath(file), 2000), QString());
            // Half the file keeps the header at its front but loses the later pages, so a look at
            // the first bytes alone would still take it for a database.
            QVERIFY(QFile::resize(dir.filePath(file), QFileInfo(dir.filePath(file)).size() / 2));
        } else if (!file.isEmpty()) {
            write(dir.filePath(file), fileContents);
        }
        const QStringList before = entries(dir.path());
        const QByteArray dbBefore = contents(db);
        const QByteArray fileBefore = file.isEmpty() ? QByteArray() : contents(dir.filePath(file));
        // Replaces the sign inside longer arguments too: "DIR/db.mdb" becomes the db.mdb of this
        // run's folder.
        for (QString& argument : arguments)
            argument.replace("DIR", dir.path());

        verifyOneLineError(runTool(arguments));
        QCOMPARE(entries(dir.path()), before);
        QVERIFY(contents(db) == dbBefore);
        if (!file.isEmpty())
            QVERIFY(contents(dir.filePath(file)) == fileBefore);
    }

    // A thread saves numbered pairs of rows without pause while the tool copies the same file. The
    // copy must be sound, hold whole transactions only, and lack none that was committed before
    // the tool started.
    void backupWhileAnotherConnectionWritesHoldsEveryCommittedRow()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("inventory.mdb");
        QCOMPARE(makeDatabase(db, 20000), QString());
        // A name with a blank and letters of other alphabets, in a folder of such a name.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sicherung März")));
        const QString target = dir.filePath(QStringLiteral("Sicherung März/копия 1.mdb"));

        // Both are atomic because the two threads use them at once. writerError is a plain text
        // and may only be read after the join.
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        QString writerError;
        std::thread writer([&] {
            try {
                // The writer has a connection of its own, made and closed inside its thread, and
                // works on the file as another program would.
                DatabaseConnection w;
                w.OpenFile(db);
                for (int n = 1; !stop; ++n) {
                    w.transaction([&] {
                        const QString name = QStringLiteral("Writer %1").arg(n);
                        // The long address makes the file grow with the saves, so the copy has a
                        // source that changes in size as well.
                        w.Execute("INSERT INTO customer_table (customer_name, address) VALUES (?, ?)",
                                  {name, QString(2000, QLatin1Char('x'))});
                        w.Execute("INSERT INTO employees_table (employees_name) VALUES (?)", {name});
                    });
                    // Set only after the transaction has returned, so the number never runs ahead
                    // of what is committed.
                    committed = n;
                    // Saves as often as a busy program's, not a bulk load that never lets a reader in.
                    QThread::msleep(2);
                }
            } catch (const DatabaseError& e) {
                writerError = e.driverText();
            }
        });
        // Lets the writer get into its stride, so the backup starts among ongoing saves and has at
        // least 20 pairs to hold.
        while (committed < 20)
            QThread::msleep(5);
        // Read before the tool starts: these commits must be in the copy, while later ones may or
        // may not be. With 25 here, a copy holding 31 of each passes and one holding 24 fails.
        const int before = committed;
        const Run backup = runTool({"backup", "--file", db, "--to", target});
        const int writtenDuring = committed - before;
        // The writer is stopped and joined before the first check. A failing check returns from
        // the function, and destroying a thread that was not joined would end the whole test
        // program.
        stop = true;
        writer.join();

        QVERIFY2(writerError.isEmpty(), qPrintable(writerError)); // the program's saves went on meanwhile
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        QCOMPARE(backup.err, QString());
        QVERIFY(backup.out.contains("integrity"));
        // Without a save during the run the test would have shown nothing about copying under
        // load.
        QVERIFY2(writtenDuring > 0, "no save while the backup ran");
        // The target must be alone in its folder, with no temporary file or journal beside it.
        QCOMPARE(entries(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
        verifySound(target);
        verifyWholeCommits(target, before);
        DatabaseConnection copy;
        copy.OpenFile(target);
        // The demo's own rows must have come along in full, not just those of the writer.
        QCOMPARE(value(copy, "SELECT count(*) FROM product_table"), QString("20000"));
    }

    // A write lock held by another program: the backup waits for it (within the busy timeout), or, when it is
    // not let go, ends with a clear error and leaves nothing behind.
    void backupWaitsForAWriteLock_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("let go after a second") << true;
        QTest::newRow("held on") << false;
    }
    void backupWaitsForAWriteLock()
    {
        QFETCH(bool, released);
        QTemporaryDir dir;
        const QString db = dir.filePath("inventory.mdb");
        QCOMPARE(makeDatabase(db), QString());
        const QString target = dir.filePath("backup.mdb");

        DatabaseConnection other;
        other.OpenFile(db);
        // Takes the lock at once instead of at the first change, so it is surely held when the
        // tool starts.
        other.Execute("BEGIN EXCLUSIVE");
        other.Execute("INSERT INTO customer_table (customer_name) VALUES ('Writer 1')");
        other.Execute("INSERT INTO employees_table (employees_name) VALUES ('Writer 1')");
        QProcess* backup = startTool({"backup", "--file", db, "--to", target});
        if (released) {
            // Gives the tool time to run into the lock before the commit lets it go.
            QThread::msleep(1000);
            other.Execute("COMMIT");
        } else {
            // The tool must give up by itself while the lock is still held, so the rollback may
            // only follow its end.
            QVERIFY(backup->waitForFinished(60000));
            other.Execute("ROLLBACK");
        }
        const Run run = finish(backup);

        if (released) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            verifySound(target);
            // The pair committed during the wait has to be in the copy, which shows that the tool
            // read the file after the lock was gone.
            verifyWholeCommits(target, 1);
        } else {
            verifyOneLineError(run);
            // The message must name the cause and the file concerned, not just report a failure.
            QVERIFY2(run.err.contains("locked") && run.err.contains(db), qPrintable(run.err));
            // Neither the target nor a half-made file may be left.
            QCOMPARE(entries(dir.path()), QStringList{"inventory.mdb"});
        }
    }

    void restoreRefusedWhileTheProgramRuns()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("inventory.mdb");
        const QString backup = dir.filePath("backup.mdb");
        QCOMPARE(makeDatabase(db), QString());
        QCOMPARE(makeDatabase(backup), QString());
        {
            DatabaseConnection marked;
            marked.OpenFile(backup);
            // Only the backup gets the marker, so finding it in the other database later proves
            // that the restore took place.
            marked.Execute("INSERT INTO customer_table (customer_name) VALUES (?)", {Marker});
        }
        const QByteArray before = contents(db);

        {
            // The lock lasts for this block only. The same command is refused inside it and must
            // succeed after it, so the lock is the one thing that makes the difference.
            DatabaseLock program; // as the running program holds it
            QCOMPARE(program.tryLock(db, DatabaseLock::Mode::Shared), DatabaseLock::Result::Locked);
            const Run refused = runTool({"restore", "--from", backup, "--file", db});
            verifyOneLineError(refused);
            QVERIFY2(refused.err.contains("running"), qPrintable(refused.err));
            QVERIFY(contents(db) == before);
            QCOMPARE(entries(dir.path()), (QStringList{"backup.mdb", "inventory.mdb"}));
        }
        const Run restored = runTool({"restore", "--from", backup, "--file", db});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
        DatabaseConnection restoredDb;
        restoredDb.OpenFile(db);
        QCOMPARE(value(restoredDb, "SELECT count(*) FROM customer_table WHERE customer_name = 'Restore marker'"),
                 QString("1"));
    }

    // Restores the same backup twice over one database. Each time the file that was in place must
    // stay in the folder under a new name, given in the tool's output.
    void restoreKeepsTheReplacedFile()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("inventory.mdb");
        const QString backup = dir.filePath("backup.mdb");
        QCOMPARE(makeDatabase(db), QString());
        QCOMPARE(runTool({"backup", "--file", db, "--to", backup}).exitCode, 0);
        {
            DatabaseConnection later;
            later.OpenFile(db);
            // Added after the backup was taken: the replaced file holds the marker and the
            // restored one must not.
            later.Execute("INSERT INTO customer_table (customer_name) VALUES (?)", {Marker});
        }
        const QByteArray replaced = contents(db);

        // Twice within a second: the second kept file takes a name of its own.
        QStringList kept;
        for (int round = 0; round < 2; ++round) {
            const Run run = runTool({"restore", "--from", backup, "--file", db});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QCOMPARE(run.err, QString());
            // Takes the path out of the sentence. The last full stop belongs to the sentence, and
            // the greedy group keeps the one before "mdb".
            const QRegularExpressionMatch keptLine =
                QRegularExpression("^The replaced database is kept as (.+)\\.$", QRegularExpression::MultilineOption)
                    .match(run.out);
            QVERIFY2(keptLine.hasMatch(), qPrintable(run.out));
            kept << keptLine.captured(1);
            // The kept file must lie beside the database, not in some other folder.
            QCOMPARE(QFileInfo(kept.last()).path(), dir.path());
            // The optional number at the end allows for a second kept file whose time is the same
            // to the second.
            QVERIFY2(QFileInfo(kept.last())
                         .fileName()
                         .contains(QRegularExpression(
                             "^inventory\\.before-restore-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?\\.mdb$")),
                     qPrintable(kept.last()));
        }
        QVERIFY(kept[0] != kept[1]);
        QVERIFY(contents(kept[0]) == replaced); // the first restore's kept file, untouched by the second
        verifySound(db);
        DatabaseConnection restored;
        restored.OpenFile(db);
        QCOMPARE(value(restored, "SELECT count(*) FROM customer_table WHERE customer_name = 'Restore marker'"),
                 QString("0"));
        QStringList expected{"backup.mdb", "inventory.mdb", QFileInfo(kept[0]).fileName(),
                             QFileInfo(kept[1]).fileName()};
        // The kept names were added in the order they were made, but entries() lists by name,
        // where "-1.mdb" comes before ".mdb".
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
    }

    // A backup killed outright (SIGKILL, a power cut) leaves its hidden temporary file beside the target: the next
    // run that makes a file in that folder removes it, unless another run is still working on it.
    void aKilledRunsTemporaryFileIsRemovedByTheNext_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("held");      // another running tool holds it
        QTest::addColumn<int>("ageSeconds"); // how long ago it was last written
        QTest::addColumn<bool>("removed");
        // The zero byte is added by itself because a QByteArray made from a C text stops at its
        // end. The file then starts as an SQLite database does and has 16 + 8000 = 8016 bytes.
        const QByteArray partial = QByteArray("SQLite format 3") + '\0' + QByteArray(8000, 'x');
        // The rows show what decides: a file with contents goes after five seconds if nobody holds
        // it, while an empty one stays when just made and goes when two hours old. A held file
        // stays whatever it contains.
        QTest::newRow("left by a killed backup") << ".inventory-old.mdb.0123abcd.tmp" << partial << false << 5 << true;
        QTest::newRow("another run's, being written")
            << ".inventory-old.mdb.0123abcd.tmp" << partial << true << 5 << false;
        QTest::newRow("just made by another run")
            << ".inventory-old.mdb.0123abcd.tmp" << QByteArray() << false << 0 << false;
        QTest::newRow("empty, left long ago")
            << ".inventory-old.mdb.0123abcd.tmp" << QByteArray() << false << 7200 << true;
        QTest::newRow("a file of someone else's") << ".notes.tmp" << partial << false << 7200 << false;
        // Differs from the name in the rows above only in its last letter before ".tmp", z instead
        // of d, and must be left alone although it is old and not held.
        QTest::newRow("named almost so") << ".inventory-old.mdb.0123abcz.tmp" << partial << false << 7200 << false;
    }
    void aKilledRunsTemporaryFileIsRemovedByTheNext()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, held);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString db = dir.filePath("inventory.mdb");
        QCOMPARE(makeDatabase(db), QString());
        const QString backups = dir.filePath("backups");
        QVERIFY(QDir().mkdir(backups));
        const QString left = backups + "/" + name;
        write(left, bytes);
        // The journal has to share the fate of its file: both are removed or both stay.
        write(left + "-journal", "journal");
        QFile file(left);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is set after the bytes are written, since writing would make the file new
        // again. Opening it for reading and writing leaves its contents as they are.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        // The lock belongs to the open file, so in this case it stays open until the test ends;
        // otherwise it is closed, as after a killed run. LOCK_NB makes a lock that cannot be had
        // fail at once instead of waiting.
        if (held)
            QCOMPARE(flock(file.handle(), LOCK_EX | LOCK_NB), 0);
        else
            file.close();

        // The new backup has another name than the leftover, so a removal comes from clearing the
        // folder and not from reusing the name.
        const Run run = runTool({"backup", "--file", db, "--to", backups + "/inventory-new.mdb"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        verifySound(backups + "/inventory-new.mdb");
        QStringList expected{"inventory-new.mdb"};
        if (!removed)
            expected << name << name + "-journal";
        expected.sort();
        QCOMPARE(entries(backups), expected);
        // The tool must report a removal when it made one, and must not claim one when the file
        // stayed.
        QCOMPARE(run.out.contains("Removed " + left), removed);
    }

    void restoreIntoAnEmptyFolderKeepsNothing()
    {
        QTemporaryDir dir;
        const QString backup = dir.filePath("backup.mdb");
        QCOMPARE(makeDatabase(backup), QString());
        // The folder exists but holds no database; a folder that is missing altogether is refused,
        // as tested above.
        QVERIFY(QDir(dir.path()).mkdir("shop"));
        const QString db = dir.filePath("shop/inventory.mdb");
        const Run run = runTool({"restore", "--from", backup, "--file", db});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Nothing was replaced, so the output may not speak of a kept file.
        QVERIFY(!run.out.contains("kept"));
        QCOMPARE(entries(dir.filePath("shop")), QStringList{"inventory.mdb"});
        verifySound(db);
    }
};

// Registers the class under "tst_backup", the name of this source file, before main() runs. The
// include below brings in the code moc makes for a Q_OBJECT class that is defined in a source
// file.
INVENTORY_TEST_MAIN(TestBackup)
#include "tst_backup.moc"

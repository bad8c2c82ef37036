/*
 * Runs the inventory-db executable against a PostgreSQL database and judges it by exit code, by
 * both output streams and by what a separate connection then reads from the tables. Before each
 * test the fixture makes a database, whose conninfo goes both to the tool and to
 * DatabaseConnection, and it is released afterwards. Most tests first run the tool's init command,
 * then change or query the database directly, run the command under test and read the result back.
 * The data-driven tests repeat that path for each row, again with a new database. Without a
 * configured server the tests are skipped.
 */
#include "data/databaseconnection.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "testmain.h"
#include "testserver.h"
#include "toolrun.h"

#include <memory>
#include <QRegularExpression>

// inventory-db's commands on a PostgreSQL server's database, each test on a database of its own.
namespace {

QString firstValue(DatabaseConnection& db, const QString& statement, const SqlParams& params = {})
{
    QString value = QStringLiteral("<none>");
    db.readRows(statement, params, [&](const RowReader& row) { value = row.text(0); });
    return value;
}

// Counts the tables of the connection's current schema, so that a test can compare the number
// before and after a command. It needs no inventory table to be there: on an empty database it
// gives 0.
int tableCount(const QString& conninfo)
{
    DatabaseConnection db;
    // The second argument is true wherever this file opens a database that may be empty or hold
    // only some of the tables; after a successful init it is left out.
    db.OpenServer(conninfo, true);
    return firstValue(db, QStringLiteral("select count(*) from information_schema.tables "
                                         "where table_schema = current_schema()"))
        .toInt();
}

// Makes the shop the other tests start from, with "Store Keeper" as its only account. The password
// goes through standard input and its newline ends it: the stored hash is later verified against
// "Kettle Drum 42" without the newline.
ToolRun initServer(const QString& conninfo, const QByteArray& password = "Kettle Drum 42\n")
{
    return runInventoryDb({"init", "--server", conninfo, "--admin", "Store Keeper", "--password-stdin"}, password);
}

} // namespace

class TestInventoryDbServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServerDatabase> m_database;

private slots:
    // Qt Test runs this once before the tests, and a failure here stops them all, so a wrong tool
    // path gives one clear message instead of a failure in each test.
    void initTestCase() { QVERIFY2(QFileInfo(toolPath()).isExecutable(), "INVENTORY_DB_TOOL must name inventory-db"); }

    // Runs before every test function and again before every data row, so rows never see each
    // other's tables. A skip here also keeps the test body from running with a null m_database.
    void init()
    {
        if (testServerConninfo().isEmpty())
            QSKIP("inventory-db's server commands run in the server half of the tests (INVENTORY_TEST_SERVER_DIR "
                  "with a running tests/support/testserver.sh)");
        m_database = std::make_unique<TestServerDatabase>();
    }
    // Runs after a failed test too, since a failed QVERIFY merely returns from the test function.
    // The test's local connections have gone out of scope by then. After a skip the pointer is
    // null and reset does nothing.
    void cleanup() { m_database.reset(); }

    // init on a new database makes a sound inventory database with one hashed administrator; a second init is
    // refused with nothing written.
    void initThenCheckPasses()
    {
        const QString conninfo = m_database->conninfo();
        const ToolRun init = initServer(conninfo);
        QVERIFY2(init.exitCode == 0, qPrintable(init.out + init.err));
        // Only part of the password is looked for, so an output that shows it cut short at the
        // number fails as well.
        QVERIFY(!init.out.contains("Kettle Drum"));

        {
            // The block ends this connection before the check command runs on the same database.
            DatabaseConnection db;
            db.OpenServer(conninfo);
            QCOMPARE(firstValue(db, "select count(*) from security_tbl"), QString("1"));
            QCOMPARE(firstValue(db, "select position from security_tbl where user_name = ?", {"Store Keeper"}),
                     QString("Administrator"));
            // No condition is needed, as the count above has shown a single account.
            const QString stored = firstValue(db, "select password from security_tbl");
            QVERIFY(isPasswordHash(stored));
            QVERIFY(VerifyPassword("Kettle Drum 42", stored).right);
        }
        const ToolRun check = runInventoryDb({"check", "--server", conninfo});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        // The expected text stops inside the parenthesis, so whatever the tool adds after these
        // words does not matter to the test.
        QVERIFY2(check.out.contains("Integrity: ok (every row of every table read back"), qPrintable(check.out));
        QVERIFY2(check.out.contains("Result: the database is sound"), qPrintable(check.out));
    }

    // init and demo write only into a database without any inventory table: with a shop's tables there, or only
    // some of them, they are refused and nothing is written.
    void initAndDemoRefuseADatabaseWithTheTables_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("wholeShop"); // a shop made by init; else one table of it only
        // Each command meets both states: the complete set of tables, and a lone customer_table.
        // The second shows that one inventory table is enough for a refusal.
        QTest::newRow("init over a shop") << QStringList{"init", "--admin", "Other", "--password-stdin"} << true;
        QTest::newRow("demo over a shop") << QStringList{"demo"} << true;
        QTest::newRow("init over one table") << QStringList{"init", "--admin", "Other", "--password-stdin"} << false;
        QTest::newRow("demo over one table") << QStringList{"demo"} << false;
    }
    void initAndDemoRefuseADatabaseWithTheTables()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, wholeShop);
        const QString conninfo = m_database->conninfo();
        if (wholeShop) {
            QCOMPARE(initServer(conninfo).exitCode, 0);
        } else {
            DatabaseConnection db;
            db.OpenServer(conninfo, true);
            // The table is made by hand with two columns only, under the name of an inventory
            // table. The final count on customer_table works in both cases because init creates a
            // table of that name too.
            db.Execute("create table customer_table (id bigint primary key, customer_name text)");
        }
        // Taken before the command, since the number differs between the two cases; the same
        // number afterwards shows that no table was added.
        const int tables = tableCount(conninfo);

        // The password is supplied to every row, though only the init rows ask for it with
        // --password-stdin.
        const ToolRun run = runInventoryDb(command + QStringList{"--server", conninfo}, "Other 1\n");
        QCOMPARE(run.exitCode, 1);
        // Counting the newlines holds the refusal to exactly one line.
        QVERIFY2(run.err.contains("already holds inventory tables") && run.err.contains("nothing was written") &&
                     run.err.count('\n') == 1,
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(tableCount(conninfo), tables);
        DatabaseConnection db;
        db.OpenServer(conninfo, true);
        QCOMPARE(firstValue(db, "select count(*) from customer_table"), QString("0"));
        // Still one account means that "Other" was not added. With the lone table there is no
        // security_tbl, and the query itself would fail.
        if (wholeShop)
            QCOMPARE(firstValue(db, "select count(*) from security_tbl"), QString("1"));
    }

    void demoFillsEveryTableWithWorkingLogins()
    {
        const QString conninfo = m_database->conninfo();
        const ToolRun demo = runInventoryDb({"demo", "--server", conninfo, "--rows", "300"});
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.out + demo.err));
        // The conninfo can carry connection details, so the output must not repeat it.
        QVERIFY2(!demo.out.contains(conninfo), qPrintable(demo.out));
        DatabaseConnection db;
        db.OpenServer(conninfo);
        QCOMPARE(firstValue(db, "select count(*) from product_table"), QString("300"));
        for (const TableDefinition& table : tableDefinitions())
            QVERIFY2(firstValue(db, QStringLiteral("select count(*) from %1").arg(table.name)).toInt() > 0,
                     qPrintable(table.name));
        // With MultilineOption ^ and $ match at each line of the output, so the login is found
        // wherever it stands. The capture is exactly twelve characters without spaces; a
        // thirteenth would keep $ from matching.
        const QRegularExpression line("^Staff login: staff / (\\S{12})$", QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(demo.out);
        QVERIFY2(match.hasMatch(), qPrintable(demo.out));
        // The password is taken from the printed line, which proves that the login shown to the
        // user is the one stored.
        QVERIFY(VerifyPassword(match.captured(1),
                               firstValue(db, "select password from security_tbl where user_name = ?", {"staff"}))
                    .right);
        const ToolRun check = runInventoryDb({"check", "--server", conninfo});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    }

    void passwdStoresANewHashForOneAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("changes");
        QTest::newRow("administrator") << "Store Keeper" << true;
        QTest::newRow("unknown name") << "Nobody" << false;
        // Pasted into a statement between quotes, this name would give user_name = 'x' OR '1'='1',
        // which is true for every row, and the administrator's password would change. Handled as a
        // plain value it matches no account.
        QTest::newRow("a name like SQL") << "x' OR '1'='1" << false;
    }
    void passwdStoresANewHashForOneAccount()
    {
        QFETCH(QString, user);
        QFETCH(bool, changes);
        const QString conninfo = m_database->conninfo();
        QCOMPARE(initServer(conninfo).exitCode, 0);
        const ToolRun run =
            runInventoryDb({"passwd", "--server", conninfo, "--user", user, "--password-stdin"}, "New Secret 7\n");
        QVERIFY(!run.out.contains("New Secret") && !run.err.contains("New Secret"));
        DatabaseConnection db;
        db.OpenServer(conninfo);
        // init made one account, so this reads the administrator's hash even when the command was
        // given another name.
        const QString stored = firstValue(db, "select password from security_tbl");
        // For an unknown name the old password must still verify, which shows more than the error
        // text does: the row itself is unchanged.
        if (!changes) {
            QVERIFY2(run.exitCode == 1 && run.err.contains("nothing was changed"), qPrintable(run.err));
            QVERIFY(VerifyPassword("Kettle Drum 42", stored).right);
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(VerifyPassword("New Secret 7", stored).right);
        // The old password must stop working, so that a new hash stored beside a still accepted
        // old one would not pass.
        QVERIFY(!VerifyPassword("Kettle Drum 42", stored).right);
    }

    // An index dropped on the server, or one made before the stock's carried their texts: check names them, repair
    // makes them, check then passes. The index of the date keys and the keeping of their categories only spare time:
    // their lack is a note, and repair makes them too.
    void repairAddsAMissingIndex()
    {
        const QString conninfo = m_database->conninfo();
        QCOMPARE(initServer(conninfo).exitCode, 0);
        {
            DatabaseConnection db;
            db.OpenServer(conninfo);
            db.Execute("drop index idx_customer_table_customer_name");
            db.Execute("drop index idx_product_datekey_date_text");
            db.Execute("drop trigger inv_follow_changed_datekey on product_table");
            // One made before the indexes carried their columns' texts.
            db.Execute("drop index idx_product_table_article");
            // The key is the one the program uses, but there is no INCLUDE (article). That clause
            // is what carries the column's own text, so this index exists under the right name and
            // still falls short.
            db.Execute("create index idx_product_table_article on product_table (article_fold COLLATE \"C\" NULLS "
                       "FIRST, id)");
        }
        const ToolRun check = runInventoryDb({"check", "--server", conninfo});
        QCOMPARE(check.exitCode, 1);
        // The closing newline is part of the expected text, so the message must end there.
        QVERIFY2(check.out.contains("  index idx_customer_table_customer_name on customer_table (customer_name) "
                                    "is missing\n"),
                 qPrintable(check.out));
        QVERIFY2(check.out.contains("  index idx_product_table_article on product_table (article) does not carry the "
                                    "text of its column\n"),
                 qPrintable(check.out));
        QVERIFY2(check.out.contains("Date keys: index idx_product_datekey_date_text on product_datekey is missing"),
                 qPrintable(check.out));
        QVERIFY2(check.out.contains("Date keys: trigger inv_follow_changed_datekey on product_table is missing or not "
                                    "the program's"),
                 qPrintable(check.out));
        const ToolRun repair = runInventoryDb({"repair", "--server", conninfo});
        QVERIFY2(repair.exitCode == 0, qPrintable(repair.out + repair.err));
        QVERIFY2(repair.out.contains("Added the missing index idx_customer_table_customer_name\n"),
                 qPrintable(repair.out));
        // The index existed under this name but without its text; repair reports its replacement
        // in the same words as for one that was gone.
        QVERIFY2(repair.out.contains("Added the missing index idx_product_table_article\n"), qPrintable(repair.out));
        QVERIFY2(repair.out.contains("Added the index idx_product_datekey_date_text\n"), qPrintable(repair.out));
        QVERIFY2(repair.out.contains("The server now keeps each date key's category (product_datekey)\n"),
                 qPrintable(repair.out));
        QVERIFY(repair.out.contains("Result: the database is sound"));
        const ToolRun again = runInventoryDb({"check", "--server", conninfo});
        QCOMPARE(again.exitCode, 0);
        // The exit code need not show these two lacks, as they are only notes, so the output is
        // searched for their names.
        QVERIFY2(!again.out.contains("idx_product_datekey_date_text"), qPrintable(again.out));
        QVERIFY2(!again.out.contains("inv_follow_changed_datekey"), qPrintable(again.out));
    }

    // A database made before the stored folded copies (its indexes over the texts folded as read): the program
    // reads it as it did, check names what it lacks, repair adds the copies and rebuilds the indexes over them,
    // and every row, including one written before, is found and ordered as before.
    void repairGivesAnOlderDatabaseItsFoldedCopies()
    {
        const QString conninfo = m_database->conninfo();
        QCOMPARE(initServer(conninfo).exitCode, 0);
        {
            DatabaseConnection db;
            db.OpenServer(conninfo);
            // The earlier schema: the same indexes, over inv_fold of each column, and no copies. The stored date
            // keys' table has no copies: its index stays as it is.
            QList<QStringList> indexes;
            // The definitions are read before anything is dropped, because PostgreSQL drops an
            // index together with a column it uses.
            db.readRows("select indexname, indexdef from pg_indexes where schemaname = current_schema() and "
                        "indexname like 'idx_%' and tablename <> ?",
                        {DateKeyTable}, [&](const RowReader& row) {
                            indexes.push_back({row.text(0), row.text(1)});
                        });
            // Guards the setup: with few or no definitions found, the rest would test a database
            // that merely lost its indexes.
            QVERIFY(indexes.size() > 30);
            // One transaction covers both steps, so the database does not stay without its indexes
            // if a statement fails. The columns must go first: each index is created again under
            // its own name, which has to be free by then.
            db.transaction([&] {
                for (const TableDefinition& table : tableDefinitions())
                    for (const QString& column : foldedCopyColumns(table.name))
                        db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                                       .arg(table.name.toLower(), foldedCopyName(column)));
                // Turns category_fold into inv_fold(category) and leaves the rest of the
                // definition, INCLUDE (category) among it, as it was. The text is copied first
                // because replace changes the string in place.
                for (const QStringList& index : indexes)
                    db.Execute(QString(index[1]).replace(QRegularExpression("\\b([a-z_]+)_fold\\b"), "inv_fold(\\1)"));
            });
        }
        // Stored in this order, with case and accents mixed, so that the later query can tell
        // folding, code point order and the order of equal texts apart.
        const QStringList names = {"émile", "Zeta", "EMILE", "alpha", "Émile", "emile"};
        {
            // A desk's connection on the older database: its statements fold as they read.
            DatabaseConnection db;
            db.OpenServer(conninfo);
            // The same text goes into code, which later shows which row came where when the rows
            // are ordered by Category.
            for (const QString& name : names)
                db.Execute("INSERT INTO product_table (Category, code) VALUES (?, ?)", {name, name});
            // Folding evens out case but keeps accents: "EMILE" and "emile" match, "émile" and
            // "Émile" do not.
            QCOMPARE(firstValue(db, "select count(*) from product_table where Category = ?", {"EMILE"}), "2");
        }
        const ToolRun check = runInventoryDb({"check", "--server", conninfo});
        QCOMPARE(check.exitCode, 1);
        // An index of this name does exist, but over inv_fold(category) instead of the stored
        // copy, and check counts that as missing.
        for (const char* line : {"  column product_table.Category has no stored folded copy category_fold\n",
                                 "  index idx_product_table_category on product_table (Category) is missing\n"})
            QVERIFY2(check.out.contains(line), qPrintable(check.out));

        const ToolRun repair = runInventoryDb({"repair", "--server", conninfo});
        QVERIFY2(repair.exitCode == 0, qPrintable(repair.out + repair.err));
        // position_table shows that the copies are added beyond the table the test filled.
        for (const char* line : {"Added the stored folded copy of product_table.Category\n",
                                 "Added the stored folded copy of position_table.position\n",
                                 "Added the missing index idx_product_table_category\n"})
            QVERIFY2(repair.out.contains(line), qPrintable(repair.out));
        QVERIFY(repair.out.contains("Result: the database is sound"));
        QCOMPARE(runInventoryDb({"check", "--server", conninfo}).exitCode, 0);

        DatabaseConnection db;
        db.OpenServer(conninfo);
        // PostgreSQL writes the schema's name into indexdef, so the expected text is built with
        // current_schema(). The full comparison fixes the key, its collation, the place of nulls,
        // the id that settles ties and the included column.
        QCOMPARE(firstValue(db, "select indexdef from pg_indexes where indexname = ?", {"idx_product_table_category"}),
                 "CREATE INDEX idx_product_table_category ON " + firstValue(db, "select current_schema()") +
                     ".product_table USING btree (category_fold COLLATE \"C\" NULLS FIRST, id) INCLUDE (category)");
        QCOMPARE(firstValue(db, "select count(*) from product_table where Category = ?", {"EMILE"}), "2");
        QStringList ordered;
        db.readRows("select code from product_table order by Category", {},
                    [&](const RowReader& row) { ordered << row.text(0); });
        // Folded and by code point, equal texts in the order they were stored.
        QCOMPARE(ordered, QStringList({"alpha", "EMILE", "emile", "Zeta", "émile", "Émile"}));
        // A search in lower case must find "Zeta", and select * must have as many columns as the
        // schema defines. The definition is taken by its position, 3, so reordering
        // tableDefinitions() can break this comparison.
        db.Query("select * from product_table where Category = ?", {"zeta"});
        QCOMPARE(db.result().columnCount(), int(tableDefinitions()[3].columns.size()));
        db.CloseResult();
    }

    // A database that is not a shop's, one that does not exist, a role the server does not know: one line, a
    // failing exit, nothing written.
    void refusesWithOneLineAndWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // DB stands for the test's database
        QTest::addColumn<QString>("message");
        QTest::newRow("check a database without the tables")
            << QStringList{"check", "--server", "DB"} << "is not an inventory database";
        QTest::newRow("repair a database without the tables")
            << QStringList{"repair", "--server", "DB"} << "is not an inventory database";
        QTest::newRow("passwd on a database without the tables")
            << QStringList{"passwd", "--server", "DB", "--user", "a", "--password-stdin"}
            << "is not an inventory database";
        // The setting is appended to the test's own conninfo, where a later dbname takes the place
        // of an earlier one. The role in the next row is replaced in the same way.
        QTest::newRow("check a database that does not exist")
            << QStringList{"check", "--server", "DB dbname=no_such_database"} << "does not exist";
        QTest::newRow("init as a role the server does not know")
            << QStringList{"init", "--server", "DB user=no_such_role", "--admin", "a", "--password-stdin"}
            << "no_such_role";
        // A host that begins with a slash is a folder of Unix sockets to PostgreSQL's client
        // library, so this fails without any network lookup.
        QTest::newRow("demo on an unreachable server")
            << QStringList{"demo", "--server", "host=/nonexistent/folder dbname=shop"} << "Cannot connect";
        // The target's folder does not exist either, so the expected message also shows that the
        // source is what gets refused.
        QTest::newRow("copy from a database without the tables")
            << QStringList{"copy", "--from", "DB", "--to", "/nonexistent/folder/x.mdb"} << "not an inventory database";
    }
    void refusesWithOneLineAndWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // The replacement is case-sensitive, so the "dbname" in an argument is left alone while
        // "DB" becomes the conninfo.
        for (QString& argument : arguments)
            argument.replace("DB", m_database->conninfo());
        const ToolRun run = runInventoryDb(arguments, "pw\n");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("inventory-db: ") && run.err.count('\n') == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Also holds for the rows that point elsewhere: the test's own database must stay without
        // tables.
        QCOMPARE(tableCount(m_database->conninfo()), 0);
    }

    // A server's database is backed up and restored with PostgreSQL's own tools, which the refusal names.
    void backupAndRestoreNamePostgresqlsOwnTools_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tool");
        QTest::newRow("backup") << "backup"
                                << "pg_dump -Fc";
        QTest::newRow("restore") << "restore"
                                 << "pg_restore";
    }
    void backupAndRestoreNamePostgresqlsOwnTools()
    {
        QFETCH(QString, command);
        QFETCH(QString, tool);
        const QString conninfo = m_database->conninfo();
        // A sound shop is made first, so that the refusal is about the command and not about a
        // database without the tables.
        QCOMPARE(initServer(conninfo).exitCode, 0);
        const ToolRun run = runInventoryDb({command, "--server", conninfo});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(tool) && run.err.count('\n') == 1, qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included after it.
INVENTORY_TEST_MAIN(TestInventoryDbServer)
#include "tst_inventorydbserver.moc"

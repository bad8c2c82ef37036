#include "data/databaseconnection.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "testmain.h"
#include "testserver.h"
#include "toolrun.h"

#include <memory>
#include <QTemporaryDir>

// inventory-db copy between files and a server's database: every byte and every ID comes back, a target that
// holds rows or a file holding text a server refuses is refused with nothing written.
namespace {

const QString NoServer = QStringLiteral("the server's side of copy runs in the server half of the tests "
                                        "(INVENTORY_TEST_SERVER_DIR with a running tests/support/testserver.sh)");

QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

void insertCustomer(DatabaseConnection& db, qint64 id, const StoredValue& name, const StoredValue& address,
                    const StoredValue& contact)
{
    db.Execute(QStringLiteral("INSERT INTO customer_table (ID, customer_name, address, contact_person) "
                              "VALUES (?, ?, ?, ?)"),
               {id, SqlParam::stored(name), SqlParam::stored(address), SqlParam::stored(contact)});
}

// A shop's file with awkward text and IDs with gaps; the customer counter stands past the highest ID left (a row
// deleted from the end) unless the file keeps no counters. With refused set it also holds text no UTF-8 server
// takes.
void writeAwkwardFile(const QString& path, bool refused, bool counters = true)
{
    DatabaseConnection db;
    db.OpenFile(path, true);
    if (counters) {
        createSchema(db);
    } else {
        for (QString statement : schemaStatements())
            db.Execute(statement.remove(" AUTOINCREMENT"));
    }
    insertCustomer(db, 1, utf8("Straße Grüße"), std::nullopt, utf8(""));
    insertCustomer(db, 2, utf8("😀 Emoji Ltd 🧾"), utf8("שלום עולם, רחוב 5"), utf8("مرحبا بكم"));
    insertCustomer(db, 5, utf8("O'Brien \"quoted\" \\ back"), utf8("line one\nline two\ttab"), utf8(" "));
    insertCustomer(db, 1000, utf8(""), std::nullopt, std::nullopt);
    insertCustomer(db, 2000, utf8("deleted again"), std::nullopt, std::nullopt);
    db.Execute(QStringLiteral("DELETE FROM customer_table WHERE ID = 2000"));
    db.Execute(QStringLiteral("INSERT INTO security_tbl (user_id, user_name, password, position) VALUES (?, ?, ?, ?)"),
               {qint64(3), QStringLiteral("Ærøskøbing"), QStringLiteral("$argon2id$v=19$m=1,t=1,p=1$x$y"),
                QStringLiteral("Administrator")});
    db.Execute(QStringLiteral("INSERT INTO security_tbl (user_id, user_name, password, position) VALUES (?, ?, ?, ?)"),
               {qint64(9), QStringLiteral("Σοφία"), SqlParam::null(), QStringLiteral("Staff")});
    db.Execute(QStringLiteral("INSERT INTO product_table (ID, code, article, qty, mktg_price, Name, DatenTime) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {qint64(10), QStringLiteral("ABR-001"), QStringLiteral("Sanding Sheet"), QStringLiteral("12"),
                QStringLiteral("1.50"), QString(QStringLiteral("x")).repeated(5000),
                QStringLiteral("3/16/2017 10:05:00 AM")});
    db.Execute(QStringLiteral("INSERT INTO product_table (ID, code, article) VALUES (?, ?, ?)"),
               {qint64(11), QStringLiteral("Москва-7"), QStringLiteral("")});
    if (refused) {
        insertCustomer(db, 1001, utf8("Latin-1 shop"), QByteArray("caf\xe9 \xff\xfe"), std::nullopt);
        db.Execute(QStringLiteral("UPDATE product_table SET Name = ? WHERE ID = 11"),
                   {SqlParam::stored(QByteArray("nul\0inside", 10))});
        // A UTF-16 surrogate written as if it were a character: UTF-8 in form, refused by every validator.
        db.Execute(QStringLiteral("INSERT INTO employees_table (ID, employees_name) VALUES (?, ?)"),
                   {qint64(4), SqlParam::stored(QByteArray("Jos\xed\xa0\x80"))});
    }
}

QString newCustomerId(DatabaseConnection& db)
{
    db.Execute(QStringLiteral("INSERT INTO customer_table (customer_name) VALUES (?)"), {QStringLiteral("New")});
    return QString::number(db.lastInsertId());
}

int rowCount(DatabaseConnection& db, const QString& table)
{
    int rows = 0;
    db.readRows(QStringLiteral("SELECT count(*) FROM %1").arg(table), {},
                [&](const RowReader& row) { rows = int(row.integer(0)); });
    return rows;
}

QStringList serverTables(const QString& conninfo)
{
    DatabaseConnection db;
    db.OpenServer(conninfo, true);
    QStringList tables;
    db.readRows(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                               "current_schema() order by table_name"),
                {}, [&](const RowReader& row) { tables << row.text(0); });
    return tables;
}

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFileInfo(toolPath()).isExecutable(), "INVENTORY_DB_TOOL must name inventory-db"); }

    // The copy's copy holds the source's rows byte for byte under the same IDs, gaps kept, and the next row a desk
    // adds gets an ID past every one the source ever gave.
    void copyKeepsEveryByteAndId_data()
    {
        QTest::addColumn<bool>("viaServer");
        QTest::addColumn<bool>("textNoServerTakes");
        QTest::addColumn<bool>("counters"); // whether the source file keeps AUTOINCREMENT counters
        QTest::addColumn<QString>("nextCustomerId");
        QTest::newRow("file to file") << false << false << true << "2001";
        QTest::newRow("file to file, text that is not UTF-8") << false << true << true << "2001";
        QTest::newRow("file without counters to file") << false << false << false << "1001";
        QTest::newRow("file to server to file") << true << false << true << "2001";
        QTest::newRow("file without counters to server to file") << true << false << false << "1001";
    }
    void copyKeepsEveryByteAndId()
    {
        QFETCH(bool, viaServer);
        QFETCH(bool, textNoServerTakes);
        QFETCH(bool, counters);
        QFETCH(QString, nextCustomerId);
        std::unique_ptr<TestServerDatabase> server;
        if (viaServer) {
            if (testServerConninfo().isEmpty())
                QSKIP(qPrintable(NoServer));
            server = std::make_unique<TestServerDatabase>();
        }
        QTemporaryDir dir;
        const QString source = dir.filePath("inventory.mdb");
        const QString copy = dir.filePath("copy/inventory.mdb");
        QVERIFY(QDir(dir.path()).mkdir("copy"));
        writeAwkwardFile(source, textNoServerTakes, counters);
        {
            // Stored date keys, one of them under another setting: the copy carries them as they are.
            DatabaseConnection db;
            db.OpenFile(source);
            for (const char* text : {"1/9/2026 3:00:00 PM", "not a date"})
                db.Execute(QStringLiteral("INSERT INTO product_table (Category, DatenTime) VALUES ('Hinges', ?)"),
                           {text});
            db.transaction([&] { QVERIFY(storeDateKeys(db) > 1); });
            db.Execute(QStringLiteral("UPDATE product_datekey SET date_format = 'another setting' WHERE product_id = "
                                      "(SELECT min(product_id) FROM product_datekey)"));
        }

        if (viaServer) {
            const ToolRun there = runInventoryDb({"copy", "--from", source, "--to", server->conninfo()});
            QVERIFY2(there.exitCode == 0, qPrintable(there.out + there.err));
            // The server's folded copies, which copy does not write, are there for every row, indexed.
            const ToolRun serverCheck = runInventoryDb({"check", "--server", server->conninfo()});
            QVERIFY2(serverCheck.exitCode == 0, qPrintable(serverCheck.out + serverCheck.err));
            DatabaseConnection db;
            db.OpenServer(server->conninfo());
            QString differing;
            db.readRows("select count(*) from customer_table where customer_name_fold is not inv_fold(customer_name)",
                        {}, [&](const RowReader& row) { differing = row.text(0); });
            QCOMPARE(differing, QString("0"));
            QVERIFY(hasDateKeyIndex(db));
            const ToolRun back = runInventoryDb({"copy", "--from", server->conninfo(), "--to", copy});
            QVERIFY2(back.exitCode == 0, qPrintable(back.out + back.err));
        } else {
            const ToolRun run = runInventoryDb({"copy", "--from", source, "--to", copy});
            QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
            QVERIFY2(run.out.contains("every table's row count and checksum agree"), qPrintable(run.out));
        }
        QCOMPARE(folderEntries(dir.filePath("copy")), QStringList{"inventory.mdb"});
        const ToolRun check = runInventoryDb({"check", "--file", copy});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));

        DatabaseConnection original;
        original.OpenReadOnly(source);
        DatabaseConnection copied;
        copied.OpenFile(copy);
        const StoredRows expected = storedRows(original);
        const StoredRows got = storedRows(copied);
        QVERIFY2(expected == got, qPrintable(firstDifference(expected, got)));
        QCOMPARE(expected.at("customer_table").size(), size_t(textNoServerTakes ? 5 : 4));
        const auto dateKeys = [](DatabaseConnection& db) {
            std::vector<std::vector<StoredValue>> rows;
            db.Query(QStringLiteral("SELECT product_id, date_text, date_format, date_key FROM product_datekey ORDER BY "
                                    "product_id"));
            for (; !db.AtEnd(); db.MoveNext())
                rows.push_back({db.FieldValue("product_id"), db.FieldValue("date_text"), db.FieldValue("date_format"),
                                db.FieldValue("date_key")});
            db.CloseResult();
            return rows;
        };
        const std::vector<std::vector<StoredValue>> keys = dateKeys(original);
        QVERIFY(keys.size() > 1);
        QVERIFY(keys == dateKeys(copied));
        QVERIFY(hasDateKeyIndex(copied));

        QCOMPARE(newCustomerId(copied), nextCustomerId);
        if (server) {
            DatabaseConnection db;
            db.OpenServer(server->conninfo());
            QCOMPARE(newCustomerId(db), nextCustomerId);
            db.Execute(QStringLiteral("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, ?)"),
                       {QStringLiteral("later"), QStringLiteral("x"), QStringLiteral("Staff")});
            QCOMPARE(QString::number(db.lastInsertId()), QString("10"));
        }
    }

    // A target that already holds a shop's rows, or only part of the tables, is left exactly as it was.
    void copyRefusesATargetItCannotFill_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("file with an account") << "file"
                                              << "already holds inventory rows (in security_tbl); copy writes only "
                                                 "into a database without any; nothing was written";
        QTest::newRow("file that is a letter") << "letter"
                                               << "file is not a database";
        QTest::newRow("file of another program") << "other"
                                                 << "is not an inventory database; copy makes a new file or fills "
                                                    "one without rows; nothing was written";
        QTest::newRow("server with an account") << "server"
                                                << "already holds inventory rows (in security_tbl); copy writes only "
                                                   "into a database without any; nothing was written";
        QTest::newRow("server with one table only") << "server part"
                                                    << "holds only some of the inventory tables (1 of 18); nothing "
                                                       "was written";
    }
    void copyRefusesATargetItCannotFill()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        std::unique_ptr<TestServerDatabase> server;
        QTemporaryDir dir;
        const QString source = dir.filePath("inventory.mdb");
        writeAwkwardFile(source, false);
        QString to = dir.filePath("target.mdb");
        if (target.startsWith("server")) {
            if (testServerConninfo().isEmpty())
                QSKIP(qPrintable(NoServer));
            server = std::make_unique<TestServerDatabase>();
            to = server->conninfo();
            if (target == "server part") {
                DatabaseConnection db;
                db.OpenServer(to, true);
                db.Execute("create table customer_table (id bigint primary key, customer_name text)");
            } else {
                QCOMPARE(
                    runInventoryDb({"init", "--server", to, "--admin", "Owner", "--password-stdin"}, "pw\n").exitCode,
                    0);
            }
        } else if (target == "other") {
            DatabaseConnection db;
            db.OpenFile(to, true);
            db.Execute("CREATE TABLE recipes (id INTEGER PRIMARY KEY, name TEXT)");
            db.Execute("INSERT INTO recipes (name) VALUES ('bread')");
        } else if (target == "letter") {
            QFile letter(to);
            QVERIFY(letter.open(QIODevice::WriteOnly));
            letter.write("Dear shop, this is a letter and not a database at all. Regards.\n");
        } else {
            QCOMPARE(runInventoryDb({"init", "--file", to, "--admin", "Owner", "--password-stdin"}, "pw\n").exitCode,
                     0);
        }
        const QByteArray before = server ? QByteArray() : fileContents(to);
        const QStringList tablesBefore = server ? serverTables(to) : QStringList();

        const ToolRun run = runInventoryDb({"copy", "--from", source, "--to", to});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message) && run.err.count('\n') == 1, qPrintable(run.err));
        QVERIFY2(!run.err.contains("copied"), qPrintable(run.err)); // refused before any row was read
        QVERIFY2(!run.out.contains("Copied"), qPrintable(run.out));
        if (!server) {
            QCOMPARE(fileContents(to), before);
            QCOMPARE(folderEntries(dir.path()), (QStringList{"inventory.mdb", "target.mdb"}));
            return;
        }
        QCOMPARE(serverTables(to), tablesBefore);
        DatabaseConnection db;
        db.OpenServer(to, true);
        QCOMPARE(rowCount(db, "customer_table"), 0);
        if (target == "server")
            QCOMPARE(rowCount(db, "security_tbl"), 1);
    }

    // A target that does not hold what was written (here a trigger or a rule meddles with one row) fails the comparison
    // of row counts or checksums, and the whole copy is rolled back.
    void copyRollsBackWhatDoesNotMatchTheSource_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QStringList>("meddling"); // statements run on the target's empty tables
        QTest::addColumn<QString>("message");
        QTest::newRow("file, a value changed")
            << false
            << QStringList{"CREATE TRIGGER meddle AFTER INSERT ON customer_table WHEN new.ID = 5 BEGIN "
                           "UPDATE customer_table SET address = 'changed' WHERE ID = new.ID; END"}
            << "the copy of customer_table differs from the source in its content";
        QTest::newRow("file, a row lost")
            << false
            << QStringList{"CREATE TRIGGER meddle AFTER INSERT ON customer_table WHEN new.ID = 5 BEGIN "
                           "DELETE FROM customer_table WHERE ID = new.ID; END"}
            << "the copy of customer_table holds 3 rows where the source holds 4";
        QTest::newRow("file, NULL made empty")
            << false
            << QStringList{"CREATE TRIGGER meddle AFTER INSERT ON customer_table WHEN new.ID = 1 BEGIN "
                           "UPDATE customer_table SET address = '' WHERE ID = new.ID; END"}
            << "the copy of customer_table differs from the source in its content";
        QTest::newRow("server, a value changed")
            << true
            << QStringList{"create rule meddle as on insert to customer_table where new.id = 5 do also "
                           "update customer_table set address = 'changed' where id = new.id"}
            << "the copy of customer_table differs from the source in its content";
        QTest::newRow("server, a row lost")
            << true
            << QStringList{"create rule meddle as on insert to customer_table where new.id = 5 do instead nothing"}
            << "the copy of customer_table holds 3 rows where the source holds 4";
    }
    void copyRollsBackWhatDoesNotMatchTheSource()
    {
        QFETCH(bool, onServer);
        QFETCH(QStringList, meddling);
        QFETCH(QString, message);
        std::unique_ptr<TestServerDatabase> server;
        QTemporaryDir dir;
        const QString source = dir.filePath("inventory.mdb");
        writeAwkwardFile(source, false);
        const QString empty = dir.filePath("empty.mdb");
        {
            DatabaseConnection db;
            db.OpenFile(empty, true);
            createSchema(db);
        }
        QString to = empty;
        if (onServer) {
            if (testServerConninfo().isEmpty())
                QSKIP(qPrintable(NoServer));
            server = std::make_unique<TestServerDatabase>();
            to = server->conninfo();
            const ToolRun schema = runInventoryDb({"copy", "--from", empty, "--to", to});
            QVERIFY2(schema.exitCode == 0, qPrintable(schema.err));
        }
        {
            DatabaseConnection db;
            if (onServer)
                db.OpenServer(to);
            else
                db.OpenFile(to);
            for (const QString& statement : meddling)
                db.Execute(statement);
        }
        const QByteArray before = fileContents(empty);

        const ToolRun run = runInventoryDb({"copy", "--from", source, "--to", to});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message) && run.err.endsWith("; nothing was written\n"), qPrintable(run.err));
        DatabaseConnection db;
        if (onServer) {
            db.OpenServer(to);
        } else {
            QCOMPARE(fileContents(empty), before);
            db.OpenFile(to);
        }
        for (const TableDefinition& table : tableDefinitions())
            QVERIFY2(rowCount(db, table.name) == 0, qPrintable(table.name));
    }

    // Text a UTF-8 server refuses is listed (table, ID, column) for the shop to mend; the server gets nothing.
    void copyToServerListsTextTheServerRefuses()
    {
        if (testServerConninfo().isEmpty())
            QSKIP(qPrintable(NoServer));
        TestServerDatabase server;
        QTemporaryDir dir;
        const QString source = dir.filePath("inventory.mdb");
        writeAwkwardFile(source, true);
        const QByteArray before = fileContents(source);

        const ToolRun run = runInventoryDb({"copy", "--from", source, "--to", server.conninfo()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("nothing was copied"), qPrintable(run.err));
        QVERIFY2(run.err.contains("table customer_table, ID 1001, column address\n"), qPrintable(run.err));
        QVERIFY2(run.err.contains("table product_table, ID 11, column Name\n"), qPrintable(run.err));
        QVERIFY2(run.err.contains("table employees_table, ID 4, column employees_name\n"), qPrintable(run.err));
        QCOMPARE(run.err.count("table "), 3); // those cells, and no other
        QCOMPARE(serverTables(server.conninfo()), QStringList());
        QCOMPARE(fileContents(source), before);
    }

    // Whatever a connection string holds, a password in it is never shown.
    void connectionStringPasswordIsNeverShown_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FILE stands for a shop's file
        const QString keywords = "host=/nonexistent/folder dbname=shop user=owner password=Hunter2Secret";
        const QString uri = "postgresql://owner:Hunter2Secret@localhost:1/shop";
        QTest::newRow("check, keywords") << QStringList{"check", "--server", keywords};
        QTest::newRow("copy to a URI") << QStringList{"copy", "--from", "FILE", "--to", uri};
        QTest::newRow("copy from keywords") << QStringList{"copy", "--from", keywords, "--to", "FILE.copy"};
        QTest::newRow("backup") << QStringList{"backup", "--server", keywords};
    }
    void connectionStringPasswordIsNeverShown()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString file = dir.filePath("inventory.mdb");
        writeAwkwardFile(file, false);
        for (QString& argument : arguments)
            argument.replace("FILE", file);
        const ToolRun run = runInventoryDb(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("inventory-db: ") && run.err.count('\n') == 1, qPrintable(run.err));
        QVERIFY2(!run.err.contains("Hunter2Secret") && !run.out.contains("Hunter2Secret"), qPrintable(run.err));
        QCOMPARE(folderEntries(dir.path()), QStringList{"inventory.mdb"});
    }
};

INVENTORY_TEST_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"

#include "data/databaseconnection.h"
#include "data/schema.h"
#include "platform/programdirectory.h"
#include "testdatabase.h"
#include "testmain.h"

#include <QFile>
#include <sqlite3.h>

class TestDatabaseConnection : public QObject
{
    Q_OBJECT
private slots:
    void openFailsWithoutCreatingOrChanging_data()
    {
        QTest::addColumn<QByteArray>("contents"); // "<missing>" for no file
        QTest::addColumn<QString>("driverText");
        QTest::newRow("missing") << QByteArray("<missing>") << "unable to open database file";
        QTest::newRow("not a database") << QByteArray("hello, this is a letter, not a database file at all......")
                                        << "file is not a database";
        QTest::newRow("empty file") << QByteArray() << "file is not a database";
    }
    void openFailsWithoutCreatingOrChanging()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, driverText);
        QTemporaryDir dir;
        setProgramDirectoryOverride(dir.path());
        const QString path = dir.path() + "/inventory.mdb";
        if (contents != "<missing>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        DatabaseConnection db;
        try {
            db.Open();
            QFAIL("Open succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.driverText().contains(driverText), qPrintable(e.driverText()));
        }
        QVERIFY(!db.isOpen());
        if (contents == "<missing>") {
            QVERIFY(!QFile::exists(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), contents);
        }
        setProgramDirectoryOverride({});
    }

    void openRefusesReadOnlyFile()
    {
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        TestDatabase t;
        QFile::setPermissions(t.path(), QFile::ReadOwner);
        DatabaseConnection db;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Open());
    }

    void openReportsALockedDatabase()
    {
        TestDatabase t;
        t.db().Execute("BEGIN EXCLUSIVE");
        t.db().Execute("INSERT INTO customer_table (customer_name) VALUES ('x')");
        DatabaseConnection db;
        try {
            db.Open();
            QFAIL("Open succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.driverText().contains("locked"), qPrintable(e.driverText()));
        }
        t.db().Execute("ROLLBACK");
    }

    void readsNullApartFromEmptyAndNamesInAnyCase()
    {
        TestDatabase t;
        t.insert("customer_table", {"customer_name", "address"}, {"", QString()});
        DatabaseConnection db;
        db.Open();
        db.Query("select * from customer_table");
        QVERIFY(!db.AtEnd());
        QCOMPARE(db.FieldText("CUSTOMER_NAME"), QString());
        QVERIFY(!db.FieldIsNull("Customer_Name"));
        QVERIFY(db.FieldIsNull("address"));
        QCOMPARE(db.FieldText("address"), QString());
        QCOMPARE(db.FieldText(0), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.FieldText("no_such_column"));
        db.MoveNext();
        QVERIFY(db.AtEnd());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.FieldText(0));
        db.CloseResult();
        db.CloseResult(); // closing a closed result does nothing
        QVERIFY(db.AtEnd());
    }

    void comparesTextWithoutLetterCaseInEveryAlphabet_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("equal");
        QTest::newRow("ascii") << "Acme Ltd"
                               << "ACME ltd" << true;
        QTest::newRow("umlaut") << "äpfel"
                                << "ÄPFEL" << true;
        QTest::newRow("greek") << "σοφία"
                               << "ΣΟΦΊΑ" << true;
        QTest::newRow("cyrillic") << "Москва"
                                  << "москва" << true;
        QTest::newRow("different") << "äpfel"
                                   << "apfel" << false;
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "o'brien" << true;
        QTest::newRow("injection text") << "x"
                                        << "' OR '1'='1" << false;
        QTest::newRow("trailing blank counts") << "abc"
                                               << "abc " << false;
    }
    void comparesTextWithoutLetterCaseInEveryAlphabet()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, equal);
        TestDatabase t;
        t.insert("customer_table", {"customer_name"}, {stored});
        DatabaseConnection db;
        db.Open();
        db.Query("select * from customer_table where customer_name = ?", {typed});
        QCOMPARE(!db.AtEnd(), equal);
        db.Query("select * from customer_table where customer_name like ?", {typed.left(3) + "%"});
        QCOMPARE(!db.AtEnd(), equal || stored.startsWith(typed.left(3), Qt::CaseInsensitive));
    }

    void likeMatchesPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("prefix") << "BOL%"
                                << "bolts" << true;
        QTest::newRow("empty prefix") << "%"
                                      << "" << true;
        QTest::newRow("underscore") << "b_lt"
                                    << "bolt" << true;
        QTest::newRow("no") << "nut%"
                            << "bolts" << false;
        QTest::newRow("unicode prefix") << "ÜBER%"
                                        << "übermaß" << true;
        QTest::newRow("inner percent") << "a%z"
                                       << "abcz" << true;
    }
    void likeMatchesPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        TestDatabase t;
        t.db().Query("select ? like ?", {text, pattern});
        QCOMPARE(t.db().FieldText(0), match ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void orderIgnoresCaseAndLookupsUseIndexes()
    {
        TestDatabase t;
        for (const char* name : {"b", "Ä", "A", "ä", "C"})
            t.insert("customer_table", {"customer_name"}, {QString::fromUtf8(name)});
        QCOMPARE(t.rows("select customer_name from customer_table order by customer_name"),
                 (QList<QStringList>{{"A"}, {"b"}, {"C"}, {"Ä"}, {"ä"}}));
        const QList<QStringList> plan =
            t.rows("EXPLAIN QUERY PLAN select * from customer_table where customer_name = ?", {"x"});
        QVERIFY2(plan.last().last().contains("USING INDEX"), qPrintable(plan.last().last()));
    }

    void valuesGoAsParametersNeverAsSql()
    {
        TestDatabase t;
        DatabaseConnection db;
        db.Open();
        const QString evil = "'; DROP TABLE customer_table; --";
        db.Execute("insert into customer_table (customer_name) values (?)", {evil});
        QCOMPARE(db.statementText(), QStringLiteral("insert into customer_table (customer_name) values (?)"));
        db.Query("select * from customer_table where customer_name = ?", {evil});
        QCOMPARE(db.FieldText("customer_name"), evil);
        QCOMPARE(t.count("customer_table"), 1);
    }

    void recordIdsAreWholeNumbersOrMatchNothing_data()
    {
        QTest::addColumn<QString>("idText");
        QTest::addColumn<int>("deleted");
        QTest::newRow("id") << "1" << 1;
        QTest::newRow("empty box") << "" << 0;
        QTest::newRow("not a number") << "1 or 1=1" << 0;
    }
    void recordIdsAreWholeNumbersOrMatchNothing()
    {
        QFETCH(QString, idText);
        QFETCH(int, deleted);
        TestDatabase t;
        t.insert("customer_table", {"customer_name"}, {"a"});
        t.insert("customer_table", {"customer_name"}, {"b"});
        t.db().Execute("delete from customer_table where ID = ?", {SqlParam::recordId(idText)});
        QCOMPARE(t.count("customer_table"), 2 - deleted);
    }

    void failedTransactionLeavesNothing()
    {
        TestDatabase t;
        DatabaseConnection db;
        db.Open();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.transaction([&] {
            db.Execute("insert into customer_table (customer_name) values (?)", {"kept?"});
            db.Execute("insert into no_such_table values (1)");
        }));
        QCOMPARE(t.count("customer_table"), 0);
        db.transaction([&] { db.Execute("insert into customer_table (customer_name) values (?)", {"kept"}); });
        QCOMPARE(t.count("customer_table"), 1);
    }

    void resultsOutliveTheReadLock()
    {
        TestDatabase t;
        for (int i = 0; i < 50; ++i)
            t.insert("customer_table", {"customer_name"}, {QString::number(i)});
        DatabaseConnection reader;
        reader.Open();
        reader.Query("select * from customer_table");
        DatabaseConnection writer;
        writer.Open();
        writer.transaction([&] { writer.Execute("delete from customer_table"); }); // would wait on a held read lock
        int rows = 0;
        for (; !reader.AtEnd(); reader.MoveNext())
            ++rows;
        QCOMPARE(rows, 50);
    }

    void schemaMatchesDefinitions()
    {
        TestDatabase t;
        QVERIFY(schemaProblems(t.db()).isEmpty());
        QCOMPARE(t.rows("select name from pragma_table_info('product_table') where cid = 3").value(0).value(0),
                 QStringLiteral("code"));
        QCOMPARE(int(tableDefinitions().size()), 18);
        t.db().Execute("ALTER TABLE product_table RENAME COLUMN code TO item_code");
        QCOMPARE(schemaProblems(t.db()).size(), 1);
    }
};

INVENTORY_TEST_MAIN(TestDatabaseConnection)
#include "tst_databaseconnection.moc"

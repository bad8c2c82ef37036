/*
 * Checks DatabaseConnection and the SQL helpers around it against real databases: opening and
 * refusing files, waiting for locks, values and NULL, comparison of text, order by date,
 * transactions and the schema. TestDatabase supplies a new database and a connection of its own,
 * t.db(), which prepares rows and looks at results, while a second connection is often the one
 * under test. Tests about the file itself are skipped when a server is wanted, and others leave
 * out the query plan there. Settings shared by the process, the program directory and the default
 * locale, are put back after use.
 */
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "ordinaryuser.h"
#include "testdatabase.h"
#include "testmain.h"
#include "testserver.h"

#include <algorithm>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <sqlite3.h>
#include <thread>

namespace {

// Open, run as an ordinary user on the folder `shop`, must refuse naming the file or the folder, and write nothing.
void expectOpenRefused(const QString& shop, const QString& named)
{
    // Set before Open(), which takes no path and looks in the program's directory. The guard puts
    // it back on each way out, including the early return inside QFAIL.
    setProgramDirectoryOverride(shop);
    const auto restore = qScopeGuard([] { setProgramDirectoryOverride({}); });
    DatabaseConnection db;
    try {
        db.Open();
        QFAIL("Open succeeded");
    } catch (const DatabaseError& e) {
        // A read-only folder is to be named as such; for a read-only file the message has to
        // contain the file's whole path.
        const QString expected = named == "folder" ? QStringLiteral("the folder %1 is read-only").arg(shop)
                                                   : shop + QStringLiteral("/inventory.mdb");
        QVERIFY2(e.driverText().contains("readonly") && e.driverText().contains(expected), qPrintable(e.driverText()));
    }
    QVERIFY(!db.isOpen());
    // A journal left behind would mean that the refused open had begun to write.
    QVERIFY(!QFile::exists(shop + "/inventory.mdb-journal"));
}

} // namespace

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
        // SQLite itself takes a file of no bytes for a new, empty database, so this refusal has to
        // come from Open().
        QTest::newRow("empty file") << QByteArray() << "file is not a database";
    }
    void openFailsWithoutCreatingOrChanging()
    {
        if (testServerWanted())
            QSKIP("about opening the file itself");
        QFETCH(QByteArray, contents);
        QFETCH(QString, driverText);
        QTemporaryDir dir;
        setProgramDirectoryOverride(dir.path());
        const QString path = dir.path() + "/inventory.mdb";
        // The file is closed at the end of this block, which puts its bytes on disk before Open()
        // reads them.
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
        // SQLite creates a file that does not exist unless told otherwise; this row shows that
        // Open() does not.
        if (contents == "<missing>") {
            QVERIFY(!QFile::exists(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), contents);
        }
        setProgramDirectoryOverride({});
    }

    // A file or a folder the user may not write is refused at open, with a message that names it, rather than at the
    // first save. Checked as an ordinary user: root may write anywhere.
    void openRefusesWhatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("named");
        QTest::newRow("read-only file") << "file";
        QTest::newRow("read-only folder") << "folder";
    }
    void openRefusesWhatCannotBeWritten()
    {
        if (testServerWanted())
            QSKIP("about the file and its folder");
        QFETCH(QString, named);
        // Under root this function runs twice: the first run prepares the folder and starts the
        // test again as an ordinary user, handing over the folder's path. That path is how the
        // second run knows itself, and it goes straight to the check.
        if (!handedOverValue().isEmpty()) { // the child run as "nobody"
            expectOpenRefused(handedOverValue(), named);
            return;
        }
        QTemporaryDir dir;
        // A temporary folder is private to the user who made it, so without this the ordinary user
        // could not reach the shop folder inside.
        openToOrdinaryUser(dir.path());
        const QString shop = dir.filePath("shop");
        const QString file = shop + "/inventory.mdb";
        QVERIFY(QDir().mkdir(shop));
        {
            // The block closes the connection before ownership and permissions change, so the file
            // is complete and no longer in use.
            DatabaseConnection db;
            db.OpenFile(file, true);
            createSchema(db);
        }
        handToOrdinaryUser(shop);
        handToOrdinaryUser(file);
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto writable = readOnly | QFile::WriteOwner;
        // A folder needs the execute bits to be entered. Without them the file inside could not be
        // reached at all, and Open() would fail for another reason than the one tested.
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // One of the two is made read-only in each row and the other stays writable, so the
        // message can be tied to its cause.
        QFile::setPermissions(file, named == "file" ? readOnly : writable);
        QFile::setPermissions(shop, (named == "folder" ? readOnly : writable) | enter);
        // Files cannot be deleted from a folder without write permission, so the temporary folder
        // could not be cleared away otherwise.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(shop, writable | enter); });
        if (runningAsRoot())
            RERUN_AS_ORDINARY_USER(shop);
        else
            expectOpenRefused(shop, named);
    }

    // A connection whose file was moved or deleted since it opened it says so, not that the file is read-only.
    void movedOrDeletedFileIsReportedAsSuch_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("moved") << true;
        QTest::newRow("deleted") << false;
    }
    void movedOrDeletedFileIsReportedAsSuch()
    {
        if (testServerWanted())
            QSKIP("about the file itself");
        QFETCH(bool, moved);
        TestDatabase t;
        DatabaseConnection db;
        db.Open();
        // The connection stays open meanwhile; on Unix its handle goes on referring to the same
        // file, whatever becomes of the name.
        if (moved)
            QVERIFY(QFile::rename(t.path(), t.directory() + "/elsewhere.mdb"));
        else
            QVERIFY(QFile::remove(t.path()));
        try {
            // SQLite answers a write to a database file that has been moved with its read-only
            // error, and that misleading text must not reach the user.
            db.Execute("insert into customer_table (customer_name) values (?)", {"x"});
            QFAIL("the insert succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.driverText().contains("moved or deleted") && e.driverText().contains(t.path()) &&
                         !e.driverText().contains("readonly"),
                     qPrintable(e.driverText()));
        }
    }

    // A window's connection that could not be opened at its load opens at its next command.
    void failedOpenIsTriedAgainAtTheNextStatement()
    {
        if (testServerWanted())
            QSKIP("about the file itself; the server's reconnection is tested in tst_serverconnection");
        TestDatabase t;
        const QString away = t.directory() + "/away.mdb";
        // Moved aside, not deleted, so that the same database can come back later in the test.
        QVERIFY(QFile::rename(t.path(), away));
        DatabaseConnection db;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Open());
        // The query tries to open the file again by itself and fails, as it is still away. This
        // second failure must not end the trying.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Query("select count(*) from customer_table"));
        QVERIFY(QFile::rename(away, t.path()));
        // The same connection, with no call of Open() between: the statement opens the file now
        // that it is back.
        db.Query("select count(*) from customer_table");
        QCOMPARE(db.FieldText(0), QStringLiteral("0"));
        QVERIFY(db.isOpen());
        db.Close(); // closed on purpose: stays closed
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.Query("select count(*) from customer_table"));
    }

    void openReportsALockedDatabase()
    {
        if (testServerWanted())
            QSKIP("about the file's lock");
        TestDatabase t;
        // The lock is taken by a different connection from the one that opens, as another
        // program's would be. Open() has to meet it and report it, not leave it to the first
        // statement.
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

    // Within one command a statement that met another program's lock spends the command's one wait: the next ones
    // give up at once, on any connection. The next command waits again, and gets through once the lock is gone.
    void oneLockWaitPerCommand()
    {
        if (testServerWanted())
            QSKIP("about the file's lock; the server's lock wait is tested in tst_serverconnection");
        TestDatabase t;
        // Both are opened before the lock is taken, because Open() would run into it as well.
        DatabaseConnection first, second;
        first.Open();
        second.Open();
        t.db().Execute("BEGIN EXCLUSIVE");
        QElapsedTimer clock;
        {
            // The object's life is the command: statements inside this block share one wait, and
            // the end of the block closes the account.
            const OneLockWait command;
            clock.start();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, first.Query("select count(*) from customer_table"));
            QVERIFY2(clock.elapsed() >= 4000, "the first statement waits out the busy timeout");
            // Restarted, so that the limit below covers the later statements alone. One more full
            // wait among them would take at least 4000 ms and break the 2000 ms limit.
            clock.restart();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, first.Query("select count(*) from supplier_table"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     second.readRows("select ID from customer_table", {}, [](const RowReader&) {}));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, first.Execute("insert into customer_table (customer_name) "
                                                                  "values ('x')"));
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        }
        // The lock goes while the next command's statement waits for it.
        std::thread release([&] {
            // Long enough for the query below to be waiting already, and far below the 4000 ms
            // that a wait lasts at least. Meanwhile the main thread uses another connection than
            // this thread does.
            QThread::msleep(500);
            t.db().Execute("ROLLBACK");
        });
        // A new command with a wait of its own. Under the spent one the query would give up at
        // once and throw.
        const OneLockWait next;
        first.Query("select count(*) from customer_table");
        // Joined before the comparison, since a failing QCOMPARE returns and a thread destroyed
        // while joinable ends the process.
        release.join();
        QCOMPARE(first.FieldText(0), QStringLiteral("0"));
    }

    // A value written back as it was read keeps its bytes, UTF-8 or not, and NULL stays NULL.
    void storedValuesGoBackByteForByte()
    {
        if (testServerWanted())
            QSKIP("bytes that are not UTF-8, which a UTF-8 server refuses by design");
        TestDatabase t;
        DatabaseConnection& db = t.db();
        // The cast stores the six bytes as text without checking them. The byte fc cannot occur in
        // UTF-8, so going through a QString would lose it.
        db.Execute("insert into customer_table (customer_name, address) values (cast(x'4dfc6c6c6572' as text), "
                   "null)");
        db.Query("select customer_name, address, contact_person from customer_table");
        const StoredValue name = db.FieldValue("customer_name");
        const StoredValue address = db.FieldValue("ADDRESS");
        QCOMPARE(name, StoredValue(QByteArray("M\xfcller")));
        // A StoredValue made without bytes is NULL, which is different from one with an empty
        // text.
        QCOMPARE(address, StoredValue());
        QCOMPARE(db.FieldText("customer_name"), QString::fromUtf8("M\xfcller")); // decoded, with a replacement mark
        // Writes the bytes of the one and the NULL of the other into columns that were empty
        // before, so the check reads what this statement wrote.
        db.Execute("update customer_table set contact_person = ?, terms = ?",
                   {SqlParam::stored(name), SqlParam::stored(address)});
        // The hex digits show the bytes, and typeof() shows that they are still text and have not
        // become a blob.
        QCOMPARE(t.value("select hex(contact_person) || '|' || typeof(contact_person) || '|' || typeof(terms) "
                         "from customer_table"),
                 QStringLiteral("4DFC6C6C6572|text|null"));
    }

    void readsNullApartFromEmptyAndNamesInAnyCase()
    {
        TestDatabase t;
        // An empty text is stored as such, while a null QString becomes NULL.
        t.insert("customer_table", {"customer_name", "address"}, {"", QString()});
        DatabaseConnection db;
        db.Open();
        db.Query("select * from customer_table");
        QVERIFY(!db.AtEnd());
        // FieldText() gives an equal, empty string for both cases, so FieldIsNull() is the way to
        // tell them apart.
        QCOMPARE(db.FieldText("CUSTOMER_NAME"), QString());
        QVERIFY(!db.FieldIsNull("Customer_Name"));
        QVERIFY(db.FieldIsNull("address"));
        QCOMPARE(db.FieldText("address"), QString());
        QCOMPARE(db.FieldText(0), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.FieldText("no_such_column"));
        db.MoveNext();
        QVERIFY(db.AtEnd());
        // Past the last row a read throws; it does not return an empty text that could be taken
        // for a value.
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
        // Letter case is ignored but accents count, so ä and a are different letters.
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
        // LIKE has to follow the same rule as the equals sign. Three characters can match where
        // the whole does not: "abc " is unequal to "abc", but its pattern "abc%" finds it, so the
        // expected result allows for that.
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
        // The text goes first and the pattern second, in the order of the question marks; no table
        // is needed.
        t.db().Query("select ? like ?", {text, pattern});
        QCOMPARE(t.db().FieldText(0), match ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void orderIgnoresCaseAndLookupsUseIndexes()
    {
        TestDatabase t;
        for (const char* name : {"b", "Ä", "A", "ä", "C"})
            t.insert("customer_table", {"customer_name"}, {QString::fromUtf8(name)});
        // The umlauts come after C: the order ignores case but follows the characters' codes, not
        // a language's alphabet. Ä and ä compare equal, and appear as they were inserted.
        QCOMPARE(t.rows("select customer_name from customer_table order by customer_name"),
                 (QList<QStringList>{{"A"}, {"b"}, {"C"}, {"Ä"}, {"ä"}}));
        if (t.onServer())
            return; // the server's plans are SQL of its own, checked with the dialect
        const QList<QStringList> plan =
            t.rows("EXPLAIN QUERY PLAN select * from customer_table where customer_name = ?", {"x"});
        // Without the index the lookup would read the whole table, which a comparison that does
        // not fit the index's collation would bring about.
        QVERIFY2(plan.last().last().contains("USING INDEX"), qPrintable(plan.last().last()));
    }

    // "Begins with" as a range of the column's index under the program's comparison, filtered by LIKE ... ESCAPE.
    void beginsWithMatchesInEveryAlphabet_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected"); // the matching names, in the column's order, joined by "|"
        QTest::newRow("ascii, other case") << "APF"
                                           << "Apfel|apfelbaum";
        QTest::newRow("umlaut, other case") << "äPF"
                                            << "Äpfel|äpfelmus";
        QTest::newRow("greek, other case") << "σοφ"
                                           << "σοφία|ΣΟΦΌΣ";
        // Taken as a wildcard, the percent sign would let "100 percent" in as well.
        QTest::newRow("percent is a character") << "100%"
                                                << "100% cotton";
        // Taken as a wildcard, the underscore would also match "axb", "Apfel" and "apfelbaum".
        QTest::newRow("underscore is a character") << "a_"
                                                   << "a_b";
        QTest::newRow("backslash is a character") << "back\\"
                                                  << "back\\slash";
        QTest::newRow("whole name") << "zebra"
                                    << "Zebra";
        QTest::newRow("no match") << "q"
                                  << "";
        // Letters are compared as small ones: "a_b" stands before "Apfel" because the code of _ is
        // below that of p, though it is above that of P.
        QTest::newRow("empty prefix") << ""
                                      << "100 percent|100% cotton|a_b|Apfel|apfelbaum|axb|back\\slash|Zebra|Äpfel|"
                                         "äpfelmus|σοφία|ΣΟΦΌΣ";
        // No character follows U+10FFFF, so the range's upper end cannot be made by stepping to
        // the next one.
        QTest::newRow("highest code point") << QString::fromUcs4(U"\U0010FFFF") << QString::fromUcs4(U"\U0010FFFFend");
    }
    void beginsWithMatchesInEveryAlphabet()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TestDatabase t;
        for (const char* name : {"Äpfel", "äpfelmus", "Apfel", "apfelbaum", "Zebra", "100% cotton", "100 percent",
                                 "a_b", "axb", "back\\slash", "σοφία", "ΣΟΦΌΣ"})
            t.insert("customer_table", {"customer_name"}, {QString::fromUtf8(name)});
        // Of the prefixes tested, the empty one and the row with the highest code point find this
        // name.
        t.insert("customer_table", {"customer_name"}, {QString::fromUcs4(U"\U0010FFFFend")});
        // The condition's text and its parameters belong together: the text holds placeholders,
        // and the values are bound from params in their order.
        const PrefixCondition condition = beginsWith("customer_name", prefix);
        const QString sql =
            "select customer_name from customer_table where " + condition.sql + " order by customer_name";
        QStringList found;
        for (const QStringList& row : t.rows(sql, condition.params))
            found << row.first();
        // An empty prefix matches all 13 names. The extra one sorts last, and taking it off leaves
        // the 12 that the row lists.
        if (prefix.isEmpty())
            found.removeLast(); // the name beyond every alphabet
        QCOMPARE(found.join('|'), expected);
        if (t.onServer())
            return; // the server's plans are SQL of its own, checked with the dialect
        const QList<QStringList> plan = t.rows("EXPLAIN QUERY PLAN " + sql, condition.params);
        // The text stops after the lower bound, so a range with or without an upper bound passes,
        // while a scan of the whole index does not.
        QVERIFY2(plan.first().last().contains("INDEX idx_customer_table_customer_name (customer_name>?"),
                 qPrintable(plan.first().last()));
    }

    // datekey() orders date texts as dates under the regional settings of the moment; texts that are no date first.
    void dateKeyOrdersChronologically_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts"); // inserted in this order, IDs 1, 2, ..., then a NULL
        QTest::addColumn<QString>("order");     // the IDs in the key's order, ties by ID
        const QStringList us = {"1/10/2026",  "1/9/2026 3:00:00 PM",  "1/11/2026", "not a date", "1/9/2026", "",
                                "12/31/2025", "1/10/2026 12:00:01 AM"};
        // IDs 4, 6 and 9 (no date, empty, NULL) share the lowest place and follow by ID. Then come
        // December 31, January 9, the same day at 3 PM, January 10, one second into it, and
        // January 11. Sorted as texts, "1/10/2026" would come before "1/9/2026".
        QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << us << "4,6,9,7,5,2,1,8,3";
        // The third text is a date in the United States but not here, so it joins the NULL of ID 5
        // at the front.
        QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany)
                                 << QStringList{"10.01.2026", "09.01.2026", "1/9/2026", "11.01.2026 08:00:00"}
                                 << "3,5,2,1,4";
    }
    void dateKeyOrdersChronologically()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        QFETCH(QString, order);
        // Holds the default locale as it is now, so it has to be made before setDefault() changes
        // it.
        const QLocale saved;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        TestDatabase t;
        for (const QString& text : texts)
            t.insert("product_table", {"DatenTime"}, {text});
        t.insert("product_table", {"DatenTime"}, {QString()});
        QStringList ids;
        for (const QStringList& row :
             t.rows(QStringLiteral("select ID from product_table order by %1(DatenTime), ID").arg(DateKeyFunction)))
            ids << row.first();
        QCOMPARE(ids.join(','), order);
    }

    // A category's stock rows by date (productsByDate, the Out-Going list's statement, read as the list reads it: its
    // keys) in exactly the order of every date parsed under the setting in force, ties by ID: whether a row's key was
    // stored by the program, is missing (another program wrote the row), went stale with its text, was stored under
    // a setting changed since, or belongs to a row another program moved into or out of the category or deleted; with
    // the index of the keys by date text, and on a database made before it. On the server also as read from the keys'
    // categories (readProductsByDate), which a database made before them lacks until the tool's repair adds them.
    void productsByDateOrdersAsEveryDateParsed_data()
    {
        QTest::addColumn<QLocale>("keyedUnder");
        QTest::addColumn<QLocale>("listedUnder");
        QTest::addColumn<bool>("indexed");
        const QLocale us(QLocale::English, QLocale::UnitedStates), germany(QLocale::German, QLocale::Germany);
        for (const bool indexed : {true, false}) {
            const char* made = indexed ? "" : ", made before the index";
            QTest::addRow("United States%s", made) << us << us << indexed;
            QTest::addRow("Germany%s", made) << germany << germany << indexed;
            QTest::addRow("keyed in the United States, listed in Germany%s", made) << us << germany << indexed;
            QTest::addRow("keyed in Germany, listed in the United States%s", made) << germany << us << indexed;
        }
    }
    void productsByDateOrdersAsEveryDateParsed()
    {
        QFETCH(QLocale, keyedUnder);
        QFETCH(QLocale, listedUnder);
        QFETCH(bool, indexed);
        const QLocale saved;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        TestDatabase t;
        // Texts of both settings, unreadable ones, the same text on several rows, and case that differs.
        const QStringList texts = {"1/10/2026",  "09.01.2026", "1/9/2026 3:00:00 PM",  "not a date",
                                   "",           "1/9/2026",   "31.12.2025 23:59:59",  "12/31/2025",
                                   "1/9/2026",   "10.01.2026", "1/9/2026 3:00:00 pm",  "11.01.2026 08:00:00",
                                   "kein Datum", "1/9/2026",   "1/10/2026 12:00:01 AM"};
        // Each text goes in twice, so odd IDs are Hinges and even ones Bolts, 30 rows in all; the
        // row after the loop is ID 31. The Bolts rows show whether another category leaks into the
        // list.
        for (const QString& text : texts) {
            t.insert("product_table", {"Category", "DatenTime"}, {"Hinges", text});
            t.insert("product_table", {"Category", "DatenTime"}, {"Bolts", text});
        }
        t.insert("product_table", {"Category"}, {"hinges"}); // no date at all, the category in other letters

        // The locale in force when the keys are stored decides how the texts are read, so it is
        // set before storeDateKeys().
        QLocale::setDefault(keyedUnder);
        // 15 texts give 15 * 3 / 2 = 22 in whole numbers: rows 1 to 22 get keys, rows 23 to 31 get
        // none, and both categories have some of each.
        const qint64 keyedUpTo = qint64(texts.size()) * 3 / 2;
        t.db().transaction([&] { storeDateKeys(t.db(), "ID <= ?", {keyedUpTo}); });
        // Takes away what an older database does not have. On the server that includes the keys'
        // category column and the three triggers.
        if (!indexed) {
            t.db().Execute("DROP INDEX " + DateKeyIndex);
            if (t.onServer()) {
                t.db().Execute("ALTER TABLE product_datekey DROP COLUMN category_fold");
                for (const char* trigger : {"inv_forget_deleted_datekey", "inv_follow_changed_datekey"})
                    t.db().Execute(QStringLiteral("DROP TRIGGER %1 ON product_table").arg(trigger));
                t.db().Execute("DROP TRIGGER inv_datekey_category ON product_datekey");
            }
        }
        QCOMPARE(hasDateKeyIndex(t.db()), indexed);
        QCOMPARE(hasDateKeyCategories(t.db()), indexed && t.onServer());
        // Another program changes keyed rows behind the program's back: a text, and two categories either way.
        t.db().Execute("update product_table set DatenTime = ? where ID = 1", {"12/31/2025"});
        // Row 4 comes into Hinges and row 3 leaves it, both with keys stored under their former
        // category. Row 1 above keeps a key made from its former text.
        t.db().Execute("update product_table set Category = 'Hinges' where ID = 4");
        t.db().Execute("update product_table set Category = 'Bolts' where ID = 3");
        t.db().Execute("delete from product_table where ID = 5");

        // From here on dates are read under the second setting. In the mixed rows the keys stored
        // above no longer fit it and must not decide the order.
        QLocale::setDefault(listedUnder);
        // An empty optional sorts before any value and pairs then compare the ID, so plain sorting
        // gives the wanted order: texts that are no date first, ties by ID.
        std::vector<std::pair<std::optional<qint64>, qint64>> expected; // the key datekey() reads, the ID
        // Worked out from the texts alone, without the stored keys, so it can serve as the measure
        // for both ways of reading.
        for (const QStringList& row : t.rows("select ID, DatenTime from product_table where category = ?", {"HINGES"}))
            expected.emplace_back(row[1] == "<NULL>" ? std::nullopt : dateKey(row[1]), row[0].toLongLong());
        std::sort(expected.begin(), expected.end());
        QStringList order;
        for (const auto& row : expected)
            order << QString::number(row.second);
        // Hinges began with 15 rows plus the one in small letters; row 4 came, rows 3 and 5 went,
        // which makes 15 again. The check proves that the changes above took effect.
        QCOMPARE(order.size(), texts.size());
        // Makes sure that the list really has to cope with rows that have no stored key.
        QVERIFY(rowsWithoutDateKey(t.db()) > 1);

        const QString statement = productsByDate(t.db(), "category = ?");
        // The calls of mid(8) below cut off "select *", which is eight characters, and put other
        // columns in its place. They depend on this beginning.
        QVERIFY(statement.startsWith("select * from product_table "));
        // As the list reads it: the keys alone, then every column.
        for (const QString& columns : {QString("ID"), QString("*")}) {
            QStringList listed;
            // The setting is bound before the category, as the statement's placeholders require.
            // Column 0 is the ID for both choices of columns.
            t.db().readRows("select " + columns + statement.mid(8), {dateKeySetting(), "HINGES"},
                            [&](const RowReader& row) { listed << row.text(0); });
            QCOMPARE(listed, order);
        }
        const auto readFromKeys = [&] {
            QStringList listed;
            // A refusal becomes an entry of its own, so it cannot be confused with a category that
            // has no rows.
            if (!readProductsByDate(t.db(), "HINGES", [&](qint64 id) { listed << QString::number(id); }))
                listed << "not read";
            return listed;
        };
        if (t.onServer()) {
            if (!indexed) {
                // Without the keys' categories the read must decline and not return a partial
                // list; once they are added, the same call has to give the full order.
                QCOMPARE(readFromKeys(), QStringList{"not read"});
                QVERIFY(addDateKeyCategories(t.db()));
                QVERIFY(hasDateKeyCategories(t.db()));
            }
            QCOMPARE(readFromKeys(), order);
            return; // the server's planner chooses for itself
        }
        // On the file this way of reading is not offered, with the index or without.
        QCOMPARE(readFromKeys(), QStringList{"not read"});
        // Each key read by its date text, in the order the category's index gives the texts: no look-up by ID.
        const QList<QStringList> plan =
            t.rows("EXPLAIN QUERY PLAN select ID" + statement.mid(8), {dateKeySetting(), "HINGES"});
        QStringList steps;
        for (const QStringList& step : plan)
            steps << step.last();
        // A covering index answers from its own entries without visiting the table, and the three
        // equalities pin one key for the row's text and the setting in force.
        const QString byText =
            "USING COVERING INDEX " + DateKeyIndex + " (date_text=? AND date_format=? AND product_id=?)";
        QCOMPARE(steps.join('\n').contains(byText), indexed);
    }

    void valuesGoAsParametersNeverAsSql()
    {
        TestDatabase t;
        DatabaseConnection db;
        db.Open();
        // Pasted into a statement, the quote would end the text and the rest would run as SQL. As
        // a parameter it is an ordinary name.
        const QString evil = "'; DROP TABLE customer_table; --";
        db.Execute("insert into customer_table (customer_name) values (?)", {evil});
        QCOMPARE(db.statementText(), QStringLiteral("insert into customer_table (customer_name) values (?)"));
        db.Query("select * from customer_table where customer_name = ?", {evil});
        QCOMPARE(db.FieldText("customer_name"), evil);
        // Also shows that the table still exists, since counting its rows would fail otherwise.
        QCOMPARE(t.count("customer_table"), 1);
    }

    void recordIdsAreWholeNumbersOrMatchNothing_data()
    {
        QTest::addColumn<QString>("idText");
        QTest::addColumn<int>("deleted");
        QTest::newRow("id") << "1" << 1;
        QTest::newRow("empty box") << "" << 0;
        // Pasted into the statement, this text would make the condition true for both rows; as a
        // record ID it is not a whole number and matches neither.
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
        // The first insert succeeds and the second fails for want of its table. The error has to
        // undo the first and still reach the caller.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.transaction([&] {
            db.Execute("insert into customer_table (customer_name) values (?)", {"kept?"});
            db.Execute("insert into no_such_table values (1)");
        }));
        // Counted through the other connection, which sees what was committed and not what this
        // one may still hold.
        QCOMPARE(t.count("customer_table"), 0);
        // The same connection must be usable again, which a transaction left open by the failure
        // would prevent.
        db.transaction([&] { db.Execute("insert into customer_table (customer_name) values (?)", {"kept"}); });
        QCOMPARE(t.count("customer_table"), 1);
    }

    void aLockingReadRunsOnTheFile()
    {
        TestDatabase t;
        const qint64 id = t.insert("product_table", {"qty"}, {"5"});
        DatabaseConnection db;
        db.Open();
        db.transaction([&] {
            // SQLite has no FOR UPDATE, so the words have to be dealt with before it sees the
            // statement. The second column also shows that parameters on both sides of the column
            // list keep their order.
            db.Query("select qty, qty = ? from product_table where ID = ? for update", {"5", id});
            QCOMPARE(db.FieldText(0), QString("5"));
            QCOMPARE(db.FieldText(1), QString("1"));
        });
    }

    void resultsOutliveTheReadLock()
    {
        TestDatabase t;
        for (int i = 0; i < 50; ++i)
            t.insert("customer_table", {"customer_name"}, {QString::number(i)});
        DatabaseConnection reader;
        reader.Open();
        // The reader stays on its first row while the table is emptied below.
        reader.Query("select * from customer_table");
        DatabaseConnection writer;
        writer.Open();
        writer.transaction([&] { writer.Execute("delete from customer_table"); }); // would wait on a held read lock
        int rows = 0;
        for (; !reader.AtEnd(); reader.MoveNext())
            ++rows;
        // All 50 rows are still there to read although the table is empty by now, so the result
        // does not depend on the table once the query has returned.
        QCOMPARE(rows, 50);
    }

    // A star reads the program's columns of each table in their order, on the server too, where the text columns
    // have stored folded copies beside them; a row another program inserted reads the same way.
    void starReadsTheProgramsColumnsOnly()
    {
        TestDatabase t;
        t.insert("product_table", {"Category", "code"}, {"Hinges", "H-1"});
        for (const TableDefinition& table : tableDefinitions()) {
            QStringList expected;
            for (const QString& column : table.columns)
                expected << column.toLower();
            const QString star = QStringLiteral("select * from %1").arg(table.name);
            // Column names are compared in small letters, because their spelling may differ while
            // their order may not.
            auto lower = [](QStringList names) {
                for (QString& name : names)
                    name = name.toLower();
                return names;
            };
            QCOMPARE(lower(t.db().columnNames(star)), expected);
            t.db().Query(star);
            // The names are checked twice, as told for the statement and as carried by the result
            // it gives, since callers may rely on either.
            QCOMPARE(lower(t.db().result().columnNames()), expected);
            t.db().CloseResult();
            // A star behind an alias has to be expanded as well, and the alias must not show in
            // the names.
            QCOMPARE(lower(t.db().columnNames(QStringLiteral("select x.* from %1 x").arg(table.name))), expected);
        }
        // The stock list's read beside the stored date keys: the stock row's columns, then the key's.
        QStringList joined;
        // The place in the list is fixed here, so the next check catches a change of the tables'
        // order before it confuses the comparison.
        const TableDefinition& stock = tableDefinitions()[3];
        QCOMPARE(stock.name, QStringLiteral("product_table"));
        for (const QString& column : stock.columns)
            joined << column.toLower();
        joined << "product_id"
               << "date_text"
               << "date_format"
               << "date_key";
        // The join below needs the table of date keys, so this comes first.
        addDateKeyTable(t.db());
        const QStringList names = t.db().columnNames(
            "select * from product_table left join product_datekey on product_id = ID where Category = ? order by ID");
        // Equal sizes are checked before the loop, which indexes both lists by the same number.
        QCOMPARE(names.size(), joined.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(names[i].toLower(), joined[i]);
        // value(0) gives an empty row when nothing is found, so a failed search shows as a wrong
        // size and not as a crash.
        QCOMPARE(t.rows("select * from product_table where category = ? order by code", {"HINGES"}).value(0).size(),
                 stock.columns.size());
    }

    void schemaMatchesDefinitions()
    {
        TestDatabase t;
        QVERIFY(schemaProblems(t.db()).isEmpty());
        // SQLite numbers columns from 0, so this is the fourth one, at the same position 3 that
        // the message below names.
        if (!t.onServer())
            QCOMPARE(t.rows("select name from pragma_table_info('product_table') where cid = 3").value(0).value(0),
                     QStringLiteral("code"));
        QCOMPARE(int(tableDefinitions().size()), 18);
        // Renaming leaves the column in its place, so the problem has to be found by comparing
        // names position by position; the number of columns is still right.
        t.db().Execute("ALTER TABLE product_table RENAME COLUMN code TO item_code");
        const QStringList problems = schemaProblems(t.db());
        QVERIFY2(problems.contains("table product_table has item_code at position 3 where code belongs"),
                 qPrintable(problems.join('\n')));
    }
};

INVENTORY_TEST_MAIN(TestDatabaseConnection)
#include "tst_databaseconnection.moc"

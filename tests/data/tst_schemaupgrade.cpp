// Files made while the program registered its own rule under SQLite's name NOCASE are converted when opened.
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "data/textrules.h"
#include "foreignconnection.h"
#include "testmain.h"

#include <csignal>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Names whose order under SQLite's NOCASE (ASCII letters only) differs from the program's (every alphabet).
QStringList customerNames()
{
    QStringList names;
    const QStringList stems = {"Äpfel", "äpfel", "Öl", "Ürün", "Σοφία", "Москва", "apfel", "Zoo", "élan", "Émile"};
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("%1 %2").arg(stems[i % stems.size()]).arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QStringList schemaTexts(DatabaseConnection& db)
{
    QStringList texts;
    db.Query("SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name");
    for (; !db.AtEnd(); db.MoveNext())
        texts << db.FieldText(0);
    db.CloseResult();
    return texts;
}

QList<QStringList> everyRow(DatabaseConnection& db, const QString& table)
{
    QList<QStringList> out;
    db.Query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    const ResultSet& r = db.result();
    for (int row = 0; row < r.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << (r.isNull(row, c) ? QStringLiteral("<NULL>") : r.text(row, c));
        out << cells;
    }
    db.CloseResult();
    return out;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Enough customers for the copy to go in several steps and to spill pages into the file before it commits; their
// IDs spread far, as another program may have set them.
void addManyCustomers(const QString& path)
{
    ForeignConnection old(path);
    QCOMPARE(old.run("BEGIN"), QString());
    for (int i = 0; i < 30000; ++i)
        QCOMPARE(old.run("INSERT INTO customer_table (customer_name, address) VALUES (?, ?)",
                         {QStringLiteral("Kunde %1").arg(i), QString(150, QChar(u'ß'))}),
                 QString());
    for (const char* id : {"9000000000000", "-5"})
        QCOMPARE(old.run("INSERT INTO customer_table (ID, customer_name) VALUES (?, 'Far away')", {id}), QString());
    QCOMPARE(old.run("COMMIT"), QString());
}

// The child run of killedMidwayLeavesTheFileAsItWas: the file it converts, and it is killed a third of the way.
const char KillEnv[] = "INVENTORY_TEST_CONVERT_AND_DIE";

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("inventory.mdb"); }

private slots:
    void init()
    {
        QFile::remove(path());
        setProgramDirectoryOverride(m_dir.path());
        createOldStyleDatabase(path());
        // Rows as another program writes them: its NOCASE ordered the indexes.
        ForeignConnection old(path());
        for (const QString& name : customerNames())
            QCOMPARE(old.run("INSERT INTO customer_table (customer_name, address) VALUES (?, ?)",
                             {name, "Line 1\r\nLine 2"}),
                     QString());
        QCOMPARE(old.run("DELETE FROM customer_table WHERE ID = 40"), QString()); // the sequence stays at 40
        QCOMPARE(old.run("INSERT INTO security_tbl (user_name, password, position) VALUES ('Jörg', 'pw', 'Staff')"),
                 QString());
        for (const char* product : {"Bolts", "Nuts"})
            QCOMPARE(old.run("INSERT INTO Customer_Product (Product_Name) VALUES (?)", {product}), QString());
        QCOMPARE(old.run("DELETE FROM Customer_Product"), QString()); // emptied, the sequence at 2
        QCOMPARE(old.run("CREATE INDEX extra_person ON customer_table (contact_person COLLATE NOCASE)"), QString());
        QCOMPARE(old.run("CREATE TRIGGER keep_name AFTER INSERT ON position_table BEGIN "
                         "UPDATE position_table SET position = trim(position) WHERE ID = new.ID; END"),
                 QString());
        QCOMPARE(old.run("REINDEX"), QString());
    }
    void cleanup() { setProgramDirectoryOverride({}); }

    void openConvertsOnceKeepingEveryRow()
    {
        QList<QList<QStringList>> before;
        {
            ForeignConnection old(path());
            for (const TableDefinition& table : tableDefinitions())
                before << old.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table.name));
        }
        DatabaseConnection db;
        db.Open();
        QCOMPARE(tablesWithOldTextCollation(db), QStringList());
        for (const QString& text : schemaTexts(db))
            QVERIFY2(!declaresOldTextCollation(text), qPrintable(text));
        QVERIFY2(schemaProblems(db).isEmpty(), qPrintable(schemaProblems(db).join('\n')));
        for (size_t t = 0; t < tableDefinitions().size(); ++t)
            QCOMPARE(everyRow(db, tableDefinitions()[t].name), before[qsizetype(t)]);

        // IDs given before are not given again, in a table emptied before either.
        db.Execute("INSERT INTO customer_table (customer_name) VALUES ('new')");
        QCOMPARE(db.lastInsertId(), 41);
        db.Execute("INSERT INTO Customer_Product (Product_Name) VALUES ('new')");
        QCOMPARE(db.lastInsertId(), 3);
        // The file's own index and trigger are there, with the program's comparison.
        db.Query("SELECT coll FROM pragma_index_xinfo('extra_person') WHERE key = 1");
        QCOMPARE(db.FieldText(0), TextCollation);
        db.Execute("INSERT INTO position_table (position) VALUES ('  Clerk  ')");
        db.Query("SELECT position FROM position_table");
        QCOMPARE(db.FieldText(0), QStringLiteral("Clerk"));

        // Once: a second open finds nothing to do.
        const QStringList converted = schemaTexts(db);
        DatabaseConnection again;
        again.Open();
        QCOMPARE(schemaTexts(again), converted);
    }

    void lookupsFindEveryNameInAnyLetterCase()
    {
        DatabaseConnection db;
        db.Open();
        QStringList missed;
        for (const QString& name : customerNames().mid(0, 39)) {
            db.Query("SELECT ID FROM customer_table WHERE customer_name = ?", {name.toUpper()});
            if (db.AtEnd())
                missed << name;
        }
        QCOMPARE(missed, QStringList());
        db.Query("SELECT user_name FROM security_tbl WHERE user_name = ?", {"JÖRG"});
        QVERIFY(!db.AtEnd());
    }

    // Another program cannot write through indexes whose order it does not know, rather than misorder them.
    void otherProgramsRefuseToWriteThroughTheIndexes()
    {
        {
            DatabaseConnection db;
            db.Open();
        }
        ForeignConnection other(path());
        const QString error =
            other.run("INSERT INTO security_tbl (user_name, password, position) VALUES ('Eve', 'x', 'Staff')");
        QVERIFY2(error.contains("no such collation sequence: " + TextCollation), qPrintable(error));
        QCOMPARE(other.rows("SELECT count(*) FROM security_tbl NOT INDEXED"), QList<QStringList>{{"1"}});
    }

    // The conversion tells its observer (the program's progress window) of each step, up to the whole work.
    void observerIsToldOfEveryStepUpToTheEnd()
    {
        addManyCustomers(path());
        QList<QStringList> before;
        {
            ForeignConnection old(path());
            before = old.rows("SELECT * FROM customer_table ORDER BY ID");
        }
        QStringList tables;
        {
            DatabaseConnection reader;
            reader.OpenReadOnly(path());
            tables = tablesWithOldTextCollation(reader);
        }
        QList<ConversionProgress> reports;
        {
            const ConversionObserverScope scope([&](const ConversionProgress& progress) {
                reports << progress;
                return true;
            });
            DatabaseConnection db;
            db.Open();
            QCOMPARE(everyRow(db, "customer_table"), before);
        }
        QVERIFY(reports.size() > tables.size() * 2);
        QStringList reported;
        qint64 done = 0;
        for (const ConversionProgress& progress : reports) {
            QVERIFY(progress.done >= done);
            done = progress.done;
            QCOMPARE(progress.total, reports.first().total);
            QCOMPARE(progress.tableCount, tables.size());
            QVERIFY(progress.tableNumber >= 1 && progress.tableNumber <= tables.size());
            if (!reported.contains(progress.table))
                reported << progress.table;
        }
        QCOMPARE(reported, tables);
        QCOMPARE(reports.last().step, QStringLiteral("finishing"));
        QCOMPARE(reports.last().done, reports.last().total);
        // The large table went in steps, and its indexes were reported one by one.
        int customerCopySteps = 0;
        for (const ConversionProgress& progress : reports)
            customerCopySteps += progress.table == "customer_table" && progress.step == "copying rows" ? 1 : 0;
        QVERIFY2(customerCopySteps > 5, qPrintable(QString::number(customerCopySteps)));
        QVERIFY(std::any_of(reports.begin(), reports.end(), [](const ConversionProgress& progress) {
            return progress.step == "building index extra_person";
        }));

        // With the scope gone, nobody is told.
        createOldStyleDatabase(m_dir.filePath("second.mdb"));
        const int told = int(reports.size());
        DatabaseConnection second;
        second.OpenFile(m_dir.filePath("second.mdb"));
        QCOMPARE(reports.size(), told);
    }

    // Cancelled from the progress window, the conversion leaves the file byte for byte as it was.
    void cancellingMidwayLeavesTheFileByteIdentical()
    {
        addManyCustomers(path());
        const QByteArray before = contents(path());
        int reports = 0;
        {
            const ConversionObserverScope scope([&](const ConversionProgress& progress) {
                ++reports;
                return progress.done * 2 < progress.total;
            });
            DatabaseConnection db;
            try {
                db.Open();
                QFAIL("the conversion was not cancelled");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.nativeCode(), ConversionCancelled);
            }
        }
        QVERIFY(reports > 2);
        QCOMPARE(contents(path()), before);
        QVERIFY(!QFile::exists(path() + "-journal"));
        DatabaseConnection again;
        again.Open();
        QCOMPARE(tablesWithOldTextCollation(again), QStringList());
    }

    // A program killed in the middle (the session ended, say) leaves a journal that the next open plays back: the
    // file is then byte for byte as it was.
    void killedMidwayLeavesTheFileAsItWas()
    {
        if (qEnvironmentVariableIsSet(KillEnv)) {
            const ConversionObserverScope scope([](const ConversionProgress& progress) {
                if (progress.done * 3 >= progress.total)
                    ::kill(::getpid(), SIGKILL);
                return true;
            });
            DatabaseConnection db;
            db.OpenFile(qEnvironmentVariable(KillEnv));
            QFAIL("the conversion ended");
        }
        addManyCustomers(path());
        const QByteArray before = contents(path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(KillEnv, path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"killedMidwayLeavesTheFileAsItWas"});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(path() + "-journal"));
        {
            ForeignConnection next(path()); // any open that may write plays the journal back
            QCOMPARE(next.rows("SELECT count(*) FROM customer_table"), QList<QStringList>{{"30041"}});
        }
        QVERIFY(!QFile::exists(path() + "-journal"));
        QCOMPARE(contents(path()), before);
    }

    // A conversion that cannot finish leaves the file as it was: here a unique index of the file's own would hold
    // two names that the program's comparison takes for one.
    void failedConversionChangesNothing()
    {
        {
            ForeignConnection old(path());
            QCOMPARE(old.run("INSERT INTO Customer_Product (Product_Name) VALUES ('Äpfel'), ('äpfel')"), QString());
            QCOMPARE(old.run("CREATE UNIQUE INDEX one_name ON Customer_Product (Product_Name)"), QString());
        }
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        DatabaseConnection db;
        try {
            db.Open();
            QFAIL("the conversion succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.driverText().contains("UNIQUE"), qPrintable(e.driverText()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

INVENTORY_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"

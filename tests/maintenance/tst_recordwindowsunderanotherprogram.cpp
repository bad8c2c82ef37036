// The record windows' list clicks while another program works on the same file: it deleted the clicked row since
// the list was filled, or it holds the file locked while the click runs.
#include "foreignconnection.h"
#include "maintenance/accountwindow.h"
#include "maintenance/customerwindow.h"
#include "maintenance/employeewindow.h"
#include "maintenance/supplierwindow.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "platform/statusnotice.h"
#include "recordcommands.h"
#include "stock/incomingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <functional>
#include <memory>
#include <QElapsedTimer>

namespace {
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};

// One record window: its table, how a row is made, and the controls whose text a click sets.
struct WindowCase
{
    std::function<std::unique_ptr<RecordMaintenanceWindow>()> make;
    QString table;
    QString idColumn;
    QStringList columns; // the first one names the row
    std::function<QStringList(const QString& name)> row;
    QStringList fields; // the boxes a click fills
};

WindowCase windowCase(const QString& name)
{
    if (name == "customer")
        return {[] { return std::make_unique<CustomerWindow>(); },
                "customer_table",
                "ID",
                {"customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"},
                [](const QString& n) { return QStringList{n, "1 Road", "Ann", "555-1", "1000", "30 days"}; },
                {"TXTID", "txtcustomername", "txtaddress", "txtcontactperson", "txtcontactnumber", "txtcreditlimit",
                 "txtterms"}};
    if (name == "employee")
        return {[] { return std::make_unique<EmployeeWindow>(); },
                "employees_table",
                "ID",
                {"employees_name", "position", "department", "date_started"},
                [](const QString& n) {
                    return QStringList{n, "Clerk", "Sales", "3/1/2020"};
                },
                {"txtid", "txtemployeename", "cboposition", "txtdepartment"}};
    if (name == "supplier")
        return {
            [] { return std::make_unique<SupplierWindow>(); },
            "supplier_table",
            "ID",
            {"supplier_name", "product_line", "address", "contact_person", "contact_number"},
            [](const QString& n) {
                return QStringList{n, "Bolts", "2 Lane", "Bob", "555-2"};
            },
            {"TXTID", "txtsuppliername", "cboclassification", "txtaddress", "txtcontactperson", "txtcontactnumber"}};
    if (name == "In-Coming") // its list is ordered by category, which names the row here
        return {[] { return std::make_unique<InComingWindow>(); },
                "product_table",
                "ID",
                {"Category", "code", "Name", "qty"},
                [](const QString& n) {
                    return QStringList{n, "C-1", "Widget", "5"};
                },
                {"TXTID", "txtCategory", "txtcode", "txtProdName", "txtqty"}};
    return {[] { return std::make_unique<AccountWindow>(); },
            "security_tbl",
            "user_id",
            {"user_name", "password", "position"},
            [](const QString& n) {
                return QStringList{n, "pw", "Staff"};
            },
            {"txtuserid", "txtusername", "txtpassword", "cboposition"}};
}

QStringList texts(QObject* window, const QStringList& controls)
{
    QStringList out;
    for (const QString& name : controls)
        out << textOf(window, name);
    return out;
}
} // namespace

class TestRecordWindowsUnderAnotherProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;

    // Rows named "Row 001" on, listed in that order.
    void seed(const WindowCase& c, int rows)
    {
        t->db().Execute("BEGIN");
        for (int i = 1; i <= rows; ++i)
            t->insert(c.table, c.columns, c.row(QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'))));
        t->db().Execute("COMMIT");
    }

private slots:
    void init() { t = std::make_unique<TestDatabase>(); }
    void cleanup() { t.reset(); }

    // A click on a row that another program deleted since the list was filled changes nothing in the window: not
    // the fields, not the state (so no DELETE, and no ADD SAVE writing empty fields), with no box. The list is
    // filled again without the row, and the status bar says why.
    void clickOnARowDeletedMeanwhileChangesNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("clickedBefore"); // another row was clicked first, so its fields are shown
        QTest::addColumn<int>("deleted");        // the list row deleted and then clicked
        for (const char* window : {"customer", "employee", "supplier", "account", "In-Coming"}) {
            // The list read the row before it went (two rows: one page), or reads it only at the click (a row far
            // down a long list, whose page was never shown).
            QTest::addRow("%s, idle, row already read", window) << QString(window) << 2 << false << 1;
            QTest::addRow("%s, row shown, row already read", window) << QString(window) << 2 << true << 1;
            QTest::addRow("%s, idle, row read at the click", window) << QString(window) << 150 << false << 140;
            QTest::addRow("%s, row shown, row read at the click", window) << QString(window) << 150 << true << 140;
        }
    }
    void clickOnARowDeletedMeanwhileChangesNothing()
    {
        QFETCH(QString, window);
        QFETCH(int, rows);
        QFETCH(bool, clickedBefore);
        QFETCH(int, deleted);
        const WindowCase c = windowCase(window);
        seed(c, rows);
        std::unique_ptr<RecordMaintenanceWindow> w = c.make();
        w->Load();
        w->show();
        auto* list = control<ListView>(w.get(), "ListView1");
        if (clickedBefore)
            list->clickRow(0);
        const QStringList fieldsBefore = texts(w.get(), c.fields);
        const QString buttonsBefore = enabledFlags(w.get(), Buttons);
        const QString id = QString::number(list->key(deleted));
        QCOMPARE(list->rowCount(), rows);

        t->db().Execute(QStringLiteral("delete from %1 where %2 = ?").arg(c.table, c.idColumn),
                        {SqlParam::recordId(id)});
        showStatusNotice(w.get(), QString());
        MessageRecorder messages;
        list->clickRow(deleted);

        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(texts(w.get(), c.fields), fieldsBefore);
        QCOMPARE(enabledFlags(w.get(), Buttons), buttonsBefore);
        QCOMPARE(list->rowCount(), rows - 1);
        QVERIFY(!listColumn(list, 0).contains(id));
        QCOMPARE(lastStatusNotice(), rowGoneNotice());
    }

    // A list click runs in ignore-errors mode with the lookups it sets off (the name's, the choice lists'): while
    // another program holds the file locked it shows no box and waits for the lock once, not once per lookup.
    void clickWhileLockedShowsNoBoxAndWaitsOnce_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("employee") << "employee";
        QTest::newRow("supplier") << "supplier";
    }
    void clickWhileLockedShowsNoBoxAndWaitsOnce()
    {
        QFETCH(QString, window);
        const WindowCase c = windowCase(window);
        seed(c, 2);
        std::unique_ptr<RecordMaintenanceWindow> w = c.make();
        w->Load();
        w->show();
        auto* list = control<ListView>(w.get(), "ListView1");

        // Another desk holds the table: on the file an exclusive transaction holds the whole file; on the server a
        // schema change in an open transaction holds the table.
        std::unique_ptr<ForeignConnection> otherFile;
        DatabaseConnection otherDesk;
        if (t->onServer()) {
            otherDesk.OpenServer(t->conninfo());
            otherDesk.Execute("BEGIN");
            otherDesk.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN held integer").arg(c.table));
        } else {
            otherFile = std::make_unique<ForeignConnection>(t->path());
            QCOMPARE(otherFile->run("BEGIN EXCLUSIVE"), QString());
        }
        MessageRecorder messages;
        QElapsedTimer clock;
        clock.start();
        list->clickRow(1);
        const qint64 took = clock.elapsed();
        if (t->onServer())
            otherDesk.Execute("ROLLBACK");
        else
            QCOMPARE(otherFile->run("ROLLBACK"), QString());

        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
        // One wait is the busy timeout, 5 s; every lookup waiting again took three times that.
        QVERIFY2(took < 8000, qPrintable(QStringLiteral("the click took %1 ms").arg(took)));
        QCOMPARE(textOf(w.get(), c.fields[1]), QStringLiteral("Row 002")); // the list row, as the list shows it

        // The next command waits for a lock again, and works once it is gone.
        click(w.get(), "CMDCANCEL");
        list->clickRow(0);
        QCOMPARE(textOf(w.get(), c.fields[1]), QStringLiteral("Row 001"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
    }
};

INVENTORY_TEST_MAIN(TestRecordWindowsUnderAnotherProgram)
#include "tst_recordwindowsunderanotherprogram.moc"

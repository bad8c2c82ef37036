// The fields follow the highlighted list row: moving it with the keyboard acts as a click, giving the list the
// focus does not, and FIND highlights the row it found.
#include "maintenance/customerwindow.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "stock/incomingwindow.h"
#include "stock/outgoingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>

namespace {
// The value lists of the customer inserts follow this column order, so a change here must be made
// in those lists too.
const QStringList Customer = {"customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"};
// enabledFlags gives one letter per name in this order: "FTTFT" means ADD and SAVE are off while
// EDIT, DELETE and CANCEL are on.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};

// With no current row the result is -1, which no list row can equal.
int currentRow(ListView* list)
{
    return list->currentIndex().isValid() ? list->currentIndex().row() : -1;
}

// Qt keeps the selection apart from the current index, so a row can be current without being
// selected; the FIND test checks both.
bool rowSelected(ListView* list, int row)
{
    return list->selectionModel()->isRowSelected(row, {});
}

// The first column of a query's rows joined by commas: a list of stored values in one comparison.
} // namespace

class TestListRowFollowing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;

private slots:
    void init()
    {
        // A new database starts its IDs at 1 again, and the tests rely on the insert order giving
        // Zeta 1, Acme 2 and Beta 3.
        t = std::make_unique<TestDatabase>();
        // Listed by name: Acme (2), Beta (3), Zeta (1).
        t->insert("customer_table", Customer, {"Zeta Traders", "1 Road", "Ann", "555-1", "1000", "30 days"});
        t->insert("customer_table", Customer, {"Acme Supplies", "2 Lane", "Bob", "555-2", "500", "cash"});
        t->insert("customer_table", Customer, {"Beta Goods", "3 Way", "Cy", "555-3", "", "15 days"});
    }
    void cleanup() { t.reset(); }

    void keyboardMovesTheFieldsAndDeleteToTheHighlightedRow()
    {
        CustomerWindow w;
        w.Load();
        w.show();
        ListView* list = control<ListView>(&w, "ListView1");
        list->clickRow(0);
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("2"));

        // No mouse click happens from here on, so the fields can only change by following the
        // current row: from row 0 (ID 2) to row 1 (ID 3).
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("3"));
        QCOMPARE(textOf(&w, "txtcustomername"), QStringLiteral("Beta Goods"));
        QCOMPARE(textOf(&w, "txtterms"), QStringLiteral("15 days"));
        // The same button state as after a click, with CANCEL enabled.
        QCOMPARE(enabledFlags(&w, Buttons), QStringLiteral("FTTFT"));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(textOf(&w, "txtcustomername"), QStringLiteral("Zeta Traders"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("3"));

        MessageRecorder messages;
        // The answers are queued before DELETE is clicked, because the boxes come up while the
        // click runs: first the question, then one plain box.
        messages.expectYes();
        messages.expect();
        click(&w, "cmddelete");
        // ID 3, reached by keyboard, is gone; ID 2, the only row picked by a real click, must
        // survive.
        QCOMPARE(t->joined("select ID from customer_table order by ID"),
                 QStringLiteral("1,2"));
    }

    void focusingTheListIsNoClick()
    {
        CustomerWindow w;
        w.Load();
        w.show();
        w.activateWindow();
        // A widget gets the keyboard focus only in an active window, so without this wait the
        // hasFocus check below could fail.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ListView* list = control<ListView>(&w, "ListView1");
        // The focus starts in another control and no row is current, so the list really gains the
        // focus. A Qt item view may then make its first item current by itself, which must not
        // count as picking a row.
        control<QWidget>(&w, "txtcustomername")->setFocus();
        list->setCurrentIndex(QModelIndex());
        list->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(list->hasFocus());
        QCOMPARE(enabledFlags(&w, Buttons), QStringLiteral("TFFFF"));
        QCOMPARE(textOf(&w, "TXTID"), QString());
        QCOMPARE(textOf(&w, "txtcontactperson"), QString());
    }

    void findHighlightsTheFoundRow()
    {
        CustomerWindow w;
        w.Load();
        w.show();
        ListView* list = control<ListView>(&w, "ListView1");
        MessageRecorder messages;
        // Typed in lower case, since FIND must match the stored "Zeta Traders" whatever the case.
        typeInto(&w, "txtcustomername", "zeta traders");
        click(&w, "cmdfind");
        QCOMPARE(currentRow(list), 2);
        QVERIFY(rowSelected(list, 2));
        QCOMPARE(enabledFlags(&w, Buttons), QStringLiteral("FTTFF")); // found, not selected by a click

        typeInto(&w, "txtcustomername", "Acme Supplies");
        click(&w, "cmdfind");
        QCOMPARE(currentRow(list), 0);
        // The new highlight replaces the old one: row 2 must not stay selected beside row 0.
        QVERIFY(!rowSelected(list, 2));

        // A row added by another program after the list was filled is found but not in the list.
        t->insert("customer_table", Customer, {"Newer Ltd", "", "", "", "", ""});
        // FIND reads the table and fills in ID 4, but the list has no such row. Acme's highlight
        // must then go, or the list would point at a different record than the fields.
        typeInto(&w, "txtcustomername", "Newer Ltd");
        click(&w, "cmdfind");
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("4"));
        QVERIFY(!list->selectionModel()->hasSelection());

        // A miss brings up a box, so its answer is queued first.
        messages.expect();
        typeInto(&w, "txtcustomername", "Nobody");
        click(&w, "cmdfind");
        QVERIFY(!list->selectionModel()->hasSelection());
    }

    void findHighlightsInTheStockWindow()
    {
        const QStringList stock = {"code", "Category", "qty"};
        // The list is ordered by category, so Nuts (ID 1) comes after Bolts (ID 2) and is expected
        // at row 1, not at row 0 where insert order would put it.
        t->insert("product_table", stock, {"N-1", "Nuts", "5"});
        t->insert("product_table", stock, {"B-1", "Bolts", "7"});
        InComingWindow w;
        w.Load();
        w.show();
        typeInto(&w, "txtCategory", "nuts");
        click(&w, "cmdfind");
        ListView* list = control<ListView>(&w, "ListView1");
        QCOMPARE(currentRow(list), 1);
        QCOMPARE(list->text(1, 1), QStringLiteral("N-1"));
    }

    // In a journal the keyboard picks rows too; in Out-Going's stock list it copies supplier and quantity.
    void journalAndStockListFollowTheKeyboard()
    {
        const QStringList journal = {"year_today", "dated_on", "supplier_name", "Category", "Product", "qty"};
        t->insert("OutGoing_Delivery", journal, {"2015", "1/2/2015", "Acme", "Bolts", "Gadget", "2"});
        t->insert("OutGoing_Delivery", journal, {"2016", "3/4/2016", "Zenith", "Nuts", "Widget", "5"});
        t->insert("product_table", {"supplier_name", "Category", "qty"}, {"Acme", "Bolts", "10"});
        t->insert("product_table", {"supplier_name", "Category", "qty"}, {"Zenith", "Nuts", "20"});
        OutGoingWindow w;
        w.Load();
        w.show();

        ListView* list = control<ListView>(&w, "ListView1");
        // The 2016 entry, ID 2, is listed first, so Key_Down leads to ID 1 with year 2015 and
        // quantity 2.
        list->clickRow(0);
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("2"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(textOf(&w, "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(&w, "lblyear"), QStringLiteral("2015"));
        QCOMPARE(textOf(&w, "txtquantity"), QStringLiteral("2"));

        ListView* stockList = control<ListView>(&w, "ListView2");
        stockList->clickRow(0);
        QCOMPARE(textOf(&w, "cbosuppliername"), QStringLiteral("Zenith"));
        QTest::keyClick(stockList, Qt::Key_Down);
        QCOMPARE(textOf(&w, "cbosuppliername"), QStringLiteral("Acme"));
        // 10 is Acme's stock quantity; the 2 from the journal row must not remain.
        QCOMPARE(textOf(&w, "txtquantity"), QStringLiteral("10"));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
INVENTORY_TEST_MAIN(TestListRowFollowing)
#include "tst_listrowfollowing.moc"

// One issue of stock from receipt to the stock-on-hand lists, through the windows a shop uses.
#include "inquiry/stockonhandwindow.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "stock/incomingwindow.h"
#include "stock/outgoingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

// The three windows share one database and nothing else: each is loaded after the window before it
// has saved, so what it shows has been through the tables.
class TestStockRoad : public QObject
{
    Q_OBJECT
private slots:
    // Each receipt is of 5, so issuing 3 leaves 5 - 3 = 2, and issuing 8 leaves 5 - 8 = -3: an
    // issue beyond the stock is saved and goes negative instead of being refused.
    void receiveIssueAndSeeTheStatus_data()
    {
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("list"); // the stock-on-hand button that lists the row afterwards
        QTest::newRow("some left") << "3"
                                   << "2"
                                   << "Command2";
        QTest::newRow("more than there is") << "8"
                                            << "-3"
                                            << "cmdfindall";
    }
    void receiveIssueAndSeeTheStatus()
    {
        QFETCH(QString, issued);
        QFETCH(QString, left);
        QFETCH(QString, list);
        TestDatabase t;
        MessageRecorder messages;

        InComingWindow incoming;
        incoming.Load();
        incoming.show();
        const QStringList codes = {"H-1", "H-2", "H-3"};
        // The three receipts share category and quantity and differ in code and date, so the code
        // alone tells which row the issue was taken from.
        for (int day = 0; day < 3; ++day) {
            click(&incoming, "cmdadd");
            typeInto(&incoming, "txtcode", codes[day]);
            typeInto(&incoming, "txtqty", "5");
            typeInto(&incoming, "txtCategory", "Hinges");
            incoming.DateTime->setDateTime(QDateTime(QDate(2024, 1, 10 + day), QTime(9, 0)));
            messages.expect();
            click(&incoming, "cmdsave");
        }
        QCOMPARE(t.count("product_table"), 3);

        OutGoingWindow outgoing;
        outgoing.Load();
        outgoing.show();
        click(&outgoing, "cmdadd");
        chooseEntry(&outgoing, "txtCategory", "Hinges");
        typeInto(&outgoing, "txtquantity", issued);
        typeInto(&outgoing, "cbosuppliername", "Shop floor");
        // An issue raises two messages, and both must be expected before the click that brings
        // them up.
        messages.expect();
        messages.expect();
        click(&outgoing, "cmdsave");
        // The first three texts belong to the three receipts and are skipped.
        QCOMPARE(messages.texts().mid(3),
                 (QStringList{"New Record has been saved", "Product Quantity has been updated"}));
        // The row received last is the one issued from.
        QCOMPARE(t.rows("select code, qty, status from product_table order by ID"),
                 (QList<QStringList>{{"H-1", "5", "on going"},
                                     {"H-2", "5", "on going"},
                                     {"H-3", left, left.startsWith('-') ? "need to order" : "on going"}}));

        StockOnHandWindow onhand;
        onhand.Load();
        onhand.show();
        click(&onhand, list);
        // The match is on a whole row, its empty last column included: "H-3|Hinges|2|" under
        // Command2, but "H-3||-3|" under cmdfindall, whose list leaves the category blank.
        const QStringList rows = listRows(control<ListView>(&onhand, "ListView1"));
        QVERIFY2(rows.contains("H-3|" + QString(list == "Command2" ? "Hinges" : "") + "|" + left + "|"),
                 qPrintable(rows.join('\n')));
    }
};

INVENTORY_TEST_MAIN(TestStockRoad)
#include "tst_stockroad.moc"

/*
 * Exercises the window that records incoming stock: adding receipts, loading rows by category or
 * list click, editing, deleting, and handling stored date texts. The product rows from init get
 * the IDs 1 to 3, but the list sorts by category and then ID, so its rows 0, 1 and 2 are IDs 1, 3
 * and 2. Tests open the window after any inserts of their own, work it by widget names, and then
 * compare both the boxes and product_table. Each test that meets message boxes makes its own
 * recorder and queues the answers before the click. One test runs the Out-Going window on the same
 * database to change a row behind the list's back.
 */
#include "data/textrules.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "platform/pagedrowsmodel.h"
#include "recordcommands.h"
#include "stock/incomingwindow.h"
#include "stock/outgoingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>

using Answer = MessageBox::Answer;

namespace {
// The full-row inserts give their values in this order. The list shows its columns in another one,
// starting with the date.
const QStringList Stock = {"code",      "supplier_name", "Name",           "Description",        "selling_price",
                           "qty",       "Category",      "Location_store", "Location_Alternate", "DatenTime",
                           "InvoiceNo", "status"};
// The positions in the button strings below follow this list: "TFFFF" means that ADD alone is
// enabled.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
// Customer Name, Code, Price, Qty, Invoice No.
const QStringList Fields = {"cbosuppliername", "txtcode", "txtsellingprice", "txtqty", "txtinvoiceno"};

} // namespace

// The window is declared after the database, so it is also destroyed first if cleanup has not done
// so.
class TestInComingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<InComingWindow> w;

    // Load reads the list and the combo entries from the database, so rows a test wants shown are
    // inserted before this call.
    void open()
    {
        w = std::make_unique<InComingWindow>();
        w->Load();
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // Queues the answer before the click, because SAVE raises its box while the click is handled.
    // The caller checks which text was shown.
    void saveWithMessage(MessageRecorder& messages)
    {
        messages.expect();
        click(w.get(), "cmdsave");
    }

private slots:
    // Runs before every test and data row with a new database, so the first receipt that a test
    // saves gets ID 4.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        t->insert("customer_table", {"customer_name"}, {"Zed Co"});
        t->insert("customer_table", {"customer_name"}, {"Able Co"});
        t->insert("product_table", Stock,
                  {"B-1", "Able Co", "Bolt", "M6", "2", "10", "Bolts", "Shelf A", "Back", "3/1/2024 9:00:00 AM", "INV1",
                   "on going"});
        // The date text is empty, which the window shows as no date; the date tests use this row
        // for that.
        t->insert("product_table", Stock,
                  {"N-1", "Zed Co", "Nut", "M6", "1", "5", "Nuts", "Shelf B", "Shelf A", "", "INV2", "on going"});
        // ID 3 shares the category Bolts with ID 1, so finds and list order have to decide between
        // the two. Its date text has no time part.
        t->insert(
            "product_table", Stock,
            {"B-2", "Zed Co", "Bolt", "M8", "3", "7", "Bolts", "Shelf A", "Back", "3/2/2024", "INV3", "need to order"});
    }
    void cleanup()
    {
        w.reset();
        t.reset();
    }

    void loadFillsListAndEntries()
    {
        // One second of slack, so that a picker value cut to whole seconds does not count as
        // earlier than the start of the test.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Component Maintenance"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        // Customer Name is enabled on opening, but locked once CANCEL, SAVE or CLOSE has run,
        // where the state table expects "FFFFT".
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFFFT"));
        // The ID is the last but one column: 1, 3, 2 from top to bottom, as both Bolts rows come
        // before Nuts.
        QCOMPARE(listRows(list()),
                 (QStringList{"3/1/2024 9:00:00 AM|B-1|Bolt|M6|Able Co|Bolts|2|10|Shelf A|Back|on going|1|INV1",
                              "3/2/2024|B-2|Bolt|M8|Zed Co|Bolts|3|7|Shelf A|Back|need to order|3|INV3",
                              "|N-1|Nut|M6|Zed Co|Nuts|1|5|Shelf B|Shelf A|on going|2|INV2"}));
        // These three boxes get one sorted entry per stored row, so a value used twice appears
        // twice. The customer names below come from customer_table instead.
        QCOMPARE(comboEntries(w.get(), "txtCategory"), (QStringList{"Bolts", "Bolts", "Nuts"}));
        QCOMPARE(comboEntries(w.get(), "cmbLocationStore"), (QStringList{"Shelf A", "Shelf A", "Shelf B"}));
        QCOMPARE(comboEntries(w.get(), "cmbLocationAlternate"), (QStringList{"Back", "Back", "Shelf A"}));
        QCOMPARE(comboEntries(w.get(), "cbosuppliername"), (QStringList{"Able Co", "Zed Co"}));
        QVERIFY(w->DateTime->dateTime() >= before);
    }

    // ADD EDIT DELETE SAVE CANCEL; Customer Name, Code, Price, Qty, Invoice No.
    void stateTable_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTTT";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF"
                                    << "FFFFT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "FFFFT";
        // A find enables EDIT and DELETE but not CANCEL, whereas a list click enables all three
        // ("FTTFT").
        QTest::newRow("FIND hit") << QStringList{"find Nuts"} << "FTTFF"
                                  << "FFFFT";
        QTest::newRow("FIND miss") << QStringList{"find! Washers"} << "TFFFF"
                                   << "FFFFT";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "FFFFT";
        // EDIT opens the same fields as ADD and likewise leaves just SAVE and CANCEL enabled.
        QTest::newRow("click EDIT") << QStringList{"click", "edit"} << "FFFTT"
                                    << "TTTTT";
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "FFFFT";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delete yes"} << "TFFFF"
                                          << "FFFFT";
        QTest::newRow("CLOSE") << QStringList{"close"} << "TFFFF"
                               << "FFFFT";
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtCategory");
        // The recorder is local to the test, so unused answers have to be checked here and not in
        // cleanup.
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    void receiptsBecomeNewRowsOnGoing()
    {
        open();
        MessageRecorder messages;
        // Set once for both receipts: ADD and SAVE leave a date that the picker already shows, so
        // both rows carry the same time.
        w->DateTime->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(14, 5, 9)));
        for (const char* qty : {"4", "6"}) {
            click(w.get(), "cmdadd");
            // Where the platform gives no widget of the program the focus, the check passes;
            // otherwise ADD must have put it in the code box.
            QVERIFY(w->txtcode->hasFocus() || !QApplication::focusWidget());
            typeInto(w.get(), "txtcode", "B-1"); // a code already stored: still a new row
            typeInto(w.get(), "txtProdName", "Bolt");
            typeInto(w.get(), "txtqty", qty);
            // The price is stored as typed: the row below holds "2.50", not "2.5".
            typeInto(w.get(), "txtsellingprice", "2.50");
            typeInto(w.get(), "cbosuppliername", "Able Co");
            typeInto(w.get(), "txtCategory", "Bolts");
            typeInto(w.get(), "txtinvoiceno", "INV9");
            saveWithMessage(messages);
            QCOMPARE(messages.shown().last().text, QStringLiteral("New Record has been saved"));
        }
        // The condition ID > 3 picks the two new rows. The columns this window does not fill are
        // expected to be null, not empty texts.
        QCOMPARE(
            t->rows("select code, qty, status, DatenTime, selling_price, supplier_name, InvoiceNo, classification, "
                    "article, mktg_price, cost_price, critical_level, Prod_Name from product_table where ID > 3"),
            (QList<QStringList>{{"B-1", "4", "on going", "5/6/2024 2:05:09 PM", "2.50", "Able Co", "INV9", "<NULL>",
                                 "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"},
                                {"B-1", "6", "on going", "5/6/2024 2:05:09 PM", "2.50", "Able Co", "INV9", "<NULL>",
                                 "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}}));
        // Each receipt stores the key of its date, which Out-Going's list then reads instead of parsing the text.
        QCOMPARE(
            t->joined("select product_id, date_text, date_key from product_datekey where date_format = ? order by "
                      "product_id",
                      {dateKeySetting()}),
            QStringLiteral("4|5/6/2024 2:05:09 PM|%1,5|5/6/2024 2:05:09 PM|%1").arg(*dateKey("5/6/2024 2:05:09 PM")));
        // The older B-1 row keeps its 10: the receipts of 4 and 6 stand beside it and are not
        // added to it.
        QCOMPARE(t->value("select qty from product_table where ID = 1"), QStringLiteral("10"));
        // What SAVE clears and what it keeps for the next receipt.
        for (const char* cleared : {"txtcode", "cbosuppliername", "txtsellingprice", "txtqty", "txtinvoiceno"})
            QCOMPARE(textOf(w.get(), cleared), QString());
        QCOMPARE(textOf(w.get(), "txtProdName"), QStringLiteral("Bolt"));
        QCOMPARE(textOf(w.get(), "txtCategory"), QStringLiteral("Bolts"));
        // Four times Bolts: the two rows of init and the two receipts, which SAVE has added to the
        // entries.
        QCOMPARE(comboEntries(w.get(), "txtCategory"), (QStringList{"Bolts", "Bolts", "Bolts", "Bolts", "Nuts"}));
        QCOMPARE(list()->rowCount(), 5);
    }

    void emptyReceiptStoresEmptyTexts()
    {
        open();
        MessageRecorder messages;
        // At midnight the picker's text has no time part, so "3/16/2017" is stored without one.
        w->DateTime->setDateTime(QDateTime(QDate(2017, 3, 16), QTime(0, 0)));
        click(w.get(), "cmdadd");
        saveWithMessage(messages);
        // Boxes left empty are stored as empty texts, not as nulls, and the status is still set.
        QCOMPARE(t->rows("select code, qty, Name, status, DatenTime from product_table where ID = 4"),
                 (QList<QStringList>{{"", "", "", "on going", "3/16/2017"}}));
    }

    void pickerKeepsItsTimeWhenAnotherDayIsPicked()
    {
        open();
        w->DateTime->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(8, 30, 0)));
        // Changes just the day, as picking in the calendar does; the 8:30 set before must survive.
        w->DateTime->setDate(QDate(2024, 5, 9));
        QCOMPARE(w->DateTime->valueText(), QStringLiteral("5/9/2024 8:30:00 AM"));
    }

    void findLoadsTheFirstRowOfTheCategory()
    {
        open();
        MessageRecorder messages;
        typeInto(w.get(), "txtProdName", "shown name");
        // The lower-case text matches Bolts. IDs 1 and 3 both have that category, and the one with
        // the lower ID is loaded.
        typeInto(w.get(), "txtCategory", "bolts");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtcode"), QStringLiteral("B-1"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Able Co"));
        QCOMPARE(textOf(w.get(), "txtqty"), QStringLiteral("10"));
        QCOMPARE(textOf(w.get(), "txtCategory"), QStringLiteral("Bolts"));
        QCOMPARE(textOf(w.get(), "txtProdName"), QStringLiteral("shown name")); // not copied by FIND
        // FIND loads a row into the boxes but does not narrow the list.
        QCOMPARE(list()->rowCount(), 3);

        // EDIT and SAVE write what the window shows; the status stays.
        click(w.get(), "CMDEDIT");
        QCOMPARE(w->editMode(), 1);
        typeInto(w.get(), "txtqty", "12");
        w->DateTime->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0)));
        saveWithMessage(messages);
        QCOMPARE(messages.shown().last().text, QStringLiteral("Existing Record has been updated"));
        // The name typed before the find replaces Bolt, and the empty invoice box replaces INV1.
        QCOMPARE(t->rows("select Name, qty, status, DatenTime, InvoiceNo from product_table where ID = 1"),
                 (QList<QStringList>{{"shown name", "12", "on going", "6/1/2024 10:00:00 AM", ""}}));
        QCOMPARE(t->count("product_table"), 3);
    }

    // A stored date text that does not read as a date under the regional settings shows as no date; EDIT then SAVE
    // keeps the text unless a date is picked. FIND puts the found row's own text behind no date, and ADD starts the
    // next receipt on the current date and time.
    void unreadableDateIsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownBy"); // click or find
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("saved");
        QTest::newRow("day first, clicked") << "31/12/2024 9:00:00"
                                            << "click" << false << "31/12/2024 9:00:00";
        // Here another row without a readable date is shown first, to prove that the text kept is
        // that of the row found.
        QTest::newRow("day first, found after another") << "31/12/2024 9:00:00"
                                                        << "find" << false << "31/12/2024 9:00:00";
        QTest::newRow("words, clicked") << "end of May"
                                        << "click" << false << "end of May";
        QTest::newRow("empty, clicked") << ""
                                        << "click" << false << "";
        // The picker had no date and so no time to keep; the picked day is stored without a time.
        QTest::newRow("day first, clicked, a date picked") << "31/12/2024 9:00:00"
                                                           << "click" << true << "4/9/2024";
    }
    void unreadableDateIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shownBy);
        QFETCH(bool, pick);
        QFETCH(QString, saved);
        // Inserted before open so that the list includes it. Washers sorts after Nuts, which makes
        // it row 3.
        t->insert("product_table", Stock,
                  {"W-1", "Able Co", "Washer", "M6", "1", "50", "Washers", "Shelf C", "Back", stored, "INV4",
                   "on going"}); // ID 4, listed last
        open();
        MessageRecorder messages;
        // The picker's value on opening, kept as the lower limit for the date of the next receipt.
        const QDateTime loaded = w->DateTime->dateTime();
        if (shownBy == "click") {
            list()->clickRow(3);
        } else {
            list()->clickRow(2); // N-1, no date of its own: FIND must not keep its text for W-1
            typeInto(w.get(), "txtCategory", "Washers");
            click(w.get(), "cmdfind");
        }
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("4"));
        QVERIFY(w->DateTime->showsNoDate());
        click(w.get(), "CMDEDIT");
        // Changing another field shows that the save really wrote the row while the date text
        // stayed as it was.
        typeInto(w.get(), "txtProdName", "Flat washer");
        if (pick)
            w->DateTime->setDate(QDate(2024, 4, 9));
        saveWithMessage(messages);
        QCOMPARE(messages.shown().last().text, QStringLiteral("Existing Record has been updated"));
        QCOMPARE(t->rows("select Name, DatenTime from product_table where ID = 4"),
                 (QList<QStringList>{{"Flat washer", saved}}));

        // The next receipt does not take the text no date stood for.
        list()->clickRow(3);
        // CANCEL has to end the no-date state; otherwise the next receipt could be saved with the
        // old row's text.
        click(w.get(), "CMDCANCEL");
        QVERIFY(!w->DateTime->showsNoDate());
        click(w.get(), "cmdadd");
        // Left out when a date was picked, because the picker may then still hold 4/9/2024, which
        // is earlier than the opening time.
        if (!pick)
            QVERIFY(w->DateTime->dateTime() >= loaded);
        typeInto(w.get(), "txtcode", "W-2");
        saveWithMessage(messages);
        // Whatever date the new receipt starts with, the text stored must be the one the picker
        // shows.
        QCOMPARE(t->value("select DatenTime from product_table where ID = 5"), w->DateTime->valueText());
    }

    void listClickCopiesTheRow()
    {
        open();
        list()->clickRow(2); // N-1, its Date text empty: no date, which EDIT keeps
        QVERIFY(w->DateTime->showsNoDate());
        // No date gives an empty text, not some default date that EDIT and SAVE could then store.
        QCOMPARE(w->DateTime->valueText(), QString());
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtcode"), QStringLiteral("N-1"));
        QCOMPARE(textOf(w.get(), "cmbLocationAlternate"), QStringLiteral("Shelf A"));
        QCOMPARE(textOf(w.get(), "txtinvoiceno"), QStringLiteral("INV2"));
        // Moving on to a row with a readable date has to bring the picker back from no date.
        list()->clickRow(0);
        QCOMPARE(w->DateTime->valueText(), QStringLiteral("3/1/2024 9:00:00 AM"));
        QCOMPARE(textOf(w.get(), "txtProdDescription"), QStringLiteral("M6"));
    }

    // A typed value takes the letter case of the stored value of the same column, and only of that column; of
    // several letter cases stored, that of the row stored first, whatever order an index keeps them in.
    void storedValueMatch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("later"); // a row stored after the others: Category, Location_store, DatenTime
        QTest::newRow("alternate") << "cmbLocationAlternate"
                                   << "shelf a"
                                   << "Shelf A" << QStringList();
        // Shelf B is stored as a store location but not as an alternate one, so in this box the
        // typed case stays.
        QTest::newRow("only a store location") << "cmbLocationAlternate"
                                               << "shelf b"
                                               << "shelf b" << QStringList();
        QTest::newRow("store") << "cmbLocationStore"
                               << "SHELF B"
                               << "Shelf B" << QStringList();
        QTest::newRow("category") << "txtCategory"
                                  << "nuts"
                                  << "Nuts" << QStringList();
        QTest::newRow("new value") << "txtCategory"
                                   << "Washers"
                                   << "Washers" << QStringList();
        // BOLTS is stored later than Bolts but dated earlier, so this row tells the order of
        // storing apart from the order of dates.
        QTest::newRow("category stored again, dated earlier") << "txtCategory"
                                                              << "bolts"
                                                              << "Bolts" << QStringList{"BOLTS", "", "1/1/2020"};
        QTest::newRow("store stored again") << "cmbLocationStore"
                                            << "shelf a"
                                            << "Shelf A" << QStringList{"", "SHELF A", "1/1/2020"};
    }
    void storedValueMatch()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, later);
        // Inserted before open, so the window already knows the second spelling when the typing
        // starts.
        if (!later.isEmpty())
            t->insert("product_table", {"Category", "Location_store", "DatenTime"}, later);
        open();
        typeInto(w.get(), box, QString());
        // Sent key by key to the line edit, so that the matching runs on growing text as it does
        // for a user.
        QTest::keyClicks(control<QComboBox>(w.get(), box)->lineEdit(), typed);
        QCOMPARE(textOf(w.get(), box), shown);
    }

    // In-Coming keeps its list while Out-Going lowers a stock row: an EDIT of the row clicked in the older list must
    // not write the older quantity back.
    void editAfterAnIssueElsewhereDoesNotUndoIt()
    {
        open();
        MessageRecorder messages;
        // A second window on the same database. Load has to run before its category entries can be
        // chosen.
        OutGoingWindow outgoing;
        outgoing.Load();
        outgoing.show();
        click(&outgoing, "cmdadd");
        chooseEntry(&outgoing, "txtCategory", "Bolts");
        typeInto(&outgoing, "txtquantity", "3");
        // Saving this issue raises two boxes, so two answers are queued.
        messages.expect();
        messages.expect();
        click(&outgoing, "cmdsave");
        // 7 in stock less the 3 issued leaves 4, while the In-Coming list still holds 7.
        QCOMPARE(t->value("select qty from product_table where ID = 3"), QStringLiteral("4"));

        list()->clickRow(1); // B-2, ID 3, listed with 7 before the issue
        QCOMPARE(textOf(w.get(), "txtqty"), QStringLiteral("7"));
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtsellingprice", "3.5");
        messages.expect();
        click(w.get(), "cmdsave");
        // SAVE compares the stored row with what was loaded: the quantity is now 4 and not 7, so
        // the edit is refused.
        QCOMPARE(messages.texts().last(), RecordChangedMessage);
        // The refusal covers the whole row: the new price 3.5 is not written either.
        QCOMPARE(t->rows("select qty, selling_price from product_table where ID = 3"),
                 (QList<QStringList>{{"4", "3"}}));
        // After the refusal the boxes show the stored values, so the typed price is gone and the
        // next EDIT starts from quantity 4.
        QCOMPARE(textOf(w.get(), "txtqty"), QStringLiteral("4"));
        QCOMPARE(textOf(w.get(), "txtsellingprice"), QStringLiteral("3"));

        // The same change succeeds now, because the row loaded and the row stored agree.
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtsellingprice", "3.5");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts().last(), QStringLiteral("Existing Record has been updated"));
        QCOMPARE(t->rows("select qty, selling_price from product_table where ID = 3"),
                 (QList<QStringList>{{"4", "3.5"}}));
        // The EDIT that went through stored the date key of the row it wrote; the one refused stored none.
        QCOMPARE(t->joined("select product_id, date_text from product_datekey order by product_id"),
                 QStringLiteral("3|%1").arg(t->value("select DatenTime from product_table where ID = 3")));
    }

    void deleteRemovesTheShownRowAfterYes()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(1); // ID 3
        // With No nothing is deleted and no second box follows, so one answer is enough; Yes needs
        // a second one for the box that reports the deletion.
        messages.expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("product_table"), 3);
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages.shown().last().text, QStringLiteral("Existing Record has been deleted!"));
        QCOMPARE(t->joined("select ID from product_table order by ID"), QStringLiteral("1,2"));
        // One of the two Bolts entries goes with the row, so the combo entries are read again
        // after a delete.
        QCOMPARE(comboEntries(w.get(), "txtCategory"), (QStringList{"Bolts", "Nuts"}));
        QCOMPARE(list()->rowCount(), 2);
    }

    // SAVE lists the new receipt where a whole read of the list puts it, also where the list's keys are read in
    // steps after the refill, and the rows around it as they were.
    void savedReceiptTakesItsPlaceInTheList()
    {
        // The lower-case "bolts" is deliberate: together with the Bolts of init it tests how the
        // list orders two spellings of a category.
        const QStringList categories = {"Anchors", "bolts", "Clamps", "Nuts", "Washers"};
        t->db().transaction([&] {
            // Steps of 3 through five categories reach each of them: F0 is Anchors, F1 Nuts, F2
            // bolts, F3 Washers, F4 Clamps, and then again from Anchors. That makes 60 rows per
            // category, spread over the IDs.
            for (int i = 0; i < 300; ++i)
                t->insert("product_table", {"code", "Category"},
                          {QStringLiteral("F%1").arg(i), categories[(i * 3) % categories.size()]});
        });
        open();
        // Set after the first fill and before SAVE, so that it applies to the refill that SAVE
        // causes. The cast would give null if the list used another kind of model.
        qobject_cast<PagedRowsModel*>(list()->model())->setKeySteps(20, 25);
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcode", "NEW-1");
        typeInto(w.get(), "txtqty", "3");
        typeInto(w.get(), "txtCategory", "Bolts");
        saveWithMessage(messages);
        // The new receipt has the highest ID.
        const QString saved = t->value("select max(ID) from product_table");
        QStringList want;
        // The database's own order by category and ID is the measure for the list, so the test
        // needs no assumption about how letter case sorts.
        for (const QStringList& row : t->rows("select ID from product_table order by Category, ID"))
            want << row.first();
        // Asks the list to find the row by its ID; its position is then compared with the one the
        // query gives.
        QVERIFY(list()->showKey(saved.toLongLong()));
        QCOMPARE(list()->currentIndex().row(), int(want.indexOf(saved)));
        // Reads every row's key, so a row lost, doubled or moved while the keys come in steps
        // would show here.
        QStringList shown;
        for (int row = 0; row < list()->rowCount(); ++row)
            shown << QString::number(list()->key(row));
        QCOMPARE(shown, want);
        QCOMPARE(list()->text(int(want.indexOf(saved)), 1), QStringLiteral("NEW-1"));
    }

    void closeThenShowAgainIsIdle()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcode", "half");
        // CLOSE drops the unfinished receipt: the code box is empty when the window is shown
        // again, and the table still has its three rows.
        click(w.get(), "CMDCLOSE");
        QVERIFY(!w->isVisible());
        w->show();
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        QVERIFY(!isEnabled(w.get(), "cbosuppliername"));
        QCOMPARE(textOf(w.get(), "txtcode"), QString());
        QCOMPARE(t->count("product_table"), 3);
    }

    void saveFailureKeepsTheReceipt()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcode", "keep me");
        // With the table renamed, the insert fails while the window is still in ADD.
        t->db().Execute("ALTER TABLE product_table RENAME TO product_gone");
        messages.expect();
        click(w.get(), "cmdsave");
        // One failure gives one box, with no report of a saved record after it.
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(textOf(w.get(), "txtcode"), QStringLiteral("keep me"));
        // SAVE stays enabled and the typed code stays in its box, so the user can try again
        // without entering the receipt anew.
        QVERIFY(isEnabled(w.get(), "cmdsave"));
    }
};

INVENTORY_TEST_MAIN(TestInComingWindow)
#include "tst_incomingwindow.moc"

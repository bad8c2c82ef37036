/*
 * Drives the supplier delivery window through its own controls and compares the outcome with the
 * tables behind it. A delivery has two effects that must happen together or not at all: a new
 * journal row, and a higher quantity with a fresh status on the product. Before each test the
 * tables are filled with the same few rows, whose IDs and order the expected values rely on; the
 * window is opened by the test itself, often after it has changed those rows. Messages have to be
 * expected before the click that raises them, and the end of each test checks that they were
 * answered.
 */
#include "app/windowcatalog.h"
#include "buttoninput.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "platform/statusnotice.h"
#include "refusedstockupdates.h"
#include "stock/supplierdeliveryjournal.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>

using Icon = MessageBox::Icon;

namespace {
// Gives one letter for each name, in the order of the names: T for enabled, F for disabled. With
// Buttons, "FFTT" therefore means that ADD and DELETE are off while SAVE and CANCEL are on, the
// state during an ADD.
QString flags(QObject* w, const QStringList& names)
{
    QString out;
    for (const QString& n : names)
        out += isEnabled(w, n) ? 'T' : 'F';
    return out;
}
// ADD DELETE SAVE CANCEL, and the fields in SetFieldStates order.
const QStringList Buttons = {"cmdadd", "cmddelete", "cmdsave", "CMDCANCEL"};
const QStringList Fields = {"dtdate",  "cbosuppliername", "txtdrnumber", "txtquantity",
                            "txtunit", "cboarticle",      "cbocheckedby"};
// At rest ADD is the one button of the four that works. The date and the DR number stay open among
// the fields because the two find buttons search by them.
const QString Idle = "TFFF", IdleFields = "TFTFFFF";
// Values are matched to these names by position, so a change of order here needs the same change
// in the rows that init inserts.
const QStringList ProductColumns = {"article", "qty", "cost_price", "critical_level", "status"};
const QStringList JournalColumns = {"year_today", "dated_on", "supplier_name", "dr_number",    "qty",
                                    "unit",       "article",  "cost_price",    "total_amount", "checked_by"};
const QString Saved = "New Record has been saved", Updated = "Product Quantity has been updated";
// Two refusals that differ in timing: this one when no product row is in force for the text in the
// article box, the next when a row had been found but is no longer there, or no longer has that
// article, at SAVE.
const QString NoArticle = "Choose the article from Article first, so the stock to raise is known.";
const QString ProductGone = "The product was deleted or changed by another program. Nothing was saved.";
const QString TooLarge = "The quantity is too large to calculate with, so nothing was saved.";
} // namespace

class TestSupplierDeliveryJournal : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<SupplierDeliveryJournal> w;

    // Kept apart from init so that a test can change the tables first: Load fills the lists, and a
    // row altered before it is seen by the window as if it had always been so.
    void open()
    {
        w = std::make_unique<SupplierDeliveryJournal>();
        w->resize(1100, 700);
        w->Load();
        w->show();
    }
    ListView* journal() { return control<ListView>(w.get(), "ListView1"); }
    // Returns both values as one text, such as "15|need to order". The quantity is compared as
    // written, so "5" and "5.0" count as different.
    QString product(int id) { return t->value("select qty || '|' || status from product_table where ID = ?", {id}); }
    // The IDs in the order listed, so one comparison covers both which rows are shown and how they
    // are sorted.
    QString journalIds() { return listColumn(journal(), 0).join(','); }
    // What a list click may change: the picked ID, the working year, the fields and the buttons.
    QStringList shownState()
    {
        QStringList state{control<DatePicker>(w.get(), "dtdate")->valueText(), flags(w.get(), Buttons),
                          flags(w.get(), Fields)};
        // Hidden controls are read too: lblyear decides the year that the next SAVE writes, and
        // txtarticleid holds the product found for the article, so a change in either would matter
        // without being visible.
        for (const char* name : {"TXTID", "lblyear", "cbosuppliername", "txtdrnumber", "txtquantity", "txtunit",
                                 "cboarticle", "txtcostprice", "txttotalamount", "cbocheckedby", "txtarticleid"})
            state << textOf(w.get(), name);
        return state;
    }
    // ADD, the article, the quantity, SAVE with its two confirmations.
    void deliver(const QString& article, const QString& quantity)
    {
        // For deliveries that succeed: it expects two messages, while a refused SAVE brings one.
        // The article must be an entry of the list. Supplier, DR number, unit and checker are left
        // as ADD leaves them.
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", article);
        typeInto(w.get(), "txtquantity", quantity);
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
    }

private slots:
    void init()
    {
        // The tests address rows by the IDs that follow from this order: product 2 is the Latch,
        // and the first delivery saved gets journal ID 4. A row added here shifts those numbers.
        t = std::make_unique<TestDatabase>();
        t->insert("product_table", ProductColumns, {"Hinge", "5", "2.5", "20", "on going"});  // 1
        t->insert("product_table", ProductColumns, {"Latch", "1", "4", "", "need to order"}); // 2
        t->insert("product_table", ProductColumns, {"Hinge", "99", "7", "0", "on going"});    // 3, a later Hinge
        t->insert("supplier_table", {"supplier_name"}, {"Steelworks"});
        t->insert("employees_table", {"employees_name"}, {"Cy"});
        // This year's rows out of DR order, and one of an earlier year.
        t->insert("supplier_delivery_table", JournalColumns,
                  {workingYear(), "6/1/2016", "Steelworks", "DR-9", "3", "pc", "Latch", "4", "12", "Cy"});
        // Neither Ironmonger nor Di is in the supplier or employee table, so this row shows that a
        // journal row can carry names which the combo boxes do not offer.
        t->insert("supplier_delivery_table", JournalColumns,
                  {workingYear(), "6/2/2016", "Ironmonger", "DR-2", "1", "box", "Hinge", "2.5", "2.5", "Di"});
        // The year is 2015 but the date is that of row 1, in 2016. The list of a year goes by
        // year_today and leaves this row out; a find by date goes by dated_on and brings it in.
        t->insert("supplier_delivery_table", JournalColumns,
                  {"2015", "6/1/2016", "Old Co", "DR-1", "8", "kg", "Gone", "1", "8", "Ed"});
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The window goes first, while the message recorder and the database still exist.
        w.reset();
        QVERIFY(messages->allAnswered());
        messages.reset();
        t.reset();
    }

    void openingShowsTheYearByDrNumber()
    {
        // A window kind of its own, which no menu entry shows.
        std::unique_ptr<ChildWindow> made(createChildWindow(WindowKind::supplierDelivery));
        QCOMPARE(made->objectName(), QStringLiteral("frmsupplierdelivery1"));

        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Supplier Delivery"));
        // Ordered by DR number, not by ID: DR-2 is row 2 and comes before DR-9, which is row 1.
        // The row of 2015 is absent.
        QCOMPARE(listRows(journal()),
                 (QStringList{QStringLiteral("2|%1|6/2/2016|Ironmonger|DR-2|1|box|Hinge|2.5|2.5|Di").arg(workingYear()),
                              QStringLiteral("1|%1|6/1/2016|Steelworks|DR-9|3|pc|Latch|4|12|Cy").arg(workingYear())}));
        QCOMPARE(comboEntries(w.get(), "cbosuppliername"), QStringList{"Steelworks"});
        // The article list has one entry for each product row, so Hinge appears twice. The
        // supplier and checker lists come from their own tables and not from names used in the
        // journal.
        QCOMPARE(comboEntries(w.get(), "cboarticle"), (QStringList{"Hinge", "Hinge", "Latch"}));
        QCOMPARE(comboEntries(w.get(), "cbocheckedby"), QStringList{"Cy"});
        // The date opens on a fixed day, not on today's.
        QCOMPARE(control<DatePicker>(w.get(), "dtdate")->dateTime(), QDateTime(QDate(2017, 3, 16), QTime(0, 0)));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        QVERIFY(!isEnabled(w.get(), "TXTID") && !isEnabled(w.get(), "txtcostprice") &&
                !isEnabled(w.get(), "txttotalamount"));
        QVERIFY(control<QWidget>(w.get(), "lblongoing")->isVisible());
        for (const char* hidden : {"lblyear", "txtarticleid", "txtarticleqty", "txtcriticallevel", "lblneedtopurchase"})
            QVERIFY2(!control<QWidget>(w.get(), hidden)->isVisible(), hidden);
        // The label is hidden, but its text is the same status that the stock tests expect to find
        // in product_table.
        QCOMPARE(textOf(w.get(), "lblneedtopurchase"), QStringLiteral("need to order"));
    }

    void stateTable_data()
    {
        // The steps are carried out in order and the state is compared once, after the last.
        // Picking a row, by click or by find, turns DELETE and CANCEL on; answering No to DELETE
        // keeps the row picked, while Yes returns to rest.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFTT"
                             << "TTTTTTT";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << Idle << IdleFields;
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << Idle << IdleFields;
        QTest::newRow("click") << QStringList{"click"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE No") << QStringList{"click", "delno"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delyes"} << Idle << IdleFields;
        QTest::newRow("FIND found") << QStringList{"find"} << "FTFT" << IdleFields;
        // ADD comes first here so that the find has something to undo: the buttons must fall from
        // "FFTT" back to rest, not merely stay there.
        QTest::newRow("FIND nothing") << QStringList{"add", "findnothing"} << Idle << IdleFields;
        QTest::newRow("CLOSE") << QStringList{"click", "close"} << Idle << IdleFields;
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        for (const QString& step : steps) {
            if (step == "add")
                click(w.get(), "cmdadd");
            else if (step == "save") {
                // An article has to be chosen, or SAVE would be refused with a single warning. No
                // quantity is typed, and an empty one does not stop the SAVE.
                chooseEntry(w.get(), "cboarticle", "Latch");
                messages->expect();
                messages->expect();
                click(w.get(), "cmdsave");
            } else if (step == "cancel")
                click(w.get(), "CMDCANCEL");
            else if (step == "close")
                click(w.get(), "CMDCLOSE");
            else if (step == "click")
                journal()->clickRow(0);
            else if (step == "find" || step == "findnothing") {
                // DR-9 is row 1 of the journal; no row has DR-0, so that search ends in a message.
                typeInto(w.get(), "txtdrnumber", step == "find" ? "DR-9" : "DR-0");
                if (step == "findnothing")
                    messages->expect();
                workButton(w.get(), "cmdfindbydrnumber", ButtonInput::LeftClick);
            } else if (step == "delyes" || step == "delno") {
                // Yes is followed by a second message that reports the deletion. No brings nothing
                // more, so a further expectation would be left unanswered.
                messages->expect(step == "delyes" ? MessageBox::Answer::Yes : MessageBox::Answer::No);
                if (step == "delyes")
                    messages->expect();
                click(w.get(), "cmddelete");
            }
        }
        QCOMPARE(flags(w.get(), Buttons), buttons);
        QCOMPARE(flags(w.get(), Fields), fields);
        // Closing and searching stay possible in each state of the table, even in the middle of an
        // ADD.
        for (const char* on : {"CMDCLOSE", "CMDFINDbydate", "cmdfindbydrnumber"})
            QVERIFY(isEnabled(w.get(), on));
    }

    void saveRecordsTheDeliveryAndRaisesTheStock()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cbosuppliername", "Steelworks");
        typeInto(w.get(), "txtdrnumber", "DR-5");
        typeInto(w.get(), "txtunit", "pc");
        // Typing the article is enough to look it up, and case does not matter: "hinge" finds
        // Hinge. Of the two Hinge rows the one with the lower ID is taken, which gives price 2.5
        // and not 7.
        typeInto(w.get(), "cboarticle", "hinge");
        // The first Hinge row's price and hidden state; the total follows the quantity.
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "txtarticleid"), QStringLiteral("1"));
        // 10 times the cost price 2.5 gives 25, worked out as the quantity changes and before
        // SAVE.
        typeInto(w.get(), "txtquantity", "10");
        QCOMPARE(textOf(w.get(), "txttotalamount"), QStringLiteral("25"));
        chooseEntry(w.get(), "cbocheckedby", "Cy");
        // Read before SAVE, so the stored row is compared with the date that was on show when it
        // was saved.
        const QString dated = control<DatePicker>(w.get(), "dtdate")->valueText();
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");

        QCOMPARE(messages->texts(), (QStringList{Saved, Updated}));
        QCOMPARE(messages->shown()[1].icon, Icon::Information);
        QCOMPARE(
            t->rows("select year_today, dated_on, supplier_name, dr_number, qty, unit, article, cost_price, "
                    "total_amount, checked_by from supplier_delivery_table where ID = 4"),
            (QList<QStringList>{{workingYear(), dated, "Steelworks", "DR-5", "10", "pc", "hinge", "2.5", "25", "Cy"}}));
        // 5 + 10 = 15 is still below the critical level 20, so the status turns to "need to order"
        // although the stock went up. The later Hinge row keeps its 99. In the journal the article
        // stays as typed, in lower case.
        QCOMPARE(product(1), QStringLiteral("15|need to order"));
        QCOMPARE(product(3), QStringLiteral("99|on going"));
        // DR-5 of the new row 4 falls between DR-2 and DR-9.
        QCOMPARE(journalIds(), QStringLiteral("2,4,1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        for (const char* empty : {"cbosuppliername", "txtdrnumber", "txtquantity", "txtunit", "cboarticle",
                                  "cbocheckedby", "txtcostprice", "txttotalamount"})
            QCOMPARE(textOf(w.get(), empty), QString());
        // Unlike the fields above, this hidden one is not emptied by SAVE and holds the new stock.
        QCOMPARE(textOf(w.get(), "txtarticleqty"), QStringLiteral("15"));
    }

    // The product row (qty, critical level, status) and the quantity delivered: its new quantity and status.
    void stockCases_data()
    {
        // The status is worked out afresh from the new quantity and does not depend on the old
        // status: below the critical level it is "need to order", at or above it "on going". An
        // empty level counts as 0.
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("critical");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below the level") << "5"
                                         << "20"
                                         << "on going"
                                         << "10"
                                         << "15|need to order";
        QTest::newRow("at the level") << "5"
                                      << "15"
                                      << "need to order"
                                      << "10"
                                      << "15|on going";
        QTest::newRow("above the level") << "5"
                                         << ""
                                         << "need to order"
                                         << "1"
                                         << "6|on going";
        // Added as doubles, 0.1 + 0.2 gives 0.30000000000000004; the stored text must be the plain
        // 0.3.
        QTest::newRow("decimals") << "0.1"
                                  << "0.3"
                                  << ""
                                  << "0.2"
                                  << "0.3|on going";
        // Text without a leading number counts as 0, so the stock stays at 5, but it is written
        // anew and "5.0" becomes "5".
        QTest::newRow("letters delivered") << "5.0"
                                           << ""
                                           << ""
                                           << "many"
                                           << "5|on going";
        // The number at the start counts and the rest is ignored: 5 + 3 = 8.
        QTest::newRow("a number then a word") << "5"
                                              << ""
                                              << ""
                                              << "3 boxes"
                                              << "8|on going";
        // The same reading applies to the stock: "none" is 0, and 0 + 1 = 1 lies below the level
        // 2.
        QTest::newRow("stock of letters") << "none"
                                          << "2"
                                          << ""
                                          << "1"
                                          << "1|need to order";
        // A negative quantity is accepted and lowers the stock: 5 - 7 = -2, which is below even an
        // empty level.
        QTest::newRow("a negative delivery") << "5"
                                             << ""
                                             << ""
                                             << "-7"
                                             << "-2|need to order";
        // 1e3 is read as 1000, and the sum is written without an exponent.
        QTest::newRow("an exponent") << "1e3"
                                     << ""
                                     << ""
                                     << "1"
                                     << "1001|on going";
    }
    void stockCases()
    {
        QFETCH(QString, stock);
        QFETCH(QString, critical);
        QFETCH(QString, status);
        QFETCH(QString, delivered);
        QFETCH(QString, expected);
        // Changed before the window opens, so this is the stock it starts from.
        t->db().Execute("update product_table set qty = ?, critical_level = ?, status = ? where ID = 2",
                        {stock, critical, status});
        open();
        deliver("Latch", delivered);
        QCOMPARE(messages->texts(), (QStringList{Saved, Updated}));
        QCOMPARE(product(2), expected);
        // The journal keeps the quantity exactly as typed, "many" or "3 boxes" included; the
        // reading as a number affects the stock alone.
        QCOMPARE(t->value("select qty from supplier_delivery_table where ID = 4"), delivered);
    }

    void saveRaisesTheStockAsItIsNow()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Latch");
        // The stock changes after the article was looked up. SAVE must add to the 40 now in the
        // table: 40 + 2 = 42, below the new level 50. Working from the values at the time of the
        // lookup would give 1 + 2 = 3 and "on going", and would lose the other program's change.
        t->db().Execute("update product_table set qty = '40', critical_level = '50' where ID = 2");
        typeInto(w.get(), "txtquantity", "2");
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(product(2), QStringLiteral("42|need to order"));
    }

    // A click on a row that another program deleted since the list was filled changes nothing but the list, whether
    // the list had read the row before or reads it only when scrolled to; the next delivery gets the working year.
    void clickOnARowDeletedMeanwhile_data()
    {
        QTest::addColumn<int>("added"); // rows of this year added to those of init
        QTest::addColumn<int>("clicked");
        QTest::newRow("a row read before") << 0 << 1;
        QTest::newRow("a row beyond the first page") << 150 << 140;
    }
    void clickOnARowDeletedMeanwhile()
    {
        QFETCH(int, added);
        QFETCH(int, clicked);
        // One transaction holds the whole batch instead of one for each row. The counter is padded
        // to three digits so that the DR numbers sort as text in the order they are inserted.
        t->db().transaction([&] {
            for (int i = 0; i < added; ++i)
                t->insert("supplier_delivery_table", JournalColumns,
                          {workingYear(), "6/3/2016", "Steelworks", QStringLiteral("DR-5%1").arg(i, 3, 10, QChar('0')),
                           "1", "pc", "Latch", "4", "4", "Cy"});
        });
        open();
        // The listed IDs, the ID of the row to be clicked and the state on show are all taken
        // before the deletion, as the measure for what may change afterwards.
        QStringList listed = listColumn(journal(), 0);
        const QString gone = QString::number(journal()->key(clicked));
        const QStringList shown = shownState();
        // Clears the last notice, so that the check below cannot be met by one left from an
        // earlier test.
        showStatusNotice(nullptr, QString());

        t->db().Execute("delete from supplier_delivery_table where ID = ?", {gone}); // as another program would
        journal()->clickRow(clicked);

        QCOMPARE(shownState(), shown);
        QCOMPARE(lastStatusNotice(), rowGoneNotice());
        // Just the deleted ID may be missing from the list; the others must still be there in the
        // same order.
        listed.removeOne(gone);
        QCOMPARE(listColumn(journal(), 0), listed);
        QVERIFY(messages->shown().isEmpty());
        // Shows that the failed click left no trace in the working year. The new row is looked up
        // as the one with the highest ID, because the number of rows differs between the two
        // cases.
        deliver("Hinge", "1");
        QCOMPARE(t->value("select year_today from supplier_delivery_table order by ID desc limit 1"), workingYear());
    }

    // Without the product row of the article in the box, nothing is written.
    void noArticleInForceWritesNothing_data()
    {
        // In the first four cases no product is in force when SAVE is clicked; in the last two one
        // was found, but the table has changed since.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("never looked up") << "never" << NoArticle;
        QTest::newRow("text changed since") << "changed" << NoArticle;
        QTest::newRow("emptied by the last SAVE") << "saved" << NoArticle;
        QTest::newRow("emptied by CANCEL") << "cancel" << NoArticle;
        QTest::newRow("product deleted since") << "deleted" << ProductGone;
        QTest::newRow("product's article changed since") << "renamed" << ProductGone;
    }
    void noArticleInForceWritesNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        open();
        // These two cases first go through a round in which Latch was looked up. The product found
        // then must not carry over into the next ADD, where the article box is empty. The messages
        // of the first SAVE are cleared so that the refusal is the only one compared.
        if (how == "saved") {
            deliver("Latch", "1");
            messages->clear();
        } else if (how == "cancel") {
            click(w.get(), "cmdadd");
            chooseEntry(w.get(), "cboarticle", "Latch");
            click(w.get(), "CMDCANCEL");
        }
        click(w.get(), "cmdadd");
        if (how == "changed") {
            chooseEntry(w.get(), "cboarticle", "Latch");
            // No product is called Latches, so the Latch row found a moment before no longer
            // applies.
            typeInto(w.get(), "cboarticle", "Latches");
        } else if (how == "deleted" || how == "renamed") {
            chooseEntry(w.get(), "cboarticle", "Latch");
            // After the renaming, row 2 still exists under its ID; comparing the article as well
            // is what reveals that it is another product now.
            t->db().Execute(how == "deleted" ? "delete from product_table where ID = 2"
                                             : "update product_table set article = 'Bolt' where ID = 2");
        }
        typeInto(w.get(), "txtquantity", "3");
        // Taken after the other program's change, so that a difference found later could come from
        // SAVE alone.
        const QString before = t->joined("select qty, status from product_table order by ID");
        const int rows = t->count("supplier_delivery_table");
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        QCOMPARE(t->count("supplier_delivery_table"), rows);
        QCOMPARE(t->joined("select qty, status from product_table order by ID"), before);
        // A refusal leaves the window in the middle of the ADD with the quantity still there, so
        // the entry can be corrected and saved again.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
    }

    void beyondComputingIsRefused_data()
    {
        // The largest double is about 1.8e308. Twice 1e308 exceeds it in the sum, and 1e999 does
        // so as soon as it is read. In the last case the new stock would still fit, but the total,
        // 4 times 1e308, would not.
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("delivered");
        QTest::newRow("1e308 twice") << "1e308"
                                     << "1e308";
        QTest::newRow("a quantity beyond a double") << "5"
                                                    << "1e999";
        QTest::newRow("a stock beyond a double") << "1e999"
                                                 << "1";
        QTest::newRow("a total beyond a double") << "5"
                                                 << "1e308"; // times the cost price 4
    }
    void beyondComputingIsRefused()
    {
        QFETCH(QString, stock);
        QFETCH(QString, delivered);
        t->db().Execute("update product_table set qty = ? where ID = 2", {stock});
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Latch");
        typeInto(w.get(), "txtquantity", delivered);
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{TooLarge});
        QCOMPARE(t->count("supplier_delivery_table"), 3);
        // The stock must keep its very text, even one such as 1e999 that cannot be calculated
        // with.
        QCOMPARE(t->value("select qty from product_table where ID = 2"), stock);
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
    }

    void databaseFailureWritesNothing()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Latch");
        typeInto(w.get(), "txtquantity", "3");
        // Fails after the journal row has been inserted: the insert must be rolled back with it.
        refuseStockUpdates(*t);
        messages->expect();
        click(w.get(), "cmdsave");
        // One message and no more: the report of a saved record must not appear when the stock
        // update fails after it.
        QCOMPARE(messages->shown().size(), 1);
        QCOMPARE(messages->shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(t->count("supplier_delivery_table"), 3);
        QCOMPARE(product(2), QStringLiteral("1|need to order"));
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));

        // The second SAVE works without anything being entered again, since the failure kept the
        // ADD open. The stock rises once, 1 + 3 = 4, and the journal gains one row, not two.
        allowStockUpdates(*t);
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->count("supplier_delivery_table"), 4);
        QCOMPARE(product(2), QStringLiteral("4|on going"));
    }

    void deleteGivesNoStockBack()
    {
        // The delivery takes the Latch from 1 to 6. Deleting its journal row leaves the 6 in
        // place: the journal records deliveries, and the stock is not worked out from it.
        open();
        deliver("Latch", "5");
        messages->clear();
        journal()->clickRow(0); // the new row: without a DR number it sorts first
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("4"));
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->texts().last(), QStringLiteral("Existing Record has been deleted!"));
        QCOMPARE(product(2), QStringLiteral("6|on going"));
    }

    // A row of an earlier year, clicked, then DELETE: the earlier year is listed, and ADD SAVE writes it.
    void clickedRowsYearStaysUntilCancel()
    {
        open();
        // DR-1 is of 2015 and so not in the opening list; the find reaches it because it searches
        // any year. The click on the row, not the find, then moves lblyear to 2015.
        typeInto(w.get(), "txtdrnumber", "DR-1");
        workButton(w.get(), "cmdfindbydrnumber", ButtonInput::LeftClick);
        journal()->clickRow(0);
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(journal()->rowCount(), 0); // the rows of 2015, none left
        deliver("Latch", "1");
        // ID 4 although row 3, the highest until then, has just been deleted: IDs are not used
        // again.
        QCOMPARE(t->value("select year_today from supplier_delivery_table where ID = 4"), QStringLiteral("2015"));
        // CANCEL is off at rest, so an ADD is needed before it can be clicked.
        click(w.get(), "cmdadd");
        click(w.get(), "CMDCANCEL");
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
    }

    // CLOSE lists the year it returns to, not that of an earlier year's row clicked before it.
    void closeListsTheYearItReturnsTo()
    {
        open();
        typeInto(w.get(), "txtdrnumber", "DR-1");
        workButton(w.get(), "cmdfindbydrnumber", ButtonInput::Keyboard);
        journal()->clickRow(0);
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));
        click(w.get(), "CMDCLOSE");
        QVERIFY(!w->isVisible());
        // The same window is shown again without another Load, so what it displays now is what
        // CLOSE left: the working year, its two rows and an empty DR number.
        w->show();
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
        QCOMPARE(textOf(w.get(), "txtdrnumber"), QString());
    }

    void rowClickShowsTheRowsOwnValues()
    {
        open();
        // The row brings its article into the box, and that starts the product lookup; the row's
        // own price, total and quantity must be what remains on show afterwards.
        journal()->clickRow(0); // DR-2, a Hinge row with its own prices
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Hinge"));
        QCOMPARE(textOf(w.get(), "txtarticleid"), QStringLiteral("1")); // the lookup ran
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "txttotalamount"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Di"));
        QCOMPARE(control<DatePicker>(w.get(), "dtdate")->valueText(), QStringLiteral("6/2/2016"));
    }

    // The press pre-fills supplier, article and checker from the first row; the click finds.
    void finds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ButtonInput>("input");
        QTest::newRow("date, mouse") << "CMDFINDbydate" << ButtonInput::LeftClick;
        QTest::newRow("date, keyboard") << "CMDFINDbydate" << ButtonInput::Keyboard;
        QTest::newRow("DR, mouse") << "cmdfindbydrnumber" << ButtonInput::LeftClick;
        QTest::newRow("DR, keyboard") << "cmdfindbydrnumber" << ButtonInput::Keyboard;
    }
    void finds()
    {
        QFETCH(QString, button);
        QFETCH(ButtonInput, input);
        open();
        // The date 6/1/2016 is on rows 1 and 3. The DR number is typed in lower case and must
        // still find DR-9.
        if (button == "CMDFINDbydate")
            control<DatePicker>(w.get(), "dtdate")->setValueText("6/1/2016");
        else
            typeInto(w.get(), "txtdrnumber", "dr-9");
        workButton(w.get(), button, input);

        // The row picked is 1, even for the find by date, where row 3 stands first in the list
        // because DR-1 sorts before DR-9.
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtdrnumber"), QStringLiteral("DR-9"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtunit"), QStringLiteral("pc"));
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("4"));
        QCOMPARE(control<DatePicker>(w.get(), "dtdate")->valueText(), QStringLiteral("6/1/2016"));
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
        // The date's rows of any year, or the DR number's.
        QCOMPARE(journalIds(), button == "CMDFINDbydate" ? QStringLiteral("3,1") : QStringLiteral("1"));
        // The find by date sets supplier, article and checker itself; the DR find leaves them to the press.
        const bool filled = button == "CMDFINDbydate" || input == ButtonInput::LeftClick;
        QCOMPARE(textOf(w.get(), "cbosuppliername"), filled ? QStringLiteral("Steelworks") : QString());
        QCOMPARE(textOf(w.get(), "cboarticle"), filled ? QStringLiteral("Latch") : QString());
        QCOMPARE(textOf(w.get(), "cbocheckedby"), filled ? QStringLiteral("Cy") : QString());
        QCOMPARE(textOf(w.get(), "txtarticleid"), filled ? QStringLiteral("2") : QString());
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear()); // a find leaves the working year

        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        // DELETE goes by the ID in TXTID and removes row 1, not the row that happens to be first
        // in the list.
        QCOMPARE(t->joined("select ID from supplier_delivery_table order by ID"), QStringLiteral("2,3"));
    }

    void findWithoutResult()
    {
        open();
        // The search interrupts an ADD with a quantity already typed. Finding nothing ends that
        // ADD: the fields are emptied, the buttons return to rest and the working year is listed,
        // not an empty result.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtquantity", "3");
        control<DatePicker>(w.get(), "dtdate")->setValueText("7/1/2016");
        messages->expect();
        workButton(w.get(), "CMDFINDbydate", ButtonInput::LeftClick);
        QCOMPARE(messages->texts(), QStringList{"No Result found!"});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        QCOMPARE(textOf(w.get(), "txtquantity"), QString());
        QCOMPARE(textOf(w.get(), "cboarticle"), QString());
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }
};

// The class carries Q_OBJECT and is defined in a .cpp, so the code that moc generates for it has
// to be included here, after the definition.
INVENTORY_TEST_MAIN(TestSupplierDeliveryJournal)
#include "tst_supplierdeliveryjournal.moc"

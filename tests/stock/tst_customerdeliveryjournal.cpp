/*
 * Drives the delivery window through its widgets, found by name, and compares what it shows and
 * what it stores. A new database with fixed rows is made for each test, and the window is opened
 * only when the test asks, so a test can change rows before or after the window loads them.
 * Answers to message boxes are queued before the click that opens the boxes. After that, the tests
 * check the message texts, the enabled controls, the journal rows and the product's stock. Row IDs
 * follow the order of the inserts, and many expected values rest on that.
 */
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "buttoninput.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "platform/statusnotice.h"
#include "refusedstockupdates.h"
#include "stock/customerdeliveryjournal.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using Icon = MessageBox::Icon;

namespace {
// One letter per name, in the order given: T for enabled, F for disabled. With Buttons, "FFTT"
// means that only SAVE and CANCEL can be used.
QString flags(QObject* w, const QStringList& names)
{
    QString out;
    for (const QString& n : names)
        out += isEnabled(w, n) ? 'T' : 'F';
    return out;
}
// ADD DELETE SAVE CANCEL, and the fields in SetFieldStates order.
const QStringList Buttons = {"cmdadd", "cmddelete", "cmdsave", "cmdcancel"};
// Expected strings are matched to these names by position, so moving a name changes the meaning of
// each nine-letter string below.
const QStringList Fields = {"txtinvoiceno", "dtdate",    "txtquantity", "cbobrandname",   "cbotype",
                            "cbocolor",     "cbofabric", "cboarticle",  "cbocustomername"};
// With nothing in progress only ADD is enabled, and of the fields only the invoice number and the
// date, which the two finds search by.
const QString Idle = "TFFF", IdleFields = "TTFFFFFFF";
// The values of an insert are matched to these columns by position, so the order here must agree
// with the value lists in init.
const QStringList ProductColumns = {"article", "code", "qty", "selling_price", "critical_level", "status"};
// The article of a delivery is stored under description; serial_no takes the product's code.
const QStringList JournalColumns = {"invoice_no",  "year_today", "dated_on",   "customer_name", "serial_no",
                                    "quantity",    "brand_name", "type",       "color",         "fabric",
                                    "description", "unit_price", "total_price"};
// A save that takes the stock below the critical level shows both, in this order.
const QString Saved = "New Record has been saved", Purchase = "You need to purchase additional items!";
// The three refusals: no product in force, the product gone since it was chosen, and a result
// beyond the range of a double. Each leaves both tables as they were.
const QString NoArticle = "Choose the article from Article first, so the stock to lower is known.";
const QString ProductGone = "The product was deleted or changed by another program. Nothing was saved.";
const QString TooLarge = "The quantity is too large to calculate with, so nothing was saved.";
} // namespace

// Members are destroyed in reverse order of declaration, so the window goes before the recorder
// and the database it works with. Keep the database first and the window last.
class TestCustomerDeliveryJournal : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<CustomerDeliveryJournal> w;

    // Not part of init, because some tests must change product rows before Load reads them. What
    // is changed after this call reaches the window only by its own later reads.
    void open()
    {
        w = std::make_unique<CustomerDeliveryJournal>();
        w->resize(1100, 700);
        w->Load();
        w->show();
    }
    ListView* journal() { return control<ListView>(w.get(), "ListView1"); }
    DatePicker* picker() { return control<DatePicker>(w.get(), "dtdate"); }
    // Quantity and status as one text, such as "6|need to order".
    QString product(int id) { return t->value("select qty || '|' || status from product_table where ID = ?", {id}); }
    // The first list column holds the row's ID, so this gives both which rows are listed and in
    // what order: "2,1" is INV-2 before INV-9.
    QString journalIds() { return listColumn(journal(), 0).join(','); }
    // What a list click may change: the picked ID, the working year, the fields and the buttons.
    QStringList shownState()
    {
        // The result is compared as a whole before and after a click, so a control left out here
        // could change unnoticed.
        QStringList state{picker()->valueText(), flags(w.get(), Buttons), flags(w.get(), Fields)};
        for (const char* name :
             {"TXTID", "lblyear", "txtinvoiceno", "cbocustomername", "cboarticle", "txtserialno", "txtquantity",
              "cbobrandname", "cbotype", "cbocolor", "cbofabric", "txtunitprice", "txttotalprice", "TXTPRODID"})
            state << textOf(w.get(), name);
        return state;
    }
    // ADD, the article, the quantity, SAVE; the answers to its boxes are queued by the caller.
    void deliver(const QString& article, const QString& quantity)
    {
        // ADD comes first because the article and the quantity are disabled until then. The
        // invoice number stays empty, so the saved row sorts before those that have one.
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", article);
        typeInto(w.get(), "txtquantity", quantity);
        click(w.get(), "cmdsave");
    }

private slots:
    // Qt Test runs this before each test function and before each row of its data. The products
    // get the IDs 1 to 4 and the journal rows 1 to 3, so the first delivery a test saves is row 4.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        // Ten in stock with a critical level of 7: delivering 4 leaves 6, which is below the level
        // and brings the purchase message.
        t->insert("product_table", ProductColumns, {"Shirt", "S-1", "10", "2.5", "7", "on going"}); // 1
        // Two products share the article Cap and differ in code and in how their zero is written,
        // so the code shown tells which one a lookup took.
        t->insert("product_table", ProductColumns, {"Cap", "C-1", "0", "3", "", "on going"});       // 2, none left
        t->insert("product_table", ProductColumns, {"Cap", "C-2", "0.0", "3", "", "on going"});     // 3
        // In stock but without an article: it puts the empty entry into the article list, which a
        // save must still refuse.
        t->insert("product_table", ProductColumns, {"", "E-1", "4", "1", "", "on going"});          // 4, no article
        t->insert("customer_table", {"customer_name"}, {"Ann's Shop"});
        // Inserted against the alphabet, so a sorted list proves that the window sorts. Acme gets
        // the ID 2, which the tests expect in txtidbrand.
        for (const char* brand : {"Zeta", "Acme"})
            t->insert("brand_name_table", {"brand_name"}, {brand});
        t->insert("type_table", {"type"}, {"Polo"});
        t->insert("color_table", {"color"}, {"Red"});
        t->insert("fabric_table", {"fabric"}, {"Cotton"});
        // This year's rows out of invoice order, and one of an earlier year.
        t->insert("incoming_delivery_table", JournalColumns,
                  {"INV-9", workingYear(), "3/16/2017", "Ann's Shop", "OLD-1", "2", "Acme", "Polo", "Red", "Cotton",
                   "Shirt", "2", "4"});
        t->insert("incoming_delivery_table", JournalColumns,
                  {"INV-2", workingYear(), "4/1/2017", "Bo", "C-1", "1", "", "", "", "", "Cap", "3", "3"});
        // Has the same date as INV-9 but another year, so a find by date has to return rows of
        // both years.
        t->insert("incoming_delivery_table", JournalColumns,
                  {"INV-1", "2015", "3/16/2017", "Cy", "", "5", "Zeta", "", "", "", "Gone", "", ""});
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The window goes first, while the database still exists, and before the check below,
        // which leaves the function when it fails.
        w.reset();
        // Catches a box that a test queued an answer for but that never appeared, also in tests
        // that don't compare the message texts.
        QVERIFY(messages->allAnswered());
        messages.reset();
        t.reset();
    }

    // Only the hidden menu entry shows it.
    void theHiddenMenuEntryShowsIt()
    {
        MainWindow menu;
        QVERIFY(!menu.mnucustomercategory->menuAction()->isVisible());
        // Triggering the action directly works although the user can't reach it through the hidden
        // menu.
        menu.mnucustomerdelivery->trigger();
        QMdiSubWindow* shown = menu.mdiArea()->activeSubWindow();
        QVERIFY(shown);
        QCOMPARE(shown->widget()->objectName(), QStringLiteral("frmincomingdeliveries"));
        QVERIFY(shown->isMaximized());
    }

    void openingShowsTheYearByInvoice()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Incoming Deliveries"));
        // Each row starts with its ID. INV-2 comes before INV-9 although it was inserted later,
        // and the row of 2015 is missing because only the working year is listed.
        QCOMPARE(listRows(journal()),
                 (QStringList{QStringLiteral("2|INV-2|%1|4/1/2017|Bo|C-1|1|||||Cap|3|3").arg(workingYear()),
                              QStringLiteral("1|INV-9|%1|3/16/2017|Ann's Shop|OLD-1|2|Acme|Polo|Red|Cotton|Shirt|2|4")
                                  .arg(workingYear())}));
        // Products in stock: a quantity that is not the text "0", even "0.0".
        QCOMPARE(comboEntries(w.get(), "cboarticle"), (QStringList{"", "Cap", "Shirt"}));
        // Bo and Cy occur only in journal rows, so the entries come from the customer table and
        // not from past deliveries.
        QCOMPARE(comboEntries(w.get(), "cbocustomername"), QStringList{"Ann's Shop"});
        QCOMPARE(comboEntries(w.get(), "cbobrandname"), (QStringList{"Acme", "Zeta"}));
        QCOMPARE(comboEntries(w.get(), "cbofabric"), QStringList{"Cotton"});
        // The tests that save without touching the picker count on this date being stored.
        QCOMPARE(picker()->valueText(), QStringLiteral("3/16/2017"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        // Filled by the window and readable, but not open to typing.
        for (const char* off : {"TXTID", "txtserialno", "txtunitprice", "txttotalprice"})
            QVERIFY2(!isEnabled(w.get(), off) && control<QWidget>(w.get(), off)->isVisible(), off);
        // Never visible, yet some of them carry values between steps, such as the ID and the
        // quantity of the product looked up, and the tests read them there.
        for (const char* hidden : {"lblyear", "TXTPRODID", "TXTPRODQTY", "txtcritical", "TXTZERO", "lblneedtopurchase",
                                   "txtidbrand", "txtidtype", "txtidcolor", "txtidfabric"})
            QVERIFY2(!control<QWidget>(w.get(), hidden)->isVisible(), hidden);
        QCOMPARE(textOf(w.get(), "TXTZERO"), QStringLiteral("0"));
        for (const char* name : {"Command2", "Command1", "cmdaddchoices", "cmdremovechoice", "Command4", "Command3",
                                 "Command6", "Command5"})
            QCOMPARE(textOf(w.get(), name), QString()); // buttons: present, and never disabled
        // In a Qt button text the ampersand marks the shortcut letter, here A, and is not itself
        // displayed.
        QCOMPARE(control<QPushButton>(w.get(), "cmdcancel")->text(), QStringLiteral("C&ANCEL"));
    }

    void stateTable_data()
    {
        // The steps are words that stateTable turns into clicks, done in order on one window. Only
        // the state after the last step is compared.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFTT"
                             << "TTTTTTTTT";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << Idle << IdleFields;
        QTest::newRow("ADD CLOSE") << QStringList{"add", "close"} << Idle << IdleFields;
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << Idle << IdleFields;
        // A picked row can be deleted or cancelled, but not changed: of the fields only the
        // invoice number stays enabled.
        QTest::newRow("click") << QStringList{"click"} << "FTFT"
                               << "TFFFFFFFF";
        // Answering No leaves the row picked, so the state is the same as after the click alone.
        QTest::newRow("click DELETE No") << QStringList{"click", "delno"} << "FTFT"
                                         << "TFFFFFFFF";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delyes"} << Idle << IdleFields;
        // Differs from a list click in one field: the date stays enabled as well, so another find
        // by date can follow at once.
        QTest::newRow("FIND found") << QStringList{"find"} << "FTFT" << IdleFields;
        // A find without a result also ends a started ADD.
        QTest::newRow("FIND nothing") << QStringList{"add", "findnothing"} << Idle << IdleFields;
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
                // An article is needed or the save is refused. No quantity is typed, and one
                // queued answer is enough because no purchase message follows.
                chooseEntry(w.get(), "cboarticle", "Shirt");
                messages->expect();
                click(w.get(), "cmdsave");
            } else if (step == "cancel")
                click(w.get(), "cmdcancel");
            else if (step == "close")
                click(w.get(), "cmdclose");
            else if (step == "click")
                journal()->clickRow(0);
            else if (step == "find" || step == "findnothing") {
                // No row of init has the number INV-0, so that find must report that it found
                // nothing.
                typeInto(w.get(), "txtinvoiceno", step == "find" ? "INV-2" : "INV-0");
                if (step == "findnothing")
                    messages->expect();
                workButton(w.get(), "CMDFINDbyinvoiceno", ButtonInput::LeftClick);
            } else if (step == "delyes" || step == "delno") {
                // The first answer is for the question. Only after Yes does a second box report
                // the deletion.
                messages->expect(step == "delyes" ? MessageBox::Answer::Yes : MessageBox::Answer::No);
                if (step == "delyes")
                    messages->expect();
                click(w.get(), "cmddelete");
            }
        }
        QCOMPARE(flags(w.get(), Buttons), buttons);
        QCOMPARE(flags(w.get(), Fields), fields);
        // These stay enabled in every state of the table, so they are checked after each sequence
        // instead of being a column of it.
        for (const char* on : {"cmdclose", "CMDFINDbyinvoiceno", "cmdfindbydate", "Command2", "Command1",
                               "cmdaddchoices", "cmdremovechoice", "Command4", "Command3", "Command6", "Command5"})
            QVERIFY(isEnabled(w.get(), on));
    }

    void saveRecordsTheDeliveryAndLowersTheStock()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtinvoiceno", "INV-5");
        chooseEntry(w.get(), "cbocustomername", "Ann's Shop");
        // Typed in lower case on purpose: the lookup ignores case and the box takes over the
        // product's own spelling.
        typeInto(w.get(), "cboarticle", "shirt");
        // The stored letter case, the product's code and price, and its hidden state.
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Shirt"));
        QCOMPARE(textOf(w.get(), "txtserialno"), QStringLiteral("S-1"));
        QCOMPARE(textOf(w.get(), "txtunitprice"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "TXTPRODID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "TXTPRODQTY"), QStringLiteral("10"));
        QCOMPARE(textOf(w.get(), "txtcritical"), QStringLiteral("7"));
        typeInto(w.get(), "txtquantity", "4");
        // 4 times 2.5, written without decimals since there are none.
        QCOMPARE(textOf(w.get(), "txttotalprice"), QStringLiteral("10"));
        chooseEntry(w.get(), "cbobrandname", "Acme");
        chooseEntry(w.get(), "cbotype", "Polo");
        chooseEntry(w.get(), "cbocolor", "Red");
        chooseEntry(w.get(), "cbofabric", "Cotton");
        // Two boxes, because 10 less 4 leaves 6, below the critical level of 7.
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");

        QCOMPARE(messages->texts(), (QStringList{Saved, Purchase}));
        QCOMPARE(messages->shown()[0].icon, Icon::Information);
        QCOMPARE(messages->shown()[1].title, QStringLiteral("Critical"));
        QCOMPARE(messages->shown()[1].icon, Icon::Critical);
        QCOMPARE(t->rows("select invoice_no, year_today, dated_on, customer_name, serial_no, quantity, brand_name, "
                         "type, color, fabric, description, unit_price, total_price "
                         "from incoming_delivery_table where ID = 4"),
                 (QList<QStringList>{{"INV-5", workingYear(), "3/16/2017", "Ann's Shop", "S-1", "4", "Acme", "Polo",
                                      "Red", "Cotton", "Shirt", "2.5", "10"}}));
        QCOMPARE(product(1), QStringLiteral("6|need to order"));
        // Row 4 is INV-5, so it is listed between INV-2 and INV-9 and not at the end.
        QCOMPARE(journalIds(), QStringLiteral("2,4,1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        for (const char* empty : {"txtinvoiceno", "txtserialno", "txtquantity", "cbobrandname", "cbotype", "cbocolor",
                                  "cbofabric", "cboarticle", "txtunitprice", "txttotalprice", "cbocustomername"})
            QCOMPARE(textOf(w.get(), empty), QString());
        // The visible fields are emptied, but this hidden one keeps the new stock.
        QCOMPARE(textOf(w.get(), "TXTPRODQTY"), QStringLiteral("6"));
        QCOMPARE(comboEntries(w.get(), "cboarticle"), (QStringList{"", "Cap", "Shirt"})); // not refilled
    }

    // The product row (qty, critical level, status) and the quantity delivered: its new quantity and status,
    // and whether the user is told to purchase.
    void stockCases_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("critical");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warned");
        QTest::newRow("below the level") << "10"
                                         << "7"
                                         << "on going"
                                         << "4"
                                         << "6|need to order" << true;
        // 10 less 4 is 6, equal to the level. Only a stock strictly below it changes the status
        // and warns.
        QTest::newRow("at the level") << "10"
                                      << "6"
                                      << "on going"
                                      << "4"
                                      << "6|on going" << false;
        // 19 is well above 5, but a save only ever sets the status to need to order and doesn't
        // take it back.
        QTest::newRow("the status is never reset") << "20"
                                                   << "5"
                                                   << "need to order"
                                                   << "1"
                                                   << "19|need to order" << false;
        // An empty critical level counts as 0, and 0 is not below 0.
        QTest::newRow("down to zero") << "4"
                                      << ""
                                      << "on going"
                                      << "4"
                                      << "0|on going" << false;
        // A delivery larger than the stock is not refused: 3 less 5 is stored as -2, which is
        // below the empty level's 0.
        QTest::newRow("below zero") << "3"
                                    << ""
                                    << "on going"
                                    << "5"
                                    << "-2|need to order" << true;
        // In doubles 0.3 less 0.1 gives 0.19999999999999998, so the result must be rounded before
        // it is stored as text.
        QTest::newRow("decimals") << "0.3"
                                  << ""
                                  << "on going"
                                  << "0.1"
                                  << "0.2|on going" << false;
        // Text that is no number counts as 0. The stock is still rewritten, which turns "10.0"
        // into "10".
        QTest::newRow("letters delivered") << "10.0"
                                           << ""
                                           << "on going"
                                           << "abc"
                                           << "10|on going" << false;
        // 1 less -1 raises the stock to 2, but that is still below 3, so the warning depends on
        // the result and not on the direction.
        QTest::newRow("a negative delivery") << "1"
                                             << "3"
                                             << "on going"
                                             << "-1"
                                             << "2|need to order" << true;
    }
    void stockCases()
    {
        QFETCH(QString, stock);
        QFETCH(QString, critical);
        QFETCH(QString, status);
        QFETCH(QString, delivered);
        QFETCH(QString, expected);
        QFETCH(bool, warned);
        // Done before the window opens, so the article list is loaded from these values.
        t->db().Execute("update product_table set qty = ?, critical_level = ?, status = ? where ID = 1",
                        {stock, critical, status});
        open();
        messages->expect();
        if (warned)
            messages->expect();
        deliver("Shirt", delivered);
        QCOMPARE(messages->texts(), warned ? (QStringList{Saved, Purchase}) : QStringList{Saved});
        QCOMPARE(product(1), expected);
        // The journal keeps the quantity as it was typed, even "abc", while the stock is
        // calculated from its number.
        QCOMPARE(t->value("select quantity from incoming_delivery_table where ID = 4"), delivered);
    }

    void saveLowersTheStockAsItIsNow()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Shirt");
        // Changed after the lookup, when the window already holds 10 and 7. Saving with those
        // would store 6 and warn; reading the row again gives 50 less 4, with no warning at level
        // 1.
        t->db().Execute("update product_table set qty = '50', critical_level = '1' where ID = 1");
        typeInto(w.get(), "txtquantity", "4");
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(product(1), QStringLiteral("46|on going"));
        // The save also brings the level shown up to date.
        QCOMPARE(textOf(w.get(), "txtcritical"), QStringLiteral("1"));
    }

    // Without the product row of the article in the box, nothing is written. The user is asked for the article
    // unless it was chosen and another program deleted or renamed its product since.
    void noArticleInForceWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("never looked up") << "never" << NoArticle;
        QTest::newRow("text changed since") << "changed" << NoArticle;
        // A save empties the article, so the next delivery must choose it again even if it is the
        // same one.
        QTest::newRow("emptied by the last SAVE") << "saved" << NoArticle;
        QTest::newRow("product deleted since") << "deleted" << ProductGone;
        QTest::newRow("product's article changed since") << "renamed" << ProductGone;
        QTest::newRow("only a product none of which is left") << "none left" << NoArticle;
        QTest::newRow("the empty article") << "empty" << NoArticle;
    }
    void noArticleInForceWritesNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        open();
        if (how == "saved") {
            messages->expect();
            messages->expect();
            deliver("Shirt", "4");
            // Drops the messages of the first, successful save, so that only the refusal is
            // compared below.
            messages->clear();
        }
        click(w.get(), "cmdadd");
        if (how == "changed") {
            chooseEntry(w.get(), "cboarticle", "Shirt");
            // Matches no product, so the hidden fields still hold the values of Shirt. The save
            // must notice that the text in the box no longer belongs to them.
            typeInto(w.get(), "cboarticle", "Shirts");
        } else if (how == "deleted" || how == "renamed") {
            chooseEntry(w.get(), "cboarticle", "Shirt");
            // The window still holds the ID 1 from the lookup, but that row is now gone or carries
            // another article, so the save has to check both.
            t->db().Execute(how == "deleted" ? "delete from product_table where ID = 1"
                                             : "update product_table set article = 'Blouse' where ID = 1");
        } else if (how == "none left") {
            // Product 2 already has the quantity "0". With product 3 also at "0", no Cap is left
            // to look up, and the code stays empty.
            t->db().Execute("update product_table set qty = '0' where ID = 3");
            typeInto(w.get(), "cboarticle", "Cap");
            QCOMPARE(textOf(w.get(), "txtserialno"), QString());
        } else if (how == "empty") {
            // Product 4 has this article and four in stock, but choosing the empty entry puts no
            // product in force.
            chooseEntry(w.get(), "cboarticle", "");
            QCOMPARE(textOf(w.get(), "TXTPRODID"), QString());
        }
        typeInto(w.get(), "txtquantity", "3");
        // Read after the test's own changes and just before SAVE, so a difference can only come
        // from the save.
        const QString before = t->joined("select qty, status from product_table order by ID");
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        QCOMPARE(t->count("incoming_delivery_table"), how == "saved" ? 4 : 3);
        QCOMPARE(t->joined("select qty, status from product_table order by ID"), before);
        // A refused save leaves ADD in progress with its entries, so the user can correct the
        // article and save again.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
    }

    void beyondComputingIsRefused_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("delivered");
        // The quantity and the total still fit a double, but 1e308 less -1e308 is 2e308, above the
        // largest double of about 1.8e308.
        QTest::newRow("1e308 less -1e308") << "1e308"
                                           << "1"
                                           << "-1e308";
        // Already too large as a number, before anything is calculated with it.
        QTest::newRow("a quantity beyond a double") << "5"
                                                    << "1"
                                                    << "1e999";
        // The stock can still be calculated here; 1e308 times 2.5 can't, so the total must be
        // checked as well.
        QTest::newRow("a total beyond a double") << "5"
                                                 << "2.5"
                                                 << "1e308";
    }
    void beyondComputingIsRefused()
    {
        QFETCH(QString, stock);
        QFETCH(QString, price);
        QFETCH(QString, delivered);
        t->db().Execute("update product_table set qty = ?, selling_price = ? where ID = 1", {stock, price});
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Shirt");
        typeInto(w.get(), "txtquantity", delivered);
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{TooLarge});
        QCOMPARE(t->count("incoming_delivery_table"), 3);
        QCOMPARE(t->value("select qty from product_table where ID = 1"), stock);
    }

    void databaseFailureWritesNothing()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboarticle", "Shirt");
        typeInto(w.get(), "txtquantity", "4");
        // Fails after the journal row has been inserted: the insert must be rolled back with it.
        refuseStockUpdates(*t);
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->shown().size(), 1);
        QCOMPARE(messages->shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(t->count("incoming_delivery_table"), 3);
        QCOMPARE(product(1), QStringLiteral("10|on going"));
        // The entries outlive the failure, which lets the second SAVE below succeed without typing
        // them again.
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("4"));
        allowStockUpdates(*t);
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(product(1), QStringLiteral("6|need to order"));
    }

    void articleLookup()
    {
        open();
        click(w.get(), "cmdadd");
        // The quantity comes before the article here, so the total must also be calculated when
        // the article is chosen: 3 times 2.5 is 7.5.
        typeInto(w.get(), "txtquantity", "3");
        chooseEntry(w.get(), "cboarticle", "Shirt");
        QCOMPARE(textOf(w.get(), "txttotalprice"), QStringLiteral("7.5"));
        // An article that matches no product in stock leaves the last match's values.
        typeInto(w.get(), "cboarticle", "Cap");
        QCOMPARE(textOf(w.get(), "txtserialno"), QStringLiteral("C-2")); // the one whose "0.0" is not the text "0"
        typeInto(w.get(), "cboarticle", "Hat");
        QCOMPARE(textOf(w.get(), "txtserialno"), QStringLiteral("C-2"));
        QCOMPARE(textOf(w.get(), "TXTPRODID"), QStringLiteral("3"));
        // Hat matched nothing, so the total uses the price of the last match, the Cap at 3: 2
        // times 3 is 6.
        typeInto(w.get(), "txtquantity", "2");
        QCOMPARE(textOf(w.get(), "txttotalprice"), QStringLiteral("6"));
    }

    void deleteGivesNoStockBack()
    {
        open();
        messages->expect();
        messages->expect();
        deliver("Shirt", "4");
        journal()->clickRow(0); // the new row: without an invoice number it sorts first
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("4"));
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->texts().last(), QStringLiteral("Existing Record has been deleted!"));
        // The stock stays at 6. Deleting the delivery doesn't return the 4 to the product.
        QCOMPARE(product(1), QStringLiteral("6|need to order"));
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
    }

    // A clicked row shows its own serial number and prices, and its year becomes the working year.
    void rowClickShowsTheRowsOwnValues()
    {
        open();
        // This row's serial number and price differ from its product's S-1 and 2.5. The lookup
        // must therefore not have the last word: with its price the total would be 5, not 4.
        journal()->clickRow(1);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtinvoiceno"), QStringLiteral("INV-9"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Shirt"));
        QCOMPARE(textOf(w.get(), "TXTPRODID"), QStringLiteral("1")); // the lookup ran
        QCOMPARE(textOf(w.get(), "txtserialno"), QStringLiteral("OLD-1"));
        QCOMPARE(textOf(w.get(), "txtunitprice"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txttotalprice"), QStringLiteral("4"));
        QCOMPARE(textOf(w.get(), "cbobrandname"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "txtidbrand"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "cbocustomername"), QStringLiteral("Ann's Shop"));
        QCOMPARE(picker()->valueText(), QStringLiteral("3/16/2017"));
    }

    // The mouse press fills the four choices; the click finds. From the keyboard only the click runs.
    void finds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ButtonInput>("input");
        QTest::newRow("invoice, mouse") << "CMDFINDbyinvoiceno" << ButtonInput::LeftClick;
        QTest::newRow("invoice, keyboard") << "CMDFINDbyinvoiceno" << ButtonInput::Keyboard;
        QTest::newRow("date, mouse") << "cmdfindbydate" << ButtonInput::LeftClick;
        QTest::newRow("date, keyboard") << "cmdfindbydate" << ButtonInput::Keyboard;
    }
    void finds()
    {
        QFETCH(QString, button);
        QFETCH(ButtonInput, input);
        open();
        const bool byInvoice = button == "CMDFINDbyinvoiceno";
        // Lower case on purpose: a find by invoice number ignores case, and the field then shows
        // the stored INV-9.
        if (byInvoice)
            typeInto(w.get(), "txtinvoiceno", "inv-9");
        else
            picker()->setValueText("3/16/2017");
        workButton(w.get(), button, input);

        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtinvoiceno"), byInvoice ? QStringLiteral("INV-9") : QString());
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Shirt"));
        QCOMPARE(textOf(w.get(), "txtserialno"), QStringLiteral("OLD-1"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtunitprice"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txttotalprice"), QStringLiteral("4"));
        QCOMPARE(textOf(w.get(), "cbocustomername"), QString()); // neither find sets the customer
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        const bool pressed = input == ButtonInput::LeftClick;
        // The four choices and the brand's ID come from the mouse press, so after a find by
        // keyboard they stay empty.
        QCOMPARE(textOf(w.get(), "cbobrandname"), pressed ? QStringLiteral("Acme") : QString());
        QCOMPARE(textOf(w.get(), "txtidbrand"), pressed ? QStringLiteral("2") : QString());
        QCOMPARE(textOf(w.get(), "cbotype"), pressed ? QStringLiteral("Polo") : QString());
        QCOMPARE(textOf(w.get(), "cbocolor"), pressed ? QStringLiteral("Red") : QString());
        QCOMPARE(textOf(w.get(), "cbofabric"), pressed ? QStringLiteral("Cotton") : QString());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
        // The rows found, of any year.
        QCOMPARE(journalIds(), byInvoice ? QStringLiteral("1") : QStringLiteral("3,1"));
        // For the date, row 3 is listed first but row 1 is shown, so the highlight must follow the
        // ID and not simply be on the first row.
        QCOMPARE(journal()->key(journal()->currentIndex().row()), 1); // the row shown, highlighted

        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        // DELETE removes only the row shown, not the other one that the find by date listed.
        QCOMPARE(t->joined("select ID from incoming_delivery_table order by ID"), QStringLiteral("2,3"));
    }

    // A row found of an earlier year makes it the working year until CANCEL.
    void findTakesTheFoundRowsYear()
    {
        open();
        typeInto(w.get(), "txtinvoiceno", "INV-1");
        workButton(w.get(), "CMDFINDbyinvoiceno", ButtonInput::Keyboard);
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        // The list is filled for the year taken from the deleted row, not for the year the window
        // opened with.
        QCOMPARE(journal()->rowCount(), 0); // the year 2015's rows: none left
        // After the deletion CANCEL is disabled, so ADD is needed to reach it.
        click(w.get(), "cmdadd");
        click(w.get(), "cmdcancel");
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
    }

    // A click on a row that another program deleted since the list was filled changes nothing but the list, which
    // is filled again as it was (the year's rows or a find's), whether the list had read the row before or reads it
    // only when scrolled to; the next delivery still gets the working year.
    void clickOnARowDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("before"); // idle, picked (a row clicked) or found (a find's rows listed)
        QTest::addColumn<int>("added");      // rows of this year added to those of init
        QTest::addColumn<int>("clicked");    // the row deleted, then clicked
        QTest::newRow("idle, a row read before") << "idle" << 0 << 1;
        // The added rows INV-5000 to INV-5149 sort between INV-2 and INV-9, so list row 140 is
        // INV-5139.
        QTest::newRow("idle, a row beyond the first page") << "idle" << 150 << 140;
        QTest::newRow("another row picked") << "picked" << 150 << 140;
        // The find by date lists the IDs 3 and 1, so row 0 is the delivery of 2015. Refilling with
        // the year's rows instead would show up as a different list.
        QTest::newRow("a find's rows") << "found" << 0 << 0;
    }
    void clickOnARowDeletedMeanwhile()
    {
        QFETCH(QString, before);
        QFETCH(int, added);
        QFETCH(int, clicked);
        t->db().transaction([&] {
            for (int i = 0; i < added; ++i)
                t->insert("incoming_delivery_table", JournalColumns,
                          {QStringLiteral("INV-5%1").arg(i, 3, 10, QChar('0')), workingYear(), "5/1/2017", "Bo", "C-1",
                           "1", "", "", "", "", "Cap", "3", "3"});
        });
        open();
        if (before == "picked") {
            journal()->clickRow(0);
        } else if (before == "found") {
            picker()->setValueText("3/16/2017");
            workButton(w.get(), "cmdfindbydate", ButtonInput::LeftClick);
            QCOMPARE(journalIds(), QStringLiteral("3,1")); // of both years, by invoice number
        }
        QStringList listed = listColumn(journal(), 0);
        const QString gone = QString::number(journal()->key(clicked));
        if (added == 0)
            QCOMPARE(journal()->text(clicked, 0), gone); // the list has read the row
        const QStringList shown = shownState();
        // Clears the last notice, so the one compared below must come from the click.
        showStatusNotice(nullptr, QString());

        t->db().Execute("delete from incoming_delivery_table where ID = ?", {gone}); // as another program would
        journal()->clickRow(clicked);

        QCOMPARE(shownState(), shown);
        QCOMPARE(lastStatusNotice(), rowGoneNotice());
        // The expected list is the old one without the deleted ID, in the same order.
        listed.removeOne(gone);
        QCOMPARE(listColumn(journal(), 0), listed);
        QVERIFY(messages->shown().isEmpty());
        if (before == "idle") {
            messages->expect();
            // One box is enough: 10 less 1 is 9, above the level of 7.
            deliver("Shirt", "1");
            // The highest ID belongs to the delivery just saved. Its year shows that the click on
            // the vanished row didn't change the working year.
            QCOMPARE(t->value("select year_today from incoming_delivery_table order by ID desc limit 1"),
                     workingYear());
        }
    }

    void findWithoutResult()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtquantity", "3");
        // No row has this date.
        picker()->setValueText("3/17/2017");
        messages->expect();
        workButton(w.get(), "cmdfindbydate", ButtonInput::LeftClick);
        QCOMPARE(messages->texts(), QStringList{"No Result found!"});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        // Even without a result the find throws away what was typed after ADD.
        QCOMPARE(textOf(w.get(), "txtquantity"), QString());
        QCOMPARE(textOf(w.get(), "cbobrandname"), QString());
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    // A row found, then deleted by another window before DELETE: the window says so and lists what is left.
    void deleteOfAFoundRowGoneMeanwhile()
    {
        open();
        typeInto(w.get(), "txtinvoiceno", "INV-2");
        workButton(w.get(), "CMDFINDbyinvoiceno", ButtonInput::Keyboard);
        // The window still holds the ID 2 from the find, so DELETE asks its question as usual and
        // learns only then that the row is gone.
        t->db().Execute("delete from incoming_delivery_table where ID = 2");
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->texts().last(), RecordGoneMessage);
        QCOMPARE(journalIds(), QStringLiteral("1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    void pressWithoutClickOnlyFillsTheChoices()
    {
        open();
        typeInto(w.get(), "txtinvoiceno", "INV-9");
        // A press of the right button sends no click. The choices are filled from the row with
        // this invoice number, but nothing is found: no ID, no article and no change of buttons.
        workButton(w.get(), "CMDFINDbyinvoiceno", ButtonInput::RightPress);
        QCOMPARE(textOf(w.get(), "cbobrandname"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QString());
        QCOMPARE(textOf(w.get(), "TXTID"), QString());
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    // CANCEL refills the four choices; CLOSE leaves them as loaded.
    void cancelAndCloseRefillDifferently()
    {
        open();
        // Added after Load, so the entry can appear only if the window reads the table again.
        t->insert("brand_name_table", {"brand_name"}, {"Nova"});
        click(w.get(), "cmdadd");
        click(w.get(), "cmdclose");
        QVERIFY(!w->isVisible());
        QCOMPARE(comboEntries(w.get(), "cbobrandname"), (QStringList{"Acme", "Zeta"}));
        // CLOSE only hides the window. It is shown again without Load, so the refill seen below
        // comes from CANCEL.
        w->show();
        click(w.get(), "cmdadd");
        click(w.get(), "cmdcancel");
        QCOMPARE(comboEntries(w.get(), "cbobrandname"), (QStringList{"Acme", "Nova", "Zeta"}));
    }

    void choiceListPlusWithAnEmptyText()
    {
        open();
        messages->expect();
        click(w.get(), "cmdaddchoices");
        QCOMPARE(messages->texts(), QStringList{"You must write a new choice first!"});
        // While idle this box is disabled; the refusal enables it so that the user can write the
        // new type.
        QVERIFY(isEnabled(w.get(), "cbotype"));
        QCOMPARE(t->count("type_table"), 1);

        // The colour box is disabled until ADD, so nothing could be typed into it before.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "cbocolor", "Blue");
        click(w.get(), "Command4");
        QCOMPARE(comboEntries(w.get(), "cbocolor"), (QStringList{"Blue", "Red"}));
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the code moc generates for it must be
// included here, after the class.
INVENTORY_TEST_MAIN(TestCustomerDeliveryJournal)
#include "tst_customerdeliveryjournal.moc"

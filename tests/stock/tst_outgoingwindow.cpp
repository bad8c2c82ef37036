/*
 * Tests the Out-Going window, which records goods issued in a journal and lowers the stock of the
 * product they came from. Each test gets a new database with known rows, opens the window, works
 * it by control name, and compares fields, lists, messages and tables. Much of it turns on the
 * stock row: choosing a category lists its products by date and makes the last one the row SAVE
 * lowers. That choice holds only until CANCEL, SAVE or CLOSE, or until another category is typed.
 * Other tests change the database behind the open window, as a second program would.
 */
#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/entrylistmodel.h"
#include "platform/fill.h"
#include "platform/listview.h"
#include "platform/pagedrowsmodel.h"
#include "platform/statusnotice.h"
#include "refusedstockupdates.h"
#include "stock/outgoingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <algorithm>
#include <memory>
#include <optional>

using Icon = MessageBox::Icon;

namespace {
// Turns the enabled state of the named controls into a string with one letter each, in the order
// given, so that a test can state a whole set of states at once.
QString flags(QObject* w, const QStringList& names)
{
    QString out;
    for (const QString& n : names)
        out += isEnabled(w, n) ? 'T' : 'F';
    return out;
}
// ADD DELETE SAVE CANCEL, and the fields in SetFieldStates order.
const QStringList Buttons = {"cmdadd", "cmddelete", "cmdsave", "CMDCANCEL"};
// The state strings depend on this order. Adding or moving a name changes the meaning of
// IdleFields and of the "TTTTTTT" in stateTable_data().
const QStringList Fields = {"dtdate",  "cbosuppliername", "txtdrnumber", "txtquantity",
                            "txtunit", "txtCategory",     "cbocheckedby"};
// Idle means only ADD is on. Of the fields, the first and third letters are T: the date and the DR
// number stay enabled even while nothing is being entered.
const QString Idle = "TFFF", IdleFields = "TFTFFFF";

// Values given to insert() with these columns must keep this order. DatenTime is text and decides
// which product of a category was received last.
const QStringList StockColumns = {"supplier_name", "Category", "qty", "DatenTime", "code", "Name"};
const QStringList JournalColumns = {"year_today", "dated_on", "supplier_name", "Category",
                                    "Product",    "qty",      "checked_by"};
// SAVE refuses with one of these two texts. The first is for no valid choice of a category, the
// second for a choice whose product has since been deleted or moved to another category. They are
// compared whole with what the window shows.
const QString NoStockRow = "Choose the item's category from Categories first, so the stock to lower is known.";
const QString ProductGone = "The product was deleted or changed by another program. Nothing was saved.";
} // namespace

class TestOutGoingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Members are destroyed in reverse order of declaration, so even without cleanup() the window
    // would go before the recorder and the database it uses.
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<OutGoingWindow> w;

    // Opens the window in the order the tests rely on: Load() fills it, then show() makes it
    // visible. It runs no event loop itself, so work the window puts off until after painting is
    // still waiting when it returns.
    void open()
    {
        w = std::make_unique<OutGoingWindow>();
        w->resize(1200, 750);
        w->Load();
        w->show();
    }
    ListView* journal() { return control<ListView>(w.get(), "ListView1"); }
    // Lists products. Without a chosen category it shows all of them from the highest ID down,
    // with one it shows that category's rows by date.
    ListView* stock() { return control<ListView>(w.get(), "ListView2"); }
    QString qtyOf(int id) { return t->value("select qty from product_table where ID = ?", {id}); }
    QString statusOf(int id) { return t->value("select status from product_table where ID = ?", {id}); }
    // Joins one column of the stock list from top to bottom. Column 0 is the date text, 7 the
    // quantity and 11 the product ID.
    QString stockColumn(int column) { return listColumn(stock(), column).join(','); }
    // What a list click may change: the picked ID, the working year, the fields and the buttons.
    QStringList shownState()
    {
        // txtCategoryid is left out on purpose: refilling a category's list may give it a new
        // stock row, so clickOnARowDeletedMeanwhile() checks it on its own.
        QStringList state{control<DatePicker>(w.get(), "dtdate")->valueText(), flags(w.get(), Buttons),
                          flags(w.get(), Fields)};
        for (const char* name :
             {"TXTID", "lblyear", "cbosuppliername", "txtCategory", "cmbProduct", "txtquantity", "cbocheckedby"})
            state << textOf(w.get(), name);
        return state;
    }

    // ADD, choose the category, type the quantity, SAVE; the two confirmations are expected.
    void issue(const QString& category, const QString& quantity)
    {
        // Needs an idle window, where ADD is on, and a category with a product whose quantity can
        // be computed with. Otherwise SAVE refuses with a single message and the second
        // expectation is left waiting for cleanup() to find.
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", category);
        typeInto(w.get(), "txtquantity", quantity);
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
    }

private slots:
    void init()
    {
        // The database comes before everything else, since open() loads from it. The window is not
        // made here, so a test can still change the rows before loading.
        t = std::make_unique<TestDatabase>();
        // IDs 1-4; of the Bolts rows, ID 3 is the last by DatenTime, neither the lowest nor the highest ID.
        t->insert("product_table", StockColumns, {"Zenith", "Nuts", "100", "1/5/2024", "N1", "Nut"});
        // The three Bolts rows carry dates in the order ID 4, ID 2, ID 3. SAVE should therefore
        // lower ID 3, with 7 in stock, and a choice by lowest or highest ID would show up as a
        // change to another row.
        t->insert("product_table", StockColumns, {"Acme", "Bolts", "10", "3/2/2024", "B2", "Bolt M6"});
        t->insert("product_table", StockColumns, {"Bolt Co", "Bolts", "7", "3/3/2024", "B3", "Bolt M8"});
        t->insert("product_table", StockColumns, {"Acme", "Bolts", "20", "3/1/2024", "B1", "Bolt M4"});
        // Bob is written before Ann, and Widget before Gadget, so that the sorted boxes differ
        // from the order of the rows. Widget has ID 1 and Gadget ID 2.
        t->insert("employees_table", {"employees_name"}, {"Bob"});
        t->insert("employees_table", {"employees_name"}, {"Ann"});
        t->insert("Customer_Product", {"Product_Name"}, {"Widget"});
        t->insert("Customer_Product", {"Product_Name"}, {"Gadget"});
        t->insert(
            "OutGoing_Delivery", JournalColumns,
            {"2015", dateText(QDateTime(QDate(2015, 5, 4), QTime(10, 30))), "Acme", "Bolts", "Gadget", "2", "Bob"});
        // The date text cannot be read as a date. It must still be listed as it stands, and a
        // click on the row must leave the date picker alone.
        t->insert("OutGoing_Delivery", JournalColumns, {"2016", "not a date", "Zenith", "Nuts", "Widget", "5", "Ann"});
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The window is destroyed first, while the database and the recorder it may still reach
        // exist. Only then are the expectations checked, so a message raised during its
        // destruction would count too.
        w.reset();
        QVERIFY(messages->allAnswered());
        messages.reset();
        t.reset();
    }

    void openingListsEverythingAndOnlyAddIsOn()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Out-Going"));
        // The journal lists the highest ID first, so row 0 is ID 2 and row 1 is ID 1. The clicks
        // in later tests rely on this.
        QCOMPARE(listRows(journal()), (QStringList{"2|2016|not a date|Zenith|Nuts|Widget|5|Ann",
                                                   "1|2015|5/4/2015 10:30:00 AM|Acme|Bolts|Gadget|2|Bob"}));
        QCOMPARE(stockColumn(11), QStringLiteral("4,3,2,1"));
        QCOMPARE(listRows(stock()).last(), QStringLiteral("1/5/2024|N1|Nut||Zenith|Nuts||100||||1"));
        // The boxes hold one entry for each product row, sorted by text and with repeats kept: two
        // products from Acme give two entries.
        QCOMPARE(comboEntries(w.get(), "cbosuppliername"), (QStringList{"Acme", "Acme", "Bolt Co", "Zenith"}));
        QCOMPARE(comboEntries(w.get(), "txtCategory"), (QStringList{"Bolts", "Bolts", "Bolts", "Nuts"}));
        QCOMPARE(comboEntries(w.get(), "cbocheckedby"), (QStringList{"Ann", "Bob"}));
        QCOMPARE(comboEntries(w.get(), "cmbProduct"), (QStringList{"Gadget", "Widget"}));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        // These four stay on in idle, and stateTable() finds them on after every sequence of
        // commands it runs.
        for (const char* on : {"CMDCLOSE", "cmbProduct", "cmdCustProdAdd", "cmdCustProdRemove"})
            QVERIFY(isEnabled(w.get(), on));
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        QCOMPARE(control<DatePicker>(w.get(), "dtdate")->date(), QDate::currentDate());
        // The full fill leaves the lowest ID in the hidden fields; the critical level stays empty.
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtCategoryqty"), QStringLiteral("100"));
        QCOMPARE(textOf(w.get(), "txtcriticallevel"), QString());
        for (const char* hidden : {"TXTID", "lblyear", "txtCategoryid", "txtCategoryqty", "txtidCustProduct",
                                   "txtcriticallevel", "lblongoing", "lblneedtopurchase", "txtdrnumber", "txtunit",
                                   "cboarticle", "txtcostprice", "txttotalamount"})
            QVERIFY2(!control<QWidget>(w.get(), hidden)->isVisible(), hidden);
        QCOMPARE(textOf(w.get(), "lblongoing"), QStringLiteral("on going"));
        QCOMPARE(textOf(w.get(), "lblneedtopurchase"), QStringLiteral("need to order"));
    }

    // The boxes over the stock rows fill once the window has been painted, with the entries a fill at load gives;
    // a window closed before that takes its waiting fills with it.
    void stockBoxesFillAfterThePaint()
    {
        // True only while the box uses an EntryListModel that still has its fill ahead of it. A
        // box with another model gives false, so the first checks below would fail if the model
        // were replaced.
        const auto waiting = [&](const char* name) {
            auto* model = qobject_cast<EntryListModel*>(control<QComboBox>(w.get(), name)->model());
            return model && model->pending();
        };
        open();
        // The window is destroyed before any event is handled. The wait that follows then runs the
        // event loop, where a fill that outlived its window would reach for deleted objects.
        w.reset();
        QTest::qWait(20);

        open();
        // Must be asked right after open(), before events are handled, or the fills could already
        // be done. QTRY_VERIFY below does run the event loop and so lets them finish.
        QVERIFY(waiting("cbosuppliername"));
        QVERIFY(waiting("txtCategory"));
        QTRY_VERIFY(!waiting("cbosuppliername") && !waiting("txtCategory"));
        QCOMPARE(comboEntries(w.get(), "cbosuppliername"), (QStringList{"Acme", "Acme", "Bolt Co", "Zenith"}));
        QCOMPARE(comboEntries(w.get(), "txtCategory"), (QStringList{"Bolts", "Bolts", "Bolts", "Nuts"}));
        // Filling the box must not select its first entry, which would look like a category nobody
        // chose.
        QCOMPARE(textOf(w.get(), "txtCategory"), QString());
    }

    // A stock list longer than its first screen: the hidden fields take its last row, the lowest ID, before the rest
    // of its keys are read.
    void longStockListGivesItsLastRowAtOnce()
    {
        // Writes more rows than the first reading step covers, all in a single transaction instead
        // of one for each insert.
        t->db().transaction([&] {
            for (int i = 0; i < PagedRowsModel::FirstStepRows + 40; ++i)
                t->insert("product_table", StockColumns, {"Acme", "Washers", QString::number(i), "4/1/2024", "W", "W"});
        });
        // With ID 1 gone the lowest ID is 2, the Bolts row with 10 in stock. The hidden fields
        // must show it although it lies at the far end of the list.
        t->db().Execute("delete from product_table where ID = 1");
        open();
        // Asked before events are handled, while the keys are still being read. Without this check
        // the test could pass on a list that had been read to its end.
        QVERIFY(stock()->readingKeys());
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtCategoryqty"), QStringLiteral("10"));
        // The count is the 40 rows beyond the first step plus the four of init() less the deleted
        // one, which makes 43 more than FirstStepRows.
        QCOMPARE(stock()->rowCount(), PagedRowsModel::FirstStepRows + 43);
        QCOMPARE(stock()->key(stock()->rowCount() - 1), qint64(2));
    }

    void loadWithoutDatabaseStillOpens()
    {
        // On the server the database is missing when no inventory.server names it.
        QVERIFY(QFile::remove(t->onServer() ? t->directory() + "/inventory.server" : t->path()));
        open(); // no message: the load skips what fails
        QCOMPARE(journal()->rowCount(), 0);
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    // Command sequences and the button and field states they leave.
    void stateTable_data()
    {
        // Each step is a short word that stateTable() turns into clicks, and the steps run in
        // order on one window. The two strings are the states after the last step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        // During entry SAVE and CANCEL are on, ADD and DELETE off, and all seven fields can be
        // edited.
        QTest::newRow("ADD") << QStringList{"add"} << "FFTT"
                             << "TTTTTTT";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << Idle << IdleFields;
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << Idle << IdleFields;
        QTest::newRow("ADD CLOSE") << QStringList{"add", "close"} << Idle << IdleFields;
        QTest::newRow("click") << QStringList{"click"} << "FTFT" << IdleFields;
        // Clicking a journal row in the middle of an entry ends the entry: SAVE goes off and
        // DELETE comes on, just as for a click in idle.
        QTest::newRow("ADD click") << QStringList{"add", "click"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE No") << QStringList{"click", "delno"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delyes"} << Idle << IdleFields;
        QTest::newRow("click CANCEL") << QStringList{"click", "cancel"} << Idle << IdleFields;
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
                // SAVE needs a chosen category, or it would refuse and stay in entry. The quantity
                // is left empty, which counts as zero and is accepted.
                chooseEntry(w.get(), "txtCategory", "Bolts");
                messages->expect();
                messages->expect();
                click(w.get(), "cmdsave");
            } else if (step == "cancel")
                click(w.get(), "CMDCANCEL");
            else if (step == "close")
                click(w.get(), "CMDCLOSE");
            else if (step == "click")
                journal()->clickRow(0);
            else if (step == "delyes" || step == "delno") {
                // The question is answered as the step says. Only Yes leads to a second message,
                // so a further one is expected only then.
                messages->expect(step == "delyes" ? MessageBox::Answer::Yes : MessageBox::Answer::No);
                if (step == "delyes")
                    messages->expect();
                click(w.get(), "cmddelete");
            }
        }
        QCOMPARE(flags(w.get(), Buttons), buttons);
        QCOMPARE(flags(w.get(), Fields), fields);
        for (const char* on : {"CMDCLOSE", "cmbProduct", "cmdCustProdAdd", "cmdCustProdRemove"})
            QVERIFY(isEnabled(w.get(), on));
    }

    void roadOfOneIssue()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        // The category's rows by DatenTime; the last becomes the stock row.
        QCOMPARE(stockColumn(11), QStringLiteral("4,2,3"));
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtCategoryqty"), QStringLiteral("7"));
        typeInto(w.get(), "txtquantity", "3");
        chooseEntry(w.get(), "cbosuppliername", "Bolt Co");
        chooseEntry(w.get(), "cmbProduct", "Widget");
        chooseEntry(w.get(), "cbocheckedby", "Ann");
        // Read before SAVE as the picker's own text, because the journal must store exactly that
        // text.
        const QString dated = control<DatePicker>(w.get(), "dtdate")->valueText();
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");

        QCOMPARE(messages->texts(), (QStringList{"New Record has been saved", "Product Quantity has been updated"}));
        for (const MessageBox::Shown& shown : messages->shown()) {
            QCOMPARE(shown.title, QStringLiteral("Confirmation"));
            QCOMPARE(shown.icon, Icon::Information);
        }
        // The new journal row gets ID 3 after the two of init(). It takes the working year from
        // the label and the texts from the fields.
        QCOMPARE(t->rows("select year_today, dated_on, supplier_name, Category, Product, qty, checked_by "
                         "from OutGoing_Delivery where ID = 3"),
                 (QList<QStringList>{{workingYear(), dated, "Bolt Co", "Bolts", "Widget", "3", "Ann"}}));
        QCOMPARE(t->count("OutGoing_Delivery"), 3);
        // 7 less 3 leaves 4. With no critical level in the hidden box, 4 counts as enough and the
        // status becomes "on going".
        QCOMPARE(qtyOf(3), QStringLiteral("4"));
        QCOMPARE(statusOf(3), QStringLiteral("on going"));
        // Only the product that was lowered gets a status. The other rows, two of them Bolts as
        // well, keep NULL.
        for (int id : {1, 2, 4})
            QCOMPARE(statusOf(id), QStringLiteral("<NULL>"));
        QCOMPARE(qtyOf(2), QStringLiteral("10"));

        QCOMPARE(listRows(journal()).first(),
                 QStringLiteral("3|%1|%2|Bolt Co|Bolts|Widget|3|Ann").arg(workingYear(), dated));
        // After SAVE the full list is back, highest ID first, and shows the lowered 4 next to ID
        // 3.
        QCOMPARE(stockColumn(11), QStringLiteral("4,3,2,1"));
        QCOMPARE(stockColumn(7), QStringLiteral("20,4,10,100"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        for (const char* empty : {"cbosuppliername", "txtquantity", "cbocheckedby"})
            QCOMPARE(textOf(w.get(), empty), QString());
        QCOMPARE(control<DatePicker>(w.get(), "dtdate")->valueText(), dated);
        // The product and the category text stay after SAVE, while the hidden ID falls back to 1,
        // the last row of the full list. The "Bolts" still shown is therefore no longer a choice,
        // and the next issue needs a new one.
        QCOMPARE(textOf(w.get(), "cmbProduct"), QStringLiteral("Widget"));
        QCOMPARE(textOf(w.get(), "txtCategory"), QStringLiteral("Bolts"));
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("1"));
        QCOMPARE(w->focusWidget(), control<QWidget>(w.get(), "cmdadd")); // ready for the next issue
    }

    // Receipts on the 9th, 10th and 11th: their date texts sort "1/10", "1/11", "1/9", but the issue comes off the
    // stock received last.
    void issueComesOffTheLatestReceipt()
    {
        // Written in the order 11th, 9th, 10th, so these rows get the IDs 5, 6 and 7. The latest
        // receipt has the lowest ID, and neither ID order nor text order would put it last.
        const QList<QDate> days = {QDate(2026, 1, 11), QDate(2026, 1, 9), QDate(2026, 1, 10)};
        for (const QDate& day : days)
            t->insert("product_table", StockColumns,
                      {"Acme", "Hinges", "5", dateText(QDateTime(day, QTime(9, 0))), "H", "Hinge"});
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Hinges");
        QCOMPARE(stockColumn(0), QStringLiteral("1/9/2026 9:00:00 AM,1/10/2026 9:00:00 AM,1/11/2026 9:00:00 AM"));
        // Sorted as text, "1/9" would come last and make ID 6 the stock row. By date it is the
        // 11th, which is ID 5.
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("5"));
        typeInto(w.get(), "txtquantity", "2");
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        // In ID order, the row of the 11th goes from 5 to 3 and the other two keep their 5.
        QCOMPARE(t->joined("select qty from product_table where ID >= 5 order by ID"), QStringLiteral("3,5,5"));
    }

    // The category's rows in the order of their dates as datekey() reads them under the setting in force (no date
    // first, ties by ID), whether a row's key was stored by the program, is missing (another program wrote the row),
    // went stale with its text, or was stored under a regional setting changed since.
    void categoryChoiceListsByDateWithOrWithoutStoredKeys_data()
    {
        // The first locale is in force while keys are stored, the second while the window lists
        // the rows.
        QTest::addColumn<QLocale>("keyedUnder");
        QTest::addColumn<QLocale>("listedUnder");
        QTest::addColumn<QStringList>("texts"); // of the Hinges rows, IDs 5, 6, ...
        const QLocale us(QLocale::English, QLocale::UnitedStates), germany(QLocale::German, QLocale::Germany);
        // Mixes readable dates with an empty text and one that is no date. Two texts occur twice,
        // so that ties have to be settled by ID.
        const QStringList usTexts = {
            "1/10/2026", "1/9/2026 3:00:00 PM",   "not a date",         "1/11/2026", "", "1/9/2026", "12/31/2025",
            "1/9/2026",  "1/10/2026 12:00:01 AM", "1/9/2026 3:00:00 PM"};
        const QStringList germanTexts = {"10.01.2026", "09.01.2026",          "1/9/2026",   "11.01.2026 08:00:00",
                                         "09.01.2026", "31.12.2025 23:59:59", "kein Datum", "10.01.2026"};
        QTest::newRow("United States") << us << us << usTexts;
        QTest::newRow("Germany") << germany << germany << germanTexts;
        // The texts of both countries are joined, so that under either setting the list has to
        // order texts written for the other one too.
        QTest::newRow("keys stored in the United States, listed in Germany") << us << germany << usTexts + germanTexts;
        QTest::newRow("keys stored in Germany, listed in the United States") << germany << us << usTexts + germanTexts;
    }
    void categoryChoiceListsByDateWithOrWithoutStoredKeys()
    {
        QFETCH(QLocale, keyedUnder);
        QFETCH(QLocale, listedUnder);
        QFETCH(QStringList, texts);
        const QLocale saved;
        // The default locale belongs to the whole process. The guard puts it back even when a
        // failed check returns from the test early, so later tests do not run under the wrong
        // setting.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        // Holds each Hinges row's ID and current date text, in ID order. A null string stands for
        // a row without a date, as opposed to one with an empty text.
        std::vector<std::pair<qint64, QString>> rows;
        for (const QString& text : texts)
            rows.emplace_back(t->insert("product_table", StockColumns, {"Acme", "Hinges", "5", text, "H", "Hinge"}),
                              text);
        t->insert("product_table", {"Category"}, {"Hinges"}); // no date at all
        // The insert before it gave the next ID in sequence, so the ID is taken as one above the
        // last.
        rows.emplace_back(rows.back().first + 1, QString());

        // The program's saves store the keys of the first rows; another program then writes more rows and changes
        // the text of one keyed row.
        QLocale::setDefault(keyedUnder);
        // The row in the middle of the list. With the ten United States texts and the row without
        // a date there are eleven rows, so index 5 is taken, which is ID 10.
        const qint64 keyedUpTo = rows[rows.size() / 2].first;
        t->db().transaction([&] { storeDateKeys(t->db(), "ID <= ?", {keyedUpTo}); });
        // The condition also covers the four rows of init(), and IDs run from 1 without a gap, so
        // the number of keys equals the highest ID keyed. Rows whose text is no date are counted
        // as well.
        QCOMPARE(t->value("select count(*) from product_datekey"), QString::number(keyedUpTo));
        // Changes the text of ID 5 but not its stored key, which now belongs to the old text.
        // Sorting by that key would put the row in the wrong place.
        t->db().Execute("update product_table set DatenTime = ? where ID = 5", {texts.last()});
        rows[0].second = texts.last();

        QLocale::setDefault(listedUnder);
        // Some rows are read from their keys, some parsed: the list must not tell them apart.
        const qint64 unkeyed = rowsWithoutDateKey(t->db());
        QVERIFY(unkeyed > 1);
        // With the same setting throughout, some Hinges rows must still have a usable key, or the
        // test would exercise parsing alone. After a change of setting the stored keys may all be
        // unusable, so nothing is asked then.
        QVERIFY(keyedUnder != listedUnder || unkeyed < qint64(rows.size()) - 1);
        // Works out the expected order from the texts alone, without the stored keys. An empty
        // optional compares less than any value, which puts rows without a date first, and the
        // stable sort keeps equal dates in ID order because the rows were added that way.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            const std::optional<qint64> x = a.second.isNull() ? std::nullopt : dateKey(a.second);
            const std::optional<qint64> y = b.second.isNull() ? std::nullopt : dateKey(b.second);
            return x < y;
        });
        QStringList expected;
        for (const auto& row : rows)
            expected << QString::number(row.first);
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Hinges");
        QCOMPARE(listColumn(stock(), 11), expected);
        // Whichever row comes last becomes the stock row, so a wrong order would also lower the
        // wrong product.
        QCOMPARE(textOf(w.get(), "txtCategoryid"), expected.last());
    }

    // Only choosing an entry (the pop-up, the arrow keys) chooses; a typed category, even one equal to an entry,
    // reloads nothing, and SAVE refuses while the category shown is not the stock row's.
    void onlyChoosingAnEntryChooses_data()
    {
        // Names the way the category gets into the box. stateless helpers such as typeInto() stand
        // for typing, chooseEntry() for picking from the list.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stockIds"); // the stock list afterwards, by ID
        QTest::addColumn<bool>("saved");
        QTest::newRow("chosen from the pop-up") << "popup"
                                                << "4,2,3" << true;
        QTest::newRow("chosen with the arrow key") << "arrow"
                                                   << "4,2,3" << true;
        QTest::newRow("typed equal to an entry, Enter") << "enter"
                                                        << "4,3,2,1" << false;
        QTest::newRow("typed equal to an entry, box left") << "leave"
                                                           << "4,3,2,1" << false;
        // The list keeps the category chosen earlier, but the box now shows another text. SAVE has
        // to refuse rather than lower a product that no longer matches what is shown.
        QTest::newRow("typed after a choice") << "typed after"
                                              << "4,2,3" << false;
        QTest::newRow("another entry typed after a choice, Enter") << "entry after"
                                                                   << "4,2,3" << false;
    }
    void onlyChoosingAnEntryChooses()
    {
        QFETCH(QString, how);
        QFETCH(QString, stockIds);
        QFETCH(bool, saved);
        open();
        // Keyboard input and the loss of focus need an active window. Without the wait, the arrow,
        // Enter and leaving cases could act on a box without focus.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        click(w.get(), "cmdadd");
        auto* box = control<QComboBox>(w.get(), "txtCategory");
        box->setFocus();
        if (how == "popup" || how == "typed after" || how == "entry after") {
            chooseEntry(w.get(), "txtCategory", "Bolts");
        } else if (how == "arrow") {
            // Setting the index from code does not count as a choice, so the key press after it is
            // what makes the choice. "Bolts" appears three times, so moving down one entry keeps
            // the same category.
            box->setCurrentIndex(0);            // "Bolts", not chosen yet
            QTest::keyClick(box, Qt::Key_Down); // the second "Bolts": chosen
        } else {
            typeInto(w.get(), "txtCategory", "Bolts");
        }
        // "Nutz" equals no entry, while "Nuts" below equals one. Neither may replace the earlier
        // choice by being typed, not even with Enter.
        if (how == "typed after")
            typeInto(w.get(), "txtCategory", "Nutz");
        if (how == "entry after")
            typeInto(w.get(), "txtCategory", "Nuts");
        if (how == "enter" || how == "entry after")
            QTest::keyClick(box, Qt::Key_Return);
        if (how == "leave")
            control<QWidget>(w.get(), "txtquantity")->setFocus();
        QCOMPARE(stockColumn(11), stockIds);

        typeInto(w.get(), "txtquantity", "1");
        // Counted before SAVE, so the check below can ask for one row more or none.
        const int journalRows = t->count("OutGoing_Delivery");
        // A successful SAVE shows two messages, a refused one only its reason.
        messages->expect();
        if (saved)
            messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts().first(), saved ? QStringLiteral("New Record has been saved") : NoStockRow);
        QCOMPARE(t->count("OutGoing_Delivery"), journalRows + (saved ? 1 : 0));
        // Issuing 1 from 7 leaves 6. After a refusal the 7 must be untouched.
        QCOMPARE(qtyOf(3), saved ? QStringLiteral("6") : QStringLiteral("7"));
    }

    // A quantity, a stock or a result beyond computing is refused; nothing is written.
    void quantitiesBeyondComputingAreRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // 1e999 is larger than a double can hold, so it has no finite value to subtract.
        QTest::newRow("typed too large") << "7"
                                         << "1e999";
        QTest::newRow("typed too small") << "7"
                                         << "-1e999";
        QTest::newRow("stock too large") << "1e999"
                                         << "1";
        // Each number fits a double on its own, but -1.5e308 less 1.5e308 is -3e308, beyond the
        // limit of about 1.8e308. Checking only the inputs would miss this case.
        QTest::newRow("result too large") << "-1.5e308"
                                          << "1.5e308";
    }
    void quantitiesBeyondComputingAreRefused()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        t->db().Execute("update product_table set qty = ? where ID = 3", {stored});
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        typeInto(w.get(), "txtquantity", typed);
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{"The quantity is too large to calculate with, so nothing was saved."});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        QCOMPARE(t->count("OutGoing_Delivery"), 2);
        QCOMPARE(qtyOf(3), stored);
        // The entry stays open with the typed text in place, so the quantity can be corrected and
        // saved again.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
        QCOMPARE(textOf(w.get(), "txtquantity"), typed);
    }

    // The stock row starts at 'stored'; 'typed' is issued; the critical level is what the hidden box holds.
    void quantityCases_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("critical");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("status");
        // An empty critical level counts as zero, and the status changes only when the rest is
        // below the level. 7 less 7 is 0, which is not below 0.
        QTest::newRow("equal") << "7"
                               << "7"
                               << ""
                               << "0"
                               << "on going";
        QTest::newRow("larger") << "7"
                                << "10"
                                << ""
                                << "-3"
                                << "need to order";
        // "abc" counts as zero, so the amount stays the same. It is still written back as a
        // number, which turns "5.0" into "5".
        QTest::newRow("letters") << "5.0"
                                 << "abc"
                                 << ""
                                 << "5"
                                 << "on going";
        QTest::newRow("empty") << "5"
                               << ""
                               << ""
                               << "5"
                               << "on going";
        // The number at the start of the text is used and the rest ignored: 7 less 2 is 5.
        QTest::newRow("number then word") << "7"
                                          << "2 boxes"
                                          << ""
                                          << "5"
                                          << "on going";
        QTest::newRow("decimal") << "2.5"
                                 << "1"
                                 << ""
                                 << "1.5"
                                 << "on going";
        // In binary, 5.1 less 2 comes out slightly under 3.1. The stored text must be the short
        // "3.1" and not the long row of nines.
        QTest::newRow("binary noise hidden") << "5.1"
                                             << "2"
                                             << ""
                                             << "3.1"
                                             << "on going";
        // Above 2 to the power 53, about 9 times 10 to the 15, doubles hold only even whole
        // numbers. The stock is read as 12345678901234568, and taking 1 away rounds back to the
        // same number. All its digits must be written, without an exponent or rounding to fifteen.
        QTest::newRow("more than fifteen digits kept") << "12345678901234567"
                                                       << "1"
                                                       << ""
                                                       << "12345678901234568"
                                                       << "on going";
        // A stock that is no number counts as zero, so issuing 2 leaves -2.
        QTest::newRow("stock of letters") << "many"
                                          << "2"
                                          << ""
                                          << "-2"
                                          << "need to order";
        // 7 less 3 is 4, equal to the level and so still enough. The next case raises the level to
        // 4.5, and the same 4 is below it.
        QTest::newRow("at the critical level") << "7"
                                               << "3"
                                               << "4"
                                               << "4"
                                               << "on going";
        QTest::newRow("below the critical level") << "7"
                                                  << "3"
                                                  << "4.5"
                                                  << "4"
                                                  << "need to order";
    }
    void quantityCases()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, critical);
        QFETCH(QString, qty);
        QFETCH(QString, status);
        t->db().Execute("update product_table set qty = ? where ID = 3", {stored});
        open();
        // Set after open(), because loading leaves this box empty, and before issue(), whose SAVE
        // reads it.
        control<QLineEdit>(w.get(), "txtcriticallevel")->setText(critical);
        issue("Bolts", typed);
        QCOMPARE(qtyOf(3), qty);
        QCOMPARE(statusOf(3), status);
        // The journal keeps the quantity as typed, such as "2 boxes" or "abc". Only the product's
        // quantity is turned into a number.
        QCOMPARE(t->value("select qty from OutGoing_Delivery where ID = 3"), typed);
    }

    void saveLowersTheCurrentStockNotTheListedOne()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        QCOMPARE(textOf(w.get(), "txtCategoryqty"), QStringLiteral("7"));
        t->db().Execute("update product_table set qty = '50' where ID = 3"); // another window's receipt
        typeInto(w.get(), "txtquantity", "3");
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        // SAVE reads the quantity again when it writes: 50 less 3 is 47. Using the listed 7 would
        // give 4 and lose the other window's receipt.
        QCOMPARE(qtyOf(3), QStringLiteral("47"));
    }

    // SAVE without a stock row of the shown category writes nothing and asks for a category, or, when another
    // program deleted or moved the stock row since the choice, says so.
    void saveWithoutStockRowWritesNothing_data()
    {
        // Each word picks a way to arrive at SAVE without a usable stock row. "load" has no branch
        // of its own in the test: it goes from ADD straight to the quantity.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing chosen since load") << "load" << NoStockRow;
        QTest::newRow("category typed, not chosen") << "type" << NoStockRow;
        QTest::newRow("chosen category has no rows") << "norows" << NoStockRow;
        QTest::newRow("empty stock table") << "empty" << NoStockRow;
        QTest::newRow("stock row deleted since the choice") << "deleted" << ProductGone;
        QTest::newRow("stock row moved to another category since") << "moved" << ProductGone;
        QTest::newRow("category typed over the choice") << "retyped" << NoStockRow;
        QTest::newRow("chosen before CANCEL") << "cancel" << NoStockRow;
        QTest::newRow("chosen before the last SAVE") << "saved" << NoStockRow;
    }
    void saveWithoutStockRowWritesNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        // Deleted before the window opens, so the category box has no entries either. That is why
        // this case types the category further down.
        if (how == "empty")
            t->db().Execute("delete from product_table");
        open();
        if (how == "cancel") {
            click(w.get(), "cmdadd");
            chooseEntry(w.get(), "txtCategory", "Bolts");
            click(w.get(), "CMDCANCEL");
        } else if (how == "saved") {
            issue("Bolts", "1");
            // Drops the two confirmations of the first issue, so that the count of one message
            // below covers the refusal alone.
            messages->clear();
        }
        click(w.get(), "cmdadd");
        if (how == "type" || how == "empty")
            typeInto(w.get(), "txtCategory", "Bolts");
        else if (how == "norows") {
            finishEntryFills(w.get()); // the window loaded in full, its boxes too, before the other program's delete
            t->db().Execute("delete from product_table where Category = 'Nuts'");
            // The entry is still in the box although its rows are gone. Choosing it gives an empty
            // list and therefore no stock row.
            chooseEntry(w.get(), "txtCategory", "Nuts");
            QCOMPARE(stock()->rowCount(), 0);
        } else if (how == "deleted" || how == "moved") {
            chooseEntry(w.get(), "txtCategory", "Bolts");
            // The row vanishes or changes category after it became the stock row. The window still
            // shows it as chosen, so only a look at the database during SAVE can find out.
            t->db().Execute(how == "deleted" ? "delete from product_table where ID = 3"
                                             : "update product_table set Category = 'Nuts' where ID = 3");
        } else if (how == "retyped") {
            chooseEntry(w.get(), "txtCategory", "Bolts");
            typeInto(w.get(), "txtCategory", "Nuts");
        }
        typeInto(w.get(), "txtquantity", "3");
        chooseEntry(w.get(), "cbocheckedby", "Bob");
        // Taken just before SAVE, since some cases have already issued, deleted or moved rows by
        // now.
        const QString before = t->joined("select qty from product_table order by ID");
        const int journalRows = t->count("OutGoing_Delivery");
        messages->expect();
        click(w.get(), "cmdsave");

        QCOMPARE(messages->shown().size(), 1);
        QCOMPARE(messages->shown()[0].text, message);
        QCOMPARE(messages->shown()[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        QCOMPARE(t->count("OutGoing_Delivery"), journalRows);
        QCOMPARE(t->joined("select qty from product_table order by ID"), before);
        // The refusal leaves the entry open with quantity and checker kept, so only the category
        // has to be chosen again.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Bob"));
    }

    void databaseFailureWritesNothing_data()
    {
        // Says whether the failure comes from refuseStockUpdates() or from the SQL in the next
        // column. mendIt undoes breakIt.
        QTest::addColumn<bool>("byTrigger");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("mendIt");
        QTest::newRow("stock table renamed") << false << "ALTER TABLE product_table RENAME TO product_gone"
                                             << "ALTER TABLE product_gone RENAME TO product_table";
        // Fails after the journal row has been inserted: the insert must be rolled back with it.
        QTest::newRow("stock update refused") << true << QString() << QString();
    }
    void databaseFailureWritesNothing()
    {
        QFETCH(bool, byTrigger);
        QFETCH(QString, breakIt);
        QFETCH(QString, mendIt);
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        typeInto(w.get(), "txtquantity", "3");
        chooseEntry(w.get(), "cbosuppliername", "Acme");
        // Broken only after the category was chosen, so that the window has a valid stock row and
        // the failure falls within SAVE.
        if (byTrigger)
            refuseStockUpdates(*t);
        else
            t->db().Execute(breakIt);
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->shown().size(), 1);
        QCOMPARE(messages->shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(messages->shown()[0].icon, Icon::Critical);
        // Mended before the checks, because qtyOf() reads the product table under its usual name.
        if (byTrigger)
            allowStockUpdates(*t);
        else
            t->db().Execute(mendIt);
        // Still the two rows of init(). A journal row without the matching change to the stock
        // would be an issue that was recorded but not taken off.
        QCOMPARE(t->count("OutGoing_Delivery"), 2);
        QCOMPARE(qtyOf(3), QStringLiteral("7"));
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFTT"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "txtCategoryqty"), QStringLiteral("7"));

        // Nothing was left half-done: the same SAVE now goes through.
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->count("OutGoing_Delivery"), 3);
        // 7 less 3 is 4, so the quantity was lowered once and not by the failed attempt as well.
        QCOMPARE(qtyOf(3), QStringLiteral("4"));
    }

    void stockRowClickCopiesSupplierAndQuantityOnly()
    {
        open();
        // In the full list 4,3,2,1 row 1 is ID 3.
        stock()->clickRow(1); // ID 3, while idle
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Bolt Co"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("7"));
        // The hidden ID still names the last row of the list, not the clicked one. A click copies
        // values into fields and chooses nothing.
        QCOMPARE(textOf(w.get(), "txtCategoryid"), QStringLiteral("1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);

        // A clicked row is not the stock row: SAVE lowers the row listed last.
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        stock()->clickRow(0); // ID 4, 20 in stock
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("20"));
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(qtyOf(4), QStringLiteral("20"));
        // The click put 20 into the quantity, but the row lowered is ID 3, the last of 4,2,3: 7
        // less 20 is -13, below zero, hence the status.
        QCOMPARE(qtyOf(3), QStringLiteral("-13"));
        QCOMPARE(statusOf(3), QStringLiteral("need to order"));
    }

    // A click on a row that another program deleted since its list was filled changes nothing but that list, which
    // is filled again as it was: the journal, every stock row, or a category's stock rows (the last of them then the
    // stock row, as a choice of the category makes it).
    void clickOnARowDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("listed"); // journal, stock or category
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("left");     // the IDs the list shows after the click
        QTest::addColumn<QString>("stockRow"); // txtCategoryid after the click
        // The clicked number is a row position: in the journal, position 1 is ID 1, so ID 2 is
        // left.
        QTest::newRow("journal") << "journal" << 1 << "2"
                                 << "1";
        // Position 2 of 4,3,2,1 is ID 2. ID 1 is still the last row, so the hidden ID does not
        // change.
        QTest::newRow("every stock row") << "stock" << 2 << "4,3,1"
                                         << "1";
        // Position 2 of 4,2,3 is ID 3, the stock row itself. After the refill the last row is ID
        // 2, which takes its place.
        QTest::newRow("a category's stock rows, the stock row") << "category" << 2 << "4,2"
                                                                << "2";
    }
    void clickOnARowDeletedMeanwhile()
    {
        QFETCH(QString, listed);
        QFETCH(int, clicked);
        QFETCH(QString, left);
        QFETCH(QString, stockRow);
        open();
        if (listed == "category") {
            click(w.get(), "cmdadd");
            chooseEntry(w.get(), "txtCategory", "Bolts");
            QCOMPARE(stockColumn(11), QStringLiteral("4,2,3"));
        }
        ListView* list = listed == "journal" ? journal() : stock();
        const int idColumn = listed == "journal" ? 0 : 11;
        // The ID is taken before the deletion, while the list still has the row.
        const QString gone = QString::number(list->key(clicked));
        QCOMPARE(list->text(clicked, idColumn), gone); // the list has read the row
        const QStringList shown = shownState();
        // Empties the last notice, so that the one found after the click must come from the click.
        showStatusNotice(nullptr, QString());

        t->db().Execute(QStringLiteral("delete from %1 where ID = ?")
                            .arg(listed == "journal" ? "OutGoing_Delivery" : "product_table"),
                        {gone}); // as another program would
        list->clickRow(clicked);

        // Neither the fields nor the buttons may take anything from the deleted row, although the
        // list had its values at hand.
        QCOMPARE(shownState(), shown);
        QCOMPARE(lastStatusNotice(), rowGoneNotice());
        QCOMPARE(listColumn(list, idColumn).join(','), left);
        QCOMPARE(textOf(w.get(), "txtCategoryid"), stockRow);
        QVERIFY(messages->shown().isEmpty());
        if (listed == "category") {
            typeInto(w.get(), "txtquantity", "1");
            chooseEntry(w.get(), "cbocheckedby", "Bob");
            messages->expect();
            messages->expect();
            click(w.get(), "cmdsave");
            // The refilled list leaves a working choice: SAVE takes 1 off the 10 of ID 2 without
            // the category being chosen again.
            QCOMPARE(qtyOf(2), QStringLiteral("9"));
        }
    }

    void journalRowClickFillsTheFields()
    {
        open();
        click(w.get(), "cmdadd");
        // Chooses a category other than the one in the clicked row, so that the last check on the
        // stock list can show whether the click reloaded it.
        chooseEntry(w.get(), "txtCategory", "Nuts");
        auto* picker = control<DatePicker>(w.get(), "dtdate");
        journal()->clickRow(1);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));
        QCOMPARE(picker->dateTime(), QDateTime(QDate(2015, 5, 4), QTime(10, 30)));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "txtCategory"), QStringLiteral("Bolts"));
        QCOMPARE(textOf(w.get(), "cmbProduct"), QStringLiteral("Gadget"));
        // The hidden product ID is looked up from the name: Gadget was the second product written.
        QCOMPARE(textOf(w.get(), "txtidCustProduct"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Bob"));
        // The click ended the entry that ADD had started, so SAVE is off and the row can be
        // deleted.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        QCOMPARE(stockColumn(11), QStringLiteral("1")); // the category's text only; the stock list stays

        journal()->clickRow(0); // "not a date"
        // The unreadable date leaves the picker at the previous row's value, while the other
        // fields move on to ID 2.
        QCOMPARE(picker->dateTime(), QDateTime(QDate(2015, 5, 4), QTime(10, 30)));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2016"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Zenith"));
    }

    // A journal row deleted by another window meanwhile: DELETE says it no longer exists and refreshes the list.
    void deleteOfARowAlreadyGone()
    {
        open();
        journal()->clickRow(1); // ID 1
        // Removed after the click, so the window still holds ID 1 and offers DELETE for it.
        t->db().Execute("delete from OutGoing_Delivery where ID = 1");
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->texts().last(), RecordGoneMessage);
        QCOMPARE(messages->shown().last().icon, Icon::Warning);
        // The list is filled again even though the deletion found nothing, so the vanished row
        // leaves the screen.
        QCOMPARE(listRows(journal()).size(), 1);
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    void deleteAnsweredNoChangesNothing()
    {
        open();
        journal()->clickRow(1);
        // Only the question is expected: answering No must not be followed by another message.
        messages->expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->shown()[0].text, QStringLiteral("Are you sure you want to delete this/these item(s)?"));
        QCOMPARE(messages->shown()[0].icon, Icon::Critical);
        QCOMPARE(messages->shown()[0].buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(t->count("OutGoing_Delivery"), 2);
        QCOMPARE(journal()->rowCount(), 2);
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        // The row stays picked, so DELETE can be used again without another click.
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
    }

    void deleteKeepsStockAndTheDeletedRowsYear()
    {
        open();
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        // Picks the row of 2015, whose year goes into lblyear and stays there after the deletion.
        journal()->clickRow(1); // ID 1, of 2015
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->shown()[1].text, QStringLiteral("Existing Record has been deleted!"));
        QCOMPARE(messages->shown()[1].icon, Icon::Warning);
        QCOMPARE(t->joined("select ID from OutGoing_Delivery order by ID"), QStringLiteral("2"));
        QCOMPARE(listRows(journal()).size(), 1);
        // In ID order these are the quantities of init(): deleting an issue of 2 Bolts adds
        // nothing back to the stock.
        QCOMPARE(t->joined("select qty from product_table order by ID"), QStringLiteral("100,10,7,20"));
        QCOMPARE(stockColumn(11), QStringLiteral("4,2,3")); // not reloaded
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QString());
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));

        // SAVE writes the year from the label, so this new issue is filed under 2015 like the
        // deleted row.
        issue("Bolts", "1");
        QCOMPARE(t->value("select year_today from OutGoing_Delivery where ID = 3"), QStringLiteral("2015"));
        // CANCEL is what brings the label back to the working year, and the next issue is stored
        // under that year.
        click(w.get(), "cmdadd");
        click(w.get(), "CMDCANCEL");
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        issue("Bolts", "1");
        QCOMPARE(t->value("select year_today from OutGoing_Delivery where ID = 4"), workingYear());
    }

    void closeThenShowAgainIsIdleWithFreshLists()
    {
        open();
        journal()->clickRow(1);
        // Ends the picked state, so that ADD is on again for the entry that CLOSE will interrupt.
        click(w.get(), "CMDCANCEL");
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        typeInto(w.get(), "txtquantity", "9");
        // Written while the window is open, as another program would. The rows can reach the lists
        // only through a new load.
        t->insert("OutGoing_Delivery", JournalColumns, {"2024", "", "New", "Nuts", "", "1", ""});
        t->insert("product_table", StockColumns, {"Newcomer", "Screws", "5", "", "S1", "Screw"});
        click(w.get(), "CMDCLOSE");
        QVERIFY(!w->isVisible());

        // The same window object is shown again without another call to Load(). Showing it must be
        // enough to find it idle and its lists up to date.
        w->show();
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        QCOMPARE(textOf(w.get(), "txtquantity"), QString());
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        QCOMPARE(journal()->text(0, 0), QStringLiteral("3"));
        QCOMPARE(stockColumn(11), QStringLiteral("5,4,3,2,1"));
        // The lists are read again on reopening but the boxes are not, so a new supplier is
        // missing from the box until a new window is loaded.
        QVERIFY(!comboEntries(w.get(), "cbosuppliername").contains("Newcomer")); // the entries of the first load

        // The choice made before CLOSE is no longer in force.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtquantity", "1");
        // One message only, the refusal. The quantity is valid, so the missing choice is the sole
        // reason.
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{NoStockRow});
    }
};

// The moc output for the class is included after it, because a class with Q_OBJECT defined in a
// source file has no header for moc to read.
INVENTORY_TEST_MAIN(TestOutGoingWindow)
#include "tst_outgoingwindow.moc"

/*
 * Drives the customer return journal through its widgets and checks what it shows, what it enables
 * and what it writes to the database. A test opens the window itself, works it by widget names and
 * list positions, then compares texts, T/F strings and stored rows. The expected values come from
 * the rows that init stores, so IDs and list positions depend on those inserts and their order.
 * Message boxes go through a recorder: an answer is queued with expect before the click that
 * raises the box, and cleanup checks that none is left over.
 */
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "buttoninput.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "platform/statusnotice.h"
#include "stock/customerreturnjournal.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using Icon = MessageBox::Icon;

namespace {
// Puts the enabled states of several widgets into one string, a letter per name in the order
// given, so one comparison covers a whole group and a failure shows the position that differs.
// With "cmdadd" alone enabled, Buttons gives "TFFF".
QString flags(QObject* w, const QStringList& names)
{
    QString out;
    for (const QString& n : names)
        out += isEnabled(w, n) ? 'T' : 'F';
    return out;
}
// ADD DELETE SAVE CANCEL, and the fields in SetFieldStates order.
const QStringList Buttons = {"cmdadd", "cmddelete", "cmdsave", "cmdcancel"};
const QStringList Fields = {"dtdate",     "cbocustomername", "txtsalesret",    "txtquantity",
                            "cboarticle", "txtamount",       "txttotalAmount", "txtreference"};
// Read these by position against Buttons and Fields. IdleFields enables dtdate and txtsalesret,
// the two boxes the finds search by; FoundFields adds cbocustomername. ArticleFields enables
// dtdate, txtsalesret, cboarticle and txtreference, and locks the customer, the quantity and both
// amounts.
const QString Idle = "TFFF", IdleFields = "TFTFFFFF", FoundFields = "TTTFFFFF", ArticleFields = "TFTFTFFT";
const QStringList DeliveryColumns = {"customer_name", "year_today", "description",
                                     "quantity",      "unit_price", "total_price"};
// The inserts below give their values in this order, which is also that of the list's columns
// after the ID.
const QStringList ReturnColumns = {"year_today", "dated_on", "customer_name", "sales_ret_no",   "qty",
                                   "article",    "amount",   "total_amount",  "reference_dr_ps"};
} // namespace

// Qt Test runs the private slots as tests, except init, cleanup and the _data functions, which it
// calls around them. The helpers stay outside that section so that they are not run as tests.
class TestCustomerReturnJournal : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<MessageRecorder> messages;
    // Declared last: members are destroyed in reverse order, so the window goes before the
    // recorder and the database.
    std::unique_ptr<CustomerReturnJournal> w;

    // Called by the tests rather than by init, so that a test can first add rows of its own for
    // Load to read.
    void open()
    {
        w = std::make_unique<CustomerReturnJournal>();
        w->resize(1100, 700);
        w->Load();
        w->show();
    }
    // Looks the list up through w, so open must have run first.
    ListView* journal() { return control<ListView>(w.get(), "ListView1"); }
    DatePicker* picker() { return control<DatePicker>(w.get(), "dtdate"); }
    // The IDs in list order, for example "2,1" right after opening.
    QString journalIds() { return listColumn(journal(), 0).join(','); }
    // What a list click may change: the picked ID, the working year, the fields and the buttons.
    QStringList shownState()
    {
        QStringList state{picker()->valueText(), flags(w.get(), Buttons), flags(w.get(), Fields)};
        for (const char* name : {"TXTID", "lblyear", "cbocustomername", "txtsalesret", "txtquantity", "cboarticle",
                                 "txtamount", "txttotalAmount", "txtreference"})
            state << textOf(w.get(), name);
        return state;
    }

private slots:
    // Runs before each test function and each of its data rows. The database is new every time, so
    // the returns below get the IDs 1, 2 and 3, and the first one a test saves gets 4.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        t->insert("product_table", {"article", "qty"}, {"Shirt", "10"});
        t->insert("product_table", {"article", "qty"}, {"Cap", "0"});
        // Bo is stored before Ann, so the entries "Ann", "Bo" checked on opening cannot simply be
        // the stored order.
        t->insert("customer_table", {"customer_name"}, {"Bo"});
        t->insert("customer_table", {"customer_name"}, {"Ann"});
        const QString year = workingYear();
        // Ann's deliveries this year; an earlier Cap delivery to someone else; Ann's delivery of an earlier year.
        t->insert("incoming_delivery_table", DeliveryColumns, {"Zed", year, "Cap", "9", "1", "9"});
        t->insert("incoming_delivery_table", DeliveryColumns, {"Ann", year, "Shirt", "2", "2.5", "5"});
        // The lower-case name still counts as Ann's: her article entries are expected to include
        // this Cap.
        t->insert("incoming_delivery_table", DeliveryColumns, {"ann", year, "Cap", "4", "3", "12"});
        t->insert("incoming_delivery_table", DeliveryColumns, {"Ann", year, "Shirt", "6", "2.5", "15"});
        t->insert("incoming_delivery_table", DeliveryColumns, {"Ann", "2015", "Scarf", "1", "5", "5"});
        // ID 1. Its quantity and amounts (1, 2.4, 2.4) differ from those of Ann's first Shirt
        // delivery (2, 2.5, 5), so the tests can tell which of the two rows filled the boxes.
        t->insert("customer_return_table", ReturnColumns,
                  {year, "3/16/2017", "Ann", "SR-9", "1", "Shirt", "2.4", "2.4", "DR-1"});
        t->insert("customer_return_table", ReturnColumns,
                  {year, "4/1/2017", "Bo", "SR-2", "7", "Lamp", "1", "7", "PS-3"});
        // ID 3 has the date text of ID 1 but another year. The opening list leaves it out, while a
        // find by that date returns both.
        t->insert("customer_return_table", ReturnColumns,
                  {"2015", "3/16/2017", "Ann", "SR-1", "1", "Scarf", "5", "5", ""});
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The window goes first, while the recorder and the database it works with still exist.
        w.reset();
        // An answer still queued here means that a message the test expected was not shown.
        QVERIFY(messages->allAnswered());
        messages.reset();
        t.reset();
    }

    // Only the hidden menu entry shows it.
    void theHiddenMenuEntryShowsIt()
    {
        // This test does not call open: w stays empty, and the window checked is the one the main
        // window puts in its MDI area.
        MainWindow menu;
        QVERIFY(!menu.mnucustomercategory->menuAction()->isVisible());
        // Triggering the action directly works although the menu that holds it is hidden.
        menu.mnucustomerreturn->trigger();
        QMdiSubWindow* shown = menu.mdiArea()->activeSubWindow();
        QVERIFY(shown);
        QCOMPARE(shown->widget()->objectName(), QStringLiteral("frmcustomerreturn"));
    }

    void openingShowsTheYearBySalesReturn()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Customer Return"));
        // The order is that of the sales return numbers, not of the IDs: SR-2 (ID 2) stands above
        // SR-9 (ID 1).
        QCOMPARE(listRows(journal()),
                 (QStringList{QStringLiteral("2|%1|4/1/2017|Bo|SR-2|7|Lamp|1|7|PS-3").arg(workingYear()),
                              QStringLiteral("1|%1|3/16/2017|Ann|SR-9|1|Shirt|2.4|2.4|DR-1").arg(workingYear())}));
        QCOMPARE(journal()->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Reference DR/PS"));
        QCOMPARE(comboEntries(w.get(), "cbocustomername"), (QStringList{"Ann", "Bo"}));
        // Before a customer is entered, the articles are those of product_table, sorted. Cap is
        // offered although its quantity is 0; Lamp, which one return names but no product row, is
        // not.
        QCOMPARE(comboEntries(w.get(), "cboarticle"), (QStringList{"Cap", "Shirt"}));
        // A new window is expected to show this date. The save test relies on it too, as it stores
        // the date without setting one.
        QCOMPARE(picker()->valueText(), QStringLiteral("3/16/2017"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        // TXTID can be seen but not edited. The hidden lblyear still carries the working year,
        // which other tests read as its text.
        QVERIFY(!isEnabled(w.get(), "TXTID") && control<QWidget>(w.get(), "TXTID")->isVisible());
        QVERIFY(!control<QWidget>(w.get(), "lblyear")->isVisible());
    }

    // Each row gives the steps to run and the flags expected after the last one; the states in
    // between are not compared.
    void stateTable_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFTT"
                             << "TTTTTTTT";
        // Picking a known article fills quantity and amounts from a delivery, and the window then
        // locks them together with the customer.
        QTest::newRow("ADD, an article matched") << QStringList{"add", "article"} << "FFTT" << ArticleFields;
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << Idle << IdleFields;
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << Idle << IdleFields;
        QTest::newRow("ADD CLOSE") << QStringList{"add", "close"} << Idle << IdleFields;
        QTest::newRow("click") << QStringList{"click"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE No") << QStringList{"click", "delno"} << "FTFT" << IdleFields;
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delyes"} << Idle << IdleFields;
        QTest::newRow("FIND found") << QStringList{"find"} << "FTFT" << FoundFields;
        // A find that misses ends the ADD, so the buttons are idle again, but the fields end as
        // after a hit, with the customer box enabled, and not as IdleFields.
        QTest::newRow("FIND nothing") << QStringList{"add", "findnothing"} << Idle << FoundFields;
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
            else if (step == "article")
                chooseEntry(w.get(), "cboarticle", "Shirt");
            else if (step == "save") {
                // The answer has to be queued before the click, since the box comes up while the
                // click is being handled.
                messages->expect();
                click(w.get(), "cmdsave");
            } else if (step == "cancel")
                click(w.get(), "cmdcancel");
            else if (step == "close")
                click(w.get(), "cmdclose");
            else if (step == "click")
                journal()->clickRow(0);
            else if (step == "find" || step == "findnothing") {
                // SR-2 is a stored number; SR-0 is not.
                typeInto(w.get(), "txtsalesret", step == "find" ? "SR-2" : "SR-0");
                if (step == "findnothing")
                    messages->expect();
                workButton(w.get(), "cmdfindbysalesret", ButtonInput::LeftClick);
            } else if (step == "delyes" || step == "delno") {
                // No ends the matter with the question itself. Yes is followed by a second box
                // that reports the deletion, so it needs one more answer.
                messages->expect(step == "delyes" ? MessageBox::Answer::Yes : MessageBox::Answer::No);
                if (step == "delyes")
                    messages->expect();
                click(w.get(), "cmddelete");
            }
        }
        QCOMPARE(flags(w.get(), Buttons), buttons);
        QCOMPARE(flags(w.get(), Fields), fields);
        // CLOSE and both finds stay enabled whatever state the steps end in.
        for (const char* on : {"cmdclose", "cmdfindbydate", "cmdfindbysalesret"})
            QVERIFY(isEnabled(w.get(), on));
    }

    // The customer's articles of the year, then the first delivery of the article chosen, whoever it went to.
    void customerAndArticleFillTheReturn()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "cbocustomername", "Ann");
        // The entries follow the stored order and keep duplicates: Shirt, the Cap stored under
        // "ann", and Shirt again. Scarf is missing because its delivery is of 2015.
        QCOMPARE(comboEntries(w.get(), "cboarticle"), (QStringList{"Shirt", "Cap", "Shirt"}));
        QCOMPARE(flags(w.get(), Fields), QStringLiteral("TTTTTTTT"));
        chooseEntry(w.get(), "cboarticle", "Cap");
        // The values 9, 1 and 9 are those of Zed's Cap delivery, stored before Ann's with 4, 3 and
        // 12: the article decides here, not the customer.
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("9"));
        QCOMPARE(textOf(w.get(), "txtamount"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txttotalAmount"), QStringLiteral("9"));
        QCOMPARE(flags(w.get(), Fields), ArticleFields);

        // An article no delivery names, and the empty text, leave what the boxes hold and their states.
        click(w.get(), "cmdcancel");
        // CANCEL and ADD enable all eight fields again, so a wrong match below would show as
        // locked fields as well as a changed quantity.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtquantity", "3");
        typeInto(w.get(), "cboarticle", "Lamp");
        typeInto(w.get(), "cboarticle", "");
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("3"));
        QCOMPARE(flags(w.get(), Fields), QStringLiteral("TTTTTTTT"));
    }

    // A failing customer lookup stays quiet while the name is typed, Enter on a typed name included; choosing an
    // entry reports it.
    void customerLookupReportsOnlyAChosenEntry()
    {
        open();
        click(w.get(), "cmdadd");
        // With the table renamed, the query for the customer's articles fails, while the window
        // and its other tables keep working.
        t->db().Execute("alter table incoming_delivery_table rename to moved_away");
        typeInto(w.get(), "cbocustomername", "Ann");
        QTest::keyClick(control<QComboBox>(w.get(), "cbocustomername")->lineEdit(), Qt::Key_Return);
        QVERIFY(messages->shown().isEmpty());

        messages->expect();
        // Choosing from the list runs the same failing lookup, but this time one box is expected.
        chooseEntry(w.get(), "cbocustomername", "Bo");
        QCOMPARE(messages->shown().size(), 1);
        QCOMPARE(messages->shown()[0].title, QStringLiteral("Database Error"));
        // The failed lookup does not undo the choice.
        QCOMPARE(textOf(w.get(), "cbocustomername"), QStringLiteral("Bo"));
    }

    void saveRecordsTheReturnAndChangesNoStock()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "cbocustomername", "Ann");
        typeInto(w.get(), "txtsalesret", "SR-5");
        // This fills quantity 2, amount 2.5 and total 5 from the first Shirt delivery. The test
        // types none of the three, yet they are part of the row compared below.
        chooseEntry(w.get(), "cboarticle", "Shirt");
        typeInto(w.get(), "txtreference", "DR-4");
        messages->expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages->texts(), QStringList{"New Record has been saved"});
        QCOMPARE(messages->shown()[0].icon, Icon::Information);
        // ID 4 follows the three returns of init.
        QCOMPARE(t->rows("select year_today, dated_on, customer_name, sales_ret_no, qty, article, amount, "
                         "total_amount, reference_dr_ps from customer_return_table where ID = 4"),
                 (QList<QStringList>{{workingYear(), "3/16/2017", "Ann", "SR-5", "2", "Shirt", "2.5", "5", "DR-4"}}));
        // Shirt keeps 10 and Cap 0: the 2 shirts returned are not added to the stock.
        QCOMPARE(t->joined("select qty from product_table order by ID"), QStringLiteral("10,0"));
        // The coalesce turns a null status into "-", so "-,-" proves that neither product row was
        // given a status.
        QCOMPARE(t->joined("select coalesce(status, '-') from product_table order by ID"), QStringLiteral("-,-"));
        // SR-5 sorts between SR-2 and SR-9, so the new row appears in the middle of the list and
        // not at its end.
        QCOMPARE(journalIds(), QStringLiteral("2,4,1"));
        for (const char* empty : {"cbocustomername", "txtsalesret", "txtquantity", "cboarticle", "txtamount",
                                  "txttotalAmount", "txtreference"})
            QCOMPARE(textOf(w.get(), empty), QString());
    }

    // ADD and CLOSE empty no field.
    void addAndCloseKeepTheFields()
    {
        open();
        // Row 1 is ID 1, Ann's SR-9.
        journal()->clickRow(1);
        // CLOSE hides the window without destroying it, so the same object can be shown again with
        // its texts still in place, while buttons and fields go back to idle.
        click(w.get(), "cmdclose");
        QVERIFY(!w->isVisible());
        w->show();
        QCOMPARE(textOf(w.get(), "txtsalesret"), QStringLiteral("SR-9"));
        QCOMPARE(textOf(w.get(), "cbocustomername"), QStringLiteral("Ann"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
        QCOMPARE(flags(w.get(), Fields), IdleFields);
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());

        // ADD after a click therefore starts from the values of the old return.
        click(w.get(), "cmdadd");
        QCOMPARE(textOf(w.get(), "txtreference"), QStringLiteral("DR-1"));
        QCOMPARE(textOf(w.get(), "txtsalesret"), QStringLiteral("SR-9"));
    }

    // A click on a row that another program deleted since the list was filled changes nothing but the list, whether
    // the list had read the row before or reads it only when scrolled to; the next return gets the working year.
    void clickOnARowDeletedMeanwhile_data()
    {
        QTest::addColumn<int>("added"); // rows of this year added to those of init
        QTest::addColumn<int>("clicked");
        QTest::newRow("a row read before") << 0 << 1;
        // With 150 rows added, SR-2 is row 0, SR-5000 to SR-5149 are rows 1 to 150 and SR-9 comes
        // last, so row 140 is SR-5139.
        QTest::newRow("a row beyond the first page") << 150 << 140;
    }
    void clickOnARowDeletedMeanwhile()
    {
        QFETCH(int, added);
        QFETCH(int, clicked);
        t->db().transaction([&] {
            // The counter is padded to three digits, so that the order of the texts is also the
            // order of the numbers: SR-5009 comes before SR-5010.
            for (int i = 0; i < added; ++i)
                t->insert("customer_return_table", ReturnColumns,
                          {workingYear(), "4/2/2017", "Bo", QStringLiteral("SR-5%1").arg(i, 3, 10, QChar('0')), "1",
                           "Lamp", "1", "1", ""});
        });
        open();
        QStringList listed = listColumn(journal(), 0);
        // The ID is taken from the list before the delete, because it differs between the two data
        // rows.
        const QString gone = QString::number(journal()->key(clicked));
        const QStringList shown = shownState();
        // Empties the last notice, so that the one compared after the click must come from that
        // click.
        showStatusNotice(nullptr, QString());

        t->db().Execute("delete from customer_return_table where ID = ?", {gone}); // as another program would
        journal()->clickRow(clicked);

        QCOMPARE(shownState(), shown);
        QCOMPARE(lastStatusNotice(), rowGoneNotice());
        listed.removeOne(gone);
        QCOMPARE(listColumn(journal(), 0), listed);
        QVERIFY(messages->shown().isEmpty());
        click(w.get(), "cmdadd");
        messages->expect();
        click(w.get(), "cmdsave");
        // The highest ID is that of the return just saved, so this reads its year and not that of
        // an older row.
        QCOMPARE(t->value("select year_today from customer_return_table order by ID desc limit 1"), workingYear());
    }

    // A clicked return shows its own quantity and amounts, and its year lists the customer's articles.
    void rowClickShowsTheReturnsOwnValues()
    {
        open();
        // Row 1 is ID 1. Showing it also sets its article, and that must not bring in the Shirt
        // delivery's 2, 2.5 and 5 in place of the return's own 1, 2.4 and 2.4.
        journal()->clickRow(1);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "cbocustomername"), QStringLiteral("Ann"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Shirt"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtamount"), QStringLiteral("2.4"));
        QCOMPARE(textOf(w.get(), "txttotalAmount"), QStringLiteral("2.4"));
        QCOMPARE(textOf(w.get(), "txtreference"), QStringLiteral("DR-1"));
        QCOMPARE(flags(w.get(), Fields), IdleFields);

        // The working year follows a return of an earlier year, with it the customer's articles.
        click(w.get(), "cmdcancel");
        control<QLineEdit>(w.get(), "txtsalesret")->setText("SR-1");
        workButton(w.get(), "cmdfindbysalesret", ButtonInput::Keyboard);
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear()); // a find leaves it
        // After the find the list holds just ID 3, so row 0 is the return of 2015. The click
        // changes the working year, which the find had left alone.
        journal()->clickRow(0);
        QCOMPARE(textOf(w.get(), "lblyear"), QStringLiteral("2015"));
        QCOMPARE(comboEntries(w.get(), "cboarticle"), QStringList{"Scarf"});
    }

    // The mouse press fills customer and article; the click finds. From the keyboard only the click runs.
    void finds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ButtonInput>("input");
        QTest::newRow("sales return, mouse") << "cmdfindbysalesret" << ButtonInput::LeftClick;
        QTest::newRow("sales return, keyboard") << "cmdfindbysalesret" << ButtonInput::Keyboard;
        QTest::newRow("date, mouse") << "cmdfindbydate" << ButtonInput::LeftClick;
        QTest::newRow("date, keyboard") << "cmdfindbydate" << ButtonInput::Keyboard;
    }
    void finds()
    {
        QFETCH(QString, button);
        QFETCH(ButtonInput, input);
        open();
        const bool bySalesReturn = button == "cmdfindbysalesret";
        // The lower-case text must still find SR-9, and the box then shows the number as it is
        // stored.
        if (bySalesReturn)
            control<QLineEdit>(w.get(), "txtsalesret")->setText("sr-9");
        else
            picker()->setValueText("3/16/2017");
        workButton(w.get(), button, input);

        // Both finds load ID 1. The date matches IDs 1 and 3, and the fields come from ID 1
        // although the list, sorted by sales return number, puts ID 3 (SR-1) on top.
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtsalesret"), QStringLiteral("SR-9"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtamount"), QStringLiteral("2.4"));
        QCOMPARE(textOf(w.get(), "txttotalAmount"), QStringLiteral("2.4"));
        QCOMPARE(textOf(w.get(), "txtreference"), QStringLiteral("DR-1"));
        const bool pressed = input == ButtonInput::LeftClick;
        // The find itself does not fill customer and article, so after keyboard input both are
        // still empty.
        QCOMPARE(textOf(w.get(), "cbocustomername"), pressed ? QStringLiteral("Ann") : QString());
        QCOMPARE(textOf(w.get(), "cboarticle"), pressed ? QStringLiteral("Shirt") : QString());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
        QCOMPARE(flags(w.get(), Fields), FoundFields);
        QCOMPARE(textOf(w.get(), "lblyear"), workingYear());
        QCOMPARE(picker()->valueText(), QStringLiteral("3/16/2017"));
        // The rows found, of any year.
        QCOMPARE(journalIds(), bySalesReturn ? QStringLiteral("1") : QStringLiteral("3,1"));
    }

    void findWithoutResult()
    {
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtquantity", "3");
        // One day after the date of IDs 1 and 3, so no stored return matches.
        picker()->setValueText("3/17/2017");
        messages->expect();
        workButton(w.get(), "cmdfindbydate", ButtonInput::LeftClick);
        QCOMPARE(messages->texts(), QStringList{"No Result found!"});
        QCOMPARE(messages->shown()[0].icon, Icon::Warning);
        // A miss empties the quantity typed before it, and the list shows the returns of the
        // working year.
        QCOMPARE(textOf(w.get(), "txtquantity"), QString());
        QCOMPARE(journalIds(), QStringLiteral("2,1"));
        QCOMPARE(flags(w.get(), Buttons), Idle);
    }

    void deleteRemovesTheReturn()
    {
        open();
        journal()->clickRow(0);
        // The first answer is for the question, the second for the box that reports the deletion.
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages->texts().last(), QStringLiteral("Existing Record has been deleted!"));
        // Row 0 was ID 2, so ID 1 and the 2015 return, which the list does not show, remain
        // stored.
        QCOMPARE(t->joined("select ID from customer_return_table order by ID"), QStringLiteral("1,3"));
        QCOMPARE(journalIds(), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "cbocustomername"), QString());
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included after
// it; without that include the program does not link.
INVENTORY_TEST_MAIN(TestCustomerReturnJournal)
#include "tst_customerreturnjournal.moc"

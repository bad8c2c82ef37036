/*
 * Drives the customer maintenance form through its own widgets and checks what reaches the
 * database, the list, the combo boxes, the message boxes and the enabled state of the controls.
 * Each test gets a fresh test database holding two customers, then creates and loads the form
 * against it. Tests that expect a message queue the answer on a recorder before the click that
 * raises it, then inspect what was shown. Widgets are looked up by name, so the string names here
 * must match those in the form. The last tests cover the separate product-name choice list that
 * sits on the same form.
 */
#include "maintenance/choicelist.h"
#include "maintenance/frmcustomermaintenance.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QPlainTextEdit>

using Answer = MessageBox::Answer;

namespace {
// Column order for the inserts below; values are matched to it by position. ID is left out, so the
// database assigns it: the first row inserted becomes 1, the next 2.
const QStringList Customer = {"customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"};

// The order fixes what each letter of a flag string means: "FTTFF" reads ADD off, EDIT on, DELETE
// on, SAVE off, CANCEL off. Reordering the names would invalidate all the expected strings.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
// Same rule as for the buttons: "TFFFFF" means that only the name box is enabled. The last two
// fields are hidden on the form but still have an enabled state, so they count here.
const QStringList Fields = {"txtcustomername",  "txtaddress",     "txtcontactperson",
                            "txtcontactnumber", "txtcreditlimit", "txtterms"};
} // namespace

// Qt Test calls init before and cleanup after every test function, and again for each data row, so
// no row sees records left by another.
class TestCustomerMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Declared after the database so that it is also destroyed first, the order cleanup follows
    // explicitly.
    std::unique_ptr<frmcustomermaintenance> w;

    // Called by each test rather than by init, so that a test can add rows or remove the database
    // file before the form loads its data.
    void open()
    {
        w = std::make_unique<frmcustomermaintenance>();
        w->Load();
        w->show();
    }
    // The pointer is borrowed from the form and is looked up afresh on each call; it must not be
    // kept beyond the life of the form.
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }

private slots:
    void init()
    {
        // Zeta is stored first and gets ID 1, Acme gets ID 2. The list is sorted by name, so row 0
        // is Acme (ID 2) and row 1 is Zeta (ID 1); ID order and row order differ on purpose of the
        // checks below.
        t = std::make_unique<TestDatabase>();
        t->insert("customer_table", Customer, {"Zeta Traders", "1 Road", "Ann", "555-1", "1000", "30 days"});
        t->insert("customer_table", Customer, {"Acme Supplies", "2 Lane", "Bob", "555-2", "500", "cash"});
    }
    void cleanup()
    {
        // The form goes before the database it works on.
        w.reset();
        t.reset();
    }

    void loadShowsIdleStateAndEveryRowByName()
    {
        open();
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        // The name box stays enabled when idle because it doubles as the search field for FIND.
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFFFFF"));
        QVERIFY(isEnabled(w.get(), "cmdfind") && isEnabled(w.get(), "CMDCLOSE"));
        QVERIFY(isEnabled(w.get(), "cmbCustProd") && isEnabled(w.get(), "cmdCustProdAdd"));
        // A list row reads ID, name, address, person, number, credit limit. Terms are not listed,
        // so "cash" and "30 days" do not appear.
        QCOMPARE(listRows(list()),
                 (QStringList{"2|Acme Supplies|2 Lane|Bob|555-2|500", "1|Zeta Traders|1 Road|Ann|555-1|1000"}));
        QCOMPARE(comboEntries(w.get(), "txtcustomername"), (QStringList{"Acme Supplies", "Zeta Traders"}));
        QCOMPARE(textOf(w.get(), "txtcustomername"), QString());
        QVERIFY(!control<QWidget>(w.get(), "txtcreditlimit")->isVisible());
        QVERIFY(!control<QWidget>(w.get(), "txtterms")->isVisible());
    }

    // Command sequences and the button and field states they leave (ADD EDIT DELETE SAVE CANCEL;
    // name address person number credit terms).
    void stateTable_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTTTT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "TFFFFF";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF"
                                    << "TFFFFF";
        // FIND enables EDIT and DELETE but leaves CANCEL off, whereas clicking a row gives "FTTFT"
        // with CANCEL on.
        QTest::newRow("FIND hit") << QStringList{"find acme supplies"} << "FTTFF"
                                  << "TFFFFF";
        QTest::newRow("FIND miss") << QStringList{"find! Nobody"} << "TFFFF"
                                   << "TFFFFF";
        QTest::newRow("FIND EDIT") << QStringList{"find acme supplies", "edit"} << "FFFTT"
                                   << "TTTTTT";
        QTest::newRow("FIND EDIT CANCEL") << QStringList{"find acme supplies", "edit", "cancel"} << "TFFFF"
                                          << "TFFFFF";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "TFFFFF";
        // A click during ADD abandons the new record: SAVE goes off and the fields lock again, the
        // same result as a click from idle.
        QTest::newRow("ADD click") << QStringList{"add", "click"} << "FTTFT"
                                   << "TFFFFF";
        QTest::newRow("click CANCEL") << QStringList{"click", "cancel"} << "TFFFF"
                                      << "TFFFFF";
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "TFFFFF";
        QTest::newRow("FIND DELETE Yes") << QStringList{"find acme supplies", "delete yes"} << "TFFFF"
                                         << "TFFFFF";
        // The state is read after the form has closed, so closing in the middle of an edit must
        // bring back the idle flags.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "TFFFFF";
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        // The recorder is passed along because steps such as save, delete and an unsuccessful find
        // raise messages. The last argument names the box that find steps type into.
        runRecordCommands(w.get(), messages, steps, "txtcustomername");
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    void saveInsertsAndUpdatesWithTheirMessages()
    {
        open();
        MessageRecorder messages;
        // Row 1 puts ID 1 into TXTID. CANCEL and ADD both leave it there, which makes it possible
        // to check below that the insert ignores that box.
        list()->clickRow(1); // Zeta, ID 1
        click(w.get(), "CMDCANCEL");
        click(w.get(), "cmdadd");
        QCOMPARE(w->editMode(), 0);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1")); // ADD keeps the last ID
        typeInto(w.get(), "txtcustomername", "New Co");
        typeInto(w.get(), "txtaddress", "Line 1\nLine 2");
        typeInto(w.get(), "txtcontactperson", "Cy");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().last().text, QStringLiteral("New Record has been saved"));
        QCOMPARE(messages.shown().last().title, QStringLiteral("Confirmation"));
        QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Information);
        // The new row must be ID 3, after the two from init. Had the insert used the 1 still in
        // TXTID, Zeta would have been touched instead.
        QCOMPARE(t->rows("select customer_name, address, contact_person, contact_number, credit_limit, terms "
                         "from customer_table where ID = 3"),
                 (QList<QStringList>{{"New Co", "Line 1\nLine 2", "Cy", "", "", ""}}));
        // "New Co" sorts between Acme and Zeta, hence index 1. The two trailing separators are the
        // empty number and credit limit; value() yields an empty string if the list is too short,
        // so the comparison fails instead of going out of range.
        QCOMPARE(listRows(list()).value(1), QStringLiteral("3|New Co|Line 1\nLine 2|Cy||"));
        QCOMPARE(comboEntries(w.get(), "txtcustomername"), (QStringList{"Acme Supplies", "New Co", "Zeta Traders"}));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1")); // SAVE leaves the ID box as it was

        // EDIT, rename through the search field, SAVE: the row of the shown ID is renamed.
        list()->clickRow(1);
        click(w.get(), "CMDEDIT");
        QCOMPARE(w->editMode(), 1);
        typeInto(w.get(), "txtcustomername", "Newer Co");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().last().text, QStringLiteral("Existing Record has been updated"));
        // Looking up ID 3 and counting three rows together show that SAVE in edit mode changed the
        // existing row and did not insert a fourth.
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), QStringLiteral("Newer Co"));
        QCOMPARE(t->count("customer_table"), 3);
    }

    void emptySaveStoresEmptyTexts()
    {
        open();
        MessageRecorder messages;
        // Nothing is typed between ADD and SAVE, so the form must accept a record with even the
        // name left blank.
        click(w.get(), "cmdadd");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select customer_name, address, terms from customer_table where ID = 3"),
                 (QList<QStringList>{{"", "", ""}}));
    }

    void hiddenCreditLimitAndTermsAreCarried_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("FIND") << "find";
        QTest::newRow("click") << "click";
        // Acme is found first, then Zeta is clicked. The hidden boxes must switch from Acme's
        // "cash" to Zeta's "30 days", or the save would write one customer's terms into the other.
        QTest::newRow("click after FIND of another") << "find other, click";
    }
    void hiddenCreditLimitAndTermsAreCarried()
    {
        QFETCH(QString, how);
        open();
        MessageRecorder messages;
        if (how.startsWith("find")) {
            // The plain "find" row searches in lower case, and the name box must then show the
            // stored spelling "Zeta Traders".
            typeInto(w.get(), "txtcustomername", how == "find" ? "zeta traders" : "Acme Supplies");
            click(w.get(), "cmdfind");
        }
        if (how.endsWith("click"))
            list()->clickRow(1); // Zeta
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Zeta Traders"));
        QCOMPARE(textOf(w.get(), "txtterms"), QStringLiteral("30 days"));
        click(w.get(), "CMDEDIT");
        // Only the contact person is edited. SAVE must write the credit limit and terms back from
        // the hidden boxes, so they have to be filled when the record is shown.
        typeInto(w.get(), "txtcontactperson", "Anna");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select contact_person, credit_limit, terms from customer_table where ID = 1"),
                 (QList<QStringList>{{"Anna", "1000", "30 days"}}));
        QCOMPARE(t->value("select terms from customer_table where ID = 2"), QStringLiteral("cash"));
    }

    void findIgnoresCaseAndTakesTheFirstRow()
    {
        // These become IDs 3 and 4. The second differs from Acme (ID 2) only in case, so a search
        // for that name has two candidates.
        t->insert("customer_table", Customer, {"Ärger GmbH", "3", "C", "", "", ""});
        t->insert("customer_table", Customer, {"acme supplies", "dup", "D", "", "", ""});
        open();
        MessageRecorder messages;
        // The "Ä" is already a capital in the stored name, so only the plain Latin letters differ
        // in case here.
        typeInto(w.get(), "txtcustomername", "ÄRGER GMBH");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Ärger GmbH"));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));

        typeInto(w.get(), "txtcustomername", "ACME SUPPLIES");
        click(w.get(), "cmdfind");
        // IDs 2 and 4 both match; the lower one wins, and the address "2 Lane" rather than "dup"
        // confirms it.
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtaddress"), QStringLiteral("2 Lane"));
        // DELETE raises two messages, the question and then the notice, so two answers are queued
        // in that order.
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages.shown()[0].text, QStringLiteral("Are you sure you want to delete this/these item(s)?"));
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        QCOMPARE(messages.shown()[1].text, QStringLiteral("Existing Record has been deleted!"));
        QCOMPARE(messages.shown()[1].icon, MessageBox::Icon::Warning);
        // The subquery orders the IDs before they are joined. ID 4 survives although its name
        // matches too, so deletion goes by ID and not by name.
        QCOMPARE(t->value("select group_concat(ID) from (select ID from customer_table order by ID)"),
                 QStringLiteral("1,3,4"));
        QCOMPARE(listRows(list()).size(), 3);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
    }

    void findWithoutMatchClearsAndWarns()
    {
        open();
        MessageRecorder messages;
        // ADD comes first because the contact box is disabled when idle. A failed search then has
        // to clear what was typed there as well as the name.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcontactperson", "typed");
        typeInto(w.get(), "txtcustomername", "Nobody");
        messages.expect();
        click(w.get(), "cmdfind");
        QCOMPARE(messages.shown().last().text, QStringLiteral("No Record Found"));
        QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Warning);
        QCOMPARE(textOf(w.get(), "txtcontactperson"), QString());
        QCOMPARE(textOf(w.get(), "txtcustomername"), QString());
    }

    void deleteAnsweredNoEmptiesOnlyTheNameBox()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(0);
        messages.expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("customer_table"), 2);
        // Answering No still empties the name box, while the other boxes, the ID and the buttons
        // keep showing record 2. A further DELETE or EDIT therefore still has a record to refer
        // to.
        QCOMPARE(textOf(w.get(), "txtcustomername"), QString());
        QCOMPARE(textOf(w.get(), "txtcontactperson"), QStringLiteral("Bob"));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
    }

    void closeHidesAndResetsKeepingEditMode()
    {
        open();
        list()->clickRow(0);
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "half typed");
        click(w.get(), "CMDCLOSE");
        // The form is hidden, not destroyed, so its boxes and edit mode can still be read. The
        // edit mode stays 1 although the fields are cleared and SAVE is off.
        QVERIFY(!w->isVisible());
        QCOMPARE(w->editMode(), 1);
        QCOMPARE(textOf(w.get(), "txtcontactperson"), QString());
        QVERIFY(!isEnabled(w.get(), "cmdsave"));
        // "half typed" must not reach the table; closing discards the edit.
        QCOMPARE(t->value("select contact_person from customer_table where ID = 2"), QStringLiteral("Bob"));
    }

    // Awkward texts are stored, listed, found and removed exactly.
    void awkwardTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("apostrophe") << "O'Brien's"
                                    << "it's \"quoted\"";
        // Quotes and SQL keywords have to be stored as plain text. The later counts and queries on
        // customer_table would fail if any of it were executed.
        QTest::newRow("injection") << "'; DROP TABLE customer_table; --"
                                   << "' OR '1'='1";
        QTest::newRow("non-ascii") << "Łódź Ōsaka Ελλάς"
                                   << "Straße 5\nMünchen";
        QTest::newRow("long") << QString(10000, 'x') << QString(10000, 'y');
        // A single space is a name in its own right: it must be stored untrimmed and be found
        // again by searching for one space.
        QTest::newRow("blank") << " "
                               << "";
    }
    void awkwardTextsRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        control<QComboBox>(w.get(), "txtcustomername")->setEditText(name);
        typeInto(w.get(), "txtaddress", address);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), name);
        QCOMPARE(t->value("select address from customer_table where ID = 3"), address);
        QVERIFY(comboEntries(w.get(), "txtcustomername").contains(name));
        QCOMPARE(list()->rowCount(), 3);

        // Searching in upper case requires case folding beyond ASCII: "ó" becomes "Ó", and the
        // final "ς" of "Ελλάς" becomes "Σ", which is also the capital of "σ".
        control<QComboBox>(w.get(), "txtcustomername")->setEditText(name.toUpper());
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtaddress"), address);
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("customer_table"), 2);
    }

    void databaseErrorKeepsStateAndInput()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcustomername", "Kept Ltd");
        // Renaming the table makes the next insert fail while the connection stays usable, and
        // renaming it back lets the same input be saved again.
        t->db().Execute("ALTER TABLE customer_table RENAME TO customer_gone");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        QVERIFY2(messages.shown()[0].text.contains("customer_table"), qPrintable(messages.shown()[0].text));
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Kept Ltd"));
        // These are the flags of the ADD state, so SAVE is still enabled and the retry below needs
        // no retyping.
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));

        t->db().Execute("ALTER TABLE customer_gone RENAME TO customer_table");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().last().text, QStringLiteral("New Record has been saved"));
        // ID 3 shows that the failed attempt used up no ID.
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), QStringLiteral("Kept Ltd"));
    }

    void loadWithoutDatabaseStillOpens()
    {
        // init has already stored two customers, so an empty list shows that the load really ran
        // without them.
        QFile::remove(t->path());
        open(); // no message: the load skips what fails
        QCOMPARE(list()->rowCount(), 0);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
    }

    // The product-name choice list.
    void choiceAddStoresExactlyAndRefills()
    {
        open();
        MessageRecorder messages;
        // Values are stored as typed, repeats included: the five adds give five rows, with " " as
        // ID 2, the second "Bolt" as 3 and "BOLT" as 4. Each add also empties the box for the next
        // value.
        for (const QString& value : {QStringLiteral("Bolt"), QStringLiteral(" "), QStringLiteral("Bolt"),
                                     QStringLiteral("BOLT"), QStringLiteral("it's")}) {
            typeInto(w.get(), "cmbCustProd", value);
            click(w.get(), "cmdCustProdAdd");
            QCOMPARE(textOf(w.get(), "cmbCustProd"), QString());
        }
        // Sorting ignores case, and equal names keep the order in which they were stored. A
        // case-sensitive sort would put "BOLT" before "Bolt".
        QCOMPARE(comboEntries(w.get(), "cmbCustProd"), (QStringList{" ", "Bolt", "Bolt", "BOLT", "it's"}));
        QCOMPARE(t->count("customer_table"), 2); // no customer changes

        // The box is empty after the last add, so this click is refused and the count stays at
        // five. A single space was accepted above; only an empty text is not.
        messages.expect();
        click(w.get(), "cmdCustProdAdd");
        QCOMPARE(messages.shown().last().text, QStringLiteral("You must write a new choice first!"));
        QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Warning);
        QCOMPARE(t->count("Customer_Product"), 5);

        typeInto(w.get(), "cmbCustProd", "bolt"); // matches the first stored "Bolt"
        QCOMPARE(textOf(w.get(), "txtidCustProduct"), QStringLiteral("1"));
    }

    void choiceRemoveTakesTheMatchedValueOnly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("left");
        QTest::newRow("chosen entry") << "choose it's"
                                      << "Nut,Washer";
        QTest::newRow("nothing matched yet") << ""
                                             << "it's,Nut,Washer";
        // Changing the text to "Nutty" drops the earlier match on "Nut", so nothing may be removed
        // even though an entry was chosen before.
        QTest::newRow("text changed after match") << "choose Nut, type Nutty"
                                                  << "it's,Nut,Washer";
        // Typing is enough to match an entry, without picking it from the list, and case is
        // ignored.
        QTest::newRow("typed in other case") << "type WASHER"
                                             << "it's,Nut";
        // The first remove deletes "Nut" and must also forget the match, so that the second finds
        // nothing to delete.
        QTest::newRow("second remove") << "choose Nut, remove"
                                       << "it's,Washer";
    }
    void choiceRemoveTakesTheMatchedValueOnly()
    {
        QFETCH(QString, action);
        QFETCH(QString, left);
        // Inserted in alphabetical order, so the same expected string fits both the query by ID
        // and the sorted combo entries at the end.
        for (const char* v : {"it's", "Nut", "Washer"})
            t->insert("Customer_Product", {"Product_Name"}, {QString::fromUtf8(v)});
        open();
        // An empty action yields no parts, so the loop is skipped and only the final remove runs.
        // The offsets 7 and 5 below are the lengths of "choose " and "type ".
        for (const QString& part : action.split(", ", Qt::SkipEmptyParts)) {
            if (part.startsWith("choose "))
                chooseEntry(w.get(), "cmbCustProd", part.mid(7));
            else if (part.startsWith("type "))
                typeInto(w.get(), "cmbCustProd", part.mid(5));
            else if (part == "remove")
                click(w.get(), "cmdCustProdRemove");
        }
        // Runs for every data row, so an action that ends in "remove" clicks the button twice.
        click(w.get(), "cmdCustProdRemove");
        QCOMPARE(
            t->value("select group_concat(Product_Name) from (select Product_Name from Customer_Product order by ID)"),
            left);
        // The box ends up empty even when nothing was removed, as in the "Nutty" case.
        QCOMPARE(textOf(w.get(), "cmbCustProd"), QString());
        QCOMPARE(comboEntries(w.get(), "cmbCustProd").join(','), left);
    }
};

INVENTORY_TEST_MAIN(TestCustomerMaintenance)
#include "tst_frmcustomermaintenance.moc"

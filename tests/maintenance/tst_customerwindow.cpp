/*
 * Drives a customer window through its controls against a small test database, then checks fields,
 * buttons, list, message boxes and stored rows. Before a test runs, init() stores two customers;
 * the test then calls open(), issues commands through the widget helpers and reads the result back
 * through the test database's own connection. That second connection also plays the other program
 * that changes, deletes or renames things between two commands. Answers to message boxes are
 * queued on a MessageRecorder before the click that raises them. The tests share only the database
 * and the window, which cleanup() takes down again, window first.
 */
#include "maintenance/choicelist.h"
#include "maintenance/customerwindow.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QPlainTextEdit>
#include <stdexcept>

using Answer = MessageBox::Answer;

namespace {

// A window that writes columns its own way, as the user-account window writes a password as its hash.
class WritesItsOwnWay : public CustomerWindow
{
public:
    // Asked first for a column's value: an engaged result is written as it is, nullopt hands the
    // decision on. It must be set before the first SAVE, since calling an empty std::function
    // throws std::bad_function_call.
    std::function<std::optional<SqlParam>(const RecordField&)> how;

protected:
    // Picks the value in three steps: what `how` supplies, then nothing for "terms", then the base
    // class's choice. `inserting` matters only to that last step.
    std::optional<SqlParam> savedValue(const RecordField& field, bool inserting) const override
    {
        if (std::optional<SqlParam> own = how(field))
            return own;
        // nullopt leaves the column out of the write: a new row then holds NULL in terms, and an
        // edited row keeps its "30 days".
        return field.column == "terms" ? std::nullopt : CustomerWindow::savedValue(field, inserting);
    }
};

// Values passed to insert() with this list are matched by position, so every row below has to keep
// this order.
const QStringList Customer = {"customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"};

// The order gives the letters of the expected flag strings: "FTTFF" means that only EDIT and
// DELETE are enabled. Reordering the names would change the meaning of every such string.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
// Same order as the columns in Customer. "TFFFFF" is the locked state, in which the name box alone
// stays enabled because FIND searches by it.
const QStringList Fields = {"txtcustomername",  "txtaddress",     "txtcontactperson",
                            "txtcontactnumber", "txtcreditlimit", "txtterms"};

// The file that names the database: the SQLite file itself, or on the server the file naming it.
QString databaseFile(const TestDatabase& t)
{
    // Tests move or delete this file to make opening the database fail, so it has to be the one
    // that opening depends on in either setup.
    return t.onServer() ? t.directory() + "/inventory.server" : t.path();
}

// The first column of a query's rows joined by commas: a list of stored values in one comparison.
} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row. Each therefore
// starts with IDs 1 and 2 taken, and the first record a test adds gets ID 3, which many checks
// rely on.
class TestCustomerWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Declared after the database, so it is destroyed first even without cleanup().
    std::unique_ptr<CustomerWindow> w;

    // Called by each test itself instead of by init(), so that a test can first change stored
    // rows, move the database file or prepare a window of its own class; Load() then meets that
    // state.
    void open(std::unique_ptr<CustomerWindow> window = std::make_unique<CustomerWindow>())
    {
        w = std::move(window);
        w->Load();
        // A child of a window that was never shown reports isVisible() as false, so without this
        // the checks for hidden fields would pass whatever the window does.
        w->show();
    }
    // Looked up anew on each call, so it follows whichever window w holds. Row numbers count in
    // the order shown, which is by name: at first row 0 is Acme (ID 2) and row 1 is Zeta (ID 1).
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }

private slots:
    // Zeta is stored first but sorts last, so ID order and name order differ and a test can tell
    // which of the two the window used.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        t->insert("customer_table", Customer, {"Zeta Traders", "1 Road", "Ann", "555-1", "1000", "30 days"});
        t->insert("customer_table", Customer, {"Acme Supplies", "2 Lane", "Bob", "555-2", "500", "cash"});
    }
    // Runs after a failed test too, so a half-finished edit never reaches the next one. The window
    // goes first because it works on the database that the second line removes.
    void cleanup()
    {
        w.reset();
        t.reset();
    }

    // A list row reads ID, name, address, person, number and credit limit; terms is not among its
    // columns. Acme comes first although its ID is 2.
    void loadShowsIdleStateAndEveryRowByName()
    {
        open();
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFFFFF"));
        QVERIFY(isEnabled(w.get(), "cmdfind") && isEnabled(w.get(), "CMDCLOSE"));
        QVERIFY(isEnabled(w.get(), "cmbCustProd") && isEnabled(w.get(), "cmdCustProdAdd"));
        QCOMPARE(listRows(list()),
                 (QStringList{"2|Acme Supplies|2 Lane|Bob|555-2|500", "1|Zeta Traders|1 Road|Ann|555-1|1000"}));
        QCOMPARE(comboEntries(w.get(), "txtcustomername"), (QStringList{"Acme Supplies", "Zeta Traders"}));
        QCOMPARE(textOf(w.get(), "txtcustomername"), QString());
        // The last two fields exist and hold values, but the user never sees them. Later tests
        // check that an edit still carries them along.
        QVERIFY(!control<QWidget>(w.get(), "txtcreditlimit")->isVisible());
        QVERIFY(!control<QWidget>(w.get(), "txtterms")->isVisible());
    }

    // Command sequences and the button and field states they leave (ADD EDIT DELETE SAVE CANCEL;
    // name address person number credit terms).
    void stateTable_data()
    {
        // Each row starts from a newly opened window, that is from "TFFFF" and "TFFFFF", and
        // states only what is left after its last step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTTTT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "TFFFFF";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF"
                                    << "TFFFFF";
        QTest::newRow("FIND hit") << QStringList{"find acme supplies"} << "FTTFF"
                                  << "TFFFFF";
        QTest::newRow("FIND miss") << QStringList{"find! Nobody"} << "TFFFF"
                                   << "TFFFFF";
        QTest::newRow("FIND EDIT") << QStringList{"find acme supplies", "edit"} << "FFFTT"
                                   << "TTTTTT";
        QTest::newRow("FIND EDIT CANCEL") << QStringList{"find acme supplies", "edit", "cancel"} << "TFFFF"
                                          << "TFFFFF";
        // A list click differs from FIND in one flag: CANCEL is enabled after a click ("FTTFT")
        // but not after a hit ("FTTFF").
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "TFFFFF";
        // Clicking a row in the middle of an ADD drops the ADD: SAVE goes off, the fields lock
        // again and the clicked record can be edited or deleted.
        QTest::newRow("ADD click") << QStringList{"add", "click"} << "FTTFT"
                                   << "TFFFFF";
        QTest::newRow("click CANCEL") << QStringList{"click", "cancel"} << "TFFFF"
                                      << "TFFFFF";
        // No leaves the buttons as the click set them, while Yes in the next row returns to the
        // idle state because no record is selected any more.
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "TFFFFF";
        QTest::newRow("FIND DELETE Yes") << QStringList{"find acme supplies", "delete yes"} << "TFFFF"
                                         << "TFFFFF";
        // Closing only hides the window, so its controls can still be read and must be back in the
        // idle state for the next time it is shown.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "TFFFFF";
    }
    // The step texts are carried out by runRecordCommands(), which gets the recorder as well
    // because some steps raise boxes.
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtcustomername");
        // An answer still waiting here would mean that a command stayed silent where a box was
        // due.
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    // Follows one record through ADD and EDIT. The click and CANCEL at the start put 1 in the ID
    // box, so that the check after ADD has a leftover ID to find.
    void saveInsertsAndUpdatesWithTheirMessages()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(1); // Zeta, ID 1
        click(w.get(), "CMDCANCEL");
        click(w.get(), "cmdadd");
        // Edit mode 0 makes SAVE insert, 1 makes it update. ADD and EDIT set it.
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
        // The three fields never typed into are stored as empty texts. A NULL would read "<NULL>"
        // here.
        QCOMPARE(t->rows("select customer_name, address, contact_person, contact_number, credit_limit, terms "
                         "from customer_table where ID = 3"),
                 (QList<QStringList>{{"New Co", "Line 1\nLine 2", "Cy", "", "", ""}}));
        // "New Co" sorts between Acme and Zeta, hence row 1. value() gives an empty string if the
        // row is missing, so the comparison fails instead of reading past the end.
        QCOMPARE(listRows(list()).value(1), QStringLiteral("3|New Co|Line 1\nLine 2|Cy||"));
        QCOMPARE(comboEntries(w.get(), "txtcustomername"), (QStringList{"Acme Supplies", "New Co", "Zeta Traders"}));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));         // SAVE leaves the ID box as it was
        QCOMPARE(w->focusWidget(), control<QWidget>(w.get(), "cmdadd")); // ready for the next record

        // EDIT, rename through the search field, SAVE: the row of the shown ID is renamed.
        list()->clickRow(1);
        // The click has replaced the 1 left in the ID box with 3. SAVE finds its row by that ID,
        // so the name itself can be changed without losing the record.
        click(w.get(), "CMDEDIT");
        QCOMPARE(w->editMode(), 1);
        typeInto(w.get(), "txtcustomername", "Newer Co");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().last().text, QStringLiteral("Existing Record has been updated"));
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), QStringLiteral("Newer Co"));
        // Still three rows: the rename updated the record and did not add another.
        QCOMPARE(t->count("customer_table"), 3);
    }

    // EDIT's SAVE writes only while the row still holds what was copied into the fields (by a list click or FIND):
    // a row deleted meanwhile is said to be gone, a row changed meanwhile (shown or hidden column) is shown anew.
    void editSaveWritesOnlyOverTheRowShown_data()
    {
        // The two ways of copying a row into the fields are each crossed with four events, eight
        // rows in all, because the guard has to remember the stored row in both cases.
        QTest::addColumn<QString>("copiedBy");
        QTest::addColumn<QString>("meanwhile"); // run by another program between the copy and SAVE
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // contact_person, terms of ID 1 afterwards; "<none>" when gone
        const QString updated = "Existing Record has been updated";
        for (const char* by : {"click", "find"}) {
            QTest::addRow("%s, unchanged", by) << QString(by) << "" << updated << "Anna|30 days";
            QTest::addRow("%s, deleted meanwhile", by)
                << QString(by) << "delete from customer_table where ID = 1" << RecordGoneMessage << "<none>";
            QTest::addRow("%s, changed meanwhile", by)
                << QString(by) << "update customer_table set contact_person = 'Bea' where ID = 1"
                << RecordChangedMessage << "Bea|30 days";
            // The change is to terms, which the user cannot see. The guard has to cover it too, or
            // SAVE would put the old "30 days" over "net 60".
            QTest::addRow("%s, hidden column changed meanwhile", by)
                << QString(by) << "update customer_table set terms = 'net 60' where ID = 1" << RecordChangedMessage
                << "Ann|net 60";
        }
    }
    // Changes the person to Anna, lets the other program act, then saves. Exactly one box is
    // expected whatever the outcome.
    void editSaveWritesOnlyOverTheRowShown()
    {
        QFETCH(QString, copiedBy);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        open();
        MessageRecorder messages;
        if (copiedBy == "click") {
            list()->clickRow(1); // Zeta, ID 1
        } else {
            typeInto(w.get(), "txtcustomername", "Zeta Traders");
            click(w.get(), "cmdfind");
        }
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "Anna");
        // Runs after EDIT and the typing, so the window already holds its copy of the row and can
        // notice the change only at SAVE.
        if (!meanwhile.isEmpty())
            t->db().Execute(meanwhile);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(t->value("select contact_person || '|' || terms from customer_table where ID = 1"), stored);
        QCOMPARE(t->count("customer_table"), stored == "<none>" ? 1 : 2);
        // A refused SAVE drops the typed "Anna" and leaves the window as after a list click. The
        // fresh copy becomes the one to compare with, so the second SAVE is not refused again.
        if (message == RecordChangedMessage) {
            // The fields show the row as stored, and a second EDIT and SAVE goes through.
            QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Warning);
            QCOMPARE(textOf(w.get(), "txtcontactperson") + "|" + textOf(w.get(), "txtterms"), stored);
            QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
            // The list has to be refreshed as well. In the case of the hidden column the row looks
            // the same as before, as terms is not listed.
            QVERIFY(listRows(list()).contains("1|Zeta Traders|1 Road|" + textOf(w.get(), "txtcontactperson") +
                                              "|555-1|1000"));
            click(w.get(), "CMDEDIT");
            typeInto(w.get(), "txtcontactperson", "Anna");
            messages.expect();
            click(w.get(), "cmdsave");
            QCOMPARE(messages.texts().last(), QStringLiteral("Existing Record has been updated"));
            QCOMPARE(t->value("select contact_person from customer_table where ID = 1"), QStringLiteral("Anna"));
        } else if (message == RecordGoneMessage) {
            // With its row gone there is nothing left to edit, so the window falls back to the
            // idle state and the list drops the row.
            QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
            QCOMPARE(list()->rowCount(), 1);
        }
    }

    // A text another program stored that is not UTF-8 ("Müllerstr. 5" in Latin-1) shows with a replacement mark. An
    // EDIT that leaves it alone writes its bytes back unchanged; and the guard compares stored bytes, so other
    // bytes stored meanwhile that show the same marks still refuse the SAVE.
    void bytesThatAreNotUtf8SurviveAnEdit_data()
    {
        // An empty `meanwhile` means that no other program interferes.
        QTest::addColumn<QString>("copiedBy");
        QTest::addColumn<QByteArray>("meanwhile"); // the address's bytes another program stores before SAVE
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("address"); // stored afterwards
        QTest::addColumn<QString>("person");
        // The hex escape ends at the "l", which is no hex digit, so it stands for the single byte
        // FC. A letter from a to f in that place would be taken into the escape.
        const QByteArray latin1("M\xfcllerstr. 5");
        const QByteArray other("M\xfdllerstr. 5"); // "Mýllerstr. 5", shown alike
        for (const char* by : {"click", "find"}) {
            QTest::addRow("%s, untouched", by)
                << QString(by) << QByteArray() << "Existing Record has been updated" << latin1 << "Anna";
            // Since the SAVE is refused as a whole, the person stays "Ann" and the other program's
            // bytes remain. Comparing the shown texts would miss the change, as both show the same
            // mark.
            QTest::addRow("%s, other bytes meanwhile", by)
                << QString(by) << other << RecordChangedMessage << other << "Ann";
        }
    }
    // Edits only the person, so whatever happens to the address is the window's own doing.
    void bytesThatAreNotUtf8SurviveAnEdit()
    {
        QFETCH(QString, copiedBy);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QString, message);
        QFETCH(QByteArray, address);
        QFETCH(QString, person);
        if (t->onServer())
            QSKIP("the server's text is UTF-8 and refuses other bytes by design");
        // A QString could not carry these bytes: decoding them as UTF-8 would already put the
        // replacement mark in place of the odd one.
        const auto storeAddress = [&](const QByteArray& bytes) {
            // Bound as they are, unchecked, as a program that writes Latin-1 stores them.
            t->db().Execute("update customer_table set address = ? where ID = 1", {SqlParam::stored(bytes)});
        };
        // Stored before open(), so that the window loads the row with the odd byte in it.
        storeAddress("M\xfcllerstr. 5");
        open();
        MessageRecorder messages;
        if (copiedBy == "click") {
            list()->clickRow(1); // Zeta, ID 1
        } else {
            typeInto(w.get(), "txtcustomername", "Zeta Traders");
            click(w.get(), "cmdfind");
        }
        QCOMPARE(textOf(w.get(), "txtaddress"), QString::fromUtf8("M\xfcllerstr. 5")); // with its replacement mark
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "Anna");
        if (!meanwhile.isEmpty())
            storeAddress(meanwhile);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts(), QStringList{message});
        // Compared as hex because both byte sequences look alike once read as text. SQLite's hex()
        // writes capitals and toHex() small letters, hence toUpper().
        QCOMPARE(t->value("select hex(address) from customer_table where ID = 1").toLatin1(),
                 address.toHex().toUpper());
        QCOMPARE(t->value("select contact_person from customer_table where ID = 1"), person);
    }

    // The list still shows the row, so DELETE asks its question first and finds out only after the
    // Yes. Two answers are needed: one for the question, one for the warning.
    void deleteOfARecordAlreadyGone()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(1);
        t->db().Execute("delete from customer_table where ID = 1");
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages.texts().last(), RecordGoneMessage);
        QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Warning);
        QCOMPARE(list()->rowCount(), 1);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
    }

    // A multi-line text goes back exactly as stored, or as typed: non-breaking spaces and CR LF line breaks stay.
    void multiLineTextsAreWrittenBackExactly_data()
    {
        // Qt's toPlainText() returns every line break as LF and a non-breaking space as a plain
        // one. Text read from the box in that way alone would change records that nobody edited.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // empty: the address is left as shown
        QTest::addColumn<QString>("saved");
        const QString nbsp = QString(QChar::Nbsp);
        QTest::newRow("CR LF, untouched") << "1 Road\r\nTown\r\n"
                                          << ""
                                          << "1 Road\r\nTown\r\n";
        QTest::newRow("non-breaking space, untouched") << "No" + nbsp + "5\nTown"
                                                       << ""
                                                       << "No" + nbsp + "5\nTown";
        QTest::newRow("lone CR, untouched") << "a\rb"
                                            << ""
                                            << "a\rb";
        // Typed text has bare LF breaks. As the stored text used CR LF, the edited one is written
        // with CR LF again: "2 Road\nTown" becomes "2 Road\r\nTown".
        QTest::newRow("CR LF, edited") << "1 Road\r\nTown"
                                       << "2 Road\nTown"
                                       << "2 Road\r\nTown";
        QTest::newRow("non-breaking space typed") << "x"
                                                  << "No" + nbsp + "7"
                                                  << "No" + nbsp + "7";
    }
    // The person is changed every time, so that SAVE has something to write even where the address
    // is left alone.
    void multiLineTextsAreWrittenBackExactly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // Has to come before open(), or the window would show and guard the old address.
        t->db().Execute("update customer_table set address = ? where ID = 1", {stored});
        open();
        MessageRecorder messages;
        list()->clickRow(1);
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "Anna");
        if (!typed.isEmpty())
            typeInto(w.get(), "txtaddress", typed);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select address from customer_table where ID = 1"), saved);
    }

    // The hook for columns a window writes its own way (a hash) or leaves out, with the edit guard intact.
    void savedValueHookWritesColumnsItsOwnWay()
    {
        // Covers both uses of the hook, a value of its own and a column left out, first for an
        // insert and then for an update.
        auto window = std::make_unique<WritesItsOwnWay>();
        window->how = [](const RecordField& field) -> std::optional<SqlParam> {
            if (field.column == "contact_number")
                return SqlParam("hashed " + qobject_cast<QLineEdit*>(field.widget)->text());
            return std::nullopt;
        };
        open(std::move(window));
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcustomername", "New Co");
        typeInto(w.get(), "txtcontactnumber", "555-9");
        typeInto(w.get(), "txtterms", "ignored");
        messages.expect();
        click(w.get(), "cmdsave");
        // "ignored" was typed into terms and still did not reach the table, because the column was
        // left out of the insert.
        QCOMPARE(t->rows("select contact_number, terms from customer_table where ID = 3"),
                 (QList<QStringList>{{"hashed 555-9", "<NULL>"}}));

        // The new record has moved Zeta from row 1 to row 2.
        list()->clickRow(2); // Zeta
        click(w.get(), "CMDEDIT");
        // Nothing is typed, yet the number is stored as "hashed 555-1". The guard compares the row
        // with what was copied from it and not with the hook's value, so this SAVE is not refused.
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts().last(), QStringLiteral("Existing Record has been updated"));
        QCOMPARE(t->rows("select contact_number, terms from customer_table where ID = 1"),
                 (QList<QStringList>{{"hashed 555-1", "30 days"}}));
    }

    // Whatever a command raises is reported in the one error box, and nothing is written.
    void everyFailureOfACommandIsReported_data()
    {
        // The reason is the part of the message after the blank line. Running out of memory gets a
        // sentence of its own, while another exception is quoted by its what() text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of memory") << "memory"
                                       << "There is not enough memory to do this.";
        QTest::newRow("other") << "other"
                               << "the hash could not be made";
    }
    // The hook throws while SAVE gathers its values, before the row is written, so the message can
    // truthfully say that nothing was changed.
    void everyFailureOfACommandIsReported()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        auto window = std::make_unique<WritesItsOwnWay>();
        // Captured by value because the window lives until cleanup(), after this function's
        // variables are gone.
        window->how = [failure](const RecordField& field) -> std::optional<SqlParam> {
            if (field.column != "contact_number")
                return std::nullopt;
            if (failure == "memory")
                throw std::bad_alloc();
            throw std::runtime_error("the hash could not be made");
        };
        open(std::move(window));
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcustomername", "Kept Ltd");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Error")); // neither failure is the database's
        QCOMPARE(messages.shown()[0].text, "Saving the new record failed. Nothing was changed.\n\n" + reason);
        QCOMPARE(t->count("customer_table"), 2);
        // The typed name and the ADD state both survive, so the user can try again without
        // entering the record anew.
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Kept Ltd"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));
    }

    // A SAVE that committed is not reported as "Nothing was changed" when the refresh after it fails.
    void refreshFailureAfterASaveDoesNotDenyTheSave()
    {
        // Makes the SAVE succeed and the reloads after it fail, which needs the table to disappear
        // exactly between the two.
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcustomername", "Saved Ltd");
        // The box saying that the record was saved comes up after the insert and before the
        // reloads, so the moment it is shown is the place to rename the table.
        messages.whileShown([&](const MessageBox::Shown& box) {
            if (box.text == "New Record has been saved")
                t->db().Execute("ALTER TABLE customer_table RENAME TO customer_away");
        });
        // One answer for the box about the saved record and two for reloads that fail, each of
        // which reports on its own.
        for (int i = 0; i < 3; ++i)
            messages.expect();
        click(w.get(), "cmdsave");
        // The handler refers to this function's surroundings and has done its work, so it is taken
        // off before the table gets its name back for the last check.
        messages.whileShown({});
        t->db().Execute("ALTER TABLE customer_away RENAME TO customer_table");
        QCOMPARE(messages.texts().first(), QStringLiteral("New Record has been saved"));
        QCOMPARE(messages.shown().size(), 3);
        for (const MessageBox::Shown& box : messages.shown().mid(1)) {
            QVERIFY2(box.text.startsWith("Refreshing the ") && !box.text.contains("Nothing was changed"),
                     qPrintable(box.text));
        }
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), QStringLiteral("Saved Ltd"));
    }

    // A window whose connection could not be opened at its load opens it at its next command.
    void connectionOpensAtTheNextCommand()
    {
        // Kept in the test's own directory, so moving the file away and back is a plain rename.
        const QString away = t->directory() + "/away.mdb";
        QVERIFY(QFile::rename(databaseFile(*t), away));
        // No recorder exists yet: loading without a database has to stay silent and leave the list
        // empty.
        open();
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(QFile::rename(away, databaseFile(*t)));
        MessageRecorder messages;
        // FIND is the first command after the file is back. It has to open the connection itself
        // before it can find ID 1, and by the end of CANCEL the list holds both rows again.
        typeInto(w.get(), "txtcustomername", "Zeta Traders");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        click(w.get(), "CMDEDIT");
        click(w.get(), "CMDCANCEL");
        QCOMPARE(list()->rowCount(), 2);
    }

    // ADD followed at once by SAVE is accepted: no field is required, and what was left empty is
    // stored as an empty text and not as NULL.
    void emptySaveStoresEmptyTexts()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select customer_name, address, terms from customer_table where ID = 3"),
                 (QList<QStringList>{{"", "", ""}}));
    }

    // The third row leaves Acme's "cash" in the hidden box before Zeta is clicked. If the click
    // failed to replace it, the SAVE would write it into Zeta's record unseen.
    void hiddenCreditLimitAndTermsAreCarried_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("FIND") << "find";
        QTest::newRow("click") << "click";
        QTest::newRow("click after FIND of another") << "find other, click";
    }
    // "find other, click" meets both conditions below: it starts with "find" and so looks up Acme,
    // then it ends with "click" and so selects Zeta.
    void hiddenCreditLimitAndTermsAreCarried()
    {
        QFETCH(QString, how);
        open();
        MessageRecorder messages;
        if (how.startsWith("find")) {
            typeInto(w.get(), "txtcustomername", how == "find" ? "zeta traders" : "Acme Supplies");
            click(w.get(), "cmdfind");
        }
        if (how.endsWith("click"))
            list()->clickRow(1); // Zeta
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Zeta Traders"));
        QCOMPARE(textOf(w.get(), "txtterms"), QStringLiteral("30 days"));
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "Anna");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select contact_person, credit_limit, terms from customer_table where ID = 1"),
                 (QList<QStringList>{{"Anna", "1000", "30 days"}}));
        // Acme's own terms must not have changed either, whichever record was looked up first.
        QCOMPARE(t->value("select terms from customer_table where ID = 2"), QStringLiteral("cash"));
    }

    // The added rows get IDs 3 and 4, so "acme supplies" is now stored twice, as 2 and as 4, in
    // different letter case.
    void findIgnoresCaseAndTakesTheFirstRow()
    {
        t->insert("customer_table", Customer, {"Ärger GmbH", "3", "C", "", "", ""});
        t->insert("customer_table", Customer, {"acme supplies", "dup", "D", "", "", ""});
        open();
        MessageRecorder messages;
        // The capital Ä has to match as well, which SQLite's built-in comparison without case
        // would not do, as it folds ASCII letters only.
        typeInto(w.get(), "txtcustomername", "ÄRGER GMBH");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Ärger GmbH"));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));

        typeInto(w.get(), "txtcustomername", "ACME SUPPLIES");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtaddress"), QStringLiteral("2 Lane"));
        // DELETE raises two boxes, the question and then the confirmation, so both answers are
        // queued in that order.
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(messages.shown()[0].text, QStringLiteral("Are you sure you want to delete this/these item(s)?"));
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        QCOMPARE(messages.shown()[1].text, QStringLiteral("Existing Record has been deleted!"));
        QCOMPARE(messages.shown()[1].icon, MessageBox::Icon::Warning);
        // Only ID 2 is gone. The delete goes by ID, since by name it would have taken row 4 along
        // with it.
        QCOMPARE(t->joined("select ID from customer_table order by ID"),
                 QStringLiteral("1,3,4"));
        QCOMPARE(listRows(list()).size(), 3);
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
    }

    // Starts in the middle of an ADD to show that a failed search also empties what was typed in
    // the other fields and not just the name.
    void findWithoutMatchClearsAndWarns()
    {
        open();
        MessageRecorder messages;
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

    // Row 0 is Acme. The name box is emptied but the ID box still says 2, so EDIT and DELETE stay
    // enabled and the other fields go on showing the record.
    void deleteAnsweredNoEmptiesOnlyTheNameBox()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(0);
        messages.expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("customer_table"), 2);
        QCOMPARE(textOf(w.get(), "txtcustomername"), QString());
        QCOMPARE(textOf(w.get(), "txtcontactperson"), QStringLiteral("Bob"));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
    }

    // CLOSE in the middle of an edit throws the typed text away without asking or writing: the row
    // still says Bob. The edit mode stays 1, so a reopened window needs ADD or EDIT before a SAVE.
    void closeHidesAndResetsKeepingEditMode()
    {
        open();
        list()->clickRow(0);
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtcontactperson", "half typed");
        click(w.get(), "CMDCLOSE");
        QVERIFY(!w->isVisible());
        QCOMPARE(w->editMode(), 1);
        QCOMPARE(textOf(w.get(), "txtcontactperson"), QString());
        QVERIFY(!isEnabled(w.get(), "cmdsave"));
        QCOMPARE(t->value("select contact_person from customer_table where ID = 2"), QStringLiteral("Bob"));
    }

    // Awkward texts are stored, listed, found and removed exactly.
    void awkwardTextsRoundTrip_data()
    {
        // Each name is later searched for in capitals, so a row tests the matching as well as the
        // storing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("apostrophe") << "O'Brien's"
                                    << "it's \"quoted\"";
        // Comes back letter for letter only if texts are bound as parameters. Pasted into the SQL,
        // the first quote would end the literal.
        QTest::newRow("injection") << "'; DROP TABLE customer_table; --"
                                   << "' OR '1'='1";
        // The name ends in the Greek final sigma, whose capital is the ordinary Σ. FIND has to
        // treat the two as the same letter when it searches for the capitals.
        QTest::newRow("non-ascii") << "Łódź Ōsaka Ελλάς"
                                   << "Straße 5\nMünchen";
        QTest::newRow("long") << QString(10000, 'x') << QString(10000, 'y');
        // A single space is a name like any other and must not be trimmed away, or FIND would have
        // nothing to match.
        QTest::newRow("blank") << " "
                               << "";
    }
    // Takes one record through insert, list, search and delete, so a text changed at any of these
    // stages makes a later check fail.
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

        // FIND has to fill the address from the table, because the lookup is made with a name in
        // other letters than the stored one.
        control<QComboBox>(w.get(), "txtcustomername")->setEditText(name.toUpper());
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtaddress"), address);
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("customer_table"), 2);
    }

    // Breaks the insert by renaming the table, then repairs it and presses SAVE again without
    // typing anything.
    void databaseErrorKeepsStateAndInput()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtcustomername", "Kept Ltd");
        t->db().Execute("ALTER TABLE customer_table RENAME TO customer_gone");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        // The box passes on the database's own reason, which names the table it could not find.
        QVERIFY2(messages.shown()[0].text.contains("customer_table"), qPrintable(messages.shown()[0].text));
        QCOMPARE(textOf(w.get(), "txtcustomername"), QStringLiteral("Kept Ltd"));
        // Still the state of an ADD in progress; this is what lets the second SAVE work.
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));

        t->db().Execute("ALTER TABLE customer_gone RENAME TO customer_table");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().last().text, QStringLiteral("New Record has been saved"));
        // ID 3 shows that the failed attempt used up no number and stored nothing.
        QCOMPARE(t->value("select customer_name from customer_table where ID = 3"), QStringLiteral("Kept Ltd"));
    }

    // Here the file is gone for good, and the window still has to come up idle with an empty list.
    void loadWithoutDatabaseStillOpens()
    {
        QVERIFY(QFile::remove(databaseFile(*t)));
        open(); // no message: the load skips what fails
        QCOMPARE(list()->rowCount(), 0);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
    }

    // The product-name choice list.
    void choiceAddStoresExactlyAndRefills()
    {
        // Only an empty box is refused. A single space, a value already stored and one that
        // differs only in case are each added as a new row.
        open();
        MessageRecorder messages;
        for (const QString& value : {QStringLiteral("Bolt"), QStringLiteral(" "), QStringLiteral("Bolt"),
                                     QStringLiteral("BOLT"), QStringLiteral("it's")}) {
            // The box empties itself after each add, so the next value starts from nothing.
            typeInto(w.get(), "cmbCustProd", value);
            click(w.get(), "cmdCustProdAdd");
            QCOMPARE(textOf(w.get(), "cmbCustProd"), QString());
        }
        // Sorted without regard to case, and equal texts in the order stored: the three bolts have
        // IDs 1, 3 and 4.
        QCOMPARE(comboEntries(w.get(), "cmbCustProd"), (QStringList{" ", "Bolt", "Bolt", "BOLT", "it's"}));
        QCOMPARE(t->count("customer_table"), 2); // no customer changes

        // The last add left the box empty, so pressing the button again is the case of no choice
        // written.
        messages.expect();
        click(w.get(), "cmdCustProdAdd");
        QCOMPARE(messages.shown().last().text, QStringLiteral("You must write a new choice first!"));
        QCOMPARE(messages.shown().last().icon, MessageBox::Icon::Warning);
        QCOMPARE(t->count("Customer_Product"), 5);

        // Three rows match "bolt", and the lookup takes the one with the lowest ID.
        typeInto(w.get(), "cmbCustProd", "bolt"); // matches the first stored "Bolt"
        QCOMPARE(textOf(w.get(), "txtidCustProduct"), QStringLiteral("1"));
    }

    // An error box quotes a typed value by its first line, at most 80 characters of it.
    void errorBoxesQuoteTypedValuesShortly()
    {
        // Two commands fail on the same missing table, the lookup that runs when the text changes
        // and the add, and each quotes the typed value in its message.
        open();
        MessageRecorder messages;
        t->db().Execute("ALTER TABLE Customer_Product RENAME TO products_away");
        // 1 << 20 is 1,048,576 characters, far more than a message box could show.
        const QString typed = QString(1 << 20, 'x');
        messages.expect();
        // Set in one go, so the text changes once and a single lookup fails. Every further change
        // would raise another box.
        control<QComboBox>(w.get(), "cmbCustProd")->setEditText(typed); // its lookup fails
        messages.expect();
        click(w.get(), "cmdCustProdAdd");
        t->db().Execute("ALTER TABLE products_away RENAME TO Customer_Product");
        QCOMPARE(messages.shown().size(), 2);
        // 80 characters, an ellipsis and two quotation marks: 83 in place of more than a million.
        const QString quoted = "\"" + QString(80, 'x') + QChar(0x2026) + "\"";
        QVERIFY2(messages.shown()[0].text.startsWith("Looking up " + quoted + " failed."),
                 qPrintable(messages.shown()[0].text.left(200)));
        QVERIFY2(messages.shown()[1].text.startsWith("Adding " + quoted + " failed."),
                 qPrintable(messages.shown()[1].text.left(200)));
        // The limit covers the whole message, so the value must not slip in again through the
        // database's reason either.
        for (const MessageBox::Shown& box : messages.shown())
            QVERIFY(box.text.size() < 300);
    }

    // "-" ignores errors, also those of the lookup its emptying of the box runs.
    void choiceRemoveShowsNoBoxFromItsLookup()
    {
        // The entry is chosen while its table still exists, so a matched ID is waiting when the
        // removal fails.
        t->insert("Customer_Product", {"Product_Name"}, {"Bolt"});
        open();
        chooseEntry(w.get(), "cmbCustProd", "Bolt");
        t->db().Execute("ALTER TABLE Customer_Product RENAME TO products_away");
        MessageRecorder messages; // fails the test on any box
        click(w.get(), "cmdCustProdRemove");
        QCOMPARE(messages.shown().size(), 0);
        QCOMPARE(textOf(w.get(), "cmbCustProd"), QString());
        t->db().Execute("ALTER TABLE products_away RENAME TO Customer_Product");
    }

    void choiceRemoveTakesTheMatchedValueOnly_data()
    {
        // `action` is a list of steps separated by ", " that come before the removal under test,
        // and `left` names the values still stored afterwards.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("left");
        QTest::newRow("chosen entry") << "choose it's"
                                      << "Nut,Washer";
        QTest::newRow("nothing matched yet") << ""
                                             << "it's,Nut,Washer";
        // Choosing Nut matches it, but typing on to "Nutty" drops the match, so the removal must
        // not fall back on the earlier ID.
        QTest::newRow("text changed after match") << "choose Nut, type Nutty"
                                                  << "it's,Nut,Washer";
        QTest::newRow("typed in other case") << "type WASHER"
                                             << "it's,Nut";
        // The first removal takes Nut and forgets its ID. The second finds nothing matched and
        // must not take a neighbour.
        QTest::newRow("second remove") << "choose Nut, remove"
                                       << "it's,Washer";
    }
    // Stores three values, carries out the steps, then presses the remove button once more and
    // compares both the table and the box.
    void choiceRemoveTakesTheMatchedValueOnly()
    {
        QFETCH(QString, action);
        QFETCH(QString, left);
        for (const char* v : {"it's", "Nut", "Washer"})
            t->insert("Customer_Product", {"Product_Name"}, {QString::fromUtf8(v)});
        open();
        // An empty action gives no parts at all, which is the case of nothing matched yet. The
        // lengths cut off below are those of "choose " (7) and "type " (5).
        for (const QString& part : action.split(", ", Qt::SkipEmptyParts)) {
            if (part.startsWith("choose "))
                chooseEntry(w.get(), "cmbCustProd", part.mid(7));
            else if (part.startsWith("type "))
                typeInto(w.get(), "cmbCustProd", part.mid(5));
            else if (part == "remove")
                click(w.get(), "cmdCustProdRemove");
        }
        click(w.get(), "cmdCustProdRemove");
        QCOMPARE(
            t->joined("select Product_Name from Customer_Product order by ID"),
            left);
        QCOMPARE(textOf(w.get(), "cmbCustProd"), QString());
        // The three values have the same order by ID and by name, so one expected string serves
        // for the table and for the box.
        QCOMPARE(comboEntries(w.get(), "cmbCustProd").join(','), left);
    }
};

// The test class is declared in this source file, so the moc output included below has to come
// after it; without that include its meta-object code would be missing at link time.
INVENTORY_TEST_MAIN(TestCustomerWindow)
#include "tst_customerwindow.moc"

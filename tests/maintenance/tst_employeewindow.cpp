/*
 * Drives the employee maintenance window through its widgets and compares what it shows and what
 * it stores in a test database. Before a test function or data row runs, init builds a freshly
 * seeded database; the test then opens the window, clicks and types through the helpers, and reads
 * back enabled flags, box texts, list rows and table contents. The table-driven tests take their
 * steps and expected values from the matching _data slot. A test that expects a message box
 * announces it to the MessageRecorder before the click that raises it. Row numbers and IDs in the
 * expectations follow from the seed rows.
 */
#include "maintenance/employeewindow.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QMouseEvent>

using Answer = MessageBox::Answer;

namespace {
const QStringList Employee = {"employees_name", "position", "department", "date_started"};

// The order matters: enabledFlags gives one letter per name, T for enabled and F for disabled, in
// the order of the list. "TFFFF" over these names therefore means that only cmdadd can be pressed.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
const QStringList Fields = {"txtemployeename", "cboposition", "txtdepartment", "dtstarted"};
const QStringList ChoiceButtons = {"cmdaddchoices", "cmdremovechoice", "cmdadddep", "cmddeldep"};

// Every box shown, as "text|title|icon".
QStringList described(const MessageRecorder& messages)
{
    QStringList out;
    // A box with an empty title leaves two bars side by side, as in "Existing Record has been
    // updated||information", so a missing title stays visible in the comparison.
    for (const MessageBox::Shown& box : messages.shown())
        out << box.text + '|' + box.title + '|' + iconName(box.icon);
    return out;
}

// The pointer moving over FIND, as a mouse does before a click.
void hoverFind(QWidget* window)
{
    // The event carries no mouse button, so the pointer's effect is tested apart from a click.
    // sendEvent delivers it synchronously: whatever FIND does on the move is done when this
    // function returns.
    auto* find = control<QPushButton>(window, "cmdfind");
    const QPointF at(4, 4);
    QMouseEvent move(QEvent::MouseMove, at, find->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(find, &move);
}

// The first column of a query's rows joined by commas: a list of stored values in one comparison.
} // namespace

// Holds the database and the window of the running test. The window is declared after the
// database, so that it is also destroyed first if the members go away without cleanup.
class TestEmployeeWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<EmployeeWindow> w;

    // Kept out of init so that a test can add rows of its own first and have Load read them, as
    // pointerLookup and unreadableStartDate do.
    void open()
    {
        w = std::make_unique<EmployeeWindow>();
        w->Load();
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // Turns the picker's no-date state into a text of its own, so that a failed comparison tells
    // it apart from a real date.
    QString shownDate() { return w->dtstarted->showsNoDate() ? QStringLiteral("<no date>") : w->dtstarted->text(); }

private slots:
    void init()
    {
        // The rows are inserted out of alphabetical order, so a sorted list differs from one in
        // insertion order. IDs count up from 1 in each table: Zoe 1, Al 2; Manager 1, Clerk 2,
        // Driver 3; Sales 1, Delivery 2. Later expectations rely on these numbers, so a row added
        // here shifts them.
        t = std::make_unique<TestDatabase>();
        t->insert("employees_table", Employee, {"Zoe Park", "Clerk", "Sales", "6/1/2019"});
        t->insert("employees_table", Employee, {"Al Burns", "Driver", "Delivery", "2/3/2020"});
        for (const char* p : {"Manager", "Clerk", "Driver"})
            t->insert("position_table", {"position"}, {p});
        for (const char* d : {"Sales", "Delivery"})
            t->insert("department_table", {"department"}, {d});
    }
    void cleanup()
    {
        // The window goes first, while the database it was opened on still exists.
        w.reset();
        t.reset();
    }

    // Checks the window straight after Load, before any command: this is the idle state to which
    // SAVE, CANCEL and a confirmed DELETE return.
    void loadShowsIdleStateListsAndEntries()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Employee Maintenance"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFFF"));
        // The choice buttons, FIND and CLOSE work while idle, although the position and department
        // boxes themselves are disabled then.
        QCOMPARE(enabledFlags(w.get(), ChoiceButtons + QStringList{"cmdfind", "CMDCLOSE"}), QStringLiteral("TTTTTT"));
        QCOMPARE(list()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Date_Started"));
        // Rows are ordered by name, not by ID, so Al with ID 2 stands in row 0 and Zoe with ID 1
        // in row 1. The tests that click a row count on this.
        QCOMPARE(listRows(list()),
                 (QStringList{"2|Al Burns|Driver|Delivery|2/3/2020", "1|Zoe Park|Clerk|Sales|6/1/2019"}));
        QCOMPARE(comboEntries(w.get(), "txtemployeename"), (QStringList{"Al Burns", "Zoe Park"}));
        QCOMPARE(comboEntries(w.get(), "cboposition"), (QStringList{"Clerk", "Driver", "Manager"}));
        QCOMPARE(comboEntries(w.get(), "txtdepartment"), (QStringList{"Delivery", "Sales"}));
        // The picker's starting date. The "adding" row of pointerLookup expects it again as
        // 3/16/2017.
        QCOMPARE(w->dtstarted->date(), QDate(2017, 3, 16));
        QCOMPARE(textOf(w.get(), "txtidclass"), QString());
        // The two hidden boxes carry the ID of the matched position and department; the choice
        // tests read them as text although the user doesn't see them.
        QVERIFY(!control<QWidget>(w.get(), "txtidclass")->isVisible());
        QVERIFY(!control<QWidget>(w.get(), "txtdepid")->isVisible());
    }

    // ADD EDIT DELETE SAVE CANCEL; name position department date.
    void stateTable_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTT";
        // Nothing is typed between the two steps, so a record with an empty name is accepted and
        // the window still returns to idle.
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "TFFF";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF"
                                    << "TFFF";
        // A record reached by FIND enables EDIT and DELETE but not CANCEL, whereas one clicked in
        // the list enables CANCEL too: "FTTFF" against "FTTFT".
        QTest::newRow("FIND hit") << QStringList{"find al burns"} << "FTTFF"
                                  << "TFFF";
        QTest::newRow("FIND miss") << QStringList{"find! Nobody"} << "TFFFF"
                                   << "TFFF";
        QTest::newRow("FIND EDIT") << QStringList{"find Al Burns", "edit"} << "FFFTT"
                                   << "TTTT";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "TFFF";
        // A click in the list ends a started ADD: SAVE is disabled again and the flags equal those
        // of a plain click.
        QTest::newRow("ADD click") << QStringList{"add", "click"} << "FTTFT"
                                   << "TFFF";
        // Answering No keeps the record selected with the same buttons; only Yes in the next row
        // leads back to idle.
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "TFFF";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delete yes"} << "TFFFF"
                                          << "TFFF";
        // Closing in the middle of an edit resets the state. The flags can still be read because w
        // keeps the window object alive after it is closed.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "TFFF";
    }
    // Runs the steps of one row on a newly opened window and looks only at the final state, so
    // states passed on the way need rows of their own.
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtemployeename");
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    // The boxes each command shows, with their titles and icons.
    void messages_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("insert") << QStringList{"add", "save"}
                                << QStringList{"New Record has been saved|Confirmation|information"};
        QTest::newRow("update, empty title")
            << QStringList{"click", "edit", "save"} << QStringList{"Existing Record has been updated||information"};
        // DELETE shows two boxes, the question first and the notice after it. The order in this
        // list counts.
        QTest::newRow("delete") << QStringList{"click", "delete yes"}
                                << QStringList{
                                       "Are you sure you want to delete this/these item(s)?|Confirmation|critical",
                                       "Existing Record has been deleted!|Confirmation|warning"};
        QTest::newRow("find miss") << QStringList{"find! Nobody"}
                                   << QStringList{"No Record Found|Confirmation|warning"};
    }
    // Compares the complete list of boxes, so an extra, missing or reordered box fails as well as
    // a wrong text.
    void messages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        open();
        MessageRecorder recorder;
        runRecordCommands(w.get(), recorder, steps, "txtemployeename");
        QCOMPARE(described(recorder), boxes);
    }

    // Follows one window through two inserts and a rename, so each part builds on the rows the
    // earlier ones left behind.
    void saveWritesTheFourColumnsAndRefills()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // The second half accepts a run in which no widget of the application has the focus, as
        // when the window is not active.
        QVERIFY(w->txtemployeename->hasFocus() || !QApplication::focusWidget());
        typeInto(w.get(), "txtemployeename", "Cy Dale");
        chooseEntry(w.get(), "cboposition", "Manager");
        typeInto(w.get(), "txtdepartment", "Stores"); // any text, not only an entry
        w->dtstarted->setDate(QDate(2021, 11, 5));
        messages.expect();
        click(w.get(), "cmdsave");
        // The two seeded employees have IDs 1 and 2, so the first one added gets 3 and the next
        // one 4.
        QCOMPARE(t->rows("select employees_name, position, department, date_started from employees_table where ID = 3"),
                 (QList<QStringList>{{"Cy Dale", "Manager", "Stores", "11/5/2021"}}));
        QCOMPARE(comboEntries(w.get(), "txtemployeename"), (QStringList{"Al Burns", "Cy Dale", "Zoe Park"}));
        // Cy sorts between Al and Zoe, hence row 1. value() returns an empty string when the list
        // is too short, so that case fails the comparison instead of stopping the program.
        QCOMPARE(listRows(list()).value(1), QStringLiteral("3|Cy Dale|Manager|Stores|11/5/2021"));
        for (const char* box : {"txtemployeename", "cboposition", "txtdepartment"})
            QCOMPARE(textOf(w.get(), box), QString());
        QCOMPARE(w->dtstarted->date(), QDate(2021, 11, 5)); // the picker keeps its date

        // ADD without picking a date stores the date the picker shows.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtemployeename", "Di Eng");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select date_started from employees_table where ID = 4"), QStringLiteral("11/5/2021"));

        // EDIT refills the list; SAVE renames the row of the shown ID.
        list()->clickRow(0); // Al Burns, ID 2
        // Inserted past the window, so only a new query can show it: two seeded rows, two saved
        // above and this one make the 5 expected after EDIT.
        t->insert("employees_table", Employee, {"Ed Fox", "Clerk", "Sales", "1/1/2022"});
        click(w.get(), "CMDEDIT");
        QCOMPARE(list()->rowCount(), 5);
        typeInto(w.get(), "txtemployeename", "Al Byrne");
        messages.expect();
        click(w.get(), "cmdsave");
        // The row is found by its ID, since the old name is no longer in the box. The three
        // untouched columns are written back with their former values.
        QCOMPARE(t->rows("select employees_name, position, department, date_started from employees_table where ID = 2"),
                 (QList<QStringList>{{"Al Byrne", "Driver", "Delivery", "2/3/2020"}}));
    }

    // A stored name, typed letter by letter, brings its position as soon as the text equals it.
    void nameLookupFillsThePosition()
    {
        open();
        click(w.get(), "cmdadd");
        auto* name = w->txtemployeename->lineEdit();
        QString seen;
        for (const QChar c : QStringLiteral("zoe park")) {
            QTest::keyClick(name, c.toLatin1());
            // Adds one mark per keystroke, '.' while the position is empty and '+' once it is
            // filled. "zoe park" has eight characters, so seven dots and one plus mean that the
            // match came with the last letter, and that it ignores case.
            seen += textOf(w.get(), "cboposition").isEmpty() ? '.' : '+';
        }
        QCOMPARE(seen, QStringLiteral(".......+"));
        QCOMPARE(textOf(w.get(), "cboposition"), QStringLiteral("Clerk"));
        // Filling the position set off a second lookup, from its text to its ID: Clerk was the
        // second position inserted.
        QCOMPARE(textOf(w.get(), "txtidclass"), QStringLiteral("2")); // the position lookup followed
        typeInto(w.get(), "txtemployeename", "Nobody");
        QCOMPARE(textOf(w.get(), "cboposition"), QStringLiteral("Clerk")); // no match changes nothing
    }

    // FIND shows the found employee's start date, also when it was given from the keyboard; EDIT and SAVE keep it.
    void findShowsTheFoundDate()
    {
        open();
        MessageRecorder messages;
        // Leaves 6/1/2019 in the picker, so that the 2/3/2020 expected below can only come from
        // the search and not from an earlier state.
        list()->clickRow(1); // Zoe, 6/1/2019
        click(w.get(), "CMDCANCEL");
        typeInto(w.get(), "txtemployeename", "al burns");
        click(w.get(), "cmdfind"); // no pointer over FIND
        QCOMPARE(textOf(w.get(), "txtid"), QStringLiteral("2"));
        // The stored spelling replaces the lower-case name that was typed.
        QCOMPARE(textOf(w.get(), "txtemployeename"), QStringLiteral("Al Burns"));
        QCOMPARE(textOf(w.get(), "cboposition"), QStringLiteral("Driver"));
        QCOMPARE(textOf(w.get(), "txtdepartment"), QStringLiteral("Delivery"));
        QCOMPARE(shownDate(), QStringLiteral("2/3/2020"));
        click(w.get(), "CMDEDIT");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select date_started from employees_table where ID = 2"), QStringLiteral("2/3/2020"));
    }

    // The pointer over FIND shows the named employee's date only while nothing is being typed or picked.
    void pointerLookup_data()
    {
        // "before" names the situation the window is brought into, and "date" is what the picker
        // must show after the pointer has moved. 2/3/2020 belongs to the first Al Burns, 7/7/2007
        // to the second.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("date");
        QTest::newRow("idle") << "idle"
                              << "2/3/2020";
        QTest::newRow("found") << "found"
                               << "2/3/2020";
        QTest::newRow("adding") << "adding"
                                << "3/16/2017";
        QTest::newRow("editing") << "editing"
                                 << "7/7/2007";
        QTest::newRow("selected, same name") << "selected"
                                             << "7/7/2007";
    }
    void pointerLookup()
    {
        QFETCH(QString, before);
        QFETCH(QString, date);
        // With two employees of one name, a lookup by name gives the first one, ID 2. If the
        // pointer replaced the date of the selected ID 3, 2/3/2020 would appear instead of
        // 7/7/2007.
        t->insert("employees_table", Employee, {"Al Burns", "Porter", "Stores", "7/7/2007"}); // ID 3, same name
        open();
        MessageRecorder messages;
        if (before == "found") {
            typeInto(w.get(), "txtemployeename", "Al Burns");
            click(w.get(), "cmdfind");
            // Overwrites the date FIND has just shown; if 2/3/2020 comes back, the pointer has
            // brought it.
            w->dtstarted->setDate(QDate(2017, 3, 16));
        } else if (before == "adding") {
            click(w.get(), "cmdadd");
        } else if (before == "editing" || before == "selected") {
            list()->clickRow(1); // the second Al Burns, ID 3
            QCOMPARE(textOf(w.get(), "txtid"), QStringLiteral("3"));
            if (before == "editing")
                click(w.get(), "CMDEDIT");
        }
        // A name is typed only where no row was clicked; typing in the other two cases would
        // disturb the selection under test.
        if (before != "selected" && before != "editing")
            typeInto(w.get(), "txtemployeename", "Al Burns");
        hoverFind(w.get());
        QCOMPARE(shownDate(), date);
    }

    // A start date that is empty, NULL or not a date shows as no date, and EDIT then SAVE keeps what was stored.
    void unreadableStartDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("saved");
        // The empty text and the NULL are separate rows because saving must not turn one into the
        // other: "" stays "", and a NULL is read back as "<NULL>".
        QTest::newRow("empty, kept") << "" << false << "";
        QTest::newRow("not a date, kept") << "sometime in May" << false << "sometime in May";
        QTest::newRow("not a date, picked") << "sometime in May" << true << "4/9/2018";
        QTest::newRow("NULL, kept") << QString() << false << "<NULL>";
    }
    // Reaches the same record in three ways, then edits and saves it, with or without a newly
    // picked date.
    void unreadableStartDate()
    {
        QFETCH(QString, stored);
        QFETCH(bool, pick);
        QFETCH(QString, saved);
        t->insert("employees_table", Employee, {"Bo Odd", "Clerk", "Sales", stored}); // ID 3
        open();
        MessageRecorder messages;
        for (const QString& how : {QStringLiteral("click"), QStringLiteral("find"), QStringLiteral("hover")}) {
            // Puts a real date back before each way, so that the no-date state left by the
            // previous pass can't pass for the result of this one.
            w->dtstarted->setDate(QDate(2020, 1, 1));
            if (how == "click") {
                // Bo Odd sorts between Al Burns and Zoe Park, so it is row 1.
                list()->clickRow(1);
            } else {
                typeInto(w.get(), "txtemployeename", "Bo Odd");
                if (how == "find")
                    click(w.get(), "cmdfind");
                else
                    hoverFind(w.get());
            }
            // The message names the way that failed, because all three passes report the same
            // line.
            QVERIFY2(w->dtstarted->showsNoDate(), qPrintable(how));
            if (how != "hover")
                QCOMPARE(textOf(w.get(), "txtid"), QStringLiteral("3"));
        }
        click(w.get(), "CMDEDIT");
        if (pick)
            w->dtstarted->setDate(QDate(2018, 4, 9));
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select date_started from employees_table where ID = 3"), saved);

        // A new employee saved while the picker shows no date gets no date, not the text shown before.
        if (!pick) {
            // Brings the unreadable date into the picker once more, then gives up the selection.
            // For "sometime in May", that text must not reach the new row. After a pick this part
            // makes no sense, since the record then has a real date.
            list()->clickRow(1);
            click(w.get(), "CMDCANCEL");
            click(w.get(), "cmdadd");
            typeInto(w.get(), "txtemployeename", "New One");
            messages.expect();
            click(w.get(), "cmdsave");
            // In Qt a null QString equals an empty one, so this expects an empty value, not the
            // "<NULL>" by which a stored NULL is read back.
            QCOMPARE(t->value("select date_started from employees_table where ID = 4"), QString());
        }
    }

    void deleteAnsweredNoRefillsOnlyTheNames()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(1); // Zoe
        // Added past the window to tell which lists are queried again: after No the name box
        // offers Ed Fox, while the list stays at 2 rows with 3 in the table.
        t->insert("employees_table", Employee, {"Ed Fox", "Clerk", "Sales", "1/1/2022"});
        messages.expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("employees_table"), 3);
        QCOMPARE(textOf(w.get(), "txtemployeename"), QString());
        QCOMPARE(comboEntries(w.get(), "txtemployeename"), (QStringList{"Al Burns", "Ed Fox", "Zoe Park"}));
        QCOMPARE(textOf(w.get(), "cboposition"), QStringLiteral("Clerk"));
        QCOMPARE(textOf(w.get(), "txtdepartment"), QStringLiteral("Sales"));
        QCOMPARE(textOf(w.get(), "txtid"), QStringLiteral("1"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
        QCOMPARE(list()->rowCount(), 2); // the list is not refilled

        // One answer for the question and one for the notice that follows, in the order in which
        // the boxes appear.
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        // Zoe is deleted although the No above had emptied the name box, so the record to delete
        // isn't taken from that box.
        QCOMPARE(t->joined("select employees_name from employees_table order by ID"),
                 QStringLiteral("Al Burns,Ed Fox"));
        QCOMPARE(comboEntries(w.get(), "txtemployeename"), (QStringList{"Al Burns", "Ed Fox"}));
    }

    // "+" of the two choice lists: with text, and with an empty box (which differ).
    void choiceAdd_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("emptyAddRefills");
        QTest::addColumn<bool>("emptyAddFocuses");
        QTest::newRow("position") << "cboposition"
                                  << "cmdaddchoices"
                                  << "position_table" << true << true;
        QTest::newRow("department") << "txtdepartment"
                                    << "cmdadddep"
                                    << "department_table" << false << false;
    }
    // Adds three values through "+", then presses it on an empty box while the window is idle.
    void choiceAdd()
    {
        QFETCH(QString, box);
        QFETCH(QString, add);
        QFETCH(QString, table);
        QFETCH(bool, emptyAddRefills);
        QFETCH(bool, emptyAddFocuses);
        // The column is the table's name up to the underscore: "position_table" gives "position".
        const QString column = table.section('_', 0, 0);
        open();
        MessageRecorder messages;
        const int before = t->count(table);
        click(w.get(), "cmdadd");
        // The repeated value and the single blank are deliberate: duplicates are stored twice and
        // a blank counts as text, so the table grows by 3.
        for (const QString& value : {QStringLiteral("Guard"), QStringLiteral("Guard"), QStringLiteral(" ")}) {
            typeInto(w.get(), box, value);
            click(w.get(), add);
            QCOMPARE(textOf(w.get(), box), QString());
        }
        QCOMPARE(t->count(table), before + 3);
        QCOMPARE(comboEntries(w.get(), box).count("Guard"), 2);
        QVERIFY(comboEntries(w.get(), box).contains(" "));

        // Empty: the warning; the box is enabled even while idle.
        click(w.get(), "CMDCANCEL");
        // Serves as a marker: it appears in the box only if the empty "+" queries the table again,
        // which the position does and the department doesn't.
        t->insert(table, {column}, {"Added elsewhere"});
        QVERIFY(!isEnabled(w.get(), box));
        // Starts the focus elsewhere, so that finding it in the box afterwards is the effect of
        // "+".
        control<QWidget>(w.get(), "cmdadd")->setFocus();
        messages.expect();
        click(w.get(), add);
        QCOMPARE(described(messages), QStringList{"You must write a new choice first!|Confirmation|warning"});
        QVERIFY(isEnabled(w.get(), box));
        // Three values from the loop and the one inserted directly make 4; the empty press added
        // none.
        QCOMPARE(t->count(table), before + 4);
        QCOMPARE(comboEntries(w.get(), box).contains("Added elsewhere"), emptyAddRefills);
        if (emptyAddFocuses)
            QVERIFY(control<QWidget>(w.get(), box)->hasFocus() || !QApplication::focusWidget());
        else
            QVERIFY(!control<QWidget>(w.get(), box)->hasFocus());
    }

    // The "-" buttons remove the choice whose ID the hidden box holds, so the test checks that ID
    // before each removal that should take effect.
    void choiceRemoveTakesTheMatchedValueOnly()
    {
        open();
        click(w.get(), "cmdremovechoice"); // nothing matched yet: nothing removed
        click(w.get(), "cmddeldep");
        QCOMPARE(t->count("position_table"), 3);
        QCOMPARE(t->count("department_table"), 2);

        // ADD enables the position and department boxes, which are disabled while idle.
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "cboposition", "Driver");
        QCOMPARE(textOf(w.get(), "txtidclass"), QStringLiteral("3"));
        click(w.get(), "cmdremovechoice");
        click(w.get(), "cmdremovechoice"); // a second "-" removes nothing more
        QCOMPARE(t->joined("select position from position_table order by ID"), QStringLiteral("Manager,Clerk"));
        QCOMPARE(comboEntries(w.get(), "cboposition"), (QStringList{"Clerk", "Manager"}));
        QCOMPARE(textOf(w.get(), "cboposition"), QString());

        // Typing is enough to match, without picking an entry, and case is ignored: "sales" finds
        // Sales, ID 1.
        typeInto(w.get(), "txtdepartment", "sales");
        QCOMPARE(textOf(w.get(), "txtdepid"), QStringLiteral("1"));
        click(w.get(), "cmddeldep");
        QCOMPARE(t->joined("select department from department_table order by ID"), QStringLiteral("Delivery"));
        QCOMPARE(textOf(w.get(), "txtdepartment"), QString());
    }

    // Awkward texts through the name box and the position "+": stored, listed, found and removed exactly.
    void awkwardTexts_data()
    {
        // "text" is what gets stored and "findAs" the same text in other letter case where it has
        // letters. The search must match them beyond ASCII too, as with Ł and ł.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("findAs");
        QTest::newRow("apostrophe") << "O'Neil's"
                                    << "o'neil's";
        QTest::newRow("injection") << "'; DROP TABLE security_tbl; --"
                                   << "'; drop table SECURITY_TBL; --";
        QTest::newRow("non-ascii, other case") << "Łucja Öztürk"
                                               << "łUCJA öZTÜRK";
        QTest::newRow("long") << QString(10000, QChar(u'é')) << QString(10000, QChar(u'É'));
        QTest::newRow("lone blank") << " "
                                    << " ";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Takes one text the whole way round: saved as name and position, found again in other case,
    // then added to the position choices and removed.
    void awkwardTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, findAs);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        w->txtemployeename->setEditText(text);
        w->cboposition->setEditText(text);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select employees_name, position from employees_table where ID = 3"),
                 (QList<QStringList>{{text, text}}));
        QCOMPARE(list()->rowCount(), 3);
        QCOMPARE(comboEntries(w.get(), "txtemployeename").count(text), 1);
        // One of the texts is an SQL statement naming this table. It must be kept as plain text,
        // with the table still there and empty.
        QCOMPARE(t->count("security_tbl"), 0);

        w->txtemployeename->setEditText(findAs);
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "txtid"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtemployeename"), text);

        w->cboposition->setEditText(text);
        // Only the empty text raises the "write a new choice first" box; announcing it for the
        // other rows would leave an expected box that never comes.
        if (text.isEmpty())
            messages.expect();
        click(w.get(), "cmdaddchoices");
        QCOMPARE(t->value("select count(*) from position_table where position = ?", {text}),
                 text.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        if (!text.isEmpty()) {
            chooseEntry(w.get(), "cboposition", text);
            click(w.get(), "cmdremovechoice");
            // The three seeded positions remain: the one added was matched through chooseEntry and
            // taken out again.
            QCOMPARE(t->count("position_table"), 3);
        }
    }

    // A save that fails must leave the typed texts and the ADD state as they were, so that
    // pressing SAVE again is enough.
    void databaseLockedKeepsInput()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtemployeename", "Kept Name");
        typeInto(w.get(), "cboposition", "Kept Position");
        // Held until the ROLLBACK below, so the first save can't write and ends in the error box.
        t->db().Execute("BEGIN EXCLUSIVE");
        // On the server a transaction locks only what it touches; a schema change holds the whole table until it
        // ends, as the file's exclusive transaction holds the file.
        if (t->onServer())
            t->db().Execute("ALTER TABLE employees_table ADD COLUMN held integer");
        messages.expect();
        click(w.get(), "cmdsave"); // waits out the busy timeout
        // Frees the table and undoes the added column as well, so the second save meets the
        // original schema.
        t->db().Execute("ROLLBACK");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        QCOMPARE(t->count("employees_table"), 2);
        QCOMPARE(textOf(w.get(), "txtemployeename"), QStringLiteral("Kept Name"));
        QCOMPARE(textOf(w.get(), "cboposition"), QStringLiteral("Kept Position"));
        // Still the flags of a started ADD, with SAVE and CANCEL enabled.
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select position from employees_table where employees_name = 'Kept Name'"),
                 QStringLiteral("Kept Position"));
    }
};

// The moc file is included after this because a class with Q_OBJECT declared in a source file
// needs its generated code in the same translation unit.
INVENTORY_TEST_MAIN(TestEmployeeWindow)
#include "tst_employeewindow.moc"

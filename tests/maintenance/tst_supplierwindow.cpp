/*
 * Drives the supplier window through its controls and checks what it stores, lists, shows and
 * enables. Before a test function runs, init seeds a new database; the test then calls open, which
 * builds, loads and shows the window, so rows wanted in the first fill must be inserted before
 * that call. Rows inserted later are used to prove that a command refilled the choices. Message
 * boxes are answered through a MessageRecorder whose answers are queued before the click that
 * needs them.
 */
#include "maintenance/supplierwindow.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QPlainTextEdit>

namespace {
// The supplier inserts give their values in this order.
const QStringList Supplier = {"supplier_name", "product_line", "address", "contact_person", "contact_number"};

// Order of the letters in the button strings: "TFFFF" means that only ADD is enabled, the idle
// state.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
// This order fixes both the enabled flags of the boxes and the text that boxes() builds.
const QStringList Fields = {"txtsuppliername", "cboclassification", "txtaddress", "txtcontactperson",
                            "txtcontactnumber"};

// Turns a shown box into "text|title|icon", so one list comparison checks wording, icon, number
// and order of the boxes.
QStringList described(const MessageRecorder& messages)
{
    QStringList out;
    for (const MessageBox::Shown& box : messages.shown())
        out << box.text + '|' + box.title + '|' + iconName(box.icon);
    return out;
}

// The first column of a query's rows joined by commas: a list of stored values in one comparison.
} // namespace

class TestSupplierWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Declared after the database, so the window is also destroyed first when the test object
    // itself goes.
    std::unique_ptr<SupplierWindow> w;

    // Kept apart from init so that a test can add rows first, as the one with two suppliers of the
    // same name does.
    void open()
    {
        w = std::make_unique<SupplierWindow>();
        w->Load();
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // Joins the five texts with bars, so empty boxes give "||||" and a value in the wrong box
    // shows up as a difference.
    QString boxes()
    {
        QStringList texts;
        for (const QString& field : Fields)
            texts << textOf(w.get(), field);
        return texts.join('|');
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDatabase>();
        // Zenith gets ID 1 and Acme ID 2, but the list is ordered by name and shows Acme at row 0.
        // Row number and ID therefore differ, and mixing them up makes a test fail.
        t->insert("supplier_table", Supplier, {"Zenith Metals", "Steel", "9 Dock\nPort", "Ann", "555-9"});
        t->insert("supplier_table", Supplier, {"Acme Bolts", "Fasteners", "1 Road", "Bob", "555-1"});
        // Stored out of alphabetical order, so the sorted choices expected later cannot come from
        // insert order. Steel gets ID 1, Fasteners 2 and Paint 3.
        for (const char* line : {"Steel", "Fasteners", "Paint"})
            t->insert("productline_tbl", {"product_line"}, {line});
    }
    void cleanup()
    {
        // The window goes before the database it works on.
        w.reset();
        t.reset();
    }

    void loadShowsIdleStateListAndEntries()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Supplier Maintenance"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        // When idle only the name box is open, as FIND takes its name from there.
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFFFF"));
        QCOMPARE(enabledFlags(w.get(), {"cmdaddchoices", "cmdremovechoice", "cmdfind", "CMDCLOSE"}),
                 QStringLiteral("TTTT"));
        // A list row starts with the ID, and the address keeps its line break in the list.
        QCOMPARE(listRows(list()), (QStringList{"2|Acme Bolts|Fasteners|1 Road|Bob|555-1",
                                                "1|Zenith Metals|Steel|9 Dock\nPort|Ann|555-9"}));
        QCOMPARE(comboEntries(w.get(), "txtsuppliername"), (QStringList{"Acme Bolts", "Zenith Metals"}));
        QCOMPARE(comboEntries(w.get(), "cboclassification"), (QStringList{"Fasteners", "Paint", "Steel"}));
        QCOMPARE(boxes(), QStringLiteral("||||"));
        // This hidden control still matters: the name lookup test reads the ID of the matched
        // product line from it.
        QVERIFY(!control<QWidget>(w.get(), "txtidclass")->isVisible());
    }

    // ADD EDIT DELETE SAVE CANCEL; name, product line, address, contact person, contact number.
    void stateTable_data()
    {
        // The steps are words for runRecordCommands; the rest of a "find" step is the name to look
        // for, and "find!" is used for a name that is not stored.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTTT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "TFFFF";
        // A hit enables EDIT and DELETE but not CANCEL, which is the one difference from the click
        // case below.
        QTest::newRow("FIND hit") << QStringList{"find ACME BOLTS"} << "FTTFF"
                                  << "TFFFF";
        QTest::newRow("FIND miss") << QStringList{"find! Nobody"} << "TFFFF"
                                   << "TFFFF";
        QTest::newRow("FIND EDIT") << QStringList{"find Acme Bolts", "edit"} << "FFFTT"
                                   << "TTTTT";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "TFFFF";
        // Answering No leaves the window as the click left it, while Yes in the next case returns
        // it to idle.
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "TFFFF";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delete yes"} << "TFFFF"
                                          << "TFFFF";
        // CLOSE during an edit puts the window back into the idle state.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "TFFFF";
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtsuppliername");
        // Fails if a queued answer was never used, that is, if an expected box did not come up.
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    void messages_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("insert") << QStringList{"add", "save"}
                                << QStringList{"New Record has been saved|Confirmation|information"};
        QTest::newRow("update") << QStringList{"click", "edit", "save"}
                                << QStringList{"Existing Record has been updated|Confirmation|information"};
        // DELETE brings two boxes in this order: the question, then the confirmation after Yes.
        QTest::newRow("delete") << QStringList{"click", "delete yes"}
                                << QStringList{
                                       "Are you sure you want to delete this/these item(s)?|Confirmation|critical",
                                       "Existing Record has been deleted!|Confirmation|warning"};
        QTest::newRow("find miss") << QStringList{"find! Nobody"}
                                   << QStringList{"No Record Found|Confirmation|warning"};
    }
    void messages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        open();
        MessageRecorder recorder;
        runRecordCommands(w.get(), recorder, steps, "txtsuppliername");
        QCOMPARE(described(recorder), boxes);
    }

    // SAVE writes the five boxes, a hand-typed product line included (not added to the choices), and refills the
    // list and both entry boxes.
    void saveWritesTheFiveColumnsAndRefills()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtsuppliername", "New Paints");
        // Varnish is not among the stored product lines; the supplier must keep it as typed
        // without it becoming a choice.
        typeInto(w.get(), "cboclassification", "Varnish");
        // The trailing line break is part of the test: SAVE must not trim the address.
        typeInto(w.get(), "txtaddress", "Unit 4\nMill Lane\n");
        typeInto(w.get(), "txtcontactperson", "Cy");
        typeInto(w.get(), "txtcontactnumber", "555-3");
        // Added after the window filled its choices, so Glue can appear below only if SAVE reads
        // them again.
        t->insert("productline_tbl", {"product_line"}, {"Glue"});
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select supplier_name, product_line, address, contact_person, contact_number "
                         "from supplier_table where ID = 3"),
                 (QList<QStringList>{{"New Paints", "Varnish", "Unit 4\nMill Lane\n", "Cy", "555-3"}}));
        // By name the new row falls between Acme and Zenith, at row 1. value() gives an empty
        // string if the list is too short, so the test fails with a message instead of reading
        // past the end.
        QCOMPARE(listRows(list()).value(1), QStringLiteral("3|New Paints|Varnish|Unit 4\nMill Lane\n|Cy|555-3"));
        QCOMPARE(comboEntries(w.get(), "txtsuppliername"), (QStringList{"Acme Bolts", "New Paints", "Zenith Metals"}));
        QCOMPARE(comboEntries(w.get(), "cboclassification"), (QStringList{"Fasteners", "Glue", "Paint", "Steel"}));
        QCOMPARE(boxes(), QStringLiteral("||||"));

        // EDIT, a new name, SAVE: the row of the shown ID changes.
        list()->clickRow(0);
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtsuppliername", "Acme Fixings");
        messages.expect();
        click(w.get(), "cmdsave");
        // Only the name was typed, so product line and address must be written back unchanged to
        // ID 2.
        QCOMPARE(t->rows("select supplier_name, product_line, address from supplier_table where ID = 2"),
                 (QList<QStringList>{{"Acme Fixings", "Fasteners", "1 Road"}}));
    }

    // A stored name brings its product line: typed letter by letter, found, or clicked.
    void nameLookupFillsTheProductLine()
    {
        open();
        click(w.get(), "cmdadd");
        QString seen;
        // The name has ten letters and the loop notes after each key whether a product line is
        // shown: nine dots, then a plus at the last letter. A lookup that matched on a beginning
        // would give an earlier plus.
        for (const QChar c : QStringLiteral("acme bolts")) {
            QTest::keyClick(w->txtsuppliername->lineEdit(), c.toLatin1());
            seen += textOf(w.get(), "cboclassification").isEmpty() ? '.' : '+';
        }
        QCOMPARE(seen, QStringLiteral(".........+"));
        QCOMPARE(textOf(w.get(), "cboclassification"), QStringLiteral("Fasteners"));
        // 2 is the ID of Fasteners in productline_tbl, not the supplier's ID, although Acme
        // happens to have the same number.
        QCOMPARE(textOf(w.get(), "txtidclass"), QStringLiteral("2")); // the product-line lookup followed
        click(w.get(), "CMDCANCEL");

        // Picking a name from the drop-down must start the same lookup as typing it.
        chooseEntry(w.get(), "txtsuppliername", "Zenith Metals");
        QCOMPARE(textOf(w.get(), "cboclassification"), QStringLiteral("Steel"));
    }

    void findAndClickShowTheRowsProductLine()
    {
        // With two suppliers called Acme Bolts, a lookup by name alone cannot tell which product
        // line belongs to the clicked row.
        t->insert("supplier_table", Supplier, {"Acme Bolts", "Paint", "2 Road", "Di", "555-2"}); // ID 3, same name
        open();
        MessageRecorder messages;
        typeInto(w.get(), "txtsuppliername", "acme bolts");
        click(w.get(), "cmdfind");
        // FIND by name shows the lower ID of the two.
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("2"));
        QCOMPARE(boxes(), QStringLiteral("Acme Bolts|Fasteners|1 Road|Bob|555-1"));

        list()->clickRow(1); // the second Acme Bolts
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));
        // The clicked row's own Paint must win over Fasteners, which the lookup by name would
        // bring.
        QCOMPARE(boxes(), QStringLiteral("Acme Bolts|Paint|2 Road|Di|555-2"));
        click(w.get(), "CMDEDIT");
        messages.expect();
        // Saved without a change: had the lookup overwritten the box, this would write Fasteners
        // into ID 3.
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select product_line from supplier_table where ID = 3"), QStringLiteral("Paint"));
    }

    // DELETE refills the product lines and names on either answer; No keeps the other boxes and the state.
    void deleteRefillsOnEitherAnswer()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(1); // Zenith
        // Glue is stored behind the window's back, so it can be among the choices after No only if
        // DELETE refilled them.
        t->insert("productline_tbl", {"product_line"}, {"Glue"});
        messages.expectNo();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("supplier_table"), 2);
        // Refilling empties the name and product line boxes, hence the two empty places at the
        // front; the other three texts stay, as do the ID and the buttons.
        QCOMPARE(boxes(), QStringLiteral("||9 Dock\nPort|Ann|555-9"));
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
        QVERIFY(comboEntries(w.get(), "cboclassification").contains("Glue"));

        // A second new value shows that Yes refills too, since Glue is already listed by now.
        t->insert("productline_tbl", {"product_line"}, {"Wax"});
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        QCOMPARE(t->count("supplier_table"), 1);
        QCOMPARE(comboEntries(w.get(), "txtsuppliername"), QStringList{"Acme Bolts"});
        QVERIFY(comboEntries(w.get(), "cboclassification").contains("Wax"));
        QCOMPARE(boxes(), QStringLiteral("||||"));
    }

    // "+": with text it stores and refills both boxes, emptying both; with an empty box it warns, enables and
    // focuses the box and leaves its text; "-" removes the matched value.
    void productLineChoices()
    {
        open();
        MessageRecorder messages;
        typeInto(w.get(), "txtsuppliername", "Acme Bolts"); // brings Fasteners
        // Set directly because the box is disabled in the idle state and would not take key
        // presses.
        w->cboclassification->setEditText("Glue");
        click(w.get(), "cmdaddchoices");
        QCOMPARE(t->value("select count(*) from productline_tbl where product_line = 'Glue'"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtsuppliername"), QString());
        QCOMPARE(textOf(w.get(), "cboclassification"), QString());
        QCOMPARE(comboEntries(w.get(), "cboclassification"), (QStringList{"Fasteners", "Glue", "Paint", "Steel"}));

        // The window is still idle and the box was emptied by the refill, so the next "+" meets an
        // empty, disabled box.
        QVERIFY(!isEnabled(w.get(), "cboclassification"));
        messages.expect();
        click(w.get(), "cmdaddchoices");
        QCOMPARE(described(messages), QStringList{"You must write a new choice first!|Confirmation|warning"});
        QVERIFY(isEnabled(w.get(), "cboclassification"));
        // Without an active window Qt reports no focus widget at all; the focus can then not be
        // checked, and the test lets it pass.
        QVERIFY(w->cboclassification->hasFocus() || !QApplication::focusWidget());
        // Three seeded lines plus Glue: the refused "+" stored nothing.
        QCOMPARE(t->count("productline_tbl"), 4);

        chooseEntry(w.get(), "cboclassification", "Paint");
        // Paint was matched a moment ago, but the text has changed since. "-" must go by the
        // present text, or it would delete a value the user no longer sees.
        typeInto(w.get(), "cboclassification", "Pain");
        click(w.get(), "cmdremovechoice"); // the text no longer names Paint: nothing is removed
        QCOMPARE(t->count("productline_tbl"), 4);
        chooseEntry(w.get(), "cboclassification", "Paint");
        click(w.get(), "cmdremovechoice");
        // Ordered by ID, so the result shows that Paint went and the others kept their rows.
        QCOMPARE(t->joined("select product_line from productline_tbl order by ID"),
                 QStringLiteral("Steel,Fasteners,Glue"));
        QCOMPARE(textOf(w.get(), "cboclassification"), QString());
        QCOMPARE(comboEntries(w.get(), "cboclassification"), (QStringList{"Fasteners", "Glue", "Steel"}));
    }

    // Awkward texts through the name box, the address and the product-line "+".
    void awkwardTexts_data()
    {
        // text is what gets stored; findAs is the same text, in other case where it has letters,
        // and must find it again.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("findAs");
        QTest::newRow("apostrophe") << "O'Hara's"
                                    << "o'hara's";
        // If the text were pasted into a statement, its quote would end the string and the rest
        // would run as SQL; the count on security_tbl afterwards needs that table to be there
        // still.
        QTest::newRow("injection") << "'; DROP TABLE security_tbl; --"
                                   << "'; drop table SECURITY_TBL; --";
        // Ç and Ö must also match their other case, which a comparison that folds only ASCII
        // letters would miss.
        QTest::newRow("non-ascii, other case") << "Çelik Öz Ltd"
                                               << "çELIK öZ LTD";
        QTest::newRow("multi-line") << "Line 1\nLine 2\n\nLine 4"
                                    << "line 1\nline 2\n\nline 4";
        QTest::newRow("long") << QString(10000, 'x') << QString(10000, 'X');
        // A single blank is a value of its own and must not be trimmed to nothing.
        QTest::newRow("lone blank") << " "
                                    << " ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void awkwardTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, findAs);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // Set whole instead of typed, so that line breaks and the 10,000 characters reach the
        // boxes unchanged.
        w->txtsuppliername->setEditText(text);
        w->txtaddress->setPlainText(text);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select supplier_name, address from supplier_table where ID = 3"),
                 (QList<QStringList>{{text, text}}));
        QCOMPARE(list()->rowCount(), 3);
        // No accounts are seeded, so zero rows is right; a dropped table would make the query
        // itself fail.
        QCOMPARE(t->count("security_tbl"), 0);

        w->txtsuppliername->setEditText(findAs);
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("3"));
        // FIND replaces the typed spelling with the stored one.
        QCOMPARE(textOf(w.get(), "txtsuppliername"), text);
        QCOMPARE(textOf(w.get(), "txtaddress"), text);

        w->cboclassification->setEditText(text);
        // SAVE accepts an empty name, but "+" refuses an empty product line with a warning, so
        // only this case needs an answer queued and only here is the count 0.
        if (text.isEmpty())
            messages.expect();
        click(w.get(), "cmdaddchoices");
        QCOMPARE(t->value("select count(*) from productline_tbl where product_line = ?", {text}),
                 text.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void databaseLockedKeepsInput()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtsuppliername", "Kept Co");
        typeInto(w.get(), "txtaddress", "Kept\nAddress");
        // The transaction stays open across SAVE, so the window's write is blocked until the
        // ROLLBACK below.
        t->db().Execute("BEGIN EXCLUSIVE");
        // On the server a transaction locks only what it touches; a schema change holds the whole table until it
        // ends, as the file's exclusive transaction holds the file.
        if (t->onServer())
            t->db().Execute("ALTER TABLE supplier_table ADD COLUMN held integer");
        // The box expected here is the error, not the usual confirmation.
        messages.expect();
        click(w.get(), "cmdsave"); // waits out the busy timeout
        t->db().Execute("ROLLBACK");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        // Still the two seeded suppliers: the failed SAVE left no row behind, and the typed texts
        // are still in their boxes.
        QCOMPARE(t->count("supplier_table"), 2);
        QCOMPARE(boxes(), QStringLiteral("Kept Co||Kept\nAddress||"));
        messages.expect();
        // Nothing is typed again. The second SAVE can store ID 3 only if the window kept both the
        // input and its ADD state after the error.
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select address from supplier_table where ID = 3"), QStringLiteral("Kept\nAddress"));
    }
};

INVENTORY_TEST_MAIN(TestSupplierWindow)
#include "tst_supplierwindow.moc"

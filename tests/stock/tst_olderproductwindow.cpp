/*
 * Works the product window through its named controls and then reads back the controls, the list
 * and the database. For each test, init builds a fresh database whose five products get the IDs 1
 * to 5, and open creates and loads the window on it, so a test has to call open before it uses w.
 * The tests rely on those IDs, and a product they add is ID 6. Where a message box is due, the
 * test announces it to its MessageRecorder before the action that raises it.
 */
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "stock/olderproductwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>

namespace {
// The values in the inserts follow this order. The first nine columns also match Fields one for
// one, which lets a stored row be compared directly with the texts on the screen.
const QStringList Columns = {"supplier_name", "classification", "code", "article",        "mktg_price",
                             "cost_price",    "selling_price",  "qty",  "critical_level", "status"};
// The order gives the flag strings their meaning: "TFFFF" says that cmdadd is enabled and the
// other four are not.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
// The nine fields in their order; the article is the search field.
const QStringList Fields = {"cbosuppliername", "cboclass",        "txtcode", "txtarticle",      "txtmktgprice",
                            "txtcostprice",    "txtsellingprice", "txtqty",  "txtcriticallevel"};
const QString CriticalMessage = QStringLiteral("Critical level is greater than the quantity required");
} // namespace

class TestOlderProductWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Declared after the database, so that it is also destroyed before it.
    std::unique_ptr<OlderProductWindow> w;

    // Creates the window on the rows init has stored. Until this runs, w is null and the helpers
    // below have nothing to look in.
    void open()
    {
        w = std::make_unique<OlderProductWindow>();
        w->Load();
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // The list row of a stored ID.
    int rowOf(qint64 id)
    {
        for (int row = 0; row < list()->rowCount(); ++row)
            if (list()->text(row, 0) == QString::number(id))
                return row;
        // Callers hand the result to clickRow unchecked, so they ask for IDs that init has stored.
        return -1;
    }
    // Puts a text into a box in one edit, as pasting does.
    void paste(const QString& field, const QString& text)
    {
        QWidget* target = control<QWidget>(w.get(), field);
        // A field is either an editable combo box or a plain line edit, and the name does not tell
        // which: txtarticle is a combo box.
        auto* box = qobject_cast<QComboBox*>(target);
        QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(target);
        // With the old text selected, insert replaces it instead of adding to it.
        edit->selectAll();
        edit->insert(text);
    }
    // Returns the texts in the order of Fields, ready to compare with a list of nine values.
    QStringList fieldTexts()
    {
        QStringList texts;
        for (const QString& field : Fields)
            texts << textOf(w.get(), field);
        return texts;
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // row that saves or deletes leaves nothing behind for the next.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        // Stored in reverse alphabetical order, here and for the classifications, so that a list
        // in order proves sorting and not just the order of insertion.
        t->insert("supplier_table", {"supplier_name"}, {"Zed Supply"});
        t->insert("supplier_table", {"supplier_name"}, {"Able Supply"});
        t->insert("classification_table", {"classification"}, {"Nuts"});
        t->insert("classification_table", {"classification"}, {"Bolts"});
        // Two products share the article Bolt; the first has a re-order level above its quantity.
        t->insert("product_table", Columns,
                  {"Able Supply", "Bolts", "B-1", "Bolt", "3", "2", "2.5", "5", "8", "need to order"});
        t->insert("product_table", Columns,
                  {"Zed Supply", "Nuts", "B-2", "Bolt", "4", "3", "3.5", "40", "10", "on going"});
        t->insert("product_table", Columns,
                  {"Zed Supply", "Nuts", "A-1", "Axle", "9", "8", "9.5", "2", "1", "on going"});
        // Rows of another window: an empty article and none at all.
        t->insert("product_table", {"supplier_name", "classification", "article"}, {"Nobody", "Blank", ""});
        t->insert("product_table", {"code", "Category"}, {"N-1", "Nuts"});
    }
    void cleanup()
    {
        // The window goes first, while the database it was loaded from still exists.
        w.reset();
        t.reset();
    }

    void openingListsByArticleAndFillsTheEntries()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Product Maintenance"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        // The fourth flag is txtarticle, which stays open for searching while the other fields are
        // locked.
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("FFFTFFFFF"));
        QVERIFY(!isEnabled(w.get(), "TXTID"));
        // Ordered by article: the missing one (ID 5) comes before the empty one (ID 4), then Axle
        // and the two Bolts by ID. Missing values show as empty text.
        QCOMPARE(listRows(list()), (QStringList{"5|||N-1|||||||", "4|Nobody|Blank||||||||",
                                                "3|Zed Supply|Nuts|A-1|Axle|9|8|9.5|2|1|on going",
                                                "1|Able Supply|Bolts|B-1|Bolt|3|2|2.5|5|8|need to order",
                                                "2|Zed Supply|Nuts|B-2|Bolt|4|3|3.5|40|10|on going"}));
        QCOMPARE(comboEntries(w.get(), "cbosuppliername"), (QStringList{"Able Supply", "Zed Supply"}));
        // Five products give four entries: the shared Bolt is listed twice, and one empty entry
        // appears although two rows have no article text.
        QCOMPARE(comboEntries(w.get(), "txtarticle"), (QStringList{"", "Axle", "Bolt", "Bolt"}));
        // The choices come from classification_table, so "Blank", which occurs only in a product
        // row, is not offered.
        QCOMPARE(comboEntries(w.get(), "cboclass"), (QStringList{"Bolts", "Nuts"}));
    }

    // ADD EDIT DELETE SAVE CANCEL; then the nine fields.
    void stateTable_data()
    {
        // The steps run in order on a newly opened window; the two flag strings describe the state
        // after the last one.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTTTTTTTT";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF"
                                    << "FFFTFFFFF";
        // A find enables EDIT and DELETE but not CANCEL, whereas a click in the list, below,
        // enables CANCEL too.
        QTest::newRow("FIND hit") << QStringList{"find Axle"} << "FTTFF"
                                  << "FFFTFFFFF";
        QTest::newRow("FIND miss") << QStringList{"find! Wheel"} << "TFFFF"
                                   << "FFFTFFFFF";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "FFFTFFFFF";
        QTest::newRow("click EDIT") << QStringList{"click", "edit"} << "FFFTT"
                                    << "TTTTTTTTT";
        // Declining the deletion must leave the same state as the click alone; confirming it, in
        // the next row, returns to the state after opening.
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "FFFTFFFFF";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delete yes"} << "TFFFF"
                                          << "FFFTFFFFF";
        // Closing in the middle of an edit resets the flags. They can still be read because w
        // keeps the window object alive.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "FFFTFFFFF";
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtarticle");
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
        // The two choice buttons stay enabled in every state of the table, so they have no column.
        QVERIFY(isEnabled(w.get(), "cmdaddchoices") && isEnabled(w.get(), "cmdremovechoice"));
    }

    // The critical level typed after the quantity, key by key: refused (and emptied) whenever it exceeds.
    void criticalLevelRule_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("refusals");
        QTest::newRow("equal") << "10"
                               << "10"
                               << "10" << 0;
        // The keys give 1, 10, "10." and 10.5; only the last exceeds 10. A comparison of whole
        // numbers would let it pass.
        QTest::newRow("a half above") << "10"
                                      << "10.5"
                                      << "" << 1;
        QTest::newRow("below") << "10"
                               << "9"
                               << "9" << 0;
        // The 5 is accepted as equal; the 0 makes it 50, which is refused and empties the box.
        QTest::newRow("above at the second digit") << "5"
                                                   << "50"
                                                   << "" << 1;
        // An empty quantity counts as 0. The 1 is refused and the box emptied, then the 2 arrives
        // alone and is refused as well: two boxes, nothing kept.
        QTest::newRow("before the quantity") << ""
                                             << "12"
                                             << "" << 2;
        // 0 does not exceed the 0 that an empty quantity counts as.
        QTest::newRow("zero before the quantity") << ""
                                                  << "0"
                                                  << "0" << 0;
        // The numbers at the start are compared, 12 with 12, and the words after them are kept in
        // the box.
        QTest::newRow("leading numbers") << "12 pcs"
                                         << "12 min"
                                         << "12 min" << 0;
        QTest::newRow("words count as 0") << "many"
                                          << "few"
                                          << "few" << 0;
        // The quantity is read as 100. Read as 1, it would already refuse the first 9.
        QTest::newRow("exponent") << "1e2"
                                  << "99"
                                  << "99" << 0;
    }
    void criticalLevelRule()
    {
        QFETCH(QString, qty);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, refusals);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // The quantity has to be there first, because the check runs while the level is being
        // typed.
        typeInto(w.get(), "txtqty", qty);
        // The boxes appear in the middle of the typing below, so they must be announced
        // beforehand.
        for (int i = 0; i < refusals; ++i)
            messages.expect();
        typeInto(w.get(), "txtcriticallevel", typed);
        QCOMPARE(messages.shown().size(), refusals);
        for (const MessageBox::Shown& box : messages.shown()) {
            QCOMPARE(box.text, CriticalMessage);
            QCOMPARE(box.icon, MessageBox::Icon::Information);
        }
        QCOMPARE(textOf(w.get(), "txtcriticallevel"), kept);
    }

    // Runs both paths of cmdsave in one window: an insert that gets the status "on going", then an
    // update that leaves the stored status alone.
    void saveInsertsOnGoingAndEditKeepsTheStatus()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // Also accepts that no widget has the focus, which is the case when the window is not the
        // active one.
        QVERIFY(w->txtarticle->hasFocus() || !QApplication::focusWidget());
        // The article goes in first, because a known article would overwrite a supplier and
        // classification typed before it.
        typeInto(w.get(), "txtarticle", "Washer");
        typeInto(w.get(), "cbosuppliername", "Able Supply");
        typeInto(w.get(), "cboclass", "Rings");
        typeInto(w.get(), "txtcode", "W-1");
        typeInto(w.get(), "txtmktgprice", "1");
        typeInto(w.get(), "txtcostprice", "0.5");
        typeInto(w.get(), "txtsellingprice", "0.75");
        // Typed before the critical level; against an empty quantity the 2 of "20" would already
        // be refused.
        typeInto(w.get(), "txtqty", "100");
        typeInto(w.get(), "txtcriticallevel", "20");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts(), QStringList{"New Record has been saved"});
        QCOMPARE(t->rows("select supplier_name, classification, code, article, mktg_price, cost_price, selling_price, "
                         "qty, critical_level, status from product_table where ID = 6"),
                 (QList<QStringList>{
                     {"Able Supply", "Rings", "W-1", "Washer", "1", "0.5", "0.75", "100", "20", "on going"}}));
        // Saving a new product empties the nine fields.
        QCOMPARE(fieldTexts(), QStringList(9, QString()));
        QCOMPARE(comboEntries(w.get(), "txtarticle"), (QStringList{"", "Axle", "Bolt", "Bolt", "Washer"}));

        // Product 1 has 5 in stock, a critical level of 8 and the status "need to order".
        list()->clickRow(rowOf(1));
        click(w.get(), "CMDEDIT");
        // Lifts the quantity above the critical level of 8, so a status worked out afresh on
        // saving would show up as a change.
        typeInto(w.get(), "txtqty", "50");
        messages.expect();
        click(w.get(), "cmdsave");
        // The recorder still holds the message of the first save, hence the last one.
        QCOMPARE(messages.texts().last(), QStringLiteral("Existing Record has been updated"));
        QCOMPARE(t->rows("select qty, critical_level, status from product_table where ID = 1"),
                 (QList<QStringList>{{"50", "8", "need to order"}}));
    }

    // ADD saves "on going" even below the critical level, and no level check runs on the quantity.
    void addSavesOnGoingBelowTheCriticalLevel()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtqty", "20");
        // Accepted because 15 is below 20. Lowering the quantity to 3 afterwards must raise no
        // box, and none is announced before SAVE.
        typeInto(w.get(), "txtcriticallevel", "15");
        typeInto(w.get(), "txtqty", "3");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select qty, critical_level, status from product_table where ID = 6"),
                 (QList<QStringList>{{"3", "15", "on going"}}));
    }

    // A typed or chosen article brings in the supplier and classification of its first product.
    void articleLookup_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("classification");
        // Products 1 and 2 are both called Bolt; the supplier and classification come from product
        // 1.
        QTest::newRow("typed, shared: the first row") << false << "Bolt"
                                                      << "Able Supply"
                                                      << "Bolts";
        QTest::newRow("typed in other letter case") << false << "aXLE"
                                                    << "Zed Supply"
                                                    << "Nuts";
        QTest::newRow("chosen") << true << "Axle"
                                << "Zed Supply"
                                << "Nuts";
        // "typed" is what the test itself puts into both boxes, so finding it again means that the
        // lookup left them alone.
        QTest::newRow("unknown changes nothing") << false << "Wheel"
                                                 << "typed"
                                                 << "typed";
        QTest::newRow("emptied: no lookup") << false << ""
                                            << "typed"
                                            << "typed";
    }
    void articleLookup()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, article);
        QFETCH(QString, supplier);
        QFETCH(QString, classification);
        open();
        click(w.get(), "cmdadd");
        typeInto(w.get(), "cbosuppliername", "typed");
        typeInto(w.get(), "cboclass", "typed");
        // Puts some text into the box so that emptying it is a real change. No product is called
        // "A", so the supplier and classification stay as typed.
        typeInto(w.get(), "txtarticle", "A");
        if (chosen)
            chooseEntry(w.get(), "txtarticle", article);
        else
            typeInto(w.get(), "txtarticle", article);
        QCOMPARE(textOf(w.get(), "cbosuppliername"), supplier);
        QCOMPARE(textOf(w.get(), "cboclass"), classification);
    }

    // A row copied in keeps its own supplier, classification and critical level, through EDIT and SAVE.
    void copiedRowKeepsItsData_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("stored");
        // A lookup by article would bring in Able Supply and Bolts from product 1, so this row
        // shows that a click copies the row itself.
        QTest::newRow("the second product of a shared article")
            << qint64(2) << QStringList{"Zed Supply", "Nuts", "B-2", "Bolt", "4", "3", "3.5", "40", "10"};
        // Typing 8 against a quantity of 5 would be refused and emptied; copying the stored row
        // must not trigger that check.
        QTest::newRow("a critical level above the quantity")
            << qint64(1) << QStringList{"Able Supply", "Bolts", "B-1", "Bolt", "3", "2", "2.5", "5", "8"};
    }
    void copiedRowKeepsItsData()
    {
        QFETCH(qint64, id);
        QFETCH(QStringList, stored);
        open();
        MessageRecorder messages; // no box is expected until SAVE
        list()->clickRow(rowOf(id));
        QCOMPARE(textOf(w.get(), "TXTID"), QString::number(id));
        QCOMPARE(fieldTexts(), stored);
        click(w.get(), "CMDEDIT");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts(), QStringList{"Existing Record has been updated"});
        // The columns are selected in the order of Fields, so the same list checks the screen
        // after the click and the table after the save.
        QCOMPARE(t->rows("select supplier_name, classification, code, article, mktg_price, cost_price, "
                         "selling_price, qty, critical_level from product_table where ID = ?",
                         {id}),
                 QList<QStringList>{stored});
    }

    void findCopiesTheFirstRowItself()
    {
        open();
        MessageRecorder messages;
        // Typed in lower case to show that the search ignores letter case; of the two Bolts it
        // takes ID 1.
        typeInto(w.get(), "txtarticle", "bolt");
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(fieldTexts(), (QStringList{"Able Supply", "Bolts", "B-1", "Bolt", "3", "2", "2.5", "5", "8"}));
        // The copied level of 8 exceeds the quantity of 5, yet finding the row raises no box.
        QVERIFY(messages.shown().isEmpty());
    }

    // Texts go to the table exactly as typed and come back the same.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophes") << "O'Brien's ''bolt''";
        QTest::newRow("SQL-looking") << "x'); DELETE FROM product_table; --";
        QTest::newRow("markup") << "<h1>Big</h1>";
        QTest::newRow("non-ASCII") << QStringLiteral("Schraube ÄÖÜ – 螺栓");
        // Long enough to show any cut, whether in the box, in the table or on the way back.
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('Q'));
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // The article comes first here too, so a lookup could not replace the supplier and
        // classification pasted after it.
        for (const char* field : {"txtarticle", "cbosuppliername", "cboclass", "txtcode", "txtsellingprice"})
            paste(field, text);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->rows("select supplier_name, classification, code, article, selling_price from product_table "
                         "where ID = 6"),
                 (QList<QStringList>{{text, text, text, text, text}}));
        // Five products from init and the new one: the text that looks like a DELETE was stored as
        // text and removed nothing.
        QCOMPARE(t->count("product_table"), 6);
        // The box was emptied by the save, so the text is pasted again to search with; it must
        // lead back to the same product.
        paste("txtarticle", text);
        click(w.get(), "cmdfind");
        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("6"));
        QCOMPARE(textOf(w.get(), "cboclass"), text);
    }

    void classificationChoices()
    {
        open();
        MessageRecorder messages;
        // "+" with nothing typed warns and opens the box even while the fields are locked.
        messages.expect();
        click(w.get(), "cmdaddchoices");
        QCOMPARE(messages.texts(), QStringList{"You must write a new choice first!"});
        // Opened by the warning alone: cmdadd has not been clicked in this test.
        QVERIFY(isEnabled(w.get(), "cboclass"));
        // A classification already stored is stored again.
        typeInto(w.get(), "cboclass", "Nuts");
        click(w.get(), "cmdaddchoices");
        // Three entries from the two stored by init and the repeated Nuts; duplicates are neither
        // refused nor merged in the list.
        QCOMPARE(comboEntries(w.get(), "cboclass"), (QStringList{"Bolts", "Nuts", "Nuts"}));
        QCOMPARE(t->count("classification_table"), 3);
    }
};

INVENTORY_TEST_MAIN(TestOlderProductWindow)
#include "tst_olderproductwindow.moc"

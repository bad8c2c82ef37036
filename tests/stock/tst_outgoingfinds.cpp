/*
 * Drives the Out-Going window through controls it keeps hidden: a category search, a find by date,
 * a find by DR number and the lookup set off by an article text. Each test starts from the rows
 * init() writes into a new database, opens the window with open(), works its controls by name,
 * then reads back fields, button states, the journal list or the database. Expected messages are
 * queued on the recorder before the click that raises them, and cleanup() checks the queue. Where
 * a mouse press and a click have separate effects, ButtonInput chooses what is sent.
 */
#include "buttoninput.h"
#include "data/values.h"
#include "messagerecorder.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "stock/outgoingwindow.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>

// The search panel, the finds and the article lookup that Out-Going carries hidden.
namespace {
// The order fixes how the state strings read: "TFFF" is an idle window with only cmdadd on, "FTFT"
// a picked journal row that can be deleted or cancelled.
const QStringList Buttons = {"cmdadd", "cmddelete", "cmdsave", "CMDCANCEL"};
// The value lists in init() must follow this order. Rows without a DR number, unit and article
// pass null strings for the last three.
const QStringList JournalColumns = {"year_today", "dated_on",   "supplier_name", "Category", "Product",
                                    "qty",        "checked_by", "dr_number",     "unit",     "article"};
// After the test's regional settings are in place.
QString morning()
{
    // Built on each call, not kept as a constant, because a constant at namespace level would be
    // made before main() runs and so before those settings.
    return dateText(QDateTime(QDate(2015, 5, 4), QTime(10, 30)));
}

// Gives one letter per name, in the order of the names, so a single comparison covers the whole
// row of buttons.
QString flags(QObject* w, const QStringList& names)
{
    QString out;
    for (const QString& n : names)
        out += isEnabled(w, n) ? 'T' : 'F';
    return out;
}
} // namespace

class TestOutgoingFinds : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<OutGoingWindow> w;

    // Load() comes before show(), so the lists and fields are filled by the time the window
    // appears.
    void open()
    {
        w = std::make_unique<OutGoingWindow>();
        w->resize(1200, 750);
        w->Load();
        w->show();
    }
    ListView* journal() { return control<ListView>(w.get(), "ListView1"); }
    // The IDs are sorted so that a comparison does not depend on the order of the list. They are
    // sorted as text, which equals number order only while they have one digit.
    QStringList journalIds()
    {
        QStringList ids = listColumn(journal(), 0);
        ids.sort();
        return ids;
    }
    DatePicker* picker() { return control<DatePicker>(w.get(), "dtdate"); }

private slots:
    void init()
    {
        t = std::make_unique<TestDatabase>();
        // The journal rows get the IDs 1 to 4 in the order written. Rows 1 and 2 share one date
        // text, so a find by that date lists two rows and has to pick one for the fields.
        t->insert("OutGoing_Delivery", JournalColumns,
                  {"2015", morning(), "Acme", "Bolts", "Gadget", "2", "Bob", "DR-7", "box", "Hinge"});
        // The percent sign here and the underscore in the next row are wildcards of SQL LIKE. They
        // are stored as plain characters so that categorySearch() can tell a literal match from a
        // pattern match.
        t->insert("OutGoing_Delivery", JournalColumns,
                  {"2016", morning(), "Zenith", "Bolts 50%", "Widget", "5", "Ann", QString(), QString(), QString()});
        t->insert("OutGoing_Delivery", JournalColumns,
                  {"2016", "5/5/2015", "Acme", "Bo_x", "Widget", "1", "Ann", QString(), QString(), QString()});
        t->insert("OutGoing_Delivery", JournalColumns,
                  {"2016", "5/6/2015", "Acme", "Nuts", "Widget", "1", "Ann", QString(), QString(), QString()});
        t->insert("product_table", {"Category", "qty", "DatenTime", "article", "cost_price", "critical_level"},
                  {"Bolts", "17", "1/1/2024", "Hinge", "2.5", "10"});
        // A product without an article: the empty text must not find it.
        t->insert("product_table", {"Category", "qty", "article", "cost_price", "critical_level"},
                  {"Nuts", "5", "", "9", "99"});
        // DR-7 also stands in journal row 1, but with another supplier, quantity, unit and
        // checker. The values a find by DR number shows therefore tell which table it read.
        t->insert("supplier_delivery_table",
                  {"year_today", "dated_on", "supplier_name", "dr_number", "qty", "unit", "article", "cost_price",
                   "checked_by"},
                  {"2016", "6/1/2016", "Hinge Co", "DR-7", "12", "pc", "Hinge", "2.5", "Cy"});
        t->insert("employees_table", {"employees_name"}, {"Bob"});
        t->insert("Customer_Product", {"Product_Name"}, {"Gadget"});
        messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The window goes first, while the recorder and the database it works with still exist.
        // The database goes last.
        w.reset();
        QVERIFY(messages->allAnswered());
        messages.reset();
        t.reset();
    }

    void everythingOfTheSearchIsHidden()
    {
        open();
        for (const char* hidden : {"Frame1", "cmbSearch", "txtSearch", "cmdfind", "CMDFINDbydate", "cmdfindbydrnumber",
                                   "txtarticleid", "txtarticleqty"})
            QVERIFY2(!control<QWidget>(w.get(), hidden)->isVisible(), hidden);
        QCOMPARE(comboEntries(w.get(), "cmbSearch"),
                 (QStringList{"Date", "Supplier Name", "Category", "Qty", "Checked By"}));
        QCOMPARE(textOf(w.get(), "txttotalamount"), QString()); // emptied by the load's ClearFields
    }

    // The category search lists the journal rows whose category begins with the text, whatever cmbSearch says.
    void categorySearch_data()
    {
        // The text goes into txtSearch, and the IDs are the journal rows that must be listed after
        // the find.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty: every row") << "" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("letter case ignored") << "bo" << QStringList{"1", "2", "3"};
        // Taken as a pattern, "Bolts 5%" would match "Bolts 50%" and list row 2. Taken literally
        // it begins no category.
        QTest::newRow("% typed is a percent sign") << "Bolts 5%" << QStringList{};
        QTest::newRow("the whole text with its %") << "Bolts 50%" << QStringList{"2"};
        // As a wildcard the underscore would also match the "l" of "Bolts" and bring in rows 1 and
        // 2.
        QTest::newRow("_ typed is an underscore") << "Bo_" << QStringList{"3"};
        // "olts" stands inside "Bolts", so a search for the text anywhere in the category would
        // fail here.
        QTest::newRow("nothing begins so") << "olts" << QStringList{};
    }
    void categorySearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        open();
        control<QComboBox>(w.get(), "cmbSearch")->setCurrentIndex(0); // "Date": not read
        control<QLineEdit>(w.get(), "txtSearch")->setText(text);
        click(w.get(), "cmdfind");
        QCOMPARE(journalIds(), ids);
        QVERIFY(journal()->isVisible());
        QVERIFY(!control<QWidget>(w.get(), "ListView2")->isVisible());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("TFFF"));
        QVERIFY(messages->shown().isEmpty());

        // Nothing shows the stock list again.
        click(w.get(), "cmdadd");
        click(w.get(), "CMDCANCEL");
        click(w.get(), "CMDCLOSE");
        // A child of a hidden window is not visible in any case, so the window must be shown again
        // before the check on ListView2 means something.
        w->show();
        QVERIFY(!control<QWidget>(w.get(), "ListView2")->isVisible());
    }

    // Mouse press pre-fills, the click finds; from the keyboard only the find runs.
    void findByDate_data()
    {
        QTest::addColumn<ButtonInput>("input");
        QTest::newRow("mouse") << ButtonInput::LeftClick;
        QTest::newRow("keyboard") << ButtonInput::Keyboard;
    }
    void findByDate()
    {
        QFETCH(ButtonInput, input);
        open();
        // The picker gets exactly the text stored in rows 1 and 2, since the find compares texts.
        picker()->setValueText(morning());
        workButton(w.get(), "CMDFINDbydate", input);

        QCOMPARE(textOf(w.get(), "TXTID"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Bob"));
        QCOMPARE(textOf(w.get(), "txtCategory"), QStringLiteral("Bolts"));
        QCOMPARE(textOf(w.get(), "cmbProduct"), QStringLiteral("Gadget"));
        QCOMPARE(textOf(w.get(), "txtidCustProduct"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("2"));
        QCOMPARE(textOf(w.get(), "txtunit"), QStringLiteral("box"));
        QCOMPARE(picker()->valueText(), morning());
        // Both rows with this date are listed, while the fields above hold the first of them, ID
        // 1.
        QCOMPARE(journalIds(), (QStringList{"1", "2"}));
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FTFT"));
        // Only the press looks the row's article up.
        const bool pressed = input == ButtonInput::LeftClick;
        QCOMPARE(textOf(w.get(), "cboarticle"), pressed ? QStringLiteral("Hinge") : QString());
        QCOMPARE(textOf(w.get(), "txtcostprice"), pressed ? QStringLiteral("2.5") : QString());
        QCOMPARE(textOf(w.get(), "txtarticleid"), pressed ? QStringLiteral("1") : QString());
        QCOMPARE(textOf(w.get(), "txtarticleqty"), pressed ? QStringLiteral("17") : QString());
        QCOMPARE(textOf(w.get(), "txtcriticallevel"), pressed ? QStringLiteral("10") : QString());

        // DELETE takes the first row found, and only from the journal.
        messages->expectYes();
        messages->expect();
        click(w.get(), "cmddelete");
        // Row 2 was listed too but stays. The 17 in stock stays as well, because deleting an issue
        // does not give its quantity back.
        QCOMPARE(t->joined("select ID from OutGoing_Delivery order by ID"), QStringLiteral("2,3,4"));
        QCOMPARE(t->value("select qty from product_table where ID = 1"), QStringLiteral("17"));
    }

    void pressWithoutClickOnlyPrefills()
    {
        open();
        picker()->setValueText(morning());
        // A right press sends the press without a click. The fields fill, but TXTID stays empty
        // and DELETE stays off, so nothing pre-filled this way can be deleted.
        workButton(w.get(), "CMDFINDbydate", ButtonInput::RightPress);
        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Bob"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Acme"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Hinge"));
        QCOMPARE(textOf(w.get(), "TXTID"), QString());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("TFFF"));
        QCOMPARE(journal()->rowCount(), 4);
    }

    void findByDateMatchesTheStoredTextExactly()
    {
        open();
        // Fills the fields from a row first, so that finding them empty afterwards shows that the
        // failed find cleared them.
        journal()->clickRow(0);
        // A minute later than the stored text: no row, and the press before the click changes nothing.
        picker()->setValueText(dateText(QDateTime(QDate(2015, 5, 4), QTime(10, 31))));
        messages->expect();
        workButton(w.get(), "CMDFINDbydate", ButtonInput::LeftClick);
        QCOMPARE(messages->texts(), QStringList{"No Result found!"});
        QCOMPARE(messages->shown()[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(textOf(w.get(), "cboarticle"), QString());
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QString());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("TFFF"));
        QCOMPARE(journal()->rowCount(), 4);
    }

    // DR numbers come from the supplier delivery journal; its row's ID never reaches DELETE.
    void findByDrNumber()
    {
        open();
        journal()->clickRow(0); // an Out-Going row is picked
        QVERIFY(!textOf(w.get(), "TXTID").isEmpty());
        // Typed in lower case on purpose: the find ignores case, and the field then takes the
        // stored spelling "DR-7".
        control<QLineEdit>(w.get(), "txtdrnumber")->setText("dr-7");
        workButton(w.get(), "cmdfindbydrnumber", ButtonInput::LeftClick);

        QCOMPARE(textOf(w.get(), "cbocheckedby"), QStringLiteral("Cy"));
        QCOMPARE(textOf(w.get(), "cbosuppliername"), QStringLiteral("Hinge Co"));
        QCOMPARE(textOf(w.get(), "cboarticle"), QStringLiteral("Hinge"));
        QCOMPARE(textOf(w.get(), "txtdrnumber"), QStringLiteral("DR-7"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QStringLiteral("12"));
        QCOMPARE(textOf(w.get(), "txtunit"), QStringLiteral("pc"));
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("2.5"));
        QCOMPARE(picker()->valueText(), QStringLiteral("6/1/2016"));
        // The ID picked by the click above is cleared and DELETE is off. Had it stayed, DELETE
        // would have removed a journal row other than the one shown.
        QCOMPARE(textOf(w.get(), "TXTID"), QString());
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("FFFT"));
        QCOMPARE(journal()->rowCount(), 4);

        // A number without a row clears what the previous find filled in and returns the buttons
        // to idle.
        control<QLineEdit>(w.get(), "txtdrnumber")->setText("DR-8");
        messages->expect();
        workButton(w.get(), "cmdfindbydrnumber", ButtonInput::Keyboard);
        QCOMPARE(messages->texts(), QStringList{"No Result found!"});
        QCOMPARE(flags(w.get(), Buttons), QStringLiteral("TFFF"));
        QCOMPARE(textOf(w.get(), "txtquantity"), QString());
    }

    void articleLookup()
    {
        open();
        auto* article = control<QComboBox>(w.get(), "cboarticle");
        // The quantity is set before the article because the total is worked out when the article
        // text changes: 4 times 2.5 gives 10.
        control<QLineEdit>(w.get(), "txtquantity")->setText("4");
        article->setEditText("hinge");
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "txttotalamount"), QStringLiteral("10"));
        QCOMPARE(textOf(w.get(), "txtarticleid"), QStringLiteral("1"));
        // The quantity alone does not recompute the total here.
        control<QLineEdit>(w.get(), "txtquantity")->setText("6");
        QCOMPARE(textOf(w.get(), "txttotalamount"), QStringLiteral("10"));

        // An unknown text and the empty text leave the article last found.
        article->setEditText("Hing");
        article->setEditText(QString());
        QCOMPARE(textOf(w.get(), "txtcostprice"), QStringLiteral("2.5"));
        QCOMPARE(textOf(w.get(), "txtarticleid"), QStringLiteral("1"));
        QCOMPARE(textOf(w.get(), "txtcriticallevel"), QStringLiteral("10"));
        // The cost price is still that of the article last found, but the changed text made the
        // total be computed again with the quantity now in the box: 6 times 2.5 is 15.
        QCOMPARE(textOf(w.get(), "txttotalamount"), QStringLiteral("15"));
    }

    // The critical level SAVE compares with is the one the article lookup left.
    void issueComparesWithTheLevelTheLookupLeft()
    {
        open();
        // Puts the product's critical level, 10, into the hidden box. It has to survive ADD and
        // the choice of a category to count at SAVE.
        control<QComboBox>(w.get(), "cboarticle")->setEditText("Hinge");
        click(w.get(), "cmdadd");
        chooseEntry(w.get(), "txtCategory", "Bolts");
        typeInto(w.get(), "txtquantity", "8");
        messages->expect();
        messages->expect();
        click(w.get(), "cmdsave");
        // 17 less 8 leaves 9, which is below 10. With the box empty, 9 would have counted as "on
        // going".
        QCOMPARE(t->value("select qty || ' ' || status from product_table where ID = 1"),
                 QStringLiteral("9 need to order"));
    }
};

// The class with Q_OBJECT is defined in this source, so the moc output has to be included after
// it.
INVENTORY_TEST_MAIN(TestOutgoingFinds)
#include "tst_outgoingfinds.moc"

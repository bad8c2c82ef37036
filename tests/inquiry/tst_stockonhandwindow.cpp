/*
 * Drives the stock window through its boxes and buttons and compares the list, the box texts and
 * the message boxes with fixed expectations. Where a test needs data, it fills the TestDatabase
 * first and creates the OpenWindow last, because loading reads the tables into the combo boxes at
 * once. One data table pairs commands with typed texts and the rows they must list, and a single
 * test body plays them. The other tests cover loading, clearing, an absent database and a table
 * dropped while the window is open.
 */
#include "data/programdirectory.h"
#include "inquiry/stockonhandwindow.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QTemporaryDir>

namespace {

// A default-constructed QString is null and goes in as SQL NULL, while Empty is a value of its
// own. The expected lists depend on the difference: with an empty classification box, FIND lists
// C40 but not C05.
const QString Null;
const QString Empty = QStringLiteral("");

// Stock rows of every status; codes are not in row order, one category has an apostrophe.
void seedStock(TestDatabase& t)
{
    const QStringList columns{"classification", "code", "article", "qty", "critical_level", "status", "Category"};
    // The need to order rows go in as C20, C10, C30, C40, C05 and, further down, C02, yet must be
    // listed from C02 up to C40, so a missing sort shows. C60 has a NULL status and appears in
    // none of the expected lists.
    const QList<QStringList> rows{
        {"Tools", "C20", "Hammer", "2", "5", "need to order", "Hand tools"},
        {"Paint", "C10", "Brush", "1", "3", "need to order", "Painter's kit"},
        {"Tools", "C30", "Saw", "0", "4", "need to order", "Hand tools"},
        {Empty, "C40", "Nail", "7", "9", "need to order", "Fasteners"},
        {Null, "C05", "Screw", "1", "2", "need to order", "Fasteners"},
        {"Tools", "C25", "Drill", "12", "5", "on going", "Power tools"},
        {"Paint", "C15", "Roller", "9", "2", "on going", "Painter's kit"},
        {"Tools", "C50", "Level", "3", "1", Empty, Empty},
        {"Tools", "C60", "Clamp", "4", "1", Null, Null},
    };
    for (const QStringList& row : rows)
        t.insert("product_table", columns, row);
    // Entered through In-Coming (no classification, article or critical level), then marked by a movement.
    t.insert(
        "product_table",
        {"supplier_name", "code", "selling_price", "qty", "status", "Name", "Description", "Category", "Location_store",
         "Location_Alternate", "DatenTime", "InvoiceNo"},
        {"ACME", "C02", "15", "0", "need to order", "Pipe", "Copper pipe", "Pipes", "A1", "B2", "3/16/2017", "INV-7"});
    // Six values go in and five reach cboclass: NULL is dropped, while the empty value and the
    // second Paint stay. Adhesives has no stock row, which gives FIND a classification with
    // nothing to list.
    for (const QString& c : {QString("Tools"), QString("Paint"), Null, Empty, QString("Adhesives"), QString("Paint")})
        t.insert("classification_table", {"classification"}, {c});
}

// Loads and shows the window in its constructor, so the tables must be filled before one is
// created. The window is a member, so closing it does not destroy it and its list and boxes can
// still be read.
struct OpenWindow
{
    StockOnHandWindow window;
    OpenWindow()
    {
        window.resize(1000, 650);
        window.Load();
        window.show();
    }
    ListView* list() { return control<ListView>(&window, "ListView1"); }
};

} // namespace

class TestStockOnHandWindow : public QObject
{
    Q_OBJECT
private slots:
    // Ten stock rows give nine category entries: C60's NULL is left out, C50's empty category
    // stays, and repeated names are kept in insertion order instead of being merged.
    void loadFillsBoxesInTableOrder()
    {
        TestDatabase t;
        seedStock(t);
        MessageRecorder messages;
        OpenWindow w;
        QCOMPARE(w.window.windowTitle(), QString("Stock on Hand"));
        QCOMPARE(comboEntries(&w.window, "cboclass"), QStringList({"Tools", "Paint", "", "Adhesives", "Paint"}));
        QCOMPARE(comboEntries(&w.window, "cmbCategory"),
                 QStringList({"Hand tools", "Painter's kit", "Hand tools", "Fasteners", "Fasteners", "Power tools",
                              "Painter's kit", "", "Pipes"}));
        // A QComboBox selects the first item added to it, so an empty text here shows that loading
        // leaves nothing chosen.
        QCOMPARE(textOf(&w.window, "cboclass"), QString());
        QCOMPARE(textOf(&w.window, "cmbCategory"), QString());
        QCOMPARE(w.list()->rowCount(), 0);

        // Choosing an entry lists nothing by itself.
        chooseEntry(&w.window, "cboclass", "Paint");
        chooseEntry(&w.window, "cmbCategory", "Fasteners");
        QCOMPARE(w.list()->rowCount(), 0);
    }

    void loadWithoutDatabaseOpensQuietly()
    {
        QTemporaryDir empty;
        // The empty folder serves as the program directory, so there is no database to open. The
        // inner block destroys the window before the override is cleared.
        setProgramDirectoryOverride(empty.path());
        {
            MessageRecorder messages;
            OpenWindow w;
            QVERIFY(w.window.isVisible());
            QCOMPARE(comboEntries(&w.window, "cboclass"), QStringList());
            QCOMPARE(comboEntries(&w.window, "cmbCategory"), QStringList());
            QVERIFY(messages.shown().isEmpty());

            // A command then reports the closed connection instead of failing silently.
            messages.expect();
            click(&w.window, "cmdfindall");
            QCOMPARE(messages.shown().size(), 1);
            QCOMPARE(messages.shown().first().icon, MessageBox::Icon::Critical);
        }
        setProgramDirectoryOverride({});
    }

    void commandsList_data()
    {
        QTest::addColumn<QString>("command"); // a button, or "Return in <box>"
        QTest::addColumn<QString>("classText");
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QStringList>("rows"); // code|article column|stock on hand|critical level
        QTest::addColumn<QString>("classAfter");

        // C02 has neither article nor critical level, so its row reads C02||0|. The typed Tools
        // and Fasteners do not narrow this list.
        const QStringList critical{"C02||0|",        "C05|Screw|1|2", "C10|Brush|1|3",
                                   "C20|Hammer|2|5", "C30|Saw|0|4",   "C40|Nail|7|9"};
        QTest::newRow("CRITICAL by code, In-Coming row has empty cells") << "cmdfindall"
                                                                         << "Tools"
                                                                         << "Fasteners" << critical << "Tools";
        // C25 is a Tools row too, but its status is on going, so FIND leaves it out.
        QTest::newRow("FIND classification") << "CMDFINDbyinvoiceno"
                                             << "Tools"
                                             << "" << QStringList{"C20|Hammer|2|5", "C30|Saw|0|4"} << "Tools";
        QTest::newRow("FIND classification, other letter case")
            << "CMDFINDbyinvoiceno"
            << "tOOLS"
            << "" << QStringList{"C20|Hammer|2|5", "C30|Saw|0|4"} << "tOOLS";
        QTest::newRow("FIND empty classification skips NULL") << "CMDFINDbyinvoiceno"
                                                              << ""
                                                              << "" << QStringList{"C40|Nail|7|9"} << "";
        QTest::newRow("FIND classification without critical rows") << "CMDFINDbyinvoiceno"
                                                                   << "Adhesives"
                                                                   << "" << QStringList{} << "Adhesives";
        QTest::newRow("Return in cboclass") << "Return in cboclass"
                                            << "Paint"
                                            << "" << QStringList{"C10|Brush|1|3"} << "Paint";
        // The typed classification is ignored here: both rows found by category belong to Tools,
        // not Paint.
        QTest::newRow("FIND article shows category, no critical level")
            << "Command1"
            << "Paint"
            << "Hand tools" << QStringList{"C20|Hand tools|2|", "C30|Hand tools|0|"} << "Paint";
        // C15 shares this category but is on going, so one row remains. An apostrophe pasted into
        // a quoted SQL literal would end it early.
        QTest::newRow("FIND article with apostrophe") << "Command1"
                                                      << ""
                                                      << "Painter's kit" << QStringList{"C10|Painter's kit|1|"} << "";
        QTest::newRow("Return in cmbCategory")
            << "Return in cmbCategory"
            << ""
            << "Fasteners" << QStringList{"C05|Fasteners|1|", "C40|Fasteners|7|"} << "";
        QTest::newRow("ON HAND by code shows category")
            << "Command2"
            << "Tools"
            << "" << QStringList{"C15|Painter's kit|9|", "C25|Power tools|12|"} << "Tools";
        // CLEAR empties the classification box but leaves the category text, which the test body
        // compares with what was typed.
        QTest::newRow("CLEAR lists empty status, not NULL") << "CMDCLEAR"
                                                            << "Tools"
                                                            << "Fasteners" << QStringList{"C50|Level|3|1"} << "";
        QTest::newRow("CLOSE lists empty status, not NULL") << "CMDCLOSE"
                                                            << "Tools"
                                                            << "Fasteners" << QStringList{"C50|Level|3|1"} << "";
    }
    void commandsList()
    {
        QFETCH(QString, command);
        QFETCH(QString, classText);
        QFETCH(QString, categoryText);
        QFETCH(QStringList, rows);
        QFETCH(QString, classAfter);
        TestDatabase t;
        seedStock(t);
        MessageRecorder messages;
        OpenWindow w;
        // Taken before the command runs, to show that typed text such as tOOLS is not added to the
        // entries.
        const QStringList classEntries = comboEntries(&w.window, "cboclass");
        const QStringList categoryEntries = comboEntries(&w.window, "cmbCategory");
        typeInto(&w.window, "cboclass", classText);
        typeInto(&w.window, "cmbCategory", categoryText);

        // The prefix is ten characters long, so mid(10) turns "Return in cboclass" into
        // "cboclass".
        if (command.startsWith("Return in "))
            QTest::keyClick(control<QComboBox>(&w.window, command.mid(10))->lineEdit(), Qt::Key_Return);
        else
            click(&w.window, command);

        QCOMPARE(listRows(w.list()), rows);
        QCOMPARE(textOf(&w.window, "cboclass"), classAfter);
        QCOMPARE(textOf(&w.window, "cmbCategory"), categoryText);
        QCOMPARE(comboEntries(&w.window, "cboclass"), classEntries);
        QCOMPARE(comboEntries(&w.window, "cmbCategory"), categoryEntries);
        QCOMPARE(w.window.isVisible(), command != "CMDCLOSE");
    }

    // No row has an empty status, so CLEAR finds nothing, and the row listed by the first click
    // must go instead of staying on screen.
    void clearAfterCriticalEmptiesListWithoutEmptyStatus()
    {
        TestDatabase t;
        t.insert("product_table", {"code", "article", "qty", "critical_level", "status"},
                 {"C1", "Hammer", "1", "5", "need to order"});
        MessageRecorder messages;
        OpenWindow w;
        click(&w.window, "cmdfindall");
        QCOMPARE(w.list()->rowCount(), 1);
        click(&w.window, "CMDCLEAR");
        QCOMPARE(w.list()->rowCount(), 0);
    }

    void databaseErrorIsReportedOnce()
    {
        TestDatabase t;
        seedStock(t);
        MessageRecorder messages;
        OpenWindow w;
        click(&w.window, "Command2");
        // The two rows on screen give the later comparison something to lose; an empty list could
        // not show whether the failed command had wiped it.
        const QStringList before = listRows(w.list());
        QCOMPARE(before.size(), 2);

        t.db().Execute("DROP TABLE product_table");
        messages.expect();
        click(&w.window, "cmdfindall");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().first().icon, MessageBox::Icon::Critical);
        QCOMPARE(messages.shown().first().title, QString("Database Error"));
        // The engine's own words for the missing table.
        const QString missing = t.onServer() ? "relation \"product_table\" does not exist" : "no such table";
        QVERIFY2(messages.shown().first().text.contains(missing), qPrintable(messages.shown().first().text));
        // The window stays as it was and keeps working.
        QCOMPARE(listRows(w.list()), before);
        QVERIFY(w.window.isVisible());
        QVERIFY(isEnabled(&w.window, "cmdfindall"));
        typeInto(&w.window, "cboclass", "Tools");
        QCOMPARE(textOf(&w.window, "cboclass"), QString("Tools"));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc file has to be included here,
// after the class.
INVENTORY_TEST_MAIN(TestStockOnHandWindow)
#include "tst_stockonhandwindow.moc"

#include "app/mainwindow.h"
#include "inquiry/productinquirywindow.h"
#include "inquiry/storedtextlabel.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "platform/statusnotice.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {
const QStringList Columns = {"code",      "Name",           "Category",
                             "qty",       "Location_store", "Location_Alternate",
                             "Prod_Name", "Prod_Sub_Name",  "Prod_Sub_Asmbly"};
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
const int IdColumn = 11;

QString nullText()
{
    return QString();
}
} // namespace

class TestProductInquiryWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<ProductInquiryWindow> w;

    void open()
    {
        w = std::make_unique<ProductInquiryWindow>();
        w->Load();
        w->resize(1024, 700);
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // The IDs of the rows the list shows, in order.
    QString listedIds()
    {
        QStringList ids;
        for (int row = 0; row < list()->rowCount(); ++row)
            ids << list()->text(row, IdColumn);
        return ids.join(',');
    }
    // Chooses an entry as the user does, finding it without regard to letter case.
    void choose(const QString& boxName, const QString& entry)
    {
        auto* box = control<QComboBox>(w.get(), boxName);
        const int index = box->findText(entry, Qt::MatchFixedString);
        QVERIFY2(index >= 0, qPrintable(boxName + " has no entry " + entry));
        chooseEntry(w.get(), boxName, box->itemText(index));
    }
    QString panel()
    {
        return QStringList{textOf(w.get(), "lblStockQty"), textOf(w.get(), "lblStockLocation"),
                           textOf(w.get(), "lblStockLocationAlternate")}
            .join('|');
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDatabase>();
        const auto row = [&](const QStringList& values) { t->insert("product_table", Columns, values); };
        row({"C1", "Valve", "Engine", "12", "Rack 1", "Back", "P", "S1", "A1"});                      // 1
        row({"C1", "Valve", "Engine", "30", "Rack 2", "Yard", "P", "S1", "A2"});                      // 2
        row({"C2", "Gasket", "Engine", "4", "Rack 3", "", "P", "S2", "A3"});                          // 3
        row({"B1", "Bolt", "Bolts", "100", "Bin 7", "Bin 8", "BOLT", "Hex", "M6"});                   // 4
        row({"B2", "Bolt", "Bolts", "50", "Bin 9", "", "Bolt", "hex", "M8"});                         // 5
        row({"E1", "Blank", "Axles", "1", "", "", "", "", ""});                                       // 6
        row({"N1", "In-Coming", "Axles", "7", "Shelf", "Shelf", nullText(), nullText(), nullText()}); // 7
        row({"P9", "Loose", "Engine", "2", "Floor", "", "P", nullText(), nullText()});                // 8
    }
    void cleanup()
    {
        w.reset();
        t.reset();
    }

    void openingShowsEveryRowAndEachProductOnce()
    {
        // Later rows carry earlier dates: rows of one category keep the table's order, not the dates'.
        t->db().Execute("update product_table set DatenTime = '2026-01-' || (20 - ID)");
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Product Maintenance"));
        // "" is a name, NULL is none; "Bolt" and "BOLT" are one name.
        const QStringList products = comboEntries(w.get(), "cmbProduct");
        QCOMPARE(products.size(), 3);
        QCOMPARE(products[0], QString());
        QCOMPARE(products[1], QStringLiteral("BOLT")); // as the first row of the name spells it
        QCOMPARE(products[2], QStringLiteral("P"));
        QCOMPARE(listedIds(), QStringLiteral("6,7,4,5,1,2,3,8")); // by category, ties in the table's order
        QCOMPARE(panel(), QStringLiteral("||"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        QVERIFY(isEnabled(w.get(), "cmdfind") && isEnabled(w.get(), "CMDCLOSE"));
    }

    // Names equal but for letter case are listed once, spelt as the first stored row has them: not the
    // spelling that sorts first, nor the last row's, so the list is the same on both engines.
    void aNameIsSpeltAsItsFirstRowHasIt()
    {
        t->db().Execute("update product_table set Prod_Name = 'bolt' where ID = 5");
        t->insert("product_table", Columns, {"B3", "Bolt", "Bolts", "1", "", "", "Bolt", "", ""}); // 9
        t->db().Execute("delete from product_table where ID = 4");
        open();
        QCOMPARE(comboEntries(w.get(), "cmbProduct"), (QStringList{"", "bolt", "P"}));
    }

    // Each step of the cascade: the entries it offers below it and the rows it lists. An empty sub-product
    // or sub-assembly is not chosen.
    void cascade_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("subProduct");
        QTest::addColumn<QString>("subAssembly");
        QTest::addColumn<QStringList>("subProducts");
        QTest::addColumn<QStringList>("subAssemblies");
        QTest::addColumn<QString>("listed");
        QTest::newRow("product") << "P" << QString() << QString() << QStringList{"S1", "S1", "S2"} << QStringList{}
                                 << "1,2,3,8";
        QTest::newRow("sub-product keeps the product's rows")
            << "P"
            << "S1" << QString() << QStringList{"S1", "S1", "S2"} << QStringList{"A1", "A2"} << "1,2,3,8";
        QTest::newRow("sub-assembly") << "P"
                                      << "S1"
                                      << "A2" << QStringList{"S1", "S1", "S2"} << QStringList{"A1", "A2"} << "2";
        QTest::newRow("letter case: one product, both rows")
            << "bolt" << QString() << QString() << QStringList{"Hex", "hex"} << QStringList{} << "4,5";
        QTest::newRow("letter case: sub-product")
            << "BOLT"
            << "HEX" << QString() << QStringList{"Hex", "hex"} << QStringList{"M6", "M8"} << "4,5";
        QTest::newRow("letter case: sub-assembly")
            << "Bolt"
            << "hex"
            << "m8" << QStringList{"Hex", "hex"} << QStringList{"M6", "M8"} << "5";
        QTest::newRow("the empty name") << ""
                                        << ""
                                        << "" << QStringList{""} << QStringList{""} << "6";
    }
    void cascade()
    {
        QFETCH(QString, product);
        QFETCH(QString, subProduct);
        QFETCH(QString, subAssembly);
        QFETCH(QStringList, subProducts);
        QFETCH(QStringList, subAssemblies);
        QFETCH(QString, listed);
        open();
        choose("cmbProduct", product);
        if (!subProduct.isNull())
            choose("cmbSubProd", subProduct);
        if (!subAssembly.isNull())
            choose("cmbSubAsmbly", subAssembly);
        QCOMPARE(comboEntries(w.get(), "cmbSubProd"), subProducts);
        QCOMPARE(comboEntries(w.get(), "cmbSubAsmbly"), subAssemblies);
        QCOMPARE(listedIds(), listed);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF")); // choosing changes no state
    }

    void choosingAProductEmptiesWhatDependsOnIt()
    {
        open();
        choose("cmbProduct", "P");
        choose("cmbSubProd", "S1");
        choose("cmbSubAsmbly", "A1");
        list()->clickRow(0);
        QCOMPARE(panel(), QStringLiteral("12|Rack 1|Back"));

        // Choosing a sub-product or sub-assembly leaves the panel; choosing a product empties it.
        choose("cmbSubProd", "S2");
        QCOMPARE(panel(), QStringLiteral("12|Rack 1|Back"));
        QCOMPARE(textOf(w.get(), "cmbSubAsmbly"), QString());
        choose("cmbProduct", "bolt");
        QCOMPARE(textOf(w.get(), "cmbSubProd"), QString());
        QCOMPARE(textOf(w.get(), "cmbSubAsmbly"), QString());
        QCOMPARE(comboEntries(w.get(), "cmbSubAsmbly"), QStringList{});
        QCOMPARE(panel(), QStringLiteral("||"));
    }

    void typingStartsNoStepButALaterStepUsesIt()
    {
        open();
        typeInto(w.get(), "cmbProduct", "P");
        // Enter on a typed text that equals an entry is still typing.
        QTest::keyClick(control<QComboBox>(w.get(), "cmbProduct")->lineEdit(), Qt::Key_Return);
        QCOMPARE(comboEntries(w.get(), "cmbSubProd"), QStringList{});
        QCOMPARE(list()->rowCount(), 8);
        // Choosing a sub-product entry later reads the typed product.
        choose("cmbProduct", "bolt");
        typeInto(w.get(), "cmbProduct", "P");
        choose("cmbSubProd", "Hex");
        QCOMPARE(comboEntries(w.get(), "cmbSubAsmbly"), QStringList{});
        QCOMPARE(listedIds(), QStringLiteral("4,5"));
    }

    // The panel shows the one row clicked, as the list shows it, never a sum.
    void stockPanel_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 beside 30 of the same code") << 1 << "12|Rack 1|Back";
        QTest::newRow("30") << 2 << "30|Rack 2|Yard";
        QTest::newRow("empty alternate") << 3 << "4|Rack 3|";
        QTest::newRow("a row without product names") << 7 << "7|Shelf|Shelf";
    }
    void stockPanel()
    {
        QFETCH(int, id);
        QFETCH(QString, shown);
        open();
        int row = 0;
        while (row < list()->rowCount() && list()->text(row, IdColumn) != QString::number(id))
            ++row;
        list()->clickRow(row);
        QCOMPARE(panel(), shown);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
    }

    // Stored texts reach the panel as they are, as plain text that cannot widen the window.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<h1>Big</h1><img src=x>";
        QTest::newRow("apostrophes") << "O'Brien's ''bin''";
        QTest::newRow("SQL-looking") << "x'; DROP TABLE product_table; --";
        QTest::newRow("non-ASCII") << QStringLiteral("Regal Süd – 棚 №3");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('W'));
        QTest::newRow("two lines") << "Rack 1\nBack";
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        const qint64 id = t->insert("product_table", Columns, {"H1", text, "AAA", text, text, text, text, text, text});
        open();
        const int widthBefore = w->minimumSizeHint().width();
        choose("cmbProduct", text);
        QCOMPARE(comboEntries(w.get(), "cmbSubProd"), QStringList{text});
        choose("cmbSubProd", text);
        choose("cmbSubAsmbly", text);
        QCOMPARE(listedIds(), QString::number(id));
        list()->clickRow(0);
        for (const char* name : {"lblStockQty", "lblStockLocation", "lblStockLocationAlternate"}) {
            auto* label = control<QLabel>(w.get(), name);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(w->minimumSizeHint().width(), widthBefore);
        QCOMPARE(t->count("product_table"), 9);
    }

    // Whatever the buttons do, the table stays as it was and no success is claimed.
    void writesNothing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF";
        QTest::newRow("ADD CANCEL") << QStringList{"add", "cancel"} << "TFFFF";
        QTest::newRow("click") << QStringList{"click"} << "FTTFT";
        QTest::newRow("click EDIT") << QStringList{"click", "edit"} << "FFFTT";
        QTest::newRow("click EDIT SAVE") << QStringList{"click", "edit", "save"} << "TFFFF";
        QTest::newRow("click DELETE") << QStringList{"click", "delete"} << "FTTFT";
        QTest::newRow("FIND") << QStringList{"find"} << "TFFFF";
        QTest::newRow("click FIND DELETE") << QStringList{"click", "find", "delete"} << "FTTFT";
        QTest::newRow("ADD FIND SAVE") << QStringList{"add", "find", "save"} << "TFFFF";
        QTest::newRow("click CLOSE") << QStringList{"click", "close"} << "TFFFF";
    }
    void writesNothing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        const QList<QStringList> before = t->rows("select * from product_table order by ID");
        open();
        MessageRecorder messages;
        for (const QString& step : steps) {
            if (step == "click") {
                list()->clickRow(3);
                continue;
            }
            if (step == "save" || step == "delete" || step == "find")
                messages.expect();
            static const QHash<QString, QString> names = {
                {"add", "cmdadd"},   {"edit", "CMDEDIT"},     {"save", "cmdsave"},  {"delete", "cmddelete"},
                {"find", "cmdfind"}, {"cancel", "CMDCANCEL"}, {"close", "CMDCLOSE"}};
            click(w.get(), names[step]);
        }
        QVERIFY(messages.allAnswered());
        for (const MessageBox::Shown& box : messages.shown()) {
            QVERIFY2(!box.text.contains("has been"), qPrintable(box.text));
            QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
            QCOMPARE(box.title, QStringLiteral("Confirmation"));
        }
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(t->rows("select * from product_table order by ID"), before);
        QCOMPARE(t->count("classification_table"), 0);
    }

    void cancelAndCloseBringBackEveryRowAndKeepTheBoxes()
    {
        open();
        choose("cmbProduct", "P");
        choose("cmbSubProd", "S1");
        choose("cmbSubAsmbly", "A2");
        list()->clickRow(0);
        click(w.get(), "CMDCANCEL");
        QCOMPARE(list()->rowCount(), 8);
        QCOMPARE(panel(), QStringLiteral("30|Rack 2|Yard"));
        QCOMPARE(textOf(w.get(), "cmbSubAsmbly"), QStringLiteral("A2"));

        choose("cmbSubAsmbly", "A1");
        QCOMPARE(listedIds(), QStringLiteral("1"));
        // Rows added since the load are listed again, but the product entries stay those of the load.
        t->insert("product_table", Columns, {"Z1", "New", "Zinc", "5", "", "", "Zinc", "", ""});
        click(w.get(), "CMDCLOSE");
        QVERIFY(!w->isVisible());
        QCOMPARE(list()->rowCount(), 9);
        QCOMPARE(textOf(w.get(), "cmbProduct"), QStringLiteral("P"));
        QCOMPARE(textOf(w.get(), "cmbSubAsmbly"), QStringLiteral("A1"));
        QCOMPARE(panel(), QStringLiteral("30|Rack 2|Yard"));
        QCOMPARE(comboEntries(w.get(), "cmbProduct").size(), 3);
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
    }

    void aFailingStepIsReportedAndKeepsTheList()
    {
        open();
        MessageRecorder messages;
        t->db().Execute("ALTER TABLE product_table RENAME TO product_gone");
        messages.expect();
        choose("cmbProduct", "P");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(list()->rowCount(), 8);
    }

    // A step whose read fails says that nothing was changed, and so it is: the boxes below, their entries, the panel
    // and the list stay as they were, and the chosen box shows again what it showed.
    void aFailingStepChangesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("action");
        QTest::newRow("product") << "cmbProduct"
                                 << "bolt"
                                 << "Listing the product's rows";
        QTest::newRow("sub-product") << "cmbSubProd"
                                     << "S2"
                                     << "Listing the sub-assemblies";
        QTest::newRow("sub-assembly") << "cmbSubAsmbly"
                                      << "A2"
                                      << "Listing the sub-assembly's rows";
    }
    void aFailingStepChangesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(QString, action);
        open();
        choose("cmbProduct", "P");
        choose("cmbSubProd", "S1");
        choose("cmbSubAsmbly", "A1");
        list()->clickRow(0);
        const auto window = [&] {
            QStringList shown{panel(), listedIds(), enabledFlags(w.get(), Buttons)};
            for (const char* name : {"cmbProduct", "cmbSubProd", "cmbSubAsmbly"})
                shown << textOf(w.get(), name) << comboEntries(w.get(), name).join(',');
            return shown;
        };
        const QStringList before = window();
        QCOMPARE(before.mid(0, 2), (QStringList{"12|Rack 1|Back", "1"}));

        MessageRecorder messages;
        t->db().Execute("ALTER TABLE product_table RENAME TO product_gone");
        messages.expect();
        choose(box, entry);
        QCOMPARE(messages.texts().value(0).section("\n", 0, 0), action + " failed. Nothing was changed.");
        QCOMPARE(window(), before);

        // With the table back, the same choice goes through.
        t->db().Execute("ALTER TABLE product_gone RENAME TO product_table");
        choose(box, entry);
        QCOMPARE(textOf(w.get(), box).toLower(), entry.toLower());
    }

    // A click on a row that another program deleted after the list was filled shows nothing of it and changes no
    // state: the list is read again, as it was filled, and the status bar says why.
    void clickOnADeletedRowRefreshesTheList_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("clickedBefore");
        QTest::addColumn<QString>("listedAfter");
        QTest::newRow("every row") << QString() << false << "6,7,4,5,2,3,8";
        QTest::newRow("a product's rows") << "P" << false << "2,3,8";
        QTest::newRow("after a row was shown") << "P" << true << "2,3,8";
    }
    void clickOnADeletedRowRefreshesTheList()
    {
        QFETCH(QString, product);
        QFETCH(bool, clickedBefore);
        QFETCH(QString, listedAfter);
        open();
        if (!product.isEmpty())
            choose("cmbProduct", product);
        int row = 0;
        while (list()->text(row, IdColumn) != "1")
            ++row;
        if (clickedBefore)
            list()->clickRow(row + 1); // ID 2
        const QString panelBefore = panel();
        const QString buttonsBefore = enabledFlags(w.get(), Buttons);
        showStatusNotice(nullptr, QString());

        t->db().Execute("DELETE FROM product_table WHERE ID = 1"); // another connection, as another program
        list()->clickRow(row);
        QCOMPARE(panel(), panelBefore);
        QCOMPARE(enabledFlags(w.get(), Buttons), buttonsBefore);
        QCOMPARE(listedIds(), listedAfter);
        QCOMPARE(lastStatusNotice(), rowGoneNotice());

        // A row that still exists shows as before.
        list()->clickRow(0);
        QCOMPARE(panel().section('|', 0, 0), list()->text(0, 7));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
    }

    // Under another program's write lock a click waits for it at most once, shows no box and shows the row's cells.
    void clickDuringAWriteLockWaitsOnce()
    {
        open();
        showStatusNotice(nullptr, QString());
        t->db().Execute("BEGIN EXCLUSIVE");
        QElapsedTimer timer;
        timer.start();
        list()->clickRow(4); // ID 1
        const qint64 took = timer.elapsed();
        t->db().Execute("ROLLBACK");
        QVERIFY2(took < 8000, qPrintable(QString("the click took %1 ms").arg(took))); // one busy timeout is 5 s
        QCOMPARE(panel(), QStringLiteral("12|Rack 1|Back"));
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFT"));
        QCOMPARE(lastStatusNotice(), QString());
    }

    // At the program's own size (the window maximised in a main window of 1024 x 700) a quantity is never cut: it
    // keeps the 48-point type where it fits and gets just smaller type where it does not.
    void quantityIsNeverCut_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("short") << "12" << true;
        QTest::newRow("13 digits") << "1234567890123" << false;
        QTest::newRow("a unit after the number") << "-7.5 boxes" << false;
        QTest::newRow("20 digits and a fraction") << "-12345678901234567890.125" << false;
    }
    void quantityIsNeverCut()
    {
        QFETCH(QString, qty);
        QFETCH(bool, fullSize);
        t->db().Execute("DELETE FROM product_table");
        t->insert("product_table", Columns, {"Q1", "Long", "Q", qty, "Rack 1", "Back", "Q", "", ""});
        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.size(), QSize(1024, 700));
        emit main.mnuProd->aboutToShow();
        auto* product = main.findChild<ProductInquiryWindow*>("frmProduct");
        QVERIFY(product);
        QVERIFY(main.mdiArea()->activeSubWindow()->isMaximized());
        QCoreApplication::processEvents();
        control<ListView>(product, "ListView1")->clickRow(0);
        auto* label = dynamic_cast<StoredTextLabel*>(product->lblStockQty);
        QVERIFY(label);
        QCOMPARE(label->text(), qty);
        QCOMPARE(label->shownText(), qty);
        const QFont shown = label->shownFont();
        QVERIFY(QFontMetrics(shown).horizontalAdvance(qty) <= label->contentsRect().width());
        if (fullSize) {
            QCOMPARE(shown, label->font());
        } else {
            QVERIFY(QFontInfo(shown).pixelSize() < QFontInfo(label->font()).pixelSize());
            // Just small enough: one pixel larger would not fit.
            QFont larger = shown;
            larger.setPixelSize(QFontInfo(shown).pixelSize() + 1);
            QVERIFY(QFontMetrics(larger).horizontalAdvance(qty) > label->contentsRect().width());
        }
        QCOMPARE(label->font().pointSizeF(), 48.0);
    }
};

INVENTORY_TEST_MAIN(TestProductInquiryWindow)
#include "tst_productinquirywindow.moc"

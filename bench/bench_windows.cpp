// What a user waits for, on databases of 10,000, 100,000 and 1,000,000 stock rows, in one run:
//   - a fresh process's first open of each window, from the menu command to its list painted after the event
//     loop has run;
//   - SAVE with its refills, the commands that list a category or a status, a jump to the last and to the middle
//     row of the largest lists, a keystroke's lookup;
//   - the peak memory of a process with In-Coming, Out-Going and Stock on Hand open.
// Each figure is printed beside the goal it is held to. Where the goal depends on the lists' keys, raw SQLite
// reads those keys through the same statements in the same process right after the figure, so that both meet
// the same load of a shared machine.
//
// Usage: bench_windows [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]
//   DIR keeps the databases between runs (made with "inventory-db demo --rows N"); default /tmp/inventory-bench.
//   Every figure is the median of R fresh processes (default 3). The databases are never changed: SAVE runs on
//   a copy.
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "inquiry/productinquirywindow.h"
#include "platform/childwindow.h"
#include "platform/entrychoice.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "stock/incomingwindow.h"
#include "stock/olderproductwindow.h"
#include "stock/outgoingwindow.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <vector>

#include "support/benchsupport.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// The child process: one measurement on a fresh program, printed as "name value" lines.

struct Program
{
    MainWindow main;
    Program()
    {
        main.resize(1600, 1000);
        main.Load();
        main.show();
        QApplication::processEvents();
    }
    template <class Window> Window* window()
    {
        for (QMdiSubWindow* frame : main.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<Window*>(frame->widget()))
                return w;
        return nullptr;
    }
    ChildWindow* active() const
    {
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        return frame ? qobject_cast<ChildWindow*>(frame->widget()) : nullptr;
    }
};

QAction* menuCommand(Program& program, const QString& kind)
{
    if (kind == WindowKind::incoming)
        return program.main.mnuInComing;
    if (kind == WindowKind::outgoing)
        return program.main.mnuOutGoing;
    if (kind == WindowKind::stockOnHand)
        return program.main.mnustockonhand;
    if (kind == WindowKind::employee)
        return program.main.mnuemployee;
    if (kind == WindowKind::security) {
        program.main.setAccount(QStringLiteral("bench"), QStringLiteral("Administrator"));
        return program.main.mnusecurity;
    }
    if (kind == WindowKind::supplier)
        return program.main.mnusupplier;
    if (kind == WindowKind::product || kind == WindowKind::olderProduct)
        return nullptr; // the PRODUCT title's opening, and no menu entry
    return program.main.mnucustomer;
}

// Opens a window by its menu command; the time until its (first) list is painted and the loop is idle.
double openWindow(Program& program, const QString& kind)
{
    QElapsedTimer timer;
    timer.start();
    if (QAction* command = menuCommand(program, kind))
        command->trigger();
    else if (kind == WindowKind::product)
        emit program.main.mnuProd->aboutToShow();
    else
        program.main.showChildWindow(kind, MainWindow::Errors::Report);
    ChildWindow* window = program.active();
    auto* list = window ? window->findChild<ListView*>(QStringLiteral("ListView1")) : nullptr;
    if (!list)
        return -1;
    PaintWatch watch(list->viewport());
    waitForPaint(watch, 0);
    return elapsedMs(timer);
}

// Clicks a button and waits for the list to be painted again.
double clickAndPaint(QWidget* window, const QString& button, ListView* list)
{
    PaintWatch watch(list->viewport());
    QElapsedTimer timer;
    timer.start();
    window->findChild<QPushButton*>(button)->click();
    waitForPaint(watch, 0);
    return elapsedMs(timer);
}

void chooseCategory(QComboBox* box, const QString& category)
{
    EntryChoice::of(box)->choose(box->findText(category));
}

// The key reads of the lists a window fills when it opens.
QStringList openKeys(const QString& kind)
{
    if (kind == WindowKind::incoming || kind == WindowKind::product)
        return {QStringLiteral("select rowid from product_table ORDER BY category")};
    if (kind == WindowKind::olderProduct)
        return {QStringLiteral("select rowid from product_table ORDER BY article")};
    if (kind == WindowKind::outgoing)
        return {QStringLiteral("select rowid from OutGoing_Delivery order BY ID desc"),
                QStringLiteral("select rowid from product_table  ORDER BY ID Desc")};
    if (kind == WindowKind::customer)
        return {QStringLiteral("select rowid from customer_table ORDER BY CUSTOMER_NAME")};
    if (kind == WindowKind::employee)
        return {QStringLiteral("select rowid from employees_table ORDER BY employees_NAME")};
    if (kind == WindowKind::security)
        return {QStringLiteral("select rowid from security_tbl ORDER BY user_name")};
    if (kind == WindowKind::supplier)
        return {QStringLiteral("select rowid from SUPPLIER_TABLE ORDER BY SUPPLIER_NAME")};
    return {}; // Stock on Hand opens with an empty list
}

// The columns the entry boxes of a window read when it opens, through the same indexes.
QStringList openEntries(const QString& kind)
{
    if (kind == WindowKind::incoming)
        return {QStringLiteral("select Category from product_table order by Category"),
                QStringLiteral("select Location_store from product_table order by Location_store"),
                QStringLiteral("select Location_Alternate from product_table order by Location_Alternate"),
                QStringLiteral("select customer_name from customer_table order by customer_name"),
                QStringLiteral("select classification from classification_table order by classification")};
    if (kind == WindowKind::outgoing)
        return {QStringLiteral("select Product_Name from Customer_Product order by Product_Name"),
                QStringLiteral("select supplier_name from product_table order by supplier_name"),
                QStringLiteral("select Category from product_table order by category"),
                QStringLiteral("select EMPLOYEES_NAME from EMPLOYEES_TABLE order by EMPLOYEES_NAME")};
    if (kind == WindowKind::customer)
        return {QStringLiteral("select customer_name from customer_table order by customer_name"),
                QStringLiteral("select Product_Name from Customer_Product order by Product_Name")};
    if (kind == WindowKind::employee)
        return {QStringLiteral("select employees_name from employees_table ORDER BY EMPLOYEES_NAME"),
                QStringLiteral("select position from POSITION_TABLE ORDER BY POSITION"),
                QStringLiteral("select department from DEPARTMENT_TABLE ORDER BY DEPARTMENT")};
    if (kind == WindowKind::security)
        return {}; // its position entries are fixed
    if (kind == WindowKind::supplier)
        return {QStringLiteral("select product_line from productline_tbl order by product_line"),
                QStringLiteral("select supplier_name from supplier_table order by supplier_name")};
    if (kind == WindowKind::product)
        return {QStringLiteral("select Prod_Name from product_table where ID in (select min(ID) from product_table "
                               "where Prod_Name is not null group by Prod_Name) order by Prod_Name")};
    if (kind == WindowKind::olderProduct)
        return {QStringLiteral("select supplier_name from supplier_table order by supplier_name"),
                QStringLiteral("select article from product_table order by article"),
                QStringLiteral("select classification from classification_table order by classification")};
    return {QStringLiteral("select classification from CLASSIFICATION_TABLE"),
            QStringLiteral("select Category from product_table")};
}

int child(const QString& what, const QString& kind, const QString& category)
{
    MessageBox::setTestHandler([](const MessageBox::Shown& box) {
        return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    });
    Program program;

    if (what == QLatin1String("open")) {
        const double ms = openWindow(program, kind);
        printFigure("open", ms, rawReads(openKeys(kind)));
        printFigure("openreads", ms, rawReads(openKeys(kind)) + rawReads(openEntries(kind), true));
        printFigure("peak", peakMegabytes());
    } else if (what == QLatin1String("jump")) {
        openWindow(program, kind);
        auto* list = program.active()->findChild<ListView*>(kind == WindowKind::outgoing ? QStringLiteral("ListView2")
                                                                                         : QStringLiteral("ListView1"));
        for (const char* where : {"end", "middle"}) {
            PaintWatch watch(list->viewport());
            QElapsedTimer timer;
            timer.start();
            if (QLatin1String(where) == QLatin1String("end"))
                list->scrollToBottom();
            else
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            waitForPaint(watch, 0);
            printFigure(where, elapsedMs(timer));
        }
    } else if (what == QLatin1String("save") && kind == WindowKind::incoming) {
        openWindow(program, kind);
        auto* w = program.window<InComingWindow>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        w->txtcode->setText(QStringLiteral("BENCH-1"));
        w->txtqty->setText(QStringLiteral("5"));
        w->txtCategory->setEditText(category);
        QApplication::processEvents();
        const double ms =
            clickAndPaint(w, QStringLiteral("cmdsave"), w->findChild<ListView*>(QStringLiteral("ListView1")));
        printFigure("save", ms, rawReads(openKeys(kind)));
    } else if (what == QLatin1String("save") && kind == WindowKind::outgoing) {
        openWindow(program, kind);
        auto* w = program.window<OutGoingWindow>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        QElapsedTimer timer;
        timer.start();
        chooseCategory(w->txtCategory, category);
        const double choose = elapsedMs(timer);
        printFigure(
            "choose", choose,
            rawReads(
                {QStringLiteral("select rowid from product_table where category = '%1' order by datekey(DatenTime), ID")
                     .arg(category)}));
        w->txtquantity->setText(QStringLiteral("1"));
        QApplication::processEvents();
        const double ms = clickAndPaint(w, QStringLiteral("cmdsave"), w->ListView2);
        printFigure("save", ms, rawReads(openKeys(kind)));
    } else if (what == QLatin1String("save") && kind == WindowKind::customer) {
        openWindow(program, kind);
        ChildWindow* w = program.active();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        w->findChild<QComboBox*>(QStringLiteral("txtcustomername"))->setEditText(QStringLiteral("Bench Customer"));
        QApplication::processEvents();
        const double ms =
            clickAndPaint(w, QStringLiteral("cmdsave"), w->findChild<ListView*>(QStringLiteral("ListView1")));
        printFigure("save", ms, rawReads(openKeys(kind)));
    } else if (what == QLatin1String("keystroke")) {
        openWindow(program, WindowKind::incoming);
        QLineEdit* edit = program.window<InComingWindow>()->txtCategory->lineEdit();
        edit->setText(category.left(category.size() - 1).toLower());
        const QString last = category.right(1).toLower();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 500; ++i) {
            edit->insert(last);
            edit->backspace();
        }
        printFigure("keystroke", elapsedMs(timer) / 1000.0);
    } else if (what == QLatin1String("articlekey")) {
        openWindow(program, WindowKind::olderProduct);
        auto* w = program.window<OlderProductWindow>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        QLineEdit* edit = w->txtarticle->lineEdit();
        edit->setText(category.left(category.size() - 1).toLower());
        const QString last = category.right(1).toLower();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 500; ++i) {
            edit->insert(last); // typed: each one an article lookup
            edit->backspace();
        }
        printFigure("articlekey", elapsedMs(timer) / 1000.0);
    } else if (what == QLatin1String("cascade")) {
        // category names the product to choose; each step chooses the first entry of the box it fills.
        openWindow(program, WindowKind::product);
        auto* w = program.window<ProductInquiryWindow>();
        auto* list = w->findChild<ListView*>(QStringLiteral("ListView1"));
        const QString product = QStringLiteral("'%1'").arg(QString(category).replace('\'', "''"));
        PaintWatch watch(list->viewport());
        QElapsedTimer timer;
        timer.start();
        chooseCategory(w->cmbProduct, category);
        waitForPaint(watch, 0);
        printFigure(
            "product", elapsedMs(timer),
            rawReads(
                {QStringLiteral("select rowid from product_table where Prod_Name = %1 order by ID").arg(product)}) +
                rawReads({QStringLiteral("select Prod_Sub_Name from product_table where Prod_Name = %1 order by ID")
                              .arg(product)},
                         true));
        const QString sub = QStringLiteral("'%1'").arg(w->cmbSubProd->itemText(0).replace('\'', "''"));
        timer.start();
        EntryChoice::of(w->cmbSubProd)->choose(0);
        QApplication::processEvents();
        printFigure("subproduct", elapsedMs(timer),
                    rawReads({QStringLiteral("select Prod_Sub_Asmbly from product_table where Prod_Name = %1 and "
                                             "Prod_Sub_Name = %2 order by ID")
                                  .arg(product, sub)},
                             true));
        const QString assembly = QStringLiteral("'%1'").arg(w->cmbSubAsmbly->itemText(0).replace('\'', "''"));
        const int paints = watch.paints;
        timer.start();
        EntryChoice::of(w->cmbSubAsmbly)->choose(0);
        waitForPaint(watch, paints);
        printFigure(
            "subassembly", elapsedMs(timer),
            rawReads({QStringLiteral("select rowid from product_table where Prod_Name = %1 and Prod_Sub_Name = %2 "
                                     "and Prod_Sub_Asmbly = %3 order by ID")
                          .arg(product, sub, assembly)}));
    } else if (what == QLatin1String("onhand")) {
        openWindow(program, WindowKind::stockOnHand);
        ChildWindow* w = program.active();
        auto* list = w->findChild<ListView*>(QStringLiteral("ListView1"));
        double ms = clickAndPaint(w, QStringLiteral("cmdfindall"), list);
        printFigure(
            "critical", ms,
            rawReads({QStringLiteral("select rowid from product_table where status = 'need to order' order by code")}));
        ms = clickAndPaint(w, QStringLiteral("Command2"), list);
        printFigure(
            "onhand", ms,
            rawReads({QStringLiteral("select rowid from product_table where status = 'on going' order by code")}));
        w->findChild<QComboBox*>(QStringLiteral("cmbCategory"))->setEditText(category);
        ms = clickAndPaint(w, QStringLiteral("Command1"), list);
        printFigure(
            "bycategory", ms,
            rawReads({QStringLiteral("select rowid from product_table where status = 'need to order' and Category = "
                                     "'%1' order by Category")
                          .arg(category)}));
        w->findChild<QComboBox*>(QStringLiteral("cboclass"))->setEditText(QStringLiteral("Tools"));
        ms = clickAndPaint(w, QStringLiteral("CMDFINDbyinvoiceno"), list);
        printFigure("byclass", ms,
                    rawReads({QStringLiteral("select rowid from product_table where status = 'need to order' and "
                                             "classification = 'Tools' order by code")}));
    } else if (what == QLatin1String("memory")) {
        for (const QString& k : {WindowKind::incoming, WindowKind::outgoing, WindowKind::stockOnHand})
            openWindow(program, k);
        printFigure("three", peakMegabytes());
        ChildWindow* onhand = program.active();
        clickAndPaint(onhand, QStringLiteral("Command2"), onhand->findChild<ListView*>(QStringLiteral("ListView1")));
        for (QComboBox* box : program.main.findChildren<QComboBox*>()) {
            box->showPopup();
            QApplication::processEvents();
            box->hidePopup();
        }
        printFigure("everything", peakMegabytes());
    }
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: makes the databases, runs the children and prints the table.

// Opening: 150 ms up to 100,000 rows; at 1,000,000 300 ms, or twice the raw key read for a window that must
// read every key of its lists.
void openRow(const QString& what, int rows, const Figure& f)
{
    if (rows <= 100000)
        printRow(what, f.value, QStringLiteral("<= 150 ms (raw key read %1)").arg(f.raw, 0, 'f', 1), 150);
    else if (2 * f.raw > 300)
        printRow(what, f.value, QStringLiteral("<= 2x raw key read %1").arg(f.raw, 0, 'f', 1), 2 * f.raw);
    else
        printRow(what, f.value, QStringLiteral("<= 300 ms (raw key read %1)").arg(f.raw, 0, 'f', 1), 300);
}

int parent(const BenchOptions& options)
{
    std::printf("Medians of %d fresh processes; ms, or MB for memory. Each raw key read is timed in the same\n"
                "process right after its figure. Offscreen, main window 1600x1000.\n",
                options.runs);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/stock-%2").arg(options.dir).arg(n);
        const QString path = dir + QStringLiteral("/inventory.mdb");
        if (!makeDemoDatabase(options, path, n, "bench_windows"))
            return 1;
        // The category with the most rows: the heaviest choice, FIND and list of one category.
        const QString category = scalar(
            path,
            QStringLiteral("select Category from product_table group by Category order by count(*) desc limit 1"));
        std::printf("\n%d stock rows, %s journal rows, %s customers; category \"%s\"\n", n,
                    qPrintable(scalar(path, QStringLiteral("select count(*) from OutGoing_Delivery"))),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from customer_table"))),
                    qPrintable(category));
        std::printf("  %-48s %9s   %-36s %5s\n", "what", "ms/MB", "held to", "ratio");

        double peak = 0;
        for (const auto& [kind, name] :
             {std::pair{WindowKind::incoming, "open In-Coming"}, std::pair{WindowKind::outgoing, "open Out-Going"},
              std::pair{WindowKind::stockOnHand, "open Stock on Hand"},
              std::pair{WindowKind::customer, "open Customer"}, std::pair{WindowKind::employee, "open Employee"},
              std::pair{WindowKind::security, "open Security"}, std::pair{WindowKind::supplier, "open Supplier"},
              std::pair{WindowKind::product, "open Product"},
              std::pair{WindowKind::olderProduct, "open older Product Maintenance"}}) {
            const auto figures = measureInChildren(options, dir, {QStringLiteral("open"), kind});
            openRow(QString::fromLatin1(name), n, figures.value(QStringLiteral("open")));
            // Where an open takes longer than 300 ms, its entry boxes read their column of every row too: the
            // open beside all the reads it makes.
            const Figure all = figures.value(QStringLiteral("openreads"));
            if (n > 100000 && all.value > 300 && all.raw > 0)
                printRow(QStringLiteral("  beside raw reads of its lists and entry boxes"), all.value,
                         QStringLiteral("<= 2x all raw reads %1").arg(all.raw, 0, 'f', 1), 2 * all.raw);
            peak = std::max(peak, figures.value(QStringLiteral("peak")).value);
        }

        // SAVE writes: it runs on a copy.
        QTemporaryDir scratch;
        QFile::copy(path, scratch.path() + QStringLiteral("/inventory.mdb"));
        const auto in =
            measureInChildren(options, scratch.path(), {QStringLiteral("save"), WindowKind::incoming, category});
        printCommandRow(QStringLiteral("In-Coming SAVE with its refills"), in.value(QStringLiteral("save")));
        const auto out =
            measureInChildren(options, scratch.path(), {QStringLiteral("save"), WindowKind::outgoing, category});
        printCommandRow(QStringLiteral("Out-Going SAVE with its refills"), out.value(QStringLiteral("save")));
        printCommandRow(QStringLiteral("Out-Going choose the largest category"), out.value(QStringLiteral("choose")));

        const auto onhand = measureInChildren(options, dir, {QStringLiteral("onhand"), QString(), category});
        printCommandRow(QStringLiteral("Stock on Hand CRITICAL"), onhand.value(QStringLiteral("critical")));
        printCommandRow(QStringLiteral("Stock on Hand ON HAND"), onhand.value(QStringLiteral("onhand")));
        printCommandRow(QStringLiteral("Stock on Hand FIND by article (category)"),
                        onhand.value(QStringLiteral("bycategory")));
        printCommandRow(QStringLiteral("Stock on Hand FIND by classification"),
                        onhand.value(QStringLiteral("byclass")));

        for (const auto& [kind, name] : {std::pair{WindowKind::incoming, "In-Coming list"},
                                         std::pair{WindowKind::outgoing, "Out-Going stock list"}}) {
            const auto jump = measureInChildren(options, dir, {QStringLiteral("jump"), kind});
            for (const char* where : {"end", "middle"})
                printRow(QStringLiteral("%1: jump to the %2").arg(QLatin1String(name), QLatin1String(where)),
                         jump.value(QString::fromLatin1(where)).value, QStringLiteral("<= 50 ms"), 50);
        }

        const auto key = measureInChildren(options, dir, {QStringLiteral("keystroke"), QString(), category});
        printRow(QStringLiteral("In-Coming keystroke (stored-value match)"),
                 key.value(QStringLiteral("keystroke")).value, QStringLiteral("< 1 ms"), 1);
        const auto article = measureInChildren(options, dir, {QStringLiteral("articlekey"), QString(), category});
        printRow(QStringLiteral("older Product keystroke (article lookup)"),
                 article.value(QStringLiteral("articlekey")).value, QStringLiteral("< 1 ms"), 1);

        // The product names come from outside the program: half the rows of the copy get the names of their
        // category, item and description, and the largest category is chosen as the product.
        {
            DatabaseConnection db;
            db.OpenFile(scratch.path() + QStringLiteral("/inventory.mdb"));
            db.Execute(QStringLiteral("update product_table set Prod_Name = Category, Prod_Sub_Name = Name, "
                                      "Prod_Sub_Asmbly = Description where ID % 2 = 0"));
        }
        const auto named = measureInChildren(options, scratch.path(), {QStringLiteral("open"), WindowKind::product});
        openRow(QStringLiteral("open Product, half the rows named"), n, named.value(QStringLiteral("open")));
        const auto cascade =
            measureInChildren(options, scratch.path(), {QStringLiteral("cascade"), QString(), category});
        printCommandRow(QStringLiteral("Product: choose the largest product"),
                        cascade.value(QStringLiteral("product")));
        printCommandRow(QStringLiteral("Product: choose a sub-product"), cascade.value(QStringLiteral("subproduct")));
        printCommandRow(QStringLiteral("Product: choose a sub-assembly"), cascade.value(QStringLiteral("subassembly")));

        const auto memory = measureInChildren(options, dir, {QStringLiteral("memory")});
        std::printf("  %-48s %9.1f\n", "peak memory, one window open (the largest)", peak);
        printRow(QStringLiteral("peak memory, the three stock windows open"),
                 memory.value(QStringLiteral("three")).value, QStringLiteral("<= 250 MB"), 250);
        printRow(QStringLiteral("  then ON HAND listed and every pop-up opened"),
                 memory.value(QStringLiteral("everything")).value, QStringLiteral("<= 250 MB"), 250);
        std::fflush(stdout);
    }

    // The customer window on 100,000 customers: its list and its name entries both read customer_table.
    const QString customers = QStringLiteral("%1/customers-100000").arg(options.dir);
    const QString customersPath = customers + QStringLiteral("/inventory.mdb");
    if (!QFile::exists(customersPath)) {
        if (!makeDemoDatabase(options, customersPath, 1000, "bench_windows"))
            return 1;
        DatabaseConnection db;
        db.OpenFile(customersPath);
        db.Execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into customer_table (customer_name, address, contact_person, contact_number, credit_limit, terms) "
            "select 'Customer ' || substr('00000' || ((i * 7919) % 100000), -6), i || ' Market Street', "
            "'Contact ' || i, '555-' || i, '1000', '30 days' from n"));
    }
    std::printf("\n%s customers\n",
                qPrintable(scalar(customersPath, QStringLiteral("select count(*) from customer_table"))));
    openRow(QStringLiteral("open Customer"), 100000,
            measureInChildren(options, customers, {QStringLiteral("open"), WindowKind::customer})
                .value(QStringLiteral("open")));
    QTemporaryDir scratch;
    QFile::copy(customersPath, scratch.path() + QStringLiteral("/inventory.mdb"));
    printCommandRow(QStringLiteral("Customer SAVE with its refills"),
                    measureInChildren(options, scratch.path(), {QStringLiteral("save"), WindowKind::customer})
                        .value(QStringLiteral("save")));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.value(0) == QLatin1String("--child")) {
        QApplication app(argc, argv);
        setProgramDirectoryOverride(args.value(1));
        return child(args.value(2), args.value(3), args.value(4));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    BenchOptions options;
    options.dir = QStringLiteral("/tmp/inventory-bench");
    options.rows = {10000, 100000, 1000000};
    if (!parseBenchOptions(args, "bench_windows", options))
        return 2;
    return parent(options);
}

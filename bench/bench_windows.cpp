// What a user waits for, on databases of 10,000, 100,000 and 1,000,000 stock rows, in one run, on the file and on a
// PostgreSQL server side by side:
//   - a fresh process's first open of each window, from the menu command to its list painted (the window takes
//     input from there), then to its entry boxes filled, and the longest the event loop stood still meanwhile;
//   - SAVE with its refills, the commands that list a category or a status, a jump to the last and to the middle
//     row of the largest lists, a keystroke's lookup;
//   - the peak memory of a process with In-Coming, Out-Going and Stock on Hand open.
// Each figure is printed beside the goal it is held to, one column per engine with its ratio to the goal. Where the
// goal depends on the lists' keys, a raw read of those keys through the same statements runs in the same process
// right after the figure, so that both meet the same load of a shared machine: raw SQLite on the file, libpq on the
// server (the statements as the program's dialect translates them).
//
// Usage: bench_windows [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH] [--engine file|server|both]
//   DIR keeps the databases between runs (made with "inventory-db demo --rows N"); default /tmp/inventory-bench.
//   Every figure is the median of R fresh processes (default 3), the engines taking turns. The databases are never
//   changed: SAVE runs on a copy.
//   --engine: default both when PostgreSQL 15 is installed in /usr/lib/postgresql/15/bin, else the file alone. The
//   server is a cluster of the benchmark's own (tests/support/testserver.sh) in DIR/pg, or in /tmp/invbench-pg-*
//   when DIR is too long for a socket's path; it keeps one database per row count between runs ("inventory-db
//   copy" of the file) and is stopped at the end. A child opens it through inventory.server, as a desk does. Each
//   server database is vacuumed and analysed before it is measured, as the server's autovacuum leaves a shop's
//   database after a bulk load: a copy measured at once has no visibility map, so every ordered read of it plans a
//   sequential scan and a sort on disk instead of the index.
// BENCH_WINDOWS_ONLY=stock runs only the opens of In-Coming, Out-Going and Stock on Hand, the two SAVEs and
// Out-Going's category choices, for a quicker run while working on those.
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "inquiry/productinquirywindow.h"
#include "platform/childwindow.h"
#include "platform/entrychoice.h"
#include "platform/entrylistmodel.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "stock/incomingwindow.h"
#include "stock/olderproductwindow.h"
#include "stock/outgoingwindow.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

// The time of a widget's first paint.
class PaintClock : public QObject
{
public:
    PaintClock(QWidget* widget, const QElapsedTimer& timer) : m_timer(timer) { widget->installEventFilter(this); }
    double ms = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ms < 0)
            ms = elapsedMs(m_timer);
        return false;
    }

private:
    const QElapsedTimer& m_timer;
};

// Whether any entry box of the window still waits for its fill, or any list for the rest of its keys.
bool boxesWaiting(QWidget* window)
{
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (auto* model = qobject_cast<EntryListModel*>(box->model()); model && model->pending())
            return true;
    for (ListView* list : window->findChildren<ListView*>())
        if (list->readingKeys())
            return true;
    return false;
}

struct Opening
{
    double painted = -1; // to the paint of its (first) list: the window takes input from there
    double filled = -1;  // to its entry boxes filled, its lists' keys read and the loop idle
    double stall = -1;   // the longest the event loop stood still from the command to then
};

// Opens a window by its menu command.
Opening openWindowFully(Program& program, const QString& kind)
{
    StallMeter meter;
    QElapsedTimer timer;
    timer.start();
    meter.restart();
    if (QAction* command = menuCommand(program, kind))
        command->trigger();
    else if (kind == WindowKind::product)
        emit program.main.mnuProd->aboutToShow();
    else
        program.main.showChildWindow(kind, MainWindow::Errors::Report);
    ChildWindow* window = program.active();
    auto* list = window ? window->findChild<ListView*>(QStringLiteral("ListView1")) : nullptr;
    if (!list)
        return {};
    PaintClock clock(list->viewport(), timer);
    QElapsedTimer guard;
    guard.start();
    while ((clock.ms < 0 || boxesWaiting(window)) && guard.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    return {clock.ms, elapsedMs(timer), meter.longestMs()};
}

// The time until the window's list is painted; its boxes are filled and the loop idle on return.
double openWindow(Program& program, const QString& kind)
{
    return openWindowFully(program, kind).painted;
}

// Clicks a button and waits for the list to be painted again: the time to that paint, as an open's, not to the end
// of the event loop's turn after it.
double clickAndPaint(QWidget* window, const QString& button, ListView* list)
{
    PaintWatch watch(list->viewport());
    QElapsedTimer timer;
    timer.start();
    PaintClock clock(list->viewport(), timer);
    window->findChild<QPushButton*>(button)->click();
    waitForPaint(watch, 0);
    return clock.ms;
}

void chooseCategory(QComboBox* box, const QString& category)
{
    EntryChoice::of(box)->choose(box->findText(category));
}

// The key reads of the lists a window fills when it opens.
QStringList openKeys(const QString& kind)
{
    if (kind == WindowKind::incoming || kind == WindowKind::product)
        return {QStringLiteral("select ID from product_table ORDER BY category")};
    if (kind == WindowKind::olderProduct)
        return {QStringLiteral("select ID from product_table ORDER BY article")};
    if (kind == WindowKind::outgoing)
        return {QStringLiteral("select ID from OutGoing_Delivery order BY ID desc"),
                QStringLiteral("select ID from product_table  ORDER BY ID Desc")};
    if (kind == WindowKind::customer)
        return {QStringLiteral("select ID from customer_table ORDER BY CUSTOMER_NAME")};
    if (kind == WindowKind::employee)
        return {QStringLiteral("select ID from employees_table ORDER BY employees_NAME")};
    if (kind == WindowKind::security)
        return {QStringLiteral("select ID from security_tbl ORDER BY user_name")};
    if (kind == WindowKind::supplier)
        return {QStringLiteral("select ID from SUPPLIER_TABLE ORDER BY SUPPLIER_NAME")};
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
        const Opening open = openWindowFully(program, kind);
        // The peak before the raw reads, which on the server hold a whole result at once.
        printFigure("peak", peakMegabytes());
        printFigure("open", open.painted, rawReads(openKeys(kind)));
        printFigure("openreads", open.filled, rawReads(openKeys(kind)) + rawReads(openEntries(kind), true));
        printFigure("stall", open.stall);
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
    } else if (what == QLatin1String("choose")) {
        openWindow(program, WindowKind::outgoing);
        auto* w = program.window<OutGoingWindow>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        PaintWatch watch(w->ListView2->viewport());
        QElapsedTimer timer;
        timer.start();
        chooseCategory(w->txtCategory, category);
        const double choose = elapsedMs(timer);
        waitForPaint(watch, 0);
        const double painted = elapsedMs(timer);
        const QString raw =
            QStringLiteral("select ID from product_table where category = '%1' order by %2")
                .arg(category, childOnServer() ? QStringLiteral("ID") : QStringLiteral("datekey(DatenTime), ID"));
        printFigure("choose", choose, rawReads({raw}));
        printFigure("choosepainted", painted, rawReads({raw}));
    } else if (what == QLatin1String("save") && kind == WindowKind::outgoing) {
        openWindow(program, kind);
        auto* w = program.window<OutGoingWindow>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        QElapsedTimer timer;
        timer.start();
        chooseCategory(w->txtCategory, category);
        const double choose = elapsedMs(timer);
        // The server cannot order by date text (the desk orders the category's rows itself): its keys in ID order.
        printFigure("choose", choose,
                    rawReads({QStringLiteral("select ID from product_table where category = '%1' order by %2")
                                  .arg(category, childOnServer() ? QStringLiteral("ID")
                                                                 : QStringLiteral("datekey(DatenTime), ID"))}));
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
            rawReads({QStringLiteral("select ID from product_table where Prod_Name = %1 order by ID").arg(product)}) +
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
        printFigure("subassembly", elapsedMs(timer),
                    rawReads({QStringLiteral("select ID from product_table where Prod_Name = %1 and Prod_Sub_Name = %2 "
                                             "and Prod_Sub_Asmbly = %3 order by ID")
                                  .arg(product, sub, assembly)}));
    } else if (what == QLatin1String("onhand")) {
        openWindow(program, WindowKind::stockOnHand);
        ChildWindow* w = program.active();
        auto* list = w->findChild<ListView*>(QStringLiteral("ListView1"));
        double ms = clickAndPaint(w, QStringLiteral("cmdfindall"), list);
        printFigure(
            "critical", ms,
            rawReads({QStringLiteral("select ID from product_table where status = 'need to order' order by code")}));
        ms = clickAndPaint(w, QStringLiteral("Command2"), list);
        printFigure("onhand", ms,
                    rawReads({QStringLiteral("select ID from product_table where status = 'on going' order by code")}));
        w->findChild<QComboBox*>(QStringLiteral("cmbCategory"))->setEditText(category);
        ms = clickAndPaint(w, QStringLiteral("Command1"), list);
        printFigure(
            "bycategory", ms,
            rawReads({QStringLiteral("select ID from product_table where status = 'need to order' and Category = "
                                     "'%1' order by Category")
                          .arg(category)}));
        w->findChild<QComboBox*>(QStringLiteral("cboclass"))->setEditText(QStringLiteral("Tools"));
        ms = clickAndPaint(w, QStringLiteral("CMDFINDbyinvoiceno"), list);
        printFigure("byclass", ms,
                    rawReads({QStringLiteral("select ID from product_table where status = 'need to order' and "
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
// read every key of its lists (each engine's own).
Goal openGoal(int rows)
{
    if (rows <= 100000)
        return {QStringLiteral("<= 150 ms"), [](const Figure&) { return 150.0; }, true};
    return {QStringLiteral("<= max(300 ms, 2x raw key read)"),
            [](const Figure& f) { return std::max(300.0, 2 * f.raw); }, true};
}

// A window's open may hold the event loop no longer than its open's goal.
Goal stallGoal(int rows)
{
    return rows <= 100000 ? limitOf(QStringLiteral("<= 150 ms"), 150) : limitOf(QStringLiteral("<= 300 ms"), 300);
}

int parent(const BenchOptions& options)
{
    std::printf("Medians of %d fresh processes; ms, or MB for memory. Each raw key read is timed in the same\n"
                "process right after its figure, on its own engine (SQLite, or libpq over the Unix socket).\n"
                "Offscreen, main window 1600x1000.\n",
                options.runs);
    bool serverFailed = false;
    std::unique_ptr<BenchServer> server = startServerIfWanted(options, serverFailed);
    if (serverFailed)
        return 1;
    Table table(options);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/stock-%2").arg(options.dir).arg(n);
        const QString path = dir + QStringLiteral("/inventory.mdb");
        if (!makeDemoDatabase(options, path, n, "bench_windows"))
            return 1;
        const std::vector<Place> places = placesOf(dir, server.get(), QStringLiteral("stock_%1").arg(n), options);
        if (places.empty())
            return 1;
        for (const Place& place : places)
            if (place.engine == Engine::Server && !server->execute(place.database, QStringLiteral("vacuum analyze")))
                return 1;
        // The category with the most rows: the heaviest choice, FIND and list of one category.
        const QString category = scalar(
            path,
            QStringLiteral("select Category from product_table group by Category order by count(*) desc limit 1"));
        std::printf("\n%d stock rows, %s journal rows, %s customers; category \"%s\"\n", n,
                    qPrintable(scalar(path, QStringLiteral("select count(*) from OutGoing_Delivery"))),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from customer_table"))),
                    qPrintable(category));
        std::fflush(stdout);

        const bool stockOnly = qEnvironmentVariable("BENCH_WINDOWS_ONLY") == QLatin1String("stock");
        PerEngine<Figure> peak;
        for (const auto& [kind, name] :
             {std::pair{WindowKind::incoming, "open In-Coming"}, std::pair{WindowKind::outgoing, "open Out-Going"},
              std::pair{WindowKind::stockOnHand, "open Stock on Hand"},
              std::pair{WindowKind::customer, "open Customer"}, std::pair{WindowKind::employee, "open Employee"},
              std::pair{WindowKind::security, "open Security"}, std::pair{WindowKind::supplier, "open Supplier"},
              std::pair{WindowKind::product, "open Product"},
              std::pair{WindowKind::olderProduct, "open older Product Maintenance"}}) {
            if (stockOnly && kind != WindowKind::incoming && kind != WindowKind::outgoing &&
                kind != WindowKind::stockOnHand)
                continue;
            const Figures figures = measureInChildren(options, places, {QStringLiteral("open"), kind});
            table.add(QString::fromLatin1(name), pick(figures, QStringLiteral("open")), openGoal(n));
            // The entry boxes read their column of every row after the paint: the open to its boxes filled,
            // beside all the reads it makes.
            table.add(QStringLiteral("  its boxes filled (beside raw reads of its lists and boxes)"),
                      pick(figures, QStringLiteral("openreads")),
                      {QStringLiteral("<= 2x all raw reads"), [](const Figure& f) { return 2 * f.raw; }, true});
            table.add(QStringLiteral("  main window frozen, longest stall"), pick(figures, QStringLiteral("stall")),
                      stallGoal(n));
            const PerEngine<Figure> p = pick(figures, QStringLiteral("peak"));
            for (size_t e = 0; e < p.size(); ++e)
                if (p[e] && (!peak[e] || p[e]->value > peak[e]->value))
                    peak[e] = p[e];
        }

        // SAVE writes: it runs on a copy.
        Scratch scratch(places, server.get());
        const Figures in =
            measureInChildren(options, scratch.places(), {QStringLiteral("save"), WindowKind::incoming, category});
        table.add(QStringLiteral("In-Coming SAVE with its refills"), pick(in, QStringLiteral("save")), commandGoal());
        const Figures out =
            measureInChildren(options, scratch.places(), {QStringLiteral("save"), WindowKind::outgoing, category});
        table.add(QStringLiteral("Out-Going SAVE with its refills"), pick(out, QStringLiteral("save")), commandGoal());
        table.add(QStringLiteral("Out-Going choose the largest category"), pick(out, QStringLiteral("choose")),
                  commandGoal());
        // A category of 100,000 rows (at a million rows every tenth row; at 100,000 every row).
        const auto largeCategory = [&] {
            if (n >= 100000) {
                const QString hundred = QStringLiteral("Bench Hundred Thousand");
                scratch.execute(QStringLiteral("update product_table set Category = '%1' where ID % %2 = 0")
                                    .arg(hundred)
                                    .arg(n / 100000));
                const Figures large =
                    measureInChildren(options, scratch.places(), {QStringLiteral("choose"), QString(), hundred});
                table.add(QStringLiteral("Out-Going choose a category of 100,000 rows"),
                          pick(large, QStringLiteral("choose")), limitOf(QStringLiteral("<= 300 ms"), 300));
                table.add(QStringLiteral("  to its list painted"), pick(large, QStringLiteral("choosepainted")),
                          limitOf(QStringLiteral("<= 300 ms"), 300));
            }
        };
        if (stockOnly) {
            largeCategory();
            table.print();
            continue;
        }


        const Figures onhand = measureInChildren(options, places, {QStringLiteral("onhand"), QString(), category});
        table.add(QStringLiteral("Stock on Hand CRITICAL"), pick(onhand, QStringLiteral("critical")), commandGoal());
        table.add(QStringLiteral("Stock on Hand ON HAND"), pick(onhand, QStringLiteral("onhand")), commandGoal());
        table.add(QStringLiteral("Stock on Hand FIND by article (category)"),
                  pick(onhand, QStringLiteral("bycategory")), commandGoal());
        table.add(QStringLiteral("Stock on Hand FIND by classification"), pick(onhand, QStringLiteral("byclass")),
                  commandGoal());

        for (const auto& [kind, name] : {std::pair{WindowKind::incoming, "In-Coming list"},
                                         std::pair{WindowKind::outgoing, "Out-Going stock list"}}) {
            const Figures jump = measureInChildren(options, places, {QStringLiteral("jump"), kind});
            for (const char* where : {"end", "middle"})
                table.add(QStringLiteral("%1: jump to the %2").arg(QLatin1String(name), QLatin1String(where)),
                          pick(jump, QString::fromLatin1(where)), limitOf(QStringLiteral("<= 50 ms"), 50));
        }

        const Figures key = measureInChildren(options, places, {QStringLiteral("keystroke"), QString(), category});
        table.add(QStringLiteral("In-Coming keystroke (stored-value match)"), pick(key, QStringLiteral("keystroke")),
                  limitOf(QStringLiteral("< 1 ms"), 1));
        const Figures article = measureInChildren(options, places, {QStringLiteral("articlekey"), QString(), category});
        table.add(QStringLiteral("older Product keystroke (article lookup)"),
                  pick(article, QStringLiteral("articlekey")), limitOf(QStringLiteral("< 1 ms"), 1));

        // The product names come from outside the program: half the rows of the copy get the names of their
        // category, item and description, and the largest category is chosen as the product.
        scratch.execute(QStringLiteral("update product_table set Prod_Name = Category, Prod_Sub_Name = Name, "
                                       "Prod_Sub_Asmbly = Description where ID % 2 = 0"));
        const Figures named =
            measureInChildren(options, scratch.places(), {QStringLiteral("open"), WindowKind::product});
        table.add(QStringLiteral("open Product, half the rows named"), pick(named, QStringLiteral("open")),
                  openGoal(n));
        const Figures cascade =
            measureInChildren(options, scratch.places(), {QStringLiteral("cascade"), QString(), category});
        table.add(QStringLiteral("Product: choose the largest product"), pick(cascade, QStringLiteral("product")),
                  commandGoal());
        table.add(QStringLiteral("Product: choose a sub-product"), pick(cascade, QStringLiteral("subproduct")),
                  commandGoal());
        table.add(QStringLiteral("Product: choose a sub-assembly"), pick(cascade, QStringLiteral("subassembly")),
                  commandGoal());

        largeCategory();

        const Figures memory = measureInChildren(options, places, {QStringLiteral("memory")});
        table.add(QStringLiteral("peak memory, one window open (the largest)"), peak, Goal{});
        table.add(QStringLiteral("peak memory, the three stock windows open"), pick(memory, QStringLiteral("three")),
                  limitOf(QStringLiteral("<= 250 MB"), 250));
        table.add(QStringLiteral("  then ON HAND listed and every pop-up opened"),
                  pick(memory, QStringLiteral("everything")), limitOf(QStringLiteral("<= 250 MB"), 250));
        table.print();
    }

    if (qEnvironmentVariable("BENCH_WINDOWS_ONLY") == QLatin1String("stock"))
        return 0;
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
    const std::vector<Place> places = placesOf(customers, server.get(), QStringLiteral("customers_100000"), options);
    if (places.empty())
        return 1;
    std::printf("\n%s customers\n",
                qPrintable(scalar(customersPath, QStringLiteral("select count(*) from customer_table"))));
    table.add(QStringLiteral("open Customer"),
              pick(measureInChildren(options, places, {QStringLiteral("open"), WindowKind::customer}),
                   QStringLiteral("open")),
              openGoal(100000));
    Scratch scratch(places, server.get());
    table.add(QStringLiteral("Customer SAVE with its refills"),
              pick(measureInChildren(options, scratch.places(), {QStringLiteral("save"), WindowKind::customer}),
                   QStringLiteral("save")),
              commandGoal());
    table.print();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = benchArguments(argc, argv);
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
    if (!parseBenchOptions(args, "bench_windows", options, true))
        return 2;
    return parent(options);
}

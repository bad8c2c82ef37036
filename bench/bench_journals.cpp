// What a user waits for in the three journals and in Out-Going's hidden commands, on 100,000 stock rows with
// 100,000 rows in each journal, in one run, on the file and on a PostgreSQL server side by side:
//   - a fresh process's first open of each journal, from its command to its list painted after the event loop
//     has run;
//   - a keystroke's lookup: the article of Incoming Deliveries and of Supplier Delivery, the customer of Customer
//     Return (which lists that customer's articles of the year) and its article;
//   - each find with its list, and Out-Going's category search and find by date;
//   - SAVE with its refills, and the stock movement's one transaction beside a bare committed insert.
// Each figure is printed beside the goal it is held to, one column per engine with its ratio to the goal. Where the
// goal depends on the lists' keys, a raw read of those keys through the same statements runs in the same process
// right after the figure: raw SQLite on the file, libpq on the server (the statements as the program's dialect
// translates them).
//
// Usage: bench_journals [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH] [--engine file|server|both]
//   DIR keeps the databases between runs: "inventory-db demo --rows N", each journal then filled up to N rows;
//   default /tmp/inventory-bench-journals. Every figure is the median of R fresh processes (default 3), the engines
//   taking turns. The databases are never changed: the saves run on a copy.
//   --engine: default both when PostgreSQL 15 is installed in /usr/lib/postgresql/15/bin, else the file alone. The
//   server is a cluster of the benchmark's own (tests/support/testserver.sh) in DIR/pg, or in /tmp/invbench-pg-*
//   when DIR is too long for a socket's path; it keeps one database per row count between runs ("inventory-db
//   copy" of the file) and is stopped at the end. A child opens it through inventory.server, as a desk does.
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "platform/childwindow.h"
#include "platform/datepicker.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "stock/customerdeliveryjournal.h"
#include "stock/customerreturnjournal.h"
#include "stock/outgoingwindow.h"
#include "stock/supplierdeliveryjournal.h"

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
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

#include "support/benchsupport.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// The child process: one measurement on a fresh program, printed as "name value raw" lines.

// Runs a command and waits until the journal list is painted again.
template <class Command> double untilListPainted(ListView* list, Command&& command)
{
    PaintWatch watch(list->viewport());
    QElapsedTimer timer;
    timer.start();
    command();
    waitForPaint(watch);
    return elapsedMs(timer);
}

// SQL text of a value, for the raw reads only (the values come from the database itself).
QString literal(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A condition with its parameters written in, for the raw reads.
QString withLiterals(QString sql, const SqlParams& params)
{
    qsizetype at = 0;
    for (const SqlParam& p : params) {
        at = sql.indexOf(QLatin1Char('?'), at);
        const QString value = literal(p.text());
        sql.replace(at, 1, value);
        at += value.size();
    }
    return sql;
}

// The values the measurements look for, chosen by the parent from the database (the busiest of each).
struct Picks
{
    QString article, customer, delivered, invoice, incomingDate, salesReturn, returnDate, dr, supplierDate, category,
        outgoingDate;
};

Picks readPicks(const QStringList& values)
{
    Picks p;
    QString* fields[] = {&p.article,    &p.customer, &p.delivered,    &p.invoice,  &p.incomingDate, &p.salesReturn,
                         &p.returnDate, &p.dr,       &p.supplierDate, &p.category, &p.outgoingDate};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = values.value(int(i));
    return p;
}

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
    ChildWindow* active() const
    {
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        return frame ? qobject_cast<ChildWindow*>(frame->widget()) : nullptr;
    }
    // Shows a journal as its command does (the supplier delivery journal has none: its window kind).
    double open(const QString& kind)
    {
        QElapsedTimer timer;
        timer.start();
        if (kind == WindowKind::customerDelivery)
            main.mnucustomerdelivery->trigger();
        else if (kind == WindowKind::customerReturn)
            main.mnucustomerreturn->trigger();
        else if (kind == WindowKind::outgoing)
            main.mnuOutGoing->trigger();
        else
            main.showChildWindow(kind, MainWindow::Errors::Ignore);
        ChildWindow* window = active();
        auto* list = window ? window->findChild<ListView*>(QStringLiteral("ListView1")) : nullptr;
        if (!list)
            return -1;
        PaintWatch watch(list->viewport());
        waitForPaint(watch);
        return elapsedMs(timer);
    }
    template <class Window> Window* window() const { return qobject_cast<Window*>(active()); }
};

// The key reads of the lists a journal fills when it opens, and of the entry boxes' columns.
QStringList openReads(const QString& kind, const QString& year)
{
    if (kind == WindowKind::customerDelivery)
        return {QStringLiteral("select ID from incoming_delivery_table where year_today = %1 order by invoice_no")
                    .arg(literal(year)),
                QStringLiteral("select length(article) from product_table where qty <> '0' order by article"),
                QStringLiteral("select length(customer_name) from customer_table order by customer_name")};
    if (kind == WindowKind::customerReturn)
        return {QStringLiteral("select ID from customer_return_table where year_today = %1 order by sales_ret_no")
                    .arg(literal(year)),
                QStringLiteral("select length(article) from product_table order by article"),
                QStringLiteral("select length(customer_name) from customer_table order by customer_name")};
    return {QStringLiteral("select ID from supplier_delivery_table where year_today = %1 order by dr_number")
                .arg(literal(year)),
            QStringLiteral("select length(article) from product_table order by article"),
            QStringLiteral("select length(supplier_name) from supplier_table order by supplier_name")};
}

// Types the text but its last letter into a box, then the last letter and its deletion 500 times: the cost of
// one keystroke, alternately matching and not.
double keystroke(QComboBox* box, const QString& text)
{
    QLineEdit* edit = box->lineEdit();
    edit->setText(text.left(text.size() - 1));
    const QString last = text.right(1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 500; ++i) {
        edit->insert(last);
        edit->backspace();
    }
    return elapsedMs(timer) / 1000.0;
}

int child(const QString& what, const QString& kind, const Picks& picks)
{
    MessageBox::setTestHandler([](const MessageBox::Shown& box) {
        return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    });
    Program program;
    const QString year = workingYear();

    if (what == QLatin1String("open")) {
        const double ms = program.open(kind);
        printFigure("open", ms, rawReads(openReads(kind, year)));
    } else if (what == QLatin1String("keys")) {
        program.open(kind);
        if (auto* w = program.window<CustomerDeliveryJournal>()) {
            w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
            printFigure("article", keystroke(w->cboarticle, picks.article));
        } else if (auto* r = program.window<CustomerReturnJournal>()) {
            r->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
            printFigure("customer", keystroke(r->cbocustomername, picks.customer));
            printFigure("delivered", keystroke(r->cboarticle, picks.delivered));
        } else if (auto* s = program.window<SupplierDeliveryJournal>()) {
            s->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
            printFigure("article", keystroke(s->cboarticle, picks.article));
        }
    } else if (what == QLatin1String("finds")) {
        program.open(kind);
        const auto find = [&](ListView* list, const char* name, const std::function<void()>& prefill,
                              const std::function<void()>& click, const QString& rawKeyRead) {
            const double ms = untilListPainted(list, [&] {
                prefill();
                click();
            });
            printFigure(name, ms, rawReads({rawKeyRead}));
        };
        if (auto* w = program.window<CustomerDeliveryJournal>()) {
            w->txtinvoiceno->setText(picks.invoice);
            find(
                w->findChild<ListView*>(QStringLiteral("ListView1")), "byinvoice", [&] { w->invoicePrefill(); },
                [&] { w->findByInvoice(); },
                QStringLiteral("select ID from incoming_delivery_table where invoice_no = %1 order by invoice_no, ID")
                    .arg(literal(picks.invoice)));
            w->dtdate->setValueText(picks.incomingDate);
            find(
                w->findChild<ListView*>(QStringLiteral("ListView1")), "bydate", [&] { w->datePrefill(); },
                [&] { w->findByDate(); },
                QStringLiteral("select ID from incoming_delivery_table where dated_on = %1 order by invoice_no, ID")
                    .arg(literal(picks.incomingDate)));
        } else if (auto* r = program.window<CustomerReturnJournal>()) {
            r->txtsalesret->setText(picks.salesReturn);
            find(
                r->findChild<ListView*>(QStringLiteral("ListView1")), "bysalesreturn", [&] { r->salesReturnPrefill(); },
                [&] { r->findBySalesReturn(); },
                QStringLiteral("select ID from customer_return_table where sales_ret_no = %1 order by sales_ret_no, ID")
                    .arg(literal(picks.salesReturn)));
            r->dtdate->setValueText(picks.returnDate);
            find(
                r->findChild<ListView*>(QStringLiteral("ListView1")), "bydate", [&] { r->datePrefill(); },
                [&] { r->findByDate(); },
                QStringLiteral("select ID from customer_return_table where dated_on = %1 order by sales_ret_no, ID")
                    .arg(literal(picks.returnDate)));
        } else if (auto* s = program.window<SupplierDeliveryJournal>()) {
            s->txtdrnumber->setText(picks.dr);
            find(
                s->findChild<ListView*>(QStringLiteral("ListView1")), "bydr", [&] { s->drPrefill(); },
                [&] { s->findByDrNumber(); },
                QStringLiteral("select ID from supplier_delivery_table where dr_number = %1 order by dr_number, ID")
                    .arg(literal(picks.dr)));
            s->dtdate->setValueText(picks.supplierDate);
            find(
                s->findChild<ListView*>(QStringLiteral("ListView1")), "bydate", [&] { s->datePrefill(); },
                [&] { s->findByDate(); },
                QStringLiteral("select ID from supplier_delivery_table where dated_on = %1 order by dr_number, ID")
                    .arg(literal(picks.supplierDate)));
        } else if (auto* o = program.window<OutGoingWindow>()) {
            o->dtdate->setValueText(picks.outgoingDate);
            find(
                o->findChild<ListView*>(QStringLiteral("ListView1")), "bydate", [&] { o->datePrefill(); },
                [&] { o->findByDate(); },
                QStringLiteral("select ID from OutGoing_Delivery where dated_on = %1 order by dr_number, ID")
                    .arg(literal(picks.outgoingDate)));
            const QString prefix = picks.category.left(2);
            o->txtSearch->setText(prefix);
            const PrefixCondition category = beginsWith(QStringLiteral("Category"), prefix);
            find(
                o->findChild<ListView*>(QStringLiteral("ListView1")), "search", [] {}, [&] { o->categorySearch(); },
                QStringLiteral("select ID from OutGoing_Delivery where %1")
                    .arg(withLiterals(category.sql, category.params)));
        }
    } else if (what == QLatin1String("save")) {
        program.open(kind);
        ChildWindow* w = program.active();
        auto* list = w->findChild<ListView*>(QStringLiteral("ListView1"));
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        w->findChild<QLineEdit*>(QStringLiteral("txtquantity"))->setText(QStringLiteral("1"));
        auto* article = w->findChild<QComboBox*>(QStringLiteral("cboarticle"));
        article->setEditText(kind == WindowKind::customerReturn ? picks.delivered : picks.article);
        QApplication::processEvents();
        const QString table = kind == WindowKind::customerDelivery ? QStringLiteral("incoming_delivery_table")
                              : kind == WindowKind::customerReturn ? QStringLiteral("customer_return_table")
                                                                   : QStringLiteral("supplier_delivery_table");
        const double ms =
            untilListPainted(list, [&] { w->findChild<QPushButton*>(QStringLiteral("cmdsave"))->click(); });
        printFigure("save", ms, rawReads({openReads(kind, year).first()}));
        if (kind == WindowKind::customerReturn)
            return 0;

        // The stock movement alone, repeated with the article still looked up, beside a bare committed insert of
        // the same journal row on a connection of its own.
        article->setEditText(picks.article);
        w->findChild<QLineEdit*>(QStringLiteral("txtquantity"))->setText(QStringLiteral("1"));
        std::vector<double> movement, bare;
        DatabaseConnection own;
        own.Open();
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer timer;
            timer.start();
            const JournalWindow::StockResult result = kind == WindowKind::customerDelivery
                                                          ? program.window<CustomerDeliveryJournal>()->writeDelivery()
                                                          : program.window<SupplierDeliveryJournal>()->writeDelivery();
            movement.push_back(elapsedMs(timer));
            if (result.outcome != JournalWindow::StockOutcome::Saved)
                return 1;
            timer.restart();
            own.transaction([&] {
                own.Execute(QStringLiteral("insert into %1 (year_today, dated_on) values (?, ?)").arg(table),
                            {year, QStringLiteral("1/1/2026")});
            });
            bare.push_back(elapsedMs(timer));
        }
        printFigure("movement", median(movement), median(bare));
    }
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: makes the databases, runs the children and prints the table.

// A demo database whose journals are filled up to `rows` each: the demo's rows copied with their numbers made
// distinct, so the years, dates, customers and articles keep the demo's spread.
bool makeDatabase(const BenchOptions& options, const QString& path, int rows)
{
    if (QFile::exists(path))
        return true;
    if (!makeDemoDatabase(options, path, rows, "bench_journals"))
        return false;
    DatabaseConnection db;
    db.OpenFile(path);
    const struct
    {
        const char* table;
        const char* columns;
        const char* numbered; // the column that gets the copy's number
    } journals[] = {
        {"OutGoing_Delivery", "year_today, dated_on, supplier_name, Category, Product, qty, checked_by", nullptr},
        {"supplier_delivery_table",
         "year_today, dated_on, supplier_name, dr_number, qty, unit, article, cost_price, total_amount, checked_by",
         "dr_number"},
        {"incoming_delivery_table",
         "invoice_no, year_today, dated_on, customer_name, serial_no, quantity, brand_name, type, color, fabric, "
         "description, unit_price, total_price",
         "invoice_no"},
        {"customer_return_table",
         "year_today, dated_on, customer_name, sales_ret_no, qty, article, amount, total_amount, reference_dr_ps",
         "sales_ret_no"},
    };
    db.transaction([&] {
        for (const auto& j : journals) {
            const QString table = QString::fromLatin1(j.table);
            db.Query(QStringLiteral("select count(*) from %1").arg(table));
            const int have = db.FieldText(0).toInt();
            db.CloseResult();
            if (have == 0 || have >= rows)
                continue;
            QString select = QString::fromLatin1(j.columns);
            if (j.numbered)
                select.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(j.numbered))),
                               QStringLiteral("%1 || '-' || n.i").arg(QString::fromLatin1(j.numbered)));
            db.Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into %2 (%3) select %4 from (select * from %2 order by ID limit %5), n "
                                      "limit %6")
                           .arg((rows + have - 1) / have)
                           .arg(table, QString::fromLatin1(j.columns), select)
                           .arg(have)
                           .arg(rows - have));
        }
    });
    return true;
}

// The busiest value of a column, for the lookups and finds that cost most.
QString busiest(const QString& path, const QString& table, const QString& column, const QString& where = {})
{
    return scalar(path, QStringLiteral("select %1 from %2 %3 group by %1 order by count(*) desc limit 1")
                            .arg(column, table, where.isEmpty() ? QString() : QStringLiteral("where ") + where));
}

int parent(const BenchOptions& options)
{
    std::printf(
        "Medians of %d fresh processes; ms. Each raw read is timed in the same process right after its\n"
        "figure, on its own engine (SQLite, or libpq over the Unix socket). Offscreen, main window 1600x1000.\n",
        options.runs);
    bool serverFailed = false;
    std::unique_ptr<BenchServer> server = startServerIfWanted(options, serverFailed);
    if (serverFailed)
        return 1;
    const QString year = workingYear();
    Table table(options, "ms");
    const Goal opening{QStringLiteral("<= 150 ms"), [](const Figure&) { return 150.0; }, true};
    const Goal keystroke = limitOf(QStringLiteral("< 1 ms"), 1);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/journals-%2").arg(options.dir).arg(n);
        const QString path = dir + QStringLiteral("/inventory.mdb");
        if (!makeDatabase(options, path, n))
            return 1;
        const std::vector<Place> places = placesOf(dir, server.get(), QStringLiteral("journals_%1").arg(n), options);
        if (places.empty())
            return 1;
        const QString customer =
            busiest(path, QStringLiteral("incoming_delivery_table"), QStringLiteral("customer_name"),
                    QStringLiteral("year_today = %1").arg(literal(year)));
        const QStringList picks = {
            busiest(path, QStringLiteral("product_table"), QStringLiteral("article"),
                    QStringLiteral("qty <> '0' and article <> ''")),
            customer,
            busiest(path, QStringLiteral("incoming_delivery_table"), QStringLiteral("description"),
                    QStringLiteral("description <> ''")),
            scalar(path, QStringLiteral("select invoice_no from incoming_delivery_table order by ID limit 1")),
            busiest(path, QStringLiteral("incoming_delivery_table"), QStringLiteral("dated_on")),
            scalar(path, QStringLiteral("select sales_ret_no from customer_return_table order by ID limit 1")),
            busiest(path, QStringLiteral("customer_return_table"), QStringLiteral("dated_on")),
            scalar(path, QStringLiteral("select dr_number from supplier_delivery_table order by ID limit 1")),
            busiest(path, QStringLiteral("supplier_delivery_table"), QStringLiteral("dated_on")),
            busiest(path, QStringLiteral("OutGoing_Delivery"), QStringLiteral("Category")),
            busiest(path, QStringLiteral("OutGoing_Delivery"), QStringLiteral("dated_on")),
        };
        std::printf("\n%d stock rows; journal rows: %s incoming deliveries (%s of %s), %s returns, %s supplier "
                    "deliveries, %s out-going\n",
                    n, qPrintable(scalar(path, QStringLiteral("select count(*) from incoming_delivery_table"))),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from incoming_delivery_table where "
                                                           "year_today = %1")
                                                .arg(literal(year)))),
                    qPrintable(year),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from customer_return_table"))),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from supplier_delivery_table"))),
                    qPrintable(scalar(path, QStringLiteral("select count(*) from OutGoing_Delivery"))));
        std::fflush(stdout);
        const auto run = [&](const std::vector<Place>& where, const QString& what, const QString& kind) {
            QStringList arguments{what, kind};
            arguments += picks;
            return measureInChildren(options, where, arguments);
        };

        for (const auto& [kind, name] : {std::pair{WindowKind::customerDelivery, "Incoming Deliveries"},
                                         std::pair{WindowKind::customerReturn, "Customer Return"},
                                         std::pair{WindowKind::supplierDelivery, "Supplier Delivery"}})
            table.add(QStringLiteral("open %1").arg(QLatin1String(name)),
                      pick(run(places, QStringLiteral("open"), kind), QStringLiteral("open")), opening);

        const Figures incomingKeys = run(places, QStringLiteral("keys"), WindowKind::customerDelivery);
        table.add(QStringLiteral("Incoming Deliveries: article keystroke"),
                  pick(incomingKeys, QStringLiteral("article")), keystroke);
        const Figures returnKeys = run(places, QStringLiteral("keys"), WindowKind::customerReturn);
        table.add(QStringLiteral("Customer Return: customer keystroke"), pick(returnKeys, QStringLiteral("customer")),
                  keystroke);
        table.add(QStringLiteral("Customer Return: article keystroke"), pick(returnKeys, QStringLiteral("delivered")),
                  keystroke);
        const Figures supplierKeys = run(places, QStringLiteral("keys"), WindowKind::supplierDelivery);
        table.add(QStringLiteral("Supplier Delivery: article keystroke"), pick(supplierKeys, QStringLiteral("article")),
                  keystroke);

        const Figures incomingFinds = run(places, QStringLiteral("finds"), WindowKind::customerDelivery);
        table.add(QStringLiteral("Incoming Deliveries: FIND by invoice"),
                  pick(incomingFinds, QStringLiteral("byinvoice")), commandGoal());
        table.add(QStringLiteral("Incoming Deliveries: FIND by date"), pick(incomingFinds, QStringLiteral("bydate")),
                  commandGoal());
        const Figures returnFinds = run(places, QStringLiteral("finds"), WindowKind::customerReturn);
        table.add(QStringLiteral("Customer Return: FIND by sales return"),
                  pick(returnFinds, QStringLiteral("bysalesreturn")), commandGoal());
        table.add(QStringLiteral("Customer Return: FIND by date"), pick(returnFinds, QStringLiteral("bydate")),
                  commandGoal());
        const Figures supplierFinds = run(places, QStringLiteral("finds"), WindowKind::supplierDelivery);
        table.add(QStringLiteral("Supplier Delivery: FIND by DR number"), pick(supplierFinds, QStringLiteral("bydr")),
                  commandGoal());
        table.add(QStringLiteral("Supplier Delivery: FIND by date"), pick(supplierFinds, QStringLiteral("bydate")),
                  commandGoal());
        const Figures outgoingFinds = run(places, QStringLiteral("finds"), WindowKind::outgoing);
        table.add(QStringLiteral("Out-Going (hidden): find by date"), pick(outgoingFinds, QStringLiteral("bydate")),
                  commandGoal());
        table.add(QStringLiteral("Out-Going (hidden): category search"), pick(outgoingFinds, QStringLiteral("search")),
                  commandGoal());

        // The saves write: they run on a copy.
        Scratch scratch(places, server.get());
        for (const auto& [kind, name] : {std::pair{WindowKind::customerDelivery, "Incoming Deliveries"},
                                         std::pair{WindowKind::customerReturn, "Customer Return"},
                                         std::pair{WindowKind::supplierDelivery, "Supplier Delivery"}}) {
            const Figures save = run(scratch.places(), QStringLiteral("save"), kind);
            table.add(QStringLiteral("%1: SAVE with its refills").arg(QLatin1String(name)),
                      pick(save, QStringLiteral("save")), commandGoal());
            if (kind != WindowKind::customerReturn)
                table.add(
                    QStringLiteral("%1: the stock movement").arg(QLatin1String(name)),
                    pick(save, QStringLiteral("movement")),
                    {QStringLiteral("<= 2x a bare committed insert"), [](const Figure& f) { return 2 * f.raw; }, true});
        }
        table.print();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = benchArguments(argc, argv);
    if (args.value(0) == QLatin1String("--child")) {
        QApplication app(argc, argv);
        setProgramDirectoryOverride(args.value(1));
        return child(args.value(2), args.value(3), readPicks(args.mid(4)));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    BenchOptions options;
    options.dir = QStringLiteral("/tmp/inventory-bench-journals");
    options.rows = {100000};
    if (!parseBenchOptions(args, "bench_journals", options, true))
        return 2;
    return parent(options);
}

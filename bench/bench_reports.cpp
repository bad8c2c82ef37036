// What a user waits for in REPORT > Product (and REPORT > Customer, which goes the same way), on databases of
// 100,000 and 1,000,000 stock rows, on the file and on a PostgreSQL server side by side:
//   - a fresh process's command to its first preview page painted, beside the raw read that bounds it (the
//     largest key and the first chunk of rows, read bare in the same process right after the figure);
//   - the longest the main window's event loop stood still from the command until the page count was complete;
//   - the page count completed while idle;
//   - the process's peak memory with the preview open and counted.
// The same figures for the rows read whole into memory before the preview shows, as the command once did, are
// printed beneath for comparison ("whole read").
//
// Usage: bench_reports [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH] [--engine file|server|both]
//   DIR keeps the databases between runs (made with "inventory-db demo --rows N"); default
//   /tmp/inventory-bench-reports. Every figure is the median of R fresh processes (default 3), the engines taking
//   turns. The databases are never changed.
//   --engine: default both when PostgreSQL 15 is installed in /usr/lib/postgresql/15/bin, else the file alone. The
//   server is a cluster of the benchmark's own (tests/support/testserver.sh) in DIR/pg, or in /tmp/invbench-pg-*
//   when DIR is too long for a socket's path; it keeps one database per row count between runs ("inventory-db
//   copy" of the file) and is stopped at the end. A child opens it through inventory.server, as a desk does.
#include "app/mainwindow.h"
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "reports/datareports.h"
#include "reports/reportcommand.h"
#include "reports/reportpageview.h"
#include "reports/reportpreviewwindow.h"

#include <cstdio>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include "support/benchsupport.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// The child process: one report on a fresh program, printed as "name value raw" lines.

// The report's window as the command of old made it: every row read into memory first.
ReportPreviewWindow* runWholeRead(DatabaseConnection& db, const ReportLayout& layout, QWidget* owner)
{
    db.Query(layout.statement);
    auto data = std::make_shared<const ReportData>(layout, db.result());
    db.CloseResult();
    auto* window = new ReportPreviewWindow(data, defaultPageSetup(), owner);
    window->show();
    return window;
}

int child(const QString& report, const QString& how)
{
    const bool products = report == QLatin1String("product");
    const ReportLayout& layout = products ? DataReport2() : DataReport1();
    MainWindow main;
    main.resize(1600, 1000);
    main.Load();
    main.show();
    QApplication::processEvents();

    StallMeter stall;
    QElapsedTimer timer;
    stall.restart();
    timer.start();
    QPointer<ReportPreviewWindow> window;
    if (how == QLatin1String("whole"))
        window = runWholeRead(main.connection(), layout, &main);
    else if (products)
        main.mnuproductreport->trigger();
    else
        main.mnucustomerreport->trigger();
    if (!window)
        window = main.findChild<ReportPreviewWindow*>(layout.name);
    if (!window) {
        std::fprintf(stderr, "the report did not open\n");
        return 1;
    }
    double painted = -1;
    QObject::connect(window->view(), &ReportPageView::pagePainted, [&] {
        if (painted < 0)
            painted = elapsedMs(timer);
    });
    while (painted < 0 || !window->isPaginationComplete())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double counted = elapsedMs(timer);
    const double stalled = stall.longestMs();
    // Before the raw reads, which on the server hold their results whole.
    const double peak = peakMegabytes();

    // What the first page cannot do without: the largest key and the first chunk's rows in key order.
    const QString table = products ? QStringLiteral("product_table") : QStringLiteral("customer_table");
    const double raw = rawReads(
        {QStringLiteral("select max(ID) from %1").arg(table), QStringLiteral("select %1 from %2 order by ID limit %3")
                                                                  .arg(layout.detail.items.front().content, table)
                                                                  .arg(ReportData::ChunkRows)},
        true);
    printFigure("first", painted, raw);
    printFigure("stall", stalled);
    printFigure("count", counted);
    printFigure("peak", peak);
    printFigure("pages", window->pageCount());
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: makes the databases, runs the children and prints the table.

int parent(const BenchOptions& options)
{
    std::printf("Medians of %d fresh processes; ms, or MB for memory. The raw read beside the first page is timed\n"
                "in the same process right after its figure, on its own engine (SQLite, or libpq over the Unix\n"
                "socket). Offscreen, main window 1600x1000.\n",
                options.runs);
    bool serverFailed = false;
    std::unique_ptr<BenchServer> server = startServerIfWanted(options, serverFailed);
    if (serverFailed)
        return 1;
    Table table(options);
    const Goal firstPage{QStringLiteral("<= 1000 ms"), [](const Figure&) { return 1000.0; }, true};
    const Goal frozen = limitOf(QStringLiteral("<= 100 ms"), 100);
    const Goal memory = limitOf(QStringLiteral("<= 250 MB"), 250);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/stock-%2").arg(options.dir).arg(n);
        const QString path = dir + QStringLiteral("/inventory.mdb");
        if (!makeDemoDatabase(options, path, n, "bench_reports"))
            return 1;
        const std::vector<Place> places = placesOf(dir, server.get(), QStringLiteral("stock_%1").arg(n), options);
        if (places.empty())
            return 1;
        std::printf("\n%d stock rows, %s customers\n", n,
                    qPrintable(scalar(path, QStringLiteral("select count(*) from customer_table"))));
        std::fflush(stdout);

        const Figures product = measureInChildren(options, places, {QStringLiteral("product")});
        table.add(QStringLiteral("REPORT > Product: command to first page"), pick(product, QStringLiteral("first")),
                  firstPage);
        table.add(QStringLiteral("  main window frozen, longest stall"), pick(product, QStringLiteral("stall")),
                  frozen);
        table.add(QStringLiteral("  page count complete (idle)"), pick(product, QStringLiteral("count")), Goal{});
        table.add(QStringLiteral("  peak memory"), pick(product, QStringLiteral("peak")), memory);
        table.add(QStringLiteral("  pages"), pick(product, QStringLiteral("pages")), Goal{});

        const Figures whole = measureInChildren(options, places, {QStringLiteral("product"), QStringLiteral("whole")});
        table.add(QStringLiteral("whole read: command to first page"), pick(whole, QStringLiteral("first")), firstPage);
        table.add(QStringLiteral("  main window frozen, longest stall"), pick(whole, QStringLiteral("stall")), frozen);
        table.add(QStringLiteral("  page count complete (idle)"), pick(whole, QStringLiteral("count")), Goal{});
        table.add(QStringLiteral("  peak memory"), pick(whole, QStringLiteral("peak")), memory);

        const Figures customer = measureInChildren(options, places, {QStringLiteral("customer")});
        table.add(QStringLiteral("REPORT > Customer: command to first page"), pick(customer, QStringLiteral("first")),
                  firstPage);
        table.add(QStringLiteral("  main window frozen, longest stall"), pick(customer, QStringLiteral("stall")),
                  frozen);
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
        return child(args.value(2), args.value(3));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    BenchOptions options;
    options.dir = QStringLiteral("/tmp/inventory-bench-reports");
    options.rows = {100000, 1000000};
    if (!parseBenchOptions(args, "bench_reports", options, true))
        return 2;
    return parent(options);
}

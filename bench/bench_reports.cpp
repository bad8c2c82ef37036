// Times the product report on a large database: from the menu command to the first painted preview page, the page
// count completed while idle, and the whole PDF export; with the memory it takes.
// Usage: bench_reports DATABASE [RUNS]   (the database is copied; the original is never changed)
// Make one with: inventory-db demo --rows 100000 --file /tmp/big.mdb
#include "data/databaseconnection.h"
#include "data/programdirectory.h"
#include "reports/datareports.h"
#include "reports/reportcommand.h"
#include "reports/reportpageview.h"
#include "reports/reportpainter.h"
#include "reports/reportpreviewwindow.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Resident memory now and at its peak, in MiB.
double memoryMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

double rawRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerTextRules(db);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from product_table", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sqlite3_column_text(stmt, c);
    sqlite3_finalize(stmt);
    const double ms = msSince(timer);
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reports DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.mdb"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    setProgramDirectoryOverride(dir.path());
    const double baseMiB = memoryMiB("VmRSS:");

    DatabaseConnection db;
    db.Open();
    QWidget owner;
    std::vector<double> firstPage, counted, reads, copies, raw;
    int rows = 0;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        raw.push_back(rawRead(path));

        // The parts of the command: the connection's read, and the report's copy of the rows.
        QElapsedTimer part;
        part.start();
        db.Query(DataReport2().statement);
        reads.push_back(msSince(part));
        part.restart();
        const ReportData copy(DataReport2(), db.result());
        copies.push_back(msSince(part));
        db.CloseResult();

        QElapsedTimer timer;
        timer.start();
        QPointer<ReportPreviewWindow> window = runReport(db, DataReport2(), &owner);
        if (!window) {
            std::fprintf(stderr, "the report did not open\n");
            return 1;
        }
        double paintedMs = -1;
        double countedMs = -1;
        QObject::connect(window->view(), &ReportPageView::pagePainted, [&] {
            if (paintedMs < 0)
                paintedMs = msSince(timer);
        });
        QObject::connect(window, &ReportPreviewWindow::pageStatusChanged, [&] {
            if (countedMs < 0 && window->isPaginationComplete())
                countedMs = msSince(timer);
        });
        while (paintedMs < 0 || countedMs < 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        firstPage.push_back(paintedMs);
        counted.push_back(countedMs);
        rows = window->data().rowCount();
        pages = window->pageCount();
        if (run + 1 < runs)
            delete window;
    }
    const double openMiB = memoryMiB("VmRSS:");
    const double peakBeforeExportMiB = memoryMiB("VmHWM:");

    // The whole export, from the window's rows.
    auto* window = owner.findChild<ReportPreviewWindow*>(QStringLiteral("DataReport2"));
    ReportPaginator exportPages(std::make_shared<ReportData>(window->data()), window->pageSetup());
    const QString pdf = dir.filePath(QStringLiteral("products.pdf"));
    QString error;
    QElapsedTimer timer;
    timer.start();
    const ReportOutput result = exportPdf(pdf, exportPages, {}, &error);
    const double exportMs = msSince(timer);
    if (result != ReportOutput::Done) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("product report: %d rows, %d pages on %s, runs: %d (first run, then median)\n", rows, pages,
                qPrintable(window->pageSetup().pageSize.name()), runs);
    std::printf("raw SQLite: read every row and column     %9.1f ms  %9.1f ms\n", raw.front(), median(raw));
    std::printf("connection Query of the report's rows    %9.1f ms  %9.1f ms\n", reads.front(), median(reads));
    std::printf("the report's copy of the rows            %9.1f ms  %9.1f ms\n", copies.front(), median(copies));
    std::printf("command to first painted preview page    %9.1f ms  %9.1f ms   goal 1000 ms\n", firstPage.front(),
                median(firstPage));
    std::printf("command to complete page count (idle)    %9.1f ms  %9.1f ms\n", counted.front(), median(counted));
    std::printf("whole PDF export                         %9.1f ms   (%.1f ms a page, %.1f MiB file)\n", exportMs,
                exportMs / std::max(1, exportPages.pageCount()), QFileInfo(pdf).size() / 1048576.0);
    std::printf("memory: before %.1f MiB, preview open %.1f MiB, peak before the export %.1f MiB, peak %.1f MiB\n",
                baseMiB, openMiB, peakBeforeExportMiB, memoryMiB("VmHWM:"));
    return 0;
}

// Export to CSV of the largest lists, as a user runs it from the context menu (progress dialog included), on
// databases of 10,000, 100,000 and 1,000,000 stock rows: the time to the file committed, its size, and the
// process's peak memory before and after (the export reads a page of rows at a time, so the peak should not
// follow the list's length). The issue names no goal for it: the figures are printed for the record.
//
// Usage: bench_listexport [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]
//   DIR keeps the databases between runs (made with "inventory-db demo --rows N", shared with bench_windows);
//   default /tmp/inventory-bench. Every figure is the median of R exports (default 3) in one process.
#include "app/windowcatalog.h"
#include "data/programdirectory.h"
#include "platform/childwindow.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "support/benchsupport.h"

namespace {

// Opens a window of the program on the database in dir and exports one of its lists R times.
void measure(const BenchOptions& options, const QString& dir, const QString& kind, const QString& listName,
             const QString& what)
{
    setProgramDirectoryOverride(dir);
    std::unique_ptr<ChildWindow> window(createChildWindow(kind));
    window->resize(1400, 800);
    window->Load();
    window->show();
    QApplication::processEvents();
    auto* list = window->findChild<ListView*>(listName);
    const double before = peakMegabytes();
    QTemporaryDir out;
    std::vector<double> ms;
    qint64 bytes = 0;
    for (int r = 0; r < options.runs; ++r) {
        const QString path = out.filePath(QStringLiteral("export %1.csv").arg(r));
        QElapsedTimer timer;
        timer.start();
        const bool written = list->exportToCsv(path);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!written) {
            std::printf("  %-36s export failed\n", qPrintable(what));
            return;
        }
        bytes = QFileInfo(path).size();
        QFile::remove(path);
    }
    const double m = median(ms);
    std::printf("  %-36s %9d %9.1f %10.0f %8.1f %9.1f %9.1f\n", qPrintable(what), list->rowCount(), m,
                list->rowCount() / std::max(m, 0.001) * 1000.0, double(bytes) / 1048576.0, before, peakMegabytes());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setTestHandler([](const MessageBox::Shown& box) {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return MessageBox::Answer::Ok;
    });
    BenchOptions options;
    options.dir = QStringLiteral("/tmp/inventory-bench");
    options.rows = {10000, 100000, 1000000};
    if (!parseBenchOptions(app.arguments().mid(1), "bench_listexport", options))
        return 2;

    std::printf("Export to CSV with its progress dialog, offscreen; median of %d exports. Peak memory in MB of the\n"
                "process before the first export and after the last (it grows with each database opened).\n",
                options.runs);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/stock-%2").arg(options.dir).arg(n);
        if (!makeDemoDatabase(options, dir + QStringLiteral("/inventory.mdb"), n, "bench_listexport"))
            return 1;
        std::printf("\n%d stock rows\n  %-36s %9s %9s %10s %8s %9s %9s\n", n, "list", "rows", "ms", "rows/s", "MB",
                    "peak bef.", "peak aft.");
        measure(options, dir, WindowKind::incoming, QStringLiteral("ListView1"), QStringLiteral("In-Coming"));
        measure(options, dir, WindowKind::outgoing, QStringLiteral("ListView2"),
                QStringLiteral("Out-Going STOCK-ON-HAND"));
        measure(options, dir, WindowKind::outgoing, QStringLiteral("ListView1"), QStringLiteral("Out-Going journal"));
    }
    return 0;
}

// The throughput of eight desks saving stock movements at the same moment on one database (stock movements per
// second, all desks together), on the file and on a PostgreSQL server side by side. The workload is the test
// tst_manydesks (eight processes, each with Out-Going and the customer and supplier deliveries open, 500 movements
// each on the same five stock rows), run as built beside this benchmark: it prints the figure this reads.
//
// Usage: bench_desks [--dir DIR] [--runs R] [--engine file|server|both]
//   Every figure is the median of R runs (default 3), the engines taking turns. On the file the test makes its
//   database in a temporary folder; on the server in a database of its own on a cluster of the benchmark's own
//   (tests/support/testserver.sh), in DIR/pg or /tmp/invbench-pg-* (default DIR /tmp/inventory-bench-desks),
//   stopped at the end. --engine: default both when PostgreSQL 15 is installed, else the file alone.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "support/benchsupport.h"

namespace {

// One run of the test on an engine; its movements per second, or a negative number when it failed.
double runDesks(const QString& test, const BenchServer* server)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("INVENTORY_TEST_SERVER_DIR"));
    // QtTest gives up on a test function after 5 minutes; a loaded machine may take longer.
    env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QStringLiteral("3600000"));
    if (server)
        env.insert(QStringLiteral("INVENTORY_TEST_SERVER_DIR"), server->dir());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(test, {QStringLiteral("severalDesksLoseNothing")});
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAll());
    static const QRegularExpression figure(QStringLiteral(R"(: ([0-9.]+) movements per second \((\w+)\))"));
    const QRegularExpressionMatch match = figure.match(output);
    const char* expected = server ? "server" : "file";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !match.hasMatch() ||
        match.captured(2) != QLatin1String(expected)) {
        // Its verdicts, without the desks' warnings.
        QStringList failures;
        for (const QString& line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("Totals")))
                failures << line;
        std::printf("tst_manydesks on the %s failed:\n  %s\n", expected,
                    qPrintable(failures.join(QStringLiteral("\n  "))));
        return -1;
    }
    return match.captured(1).toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchOptions options;
    options.dir = QStringLiteral("/tmp/inventory-bench-desks");
    if (!parseBenchOptions(app.arguments().mid(1), "bench_desks", options, true))
        return 2;
    const QString test = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_manydesks");
    if (!QFileInfo(test).isExecutable()) {
        std::fprintf(stderr, "bench_desks: no %s (built with the tests)\n", qPrintable(test));
        return 1;
    }
    bool serverFailed = false;
    std::unique_ptr<BenchServer> server = startServerIfWanted(options, serverFailed);
    if (serverFailed)
        return 1;

    std::printf("Medians of the runs of tst_manydesks that passed, of %d on each engine: 8 desks, 500 stock movements\n"
                "each; movements per second (\"?\": no run passed).\n",
                options.runs);
    std::fflush(stdout);
    std::array<std::vector<double>, 2> runs;
    for (int r = 0; r < options.runs; ++r)
        for (const Engine engine : options.engines) {
            // A failed run is shown and left out of the median.
            const double perSecond = runDesks(test, engine == Engine::Server ? server.get() : nullptr);
            if (perSecond >= 0)
                runs[engineIndex(engine)].push_back(perSecond);
        }
    PerEngine<Figure> figure;
    for (const Engine engine : options.engines)
        if (!runs[engineIndex(engine)].empty())
            figure[engineIndex(engine)] = Figure{median(runs[engineIndex(engine)]), 0};
    Table table(options, "movements per second");
    // No goal is set for it: a figure to compare the engines and to follow from one change to the next.
    table.add(QStringLiteral("eight desks, stock movements per second"), figure, Goal{});
    std::printf("\n");
    table.print();
    for (const Engine engine : options.engines)
        if (int(runs[engineIndex(engine)].size()) < options.runs)
            return 1;
    return 0;
}

// How long a backup takes and how long it keeps the running program's saves waiting.
// Usage: bench_backup DATABASE INVENTORY-DB [SAVE-INTERVAL-MS]
// Copies DATABASE aside (the bench writes into the copy), then, while one connection saves a row every
// SAVE-INTERVAL-MS (default 20, a brisk operator is far slower), runs "inventory-db backup" on it, and prints the
// backup's time and the saves' commit times with and without the backup running.

#include "data/databaseconnection.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <vector>

namespace {

struct Saves
{
    std::vector<double> ms;
    QString error;
};

// Saves one row every interval until stop; records each commit's time.
void save(const QString& path, int intervalMs, std::atomic<bool>& stop, Saves& out)
{
    try {
        DatabaseConnection db;
        db.OpenFile(path);
        for (int n = 0; !stop; ++n) {
            QElapsedTimer t;
            t.start();
            db.transaction([&] {
                db.Execute("INSERT INTO customer_table (customer_name) VALUES (?)",
                           {QStringLiteral("Bench %1").arg(n)});
            });
            out.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            QThread::msleep(ulong(intervalMs));
        }
    } catch (const DatabaseError& e) {
        out.error = e.driverText();
    }
}

void report(const char* label, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("| %-22s | no saves |\n", label);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("| %-22s | %6zu | %8.1f | %8.1f | %8.1f |\n", label, ms.size(), ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "Usage: bench_backup DATABASE INVENTORY-DB [SAVE-INTERVAL-MS]\n");
        return 2;
    }
    const int intervalMs = args.size() > 3 ? args[3].toInt() : 20;
    QTemporaryDir dir(QFileInfo(args[1]).absolutePath() + "/bench_backup-XXXXXX");
    const QString db = dir.filePath("inventory.mdb");
    if (!QFile::copy(args[1], db)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("database: %.0f MB, a save every %d ms\n\n", double(QFileInfo(db).size()) / 1e6, intervalMs);

    std::atomic<bool> stop{false};
    Saves alone;
    {
        std::thread saver(save, db, intervalMs, std::ref(stop), std::ref(alone));
        QThread::msleep(3000);
        stop = true;
        saver.join();
    }

    stop = false;
    Saves during;
    std::thread saver(save, db, intervalMs, std::ref(stop), std::ref(during));
    QThread::msleep(200);
    QElapsedTimer t;
    t.start();
    QProcess backup;
    backup.start(args[2], {"backup", "--file", db, "--to", dir.filePath("backup.mdb")});
    backup.waitForFinished(-1);
    const double backupMs = double(t.nsecsElapsed()) / 1e6;
    stop = true;
    saver.join();

    std::printf("backup: %.0f ms, exit %d %s\n\n", backupMs, backup.exitCode(),
                qPrintable(QString::fromUtf8(backup.readAllStandardError()).trimmed()));
    std::printf("| saves                  |  count | median ms | p99 ms | max ms |\n");
    std::printf("|---|---|---|---|---|\n");
    report("without a backup", alone.ms);
    report("while a backup runs", during.ms);
    for (const Saves* s : {&alone, &during})
        if (!s->error.isEmpty())
            std::printf("a save failed: %s\n", qPrintable(s->error));
    return 0;
}

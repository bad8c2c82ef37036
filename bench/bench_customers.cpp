// Times loading the customer window over a large customer table against raw SQLite reading its load queries.
// Usage: bench_customers [ROWS] [RUNS]   (builds its own database in a temporary folder)
#include "data/databaseconnection.h"
#include "data/schema.h"
#include "maintenance/frmcustomermaintenance.h"
#include "platform/programdirectory.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

namespace {
// Takes its own copy, so sorting leaves the caller's runs in order. The list must not be empty,
// which main ensures by doing at least one run. With an even count the upper middle value wins: of
// four runs, the third smallest.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so such an argument means one row, not the default.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/inventory.mdb");
    {
        DatabaseConnection db;
        db.OpenFile(path, true);
        createSchema(db);
        // One transaction around the loop spares a commit for each row.
        db.transaction([&] {
            // The multiplier scatters the names, so insertion order is not name order and the
            // sorted reads have work to do: with 100000 rows, i = 13 gives 102947 % 100000,
            // "Customer 002947".
            for (int i = 0; i < rows; ++i)
                db.Execute(QStringLiteral("insert into customer_table (customer_name, address, contact_person, "
                                          "contact_number, credit_limit, terms) values (?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("Customer %1").arg((i * 7919) % rows, 6, 10, QLatin1Char('0')),
                            QStringLiteral("%1 Market Street\nRiverside").arg(i), QStringLiteral("Contact %1").arg(i),
                            QStringLiteral("555-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("1000"),
                            QStringLiteral("30 days")});
        });
    }
    // The window is given no path, so this must precede its Load for it to find the database built
    // above.
    setProgramDirectoryOverride(dir.path());

    std::vector<double> raw, load;
    for (int r = 0; r < runs; ++r) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        registerTextRules(db);
        QElapsedTimer timer;
        timer.start();
        for (const char* sql : {"SELECT * from customer_table ORDER BY CUSTOMER_NAME",
                                "select * from Customer_Product order by Product_Name",
                                "select * from customer_table order by customer_name"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            // Reading every column as text makes SQLite fetch the values too, not just step over
            // the rows.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sqlite3_column_text(stmt, c);
            sqlite3_finalize(stmt);
        }
        raw.push_back(double(timer.nsecsElapsed()) / 1e6);
        sqlite3_close(db);

        // Built before the timer restarts, so construction is not counted; each run gets a new
        // window.
        auto window = std::make_unique<frmcustomermaintenance>();
        timer.restart();
        window->Load();
        window->show();
        QApplication::processEvents(); // the first paint of list and boxes
        load.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double rawMs = medianOf(raw), loadMs = medianOf(load);
    std::printf("customers: %d, runs: %d (medians)\n", rows, runs);
    std::printf("raw SQLite: customer load queries   %10.3f ms\n", rawMs);
    std::printf("customer window load and first paint %10.3f ms   %5.2fx\n", loadMs, loadMs / rawMs);
    return 0;
}

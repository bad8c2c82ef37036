// Times the stock windows on a large database against raw SQLite running the same queries.
// Usage: bench_stock DATABASE [RUNS]   (the database is copied; the original is never changed)
// Make one with: inventory-db demo --rows 100000 --file /tmp/big.mdb
#include "data/databaseconnection.h"
#include "inquiry/frmstockonhand.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/programdirectory.h"
#include "stock/frmproductmaintenance.h"
#include "stock/frmsupplierdelivery.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

namespace {

// The default for runs in timeIt reads this at each call, so the value main takes from the command
// line holds for every later figure.
int g_runs = 5;

// Takes its own copy, so sorting leaves the caller's vector as it was. The vector must hold at
// least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: for 4 runs, index 2, the
    // third smallest.
    return values[values.size() / 2];
}

// Median milliseconds of body over the runs; setup runs untimed before each.
double timeIt(const std::function<void()>& body, const std::function<void()>& setup = {}, int runs = g_runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        // Started after setup, so building windows and filling in fields stays out of the figure.
        QElapsedTimer timer;
        timer.start();
        body();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// Raw SQLite: prepare, step every row, read every column as text.
double rawQueries(const QString& path, const std::vector<std::pair<QString, QString>>& queries)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite looks up functions and collations when a statement is prepared, so registering has to
    // come before the first prepare below.
    registerTextRules(db);
    // One run goes through the whole list of queries, preparing included, so the result is the
    // median total for the list and not a time per query. Opening the connection is not counted.
    const double ms = timeIt([&] {
        for (const auto& [sql, parameter] : queries) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
            // A null string, as {} gives, means the query has no parameter; an empty but non-null
            // one would still be bound.
            if (!parameter.isNull()) {
                const QByteArray p = parameter.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text. It must, because p is gone by the
                // time sqlite3_step reads the value.
                sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            }
            size_t bytes = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int columns = sqlite3_column_count(stmt);
                for (int c = 0; c < columns; ++c) {
                    // Asking for text converts numbers too, and the byte count after it is then
                    // the length of that UTF-8 text.
                    sqlite3_column_text(stmt, c);
                    bytes += size_t(sqlite3_column_bytes(stmt, c));
                }
            }
            sqlite3_finalize(stmt);
            // Gives the sum a use, so that the summing is not dead code.
            if (bytes == size_t(-1))
                std::puts("");
        }
    });
    sqlite3_close(db);
    return ms;
}

// The ratio and the goal are printed only when against is above zero: 30 ms against 20 ms shows
// 1.50x. The goal is only text beside the figure; nothing is compared with it.
void report(const char* what, double ms, double against = 0, const char* goal = "")
{
    if (against > 0)
        std::printf("%-44s %10.3f ms   %5.2fx  %s\n", what, ms, ms / against, goal);
    else
        std::printf("%-44s %10.3f ms\n", what, ms);
    std::fflush(stdout);
}

// The category with the most rows makes the choice timed in Out-Going the heaviest one. The result
// stays open in db until the next query or CloseResult.
QString mostCommonCategory(DatabaseConnection& db)
{
    db.Query(
        QStringLiteral("select Category, count(*) n from product_table group by Category order by n desc limit 1"));
    return db.FieldText(0);
}

} // namespace

// For each comparison the raw figure is taken first and becomes the divisor for the window's
// figure. A ratio over its goal does not change the exit status: 2 is wrong usage, 1 a failed
// copy, 0 the rest.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_stock DATABASE [RUNS]\n");
        return 2;
    }
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and the maximum turns that or a negative count into
    // 1, so median gets at least one value.
    if (argc > 2)
        g_runs = std::max(1, atoi(argv[2]));

    // Removed with the copy, and the rows the SAVE steps write, when main ends. It is declared
    // before the connections and windows so that it is destroyed after them.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/inventory.mdb");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "bench_stock: cannot copy %s\n", argv[1]);
        return 1;
    }
    // Open() and the windows are given no path, so this must come before them; it points them at
    // the same copy the raw queries read.
    setProgramDirectoryOverride(dir.path());
    // Answers at once in place of a user, with Yes wherever a box offers Yes and No, so no run
    // waits for a click.
    MessageBox::setTestHandler([](const MessageBox::Shown& box) {
        return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    });

    DatabaseConnection db;
    db.Open();
    db.Query(QStringLiteral("select count(*) from product_table"));
    std::printf("stock rows: %s, runs per figure: %d (medians)\n\n", qPrintable(db.FieldText(0)), g_runs);
    const QString category = mostCommonCategory(db);
    db.Query(QStringLiteral("select count(*) from product_table where Category = ?"), {category});
    std::printf("category \"%s\": %s rows\n\n", qPrintable(category), qPrintable(db.FieldText(0)));
    // Ends the last read before other connections work on the same file.
    db.CloseResult();

    // In-Coming: its list and its three entry boxes read the stock table four times.
    const double rawIncoming = rawQueries(path, {{"SELECT * from product_table ORDER BY category", {}},
                                                 {"select * from product_table order by Category", {}},
                                                 {"select * from product_table order by Location_store", {}},
                                                 {"select * from product_table order by Location_Alternate", {}},
                                                 {"select * from customer_table order by customer_name", {}},
                                                 {"select * from classification_table order by classification", {}}});
    report("raw SQLite: In-Coming load queries", rawIncoming);
    std::unique_ptr<frmproductmaintenance> incoming;
    // Each run loads a newly built window, so no figure is a reload. The last window stays for the
    // keystroke timing.
    const double loadIncoming = timeIt([&] { incoming->Load(); },
                                       [&] {
                                           // Destroys the old window first; the assignment alone
                                           // would build the new one while the old still existed.
                                           incoming.reset();
                                           incoming = std::make_unique<frmproductmaintenance>();
                                       });
    report("In-Coming load", loadIncoming, rawIncoming, "(goal <= 2x raw)");

    // One keystroke in Categories runs one stored-value match.
    incoming->show();
    QLineEdit* categoryEdit = incoming->txtCategory->lineEdit();
    // Leaves the text one character short of the category in lower case: for "Tools" the box holds
    // "tool" and each round types "s". setText puts the cursor at the end, where insert adds.
    categoryEdit->setText(category.left(category.size() - 1).toLower());
    const QString last = category.right(1).toLower();
    // Each of the 200 rounds makes two edits, an insertion and a deletion, so a run is divided by
    // 400: 80 ms would be 0.2 ms per edit.
    const double keystroke = timeIt(
                                 [&] {
                                     for (int i = 0; i < 200; ++i) {
                                         categoryEdit->insert(last);
                                         categoryEdit->backspace();
                                     }
                                 },
                                 {}, g_runs) /
                             400.0;
    report("In-Coming stored-value match, per keystroke", keystroke, 0);
    incoming.reset();

    // Out-Going.
    const double rawOutgoing = rawQueries(path, {{"SELECT * from OutGoing_Delivery order BY ID desc", {}},
                                                 {"SELECT * from product_table  ORDER BY ID Desc", {}},
                                                 {"select * from Customer_Product order by Product_Name", {}},
                                                 {"select * from product_table order by supplier_name", {}},
                                                 {"select * from product_table order by category", {}},
                                                 {"select * from EMPLOYEES_TABLE order by EMPLOYEES_NAME", {}}});
    report("raw SQLite: Out-Going load queries", rawOutgoing);
    std::unique_ptr<frmsupplierdelivery> outgoing;
    const double loadOutgoing = timeIt([&] { outgoing->Load(); },
                                       [&] {
                                           outgoing.reset();
                                           outgoing = std::make_unique<frmsupplierdelivery>();
                                       });
    report("Out-Going load", loadOutgoing, rawOutgoing, "(goal <= 2x raw)");
    // Shown only after the load timing, so showing is not part of that figure.
    outgoing->show();

    const double rawChoose =
        rawQueries(path, {{"select * from product_table where category = ? order by DatenTime", category}});
    report("raw SQLite: category choice query", rawChoose);
    QComboBox* categories = outgoing->txtCategory;
    const int entry = categories->findText(category);
    const double choose = timeIt([&] {
        categories->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand. From the second run on the index is already current and this signal is
        // what repeats the choice.
        emit categories->activated(entry);
    });
    report("Out-Going choose a category", choose, rawChoose, "(goal <= 2x raw)");

    // One SAVE: the issue's transaction alone, and the whole command with its two list refills.
    DatabaseConnection bare;
    bare.Open();
    // Four times the usual runs, 20 by default. Each adds a row to the copy's journal, after the
    // raw Out-Going figure was taken.
    const double insert = timeIt(
        [&] {
            bare.Execute(QStringLiteral("insert into OutGoing_Delivery (year_today, dated_on, supplier_name, Category, "
                                        "Product, qty, checked_by) values (?, ?, ?, ?, ?, ?, ?)"),
                         {"2026", "12/15/2026", "bench", category, "bench", "1", "bench"});
        },
        {}, g_runs * 4);
    report("bare committed insert", insert);
    // The category and quantity are entered again, untimed, before each run, so every issue starts
    // from the same entries.
    const double issue = timeIt([&] { outgoing->writeIssue(); },
                                [&] {
                                    categories->setCurrentIndex(entry);
                                    emit categories->activated(entry);
                                    outgoing->txtquantity->setText(QStringLiteral("1"));
                                },
                                g_runs * 4);
    report("Out-Going SAVE: its transaction", issue, insert, "(goal <= 2x insert)");
    // click() runs the connected slots before it returns, so the refills they make directly are
    // timed. Pressing cmdadd and filling in the entry belong to setup.
    const double saveCommand = timeIt([&] { outgoing->findChild<QPushButton*>(QStringLiteral("cmdsave"))->click(); },
                                      [&] {
                                          outgoing->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
                                          categories->setCurrentIndex(entry);
                                          emit categories->activated(entry);
                                          outgoing->txtquantity->setText(QStringLiteral("1"));
                                      });
    report("Out-Going SAVE: whole command with refills", saveCommand, rawOutgoing, "(vs raw load queries)");
    outgoing.reset();

    // Stock on hand.
    frmstockonhand onhand;
    onhand.Load();
    onhand.show();
    // Each button is paired with the status its raw query selects; the two must agree for the
    // ratio to mean anything.
    for (const auto& [button, status] : {std::pair{"cmdfindall", "need to order"}, std::pair{"Command2", "on going"}}) {
        const double raw = rawQueries(
            path, {{"select * from product_table where status = ? order by code", QString::fromUtf8(status)}});
        auto* b = onhand.findChild<QPushButton*>(QString::fromUtf8(button));
        // No events are processed between clicks, so painting that waits for the event loop is not
        // counted.
        const double list = timeIt([&] { b->click(); });
        // Built after the clicks, because the row count is that of the list they have just filled.
        const QString label = QStringLiteral("%1 list (%2 rows)")
                                  .arg(b->text())
                                  .arg(onhand.findChild<ListView*>(QStringLiteral("ListView1"))->rowCount());
        report(qPrintable(QStringLiteral("raw SQLite: ") + label), raw);
        report(qPrintable(label), list, raw, "(goal <= 2x raw)");
    }
    return 0;
}

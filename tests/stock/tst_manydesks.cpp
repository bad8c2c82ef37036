// Eight desks saving stock movements at the same moment on one database lose nothing: each desk is a process of its
// own with the windows a shop uses, issuing from Out-Going and the customer deliveries and receiving through the
// supplier deliveries, against the same five stock rows in random order.
#include "data/programdirectory.h"
#include "stock/customerdeliveryjournal.h"
#include "stock/outgoingwindow.h"
#include "stock/supplierdeliveryjournal.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
constexpr int Desks = 8;
constexpr int MovementsPerDesk = 500;
constexpr int StockRows = 5;
// Far above what can be issued: 8 desks with 500 movements of at most 5 units move 20,000 in
// total, so a row stays positive even if they all were issues of that row.
constexpr qint64 StartQuantity = 1'000'000;

// The values travel as numbers in the "moved" lines and index the saved counters, so both test
// slots depend on this order. Kinds is the number of real kinds, 3, and serves as random bound and
// array size.
enum Kind
{
    Issue,           // Out-Going, by category
    CustomerIssue,   // a customer delivery, by article
    SupplierReceipt, // a supplier delivery, by article
    Kinds
};
} // namespace

// Holds both ends of the test in one program: severalDesksLoseNothing starts the same executable
// again with oneDesk as its argument and adds up the lines the copies print.
class TestManyDesks : public QObject
{
    Q_OBJECT

private slots:
    // One desk: runs only when the test below starts it as a process of its own, and prints one line per saved
    // movement ("row kind quantity").
    void oneDesk()
    {
        const QString folder = qEnvironmentVariable("INVENTORY_DESK_FOLDER");
        // The variable is set just for the started copies, so an ordinary run of the whole program
        // skips this slot.
        if (folder.isEmpty())
            QSKIP("runs as one of the desks that severalDesksLoseNothing starts");
        setProgramDirectoryOverride(folder);
        // A seed per desk gives the desks different sequences that repeat from run to run; how
        // their saves interleave still varies.
        QRandomGenerator random(quint32(qEnvironmentVariableIntValue("INVENTORY_DESK_SEED")));

        OutGoingWindow outgoing;
        CustomerDeliveryJournal customer;
        SupplierDeliveryJournal supplier;
        outgoing.Load();
        customer.Load();
        supplier.Load();
        for (QWidget* window : {static_cast<QWidget*>(&outgoing), static_cast<QWidget*>(&customer),
                                static_cast<QWidget*>(&supplier)}) {
            window->show();
            click(window, "cmdadd");
        }

        QTextStream out(stdout);
        for (int m = 0; m < MovementsPerDesk; ++m) {
            const int row = int(random.bounded(StockRows));
            const int kind = int(random.bounded(int(Kinds)));
            // bounded(5) yields 0 to 4, so the quantity is 1 to 5 and no movement is empty.
            const int quantity = 1 + int(random.bounded(5));
            JournalWindow::StockResult result;
            try {
                switch (kind) {
                case Issue:
                    chooseEntry(&outgoing, "txtCategory", QStringLiteral("Category %1").arg(row));
                    typeInto(&outgoing, "txtquantity", QString::number(quantity));
                    result = outgoing.writeIssue();
                    break;
                case CustomerIssue:
                    chooseEntry(&customer, "cboarticle", QStringLiteral("Article %1").arg(row));
                    typeInto(&customer, "txtquantity", QString::number(quantity));
                    result = customer.writeDelivery();
                    break;
                default:
                    chooseEntry(&supplier, "cboarticle", QStringLiteral("Article %1").arg(row));
                    typeInto(&supplier, "txtquantity", QString::number(quantity));
                    result = supplier.writeDelivery();
                    break;
                }
            } catch (const std::exception& error) {
                QFAIL(qPrintable(QStringLiteral("movement %1 failed: %2").arg(m).arg(error.what())));
            }
            // A failed check leaves the slot before the line below is printed, so the parent adds
            // up movements reported as saved and nothing else.
            QVERIFY2(result.outcome == JournalWindow::StockOutcome::Saved,
                     qPrintable(QStringLiteral("movement %1 was not saved: outcome %2").arg(m).arg(int(result.outcome))));
            out << "moved " << row << ' ' << kind << ' ' << quantity << '\n';
        }
        out.flush();
    }

    // Compares what the desks say they saved with what the database holds. If two desks both read
    // 1000 and issued 2 and 3, a lost update would leave 998 or 997 instead of 995, and the final
    // quantity would differ from the sum of the changes.
    void severalDesksLoseNothing()
    {
        TestDatabase t;
        // Code, article and category of a row carry the same number, so an issue by category and a
        // delivery by article with the same number meet on the same stock row.
        for (int row = 0; row < StockRows; ++row)
            t.insert("product_table", {"code", "article", "Category", "qty", "critical_level", "status"},
                     {QStringLiteral("C-%1").arg(row), QStringLiteral("Article %1").arg(row),
                      QStringLiteral("Category %1").arg(row), QString::number(StartQuantity), "0", "on going"});

        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<QProcess>> desks;
        // Starts the desks without waiting for one to finish; waiting inside this loop would run
        // them one after another and test nothing.
        for (int d = 0; d < Desks; ++d) {
            auto desk = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("INVENTORY_DESK_FOLDER", t.directory());
            environment.insert("INVENTORY_DESK_SEED", QString::number(1000 + d));
            desk->setProcessEnvironment(environment);
            // Naming the slot makes Qt Test run oneDesk alone; without it a copy would start eight
            // desks of its own.
            desk->start(QCoreApplication::applicationFilePath(), {"oneDesk"});
            QVERIFY(desk->waitForStarted());
            desks.push_back(std::move(desk));
        }

        qint64 change[StockRows] = {};
        int saved[Kinds] = {};
        for (int d = 0; d < Desks; ++d) {
            QProcess& desk = *desks[size_t(d)];
            // The limit is 20 minutes for this wait. The other desks go on working meanwhile, so
            // waiting in order costs no overlap.
            QVERIFY2(desk.waitForFinished(20 * 60 * 1000), qPrintable(QString("desk %1 did not finish").arg(d)));
            const QString output = QString::fromUtf8(desk.readAllStandardOutput());
            // What went wrong, without the movements it saved first.
            QStringList report = output.split('\n').filter(QRegularExpression("^(?!moved |QWARN)\\S"));
            report << QString::fromUtf8(desk.readAllStandardError()).split('\n').filter(QRegularExpression("\\S"));
            QVERIFY2(desk.exitCode() == 0, qPrintable(QString("desk %1:\n%2").arg(d).arg(report.join('\n').right(3000))));
            int lines = 0;
            for (const QString& line : output.split('\n')) {
                if (!line.startsWith("moved "))
                    continue;
                // "moved 3 2 4" gives row 3, kind 2 and quantity 4: a supplier receipt, so
                // change[3] grows by 4. Kinds 0 and 1 would lower it by 4.
                const QStringList f = line.split(' ');
                const int row = f[1].toInt(), kind = f[2].toInt(), quantity = f[3].toInt();
                change[row] += kind == SupplierReceipt ? quantity : -quantity;
                ++saved[kind];
                ++lines;
            }
            // The exit code alone is not enough, since a desk that skipped its slot also ends with
            // 0 but prints no movements.
            QCOMPARE(lines, MovementsPerDesk);
        }
        const double seconds = double(timer.elapsed()) / 1000;
        qInfo("%d desks, %d stock movements in %.1f s: %.0f movements per second (%s)", Desks,
              Desks * MovementsPerDesk, seconds, Desks * MovementsPerDesk / seconds,
              t.onServer() ? "server" : "file");

        // With a change of -37 the stored text must be "999963".
        for (int row = 0; row < StockRows; ++row)
            QCOMPARE(t.value("select qty from product_table where code = ?", {QStringLiteral("C-%1").arg(row)}),
                     QString::number(StartQuantity + change[row]));
        // A movement has to leave its journal row as well as the changed quantity, so the rows are
        // counted per kind.
        QCOMPARE(t.count("OutGoing_Delivery"), saved[Issue]);
        QCOMPARE(t.count("incoming_delivery_table"), saved[CustomerIssue]);
        QCOMPARE(t.count("supplier_delivery_table"), saved[SupplierReceipt]);
    }
};

INVENTORY_TEST_MAIN(TestManyDesks)
#include "tst_manydesks.moc"

/*
 * Follows the report commands from the menu action of the main window to the rows held by the
 * preview window. The tests share one order: a TestDatabase with its rows, a MessageRecorder, then
 * a MainWindow that is loaded and shown before an action is triggered. The main window is thus
 * destroyed before the recorder and the database it works with. A preview holds the rows as they
 * were read when the command was chosen, which is why later changes to the tables must not show in
 * it until the command is chosen again.
 */
#include "app/mainwindow.h"
#include "data/programdirectory.h"
#include "maintenance/customerwindow.h"
#include "messagerecorder.h"
#include "reports/datareports.h"
#include "reports/reportpreviewwindow.h"
#include "reporttesting.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// A closed window can remain a child of the main window until its deletion runs, so only a visible
// one counts. Gives null if none is visible, and the last one found if several are.
ReportPreviewWindow* reportWindow(MainWindow& w, const QString& name)
{
    ReportPreviewWindow* shown = nullptr;
    for (ReportPreviewWindow* window : w.findChildren<ReportPreviewWindow*>(name))
        if (window->isVisible())
            shown = window;
    return shown;
}

QStringList firstColumn(const ReportData& data)
{
    QStringList values;
    const ReportRows rows = data.rows(0, data.rowCount());
    for (int row = 0; row < rows.count(); ++row)
        values << rows.text(row, 0);
    return values;
}

// A window deleted with deleteLater is gone only once that event is delivered; this delivers it
// without waiting for an event loop.
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT
private slots:
    void reportOpensInItsOwnWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages"); // on A4 and on Letter alike
        // The rows are chosen to need two pages on either sheet: 60 customers are 50 + 10 on A4
        // and 46 + 14 on Letter, 40 products 33 + 7 and 30 + 10. No rows still give one page, with
        // the title and headings.
        QTest::newRow("customers") << "mnucustomerreport" << &DataReport1() << "Customer Information Report" << 60 << 2;
        QTest::newRow("no customers") << "mnucustomerreport" << &DataReport1() << "Customer Information Report" << 0
                                      << 1;
        QTest::newRow("products") << "mnuproductreport" << &DataReport2() << "Product Report" << 40 << 2;
    }
    void reportOpensInItsOwnWindow()
    {
        QFETCH(QString, command);
        QFETCH(const ReportLayout*, layout);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        QFETCH(int, pages);
        TestDatabase t;
        addReportRows(t, *layout, rows);
        MessageRecorder boxes;
        MainWindow w;
        w.Load();
        w.show();
        w.findChild<QAction*>(command)->trigger();
        ReportPreviewWindow* report = reportWindow(w, layout->name);
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), caption);
        // The report stands beside the main window: top level, blocking nothing, and no subwindow
        // of the MDI area.
        QVERIFY(report->isWindow());
        QVERIFY(!report->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        // Pagination may still be going on after the window is shown, and the page count is final
        // only when it ends, so the event loop is run until then.
        QTRY_VERIFY(report->isPaginationComplete());
        QCOMPARE(report->pageCount(), pages);
        QCOMPARE(report->data().rowCount(), rows);
        QVERIFY(boxes.shown().isEmpty());
        // The main window stays usable beside it.
        QVERIFY(w.isEnabled());
        w.findChild<QAction*>("mnucustomer")->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    }

    void choosingAgainShowsTheRowsAsTheyAreNow()
    {
        TestDatabase t;
        t.insert("customer_table", {"customer_name"}, {"Zeta Traders"});
        MessageRecorder boxes;
        MainWindow w;
        w.Load();
        w.show();
        w.mnucustomerreport->trigger();
        // A QPointer, because the window is deleted further down and the test has to see the
        // pointer turn null.
        QPointer<ReportPreviewWindow> report = reportWindow(w, "DataReport1");
        QVERIFY(report);

        // A customer added in the customer window...
        w.mnucustomer->trigger();
        auto* customers = w.findChild<CustomerWindow*>();
        QVERIFY(customers);
        click(customers, "cmdadd");
        typeInto(customers, "txtcustomername", "Acme Supplies");
        typeInto(customers, "txtaddress", "2 Lane\nRiverside");
        // The save reports its success in a message box, which has to be announced before the
        // click that brings it.
        boxes.expect();
        click(customers, "cmdsave");
        QCOMPARE(boxes.texts(), QStringList{"New Record has been saved"});
        // ...is not in the report read before it...
        QCOMPARE(firstColumn(report->data()), QStringList{"Zeta Traders"});
        // ...and is in the next one, shown in the same window.
        w.mnucustomerreport->trigger();
        QCOMPARE(reportWindow(w, "DataReport1"), report.data());
        // Unlike reportWindow, this counts hidden windows too, so a second one made and not shown
        // would be noticed.
        QCOMPARE(w.findChildren<ReportPreviewWindow*>().size(), 1);
        QCOMPARE(firstColumn(report->data()), (QStringList{"Zeta Traders", "Acme Supplies"}));

        // The product report has a window of its own; the customer report's stays as it is.
        w.mnuproductreport->trigger();
        QVERIFY(reportWindow(w, "DataReport2"));
        QCOMPARE(w.findChildren<ReportPreviewWindow*>().size(), 2);
        QVERIFY(report->isVisible());
        QCOMPARE(report->data().rowCount(), 2);

        // A window closed is made anew by the next choice.
        report->close();
        // Chosen straight after the close, when the old window may still await its deletion; it
        // must not be found and filled again.
        w.mnucustomerreport->trigger();
        QPointer<ReportPreviewWindow> again = reportWindow(w, "DataReport1");
        QVERIFY(again && again != report);
        deleteClosedWindows();
        QVERIFY(report.isNull());
        QVERIFY(again);
        QCOMPARE(again->data().rowCount(), 2);
        QCOMPARE(boxes.shown().size(), 1);
    }

    void failedReadShowsNoWindow_data()
    {
        // The breakage is run as SQL, except "no database", for which the test points the program
        // at an empty directory instead.
        QTest::addColumn<QString>("breakage");
        QTest::newRow("no database") << "no database";
        QTest::newRow("no table") << "drop table customer_table";
        QTest::newRow("a column missing") << "alter table customer_table drop column contact_person";
    }
    void failedReadShowsNoWindow()
    {
        QFETCH(QString, breakage);
        TestDatabase t;
        t.insert("customer_table", {"customer_name"}, {"Zeta Traders"});
        QTemporaryDir empty;
        if (breakage == "no database")
            setProgramDirectoryOverride(empty.path());
        else
            t.db().Execute(breakage);
        MessageRecorder boxes; // any message fails the test
        MainWindow w;
        w.Load();
        w.show();
        w.mnucustomerreport->trigger();
        // Hidden windows count as well, so a failed read may not leave an unused window behind.
        QVERIFY(w.findChildren<ReportPreviewWindow*>().isEmpty());
        QVERIFY(boxes.shown().isEmpty());
        // Undoes the override with the empty directory; it runs after each breakage, though only
        // the first one sets that override.
        setProgramDirectoryOverride(t.directory());
    }

    void failedReadLeavesTheOpenWindowAsItWas()
    {
        TestDatabase t;
        t.insert("customer_table", {"customer_name"}, {"Zeta Traders"});
        MessageRecorder boxes;
        MainWindow w;
        w.Load();
        w.show();
        w.mnucustomerreport->trigger();
        ReportPreviewWindow* report = reportWindow(w, "DataReport1");
        QVERIFY(report);
        // The open window keeps the rows it has already read. Only the second reading meets the
        // missing table, and as it fails it may replace nothing.
        t.db().Execute("drop table customer_table");
        w.mnucustomerreport->trigger();
        QCOMPARE(reportWindow(w, "DataReport1"), report);
        QCOMPARE(firstColumn(report->data()), QStringList{"Zeta Traders"});
        QVERIFY(boxes.shown().isEmpty());
    }
};

INVENTORY_TEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"

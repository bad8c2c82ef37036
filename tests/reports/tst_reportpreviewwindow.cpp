/*
 * Drives the report preview window as a user would, through its actions, combo boxes, spin box,
 * keys and scroll bar, and checks the page status, zoom, saving and printing that follow. A fresh
 * TestDatabase is made for each test, rows are added, and the window is then built from the data
 * readReport returns. Page counting can go on after the window is shown, so tests wait for
 * isPaginationComplete() before relying on a final page count. Failures are expected to appear as
 * message boxes, which a MessageRecorder collects.
 */
#include "messagerecorder.h"
#include "reports/datareports.h"
#include "reports/reportpageview.h"
#include "reports/reportpreviewwindow.h"
#include "reporttesting.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>

namespace {

// QVERIFY2 returns from this helper only, so after a failure here the calling test runs on,
// already marked as failed. The enabled check matters because QAction::trigger() does nothing on a
// disabled action, which would otherwise pass unnoticed.
void trigger(QWidget* window, const char* action)
{
    auto* found = window->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(found, action);
    QVERIFY2(found->isEnabled(), action);
    found->trigger();
}

void choose(QWidget* window, const char* box, const QString& entry)
{
    auto* combo = control<QComboBox>(window, QLatin1String(box));
    const int index = combo->findText(entry);
    // findText() gives -1 for an entry the box does not have.
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setCurrentIndex(index);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex(), so it is
    // emitted by hand to act like a real choice.
    emit combo->activated(index);
}

} // namespace

class TestReportPreviewWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<ReportPreviewWindow> w;

    // Call this after the rows are added, because the data is read here once. A failed check
    // inside returns from open() alone, not from the test.
    void open(const ReportLayout& layout, const PageSetup& setup)
    {
        w = std::make_unique<ReportPreviewWindow>(readReport(*t, layout), setup);
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(900, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // Reads the label the user sees, not the window's own pageStatus().
    QString status() const { return control<QLabel>(w.get(), "pageStatus")->text(); }

private slots:
    void init() { t = std::make_unique<TestDatabase>(); }
    void cleanup()
    {
        // The window goes before the database its report was read from.
        w.reset();
        t.reset();
    }

    void captionAndFirstPage()
    {
        addReportRows(*t, DataReport2(), 3);
        open(DataReport2(), sheet(QPageSize::A4));
        QCOMPARE(w->windowTitle(), QStringLiteral("Product Report"));
        QCOMPARE(w->objectName(), QStringLiteral("DataReport2"));
        QVERIFY(w->isWindow());
        QVERIFY(!w->isModal());
        // Runs the event loop until the pages are counted; the status has no final total before
        // that.
        QTRY_VERIFY(w->isPaginationComplete());
        QCOMPARE(status(), QStringLiteral("Page 1 of 1"));
        QVERIFY(!w->findChild<QAction*>("nextPage")->isEnabled());
        QVERIFY(!w->findChild<QAction*>("previousPage")->isEnabled());
    }

    void pagingThrough()
    {
        addReportRows(*t, DataReport1(), 120); // 46 + 51 + 23 rows on Letter
        open(DataReport1(), sheet(QPageSize::Letter));
        QTRY_VERIFY(w->isPaginationComplete());
        QCOMPARE(status(), QStringLiteral("Page 1 of 3"));
        trigger(w.get(), "nextPage");
        QCOMPARE(status(), QStringLiteral("Page 2 of 3"));
        trigger(w.get(), "lastPage");
        QCOMPARE(status(), QStringLiteral("Page 3 of 3"));
        QVERIFY(!w->findChild<QAction*>("nextPage")->isEnabled());
        trigger(w.get(), "previousPage");
        QCOMPARE(w->currentPage(), 2);
        trigger(w.get(), "firstPage");
        QCOMPARE(status(), QStringLiteral("Page 1 of 3"));
        // The spin box counts pages from 1, like the status text.
        control<QSpinBox>(w.get(), "pageNumber")->setValue(3);
        QCOMPARE(status(), QStringLiteral("Page 3 of 3"));
        // The keys are sent to the page view itself, which must handle Home and End and pass the
        // new page on to the window.
        QTest::keyClick(w->view(), Qt::Key_Home);
        QCOMPARE(w->currentPage(), 1);
        QTest::keyClick(w->view(), Qt::Key_End);
        QCOMPARE(w->currentPage(), 3);
        // Scrolling by hand follows too.
        w->view()->verticalScrollBar()->setValue(0);
        QCOMPARE(status(), QStringLiteral("Page 1 of 3"));
    }

    void pageSetupLaysThePagesOutAgain()
    {
        addReportRows(*t, DataReport1(), 120);
        open(DataReport1(), sheet(QPageSize::Letter));
        w->goToPage(2);                              // rows 47 to 97
        choose(w.get(), "orientation", "Landscape"); // 31 rows, then 36 a page
        // 120 rows split as 31 + 36 + 36 + 17, so four pages. Page 2 now holds rows 32 to 67, and
        // row 47, which headed the old page 2, is still in view.
        QCOMPARE(status(), QStringLiteral("Page 2 of 4"));
        choose(w.get(), "paperSize", "A4");
        QCOMPARE(w->pageSetup(), sheet(QPageSize::A4, QPageLayout::Landscape));
        // On A4 across the split is 30 + 35 + 35 + 20, four pages again, with rows 31 to 65 on the
        // second.
        QTRY_VERIFY(w->isPaginationComplete());
        // 30 rows, then 35 a page: row 47 is on the second page still.
        QCOMPARE(status(), QStringLiteral("Page 2 of 4"));
        choose(w.get(), "orientation", "Portrait");
        QTRY_VERIFY(w->isPaginationComplete());
        QCOMPARE(w->pageCount(), 3);
    }

    void zoom()
    {
        addReportRows(*t, DataReport1(), 10);
        open(DataReport1(), sheet(QPageSize::A4));
        ReportPageView* view = w->view();
        QCOMPARE(view->fit(), ReportPageView::Fit::Width);
        choose(w.get(), "zoom", "100%");
        QCOMPARE(view->zoom(), 1.0);
        trigger(w.get(), "zoomIn");
        QCOMPARE(view->zoom(), 1.25);
        QCOMPARE(control<QComboBox>(w.get(), "zoom")->currentText(), QStringLiteral("125%"));
        // Zooming goes by steps: from 125% the first step returns to 100% and the second reaches
        // 75%.
        trigger(w.get(), "zoomOut");
        trigger(w.get(), "zoomOut");
        QCOMPARE(view->zoom(), 0.75);
        choose(w.get(), "zoom", "Whole Page");
        // Turns twips, 1440 to the inch, into screen pixels. An A4 sheet is about 16838 twips
        // high, so at zoom 0.5 and 96 dpi it takes about 561 pixels.
        const qreal pageHeight = w->pageSetup().paperTwips().height() * view->zoom() * view->logicalDpiY() / 1440;
        // The page must fit in the view without scrolling, yet fill more than four fifths of its
        // height, so a zoom that is merely small fails.
        QVERIFY(pageHeight <= view->viewport()->height());
        QVERIFY(pageHeight > view->viewport()->height() * 0.8);

        // Far in, pages are drawn straight into the view rather than kept as large pictures.
        QSignalSpy painted(view, &ReportPageView::pagePainted);
        choose(w.get(), "zoom", "400%");
        // grab() renders the viewport at once, so the spy has its signal without waiting for the
        // event loop.
        const QImage shown = view->viewport()->grab().toImage();
        QVERIFY(painted.size() >= 1);
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white)); // margin of page 1
    }

    void longReportShowsItsFirstPageBeforeCountingTheRest()
    {
        addReportRows(*t, DataReport2(), 5000);
        w = std::make_unique<ReportPreviewWindow>(readReport(*t, DataReport2()), sheet(QPageSize::A4));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Connected before the window is shown, so the very first painting is counted.
        QSignalSpy painted(w->view(), &ReportPageView::pagePainted);
        // Nothing has run the event loop since the window was built, so this sees the state before
        // the remaining pages are counted. The status has to say "at least" while the total can
        // still grow.
        QVERIFY(!w->isPaginationComplete());
        QVERIFY(w->pageCount() >= 1);
        QVERIFY(w->pageStatus().startsWith("Page 1 of at least "));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(painted.size() >= 1);
        // The signal carries a page index from 0, so 0 is page 1 and the 99 below is page 100.
        QCOMPARE(painted.first().first().toInt(), 0);
        QTRY_VERIFY(w->isPaginationComplete());
        QVERIFY(w->pageCount() > 100);
        // The total is written with the locale's digit grouping, so the expected text has to be
        // built the same way.
        QCOMPARE(w->pageStatus(), QStringLiteral("Page 1 of %1").arg(QLocale().toString(w->pageCount())));
        // Only the pages in view were drawn.
        QVERIFY(painted.size() <= 3);
        w->goToPage(100);
        QCOMPARE(w->currentPage(), 100);
        QTRY_VERIFY(painted.last().first().toInt() >= 99);
        // Three paintings at most before the jump leave room for about four more. Drawing the
        // pages passed over on the way to page 100 would go far beyond that.
        QVERIFY(painted.size() <= 7);
    }

    void newRowsRefreshTheWindow()
    {
        addReportRows(*t, DataReport1(), 120);
        open(DataReport1(), sheet(QPageSize::A4));
        choose(w.get(), "zoom", "150%");
        w->goToPage(2);
        addReportRows(*t, DataReport1(), 60, "Later");
        QCOMPARE(w->data().rowCount(), 120); // the rows as they were read
        // Replacing the data lays the pages out again, but the current page, zoom and paper chosen
        // before must survive, as the checks below show.
        w->setData(readReport(*t, DataReport1()));
        QCOMPARE(w->data().rowCount(), 180);
        QTRY_VERIFY(w->isPaginationComplete());
        QCOMPARE(w->pageCount(), 4);
        QCOMPARE(w->currentPage(), 2);
        QCOMPARE(w->view()->zoom(), 1.5);
        QCOMPARE(w->pageSetup(), sheet(QPageSize::A4));
    }

    void saveAsPdf()
    {
        addReportRows(*t, DataReport1(), 70);
        open(DataReport1(), sheet(QPageSize::A4));
        QTemporaryDir dir;
        QVERIFY(w->saveAsPdf(dir.filePath("customers.pdf")));
        QFile pdf(dir.filePath("customers.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file begins with these five bytes.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(w->isPaginationComplete()); // the export counted every page

        // Set up before the save that fails, so that its message box can be read back from
        // shown().
        MessageRecorder boxes;
        boxes.expect();
        QVERIFY(!w->saveAsPdf(dir.filePath("missing/customers.pdf")));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Save as PDF"));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
        QVERIFY(boxes.shown().first().text.contains("customers.pdf"));
    }

    // A saved PDF says in the program's main window, not in the preview's own status bar, how many pages went to
    // which file; a failed save says nothing there.
    void savedPdfSaysWhereItWent()
    {
        QMainWindow main;
        // QMainWindow creates its status bar on the first call, so this makes sure there is one
        // for the message to appear in.
        main.statusBar();
        main.show();
        // As the window's parent, main would delete it on leaving this function, while the
        // unique_ptr still pointed to it. The guard is declared after main, so it runs first, also
        // when a failed check returns early.
        const auto closeFirst = qScopeGuard([this] { w.reset(); }); // before the main window that holds it
        addReportRows(*t, DataReport2(), 70);
        w = std::make_unique<ReportPreviewWindow>(readReport(*t, DataReport2()), sheet(QPageSize::A4), &main);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QTemporaryDir dir;
        const QString path = dir.filePath("Product Report.pdf");
        QVERIFY(w->saveAsPdf(path));
        const int pages = w->pageCount();
        // The message expected below uses the plural, so the report must take more than one page.
        QVERIFY(pages > 1);
        QCOMPARE(main.statusBar()->currentMessage(),
                 QStringLiteral("Saved %1 pages to %2").arg(pages).arg(QDir::toNativeSeparators(path)));
        QVERIFY(!w->statusBar()->currentMessage().startsWith("Saved"));

        // Without this, the message of the first save would still stand and hide whether the
        // failed one wrote anything.
        main.statusBar()->clearMessage();
        MessageRecorder boxes;
        boxes.expect();
        QVERIFY(!w->saveAsPdf(dir.filePath("missing/x.pdf")));
        QVERIFY(main.statusBar()->currentMessage().isEmpty());
    }

    void printFailureIsShown()
    {
        addReportRows(*t, DataReport1(), 3);
        open(DataReport1(), sheet(QPageSize::A4));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        // The folder is not there, so printing cannot open its output file.
        printer.setOutputFileName(dir.filePath("missing/customers.pdf"));
        MessageRecorder boxes;
        boxes.expect();
        QVERIFY(!w->printOn(printer, 1, 1));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Print"));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
        QVERIFY(boxes.shown().first().text.startsWith("The report could not be printed."));
        // After a failed print the action has to be usable again, so that the user can retry.
        QVERIFY(w->findChild<QAction*>("print")->isEnabled());
    }
};

INVENTORY_TEST_MAIN(TestReportPreviewWindow)
#include "tst_reportpreviewwindow.moc"

/*
 * Checks the way from the choices in a print dialog to a job handed to the print system.
 * printJobFor turns PrintChoices and a page setup into a PrintJob with a list of options;
 * spoolAndSubmit writes the chosen pages to a temporary PDF, passes the job to a submitter and
 * removes the file. A JobRecorder takes the submitter's place, except in one test that calls
 * submitToCups with no server to reach. Each test gets its own spool folder through TMPDIR, so
 * files left behind can be listed.
 */
#include "reports/datareports.h"
#include "reports/reportpainter.h"
#include "reports/reportprintjob.h"
#include "reporttesting.h"
#include "testmain.h"

#include <QDir>
#include <QPrinter>

// Lets QtTest hold PrintChoices in a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PrintChoices)

namespace {

// Keeps the options in the job's order, so comparing the lists checks the order as well as the
// values. The pair copies and 3 becomes "copies=3".
QStringList optionTexts(const PrintJob& job)
{
    QStringList texts;
    for (const auto& [name, value] : job.options)
        texts << QString::fromUtf8(name + '=' + value);
    return texts;
}

// The defaults are one collated, one-sided copy in colour, so that a test names only the choices
// it is about.
PrintChoices office(int copies = 1, bool collate = true, QPrinter::DuplexMode duplex = QPrinter::DuplexNone,
                    QPrinter::ColorMode colour = QPrinter::Color, const QStringList& dialogOptions = {})
{
    PrintChoices choices;
    choices.printer = QStringLiteral("Office");
    choices.copies = copies;
    choices.collate = collate;
    choices.duplex = duplex;
    choices.colorMode = colour;
    choices.dialogOptions = dialogOptions;
    return choices;
}

// Stands in for the print system: keeps each job it is given, with a copy of its document taken while the
// document still exists.
struct JobRecorder
{
    explicit JobRecorder(const QString& folder) : copyDir(folder) {}

    QString copyDir;
    bool accept = true;
    QList<PrintJob> jobs;
    QStringList copies;
    bool fileExisted = false;

    // The returned function holds a pointer to this recorder, so the recorder must outlive every
    // use of it.
    PrintSubmitter submitter()
    {
        return [this](const PrintJob& job, QString* error) {
            jobs << job;
            // Asked during the call, because the spool file is gone by the time the test can look.
            fileExisted = QFile::exists(job.file);
            // The job has already been added, so the first copy is named "job 1.pdf".
            const QString copy = QDir(copyDir).filePath(QStringLiteral("job %1.pdf").arg(jobs.size()));
            QFile::copy(job.file, copy);
            copies << copy;
            // The error text is written only on refusal; an accepted job leaves it untouched.
            if (!accept)
                *error = QStringLiteral("The printer Office did not accept the job: printer on fire.");
            return accept;
        };
    }
};

} // namespace

class TestReportPrinting : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // Replaced before each test, so one test's leftovers cannot show up in another.
    std::unique_ptr<QTemporaryDir> m_spoolDir;
    QByteArray m_tmpdir;
    std::unique_ptr<TestDatabase> t;

    // The files left where spool files go.
    QStringList spoolLeft() const { return QDir(m_spoolDir->path()).entryList(QDir::Files | QDir::Hidden); }

    // Adds the rows to the current database and lays them out on Letter. With 120 rows that makes
    // three pages, so page indexes run from 0 to 2.
    ReportPaginator customers(int rows)
    {
        addReportRows(*t, DataReport1(), rows);
        return ReportPaginator(readReport(*t, DataReport1()), sheet(QPageSize::Letter));
    }

private slots:
    void initTestCase()
    {
        // Nothing here may reach a real print server: the client library is pointed at one that is not there.
        qputenv("CUPS_SERVER", QFile::encodeName(m_out.filePath("no-print-server.sock")));
        // Kept before init() changes the variable for the first time, so that cleanup() can put it
        // back.
        m_tmpdir = qgetenv("TMPDIR");
    }
    void init()
    {
        t = std::make_unique<TestDatabase>();
        m_spoolDir = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", QFile::encodeName(m_spoolDir->path()));
        // Proves that temporary files really go to the new folder. If they went elsewhere,
        // spoolLeft() would be empty whatever was left behind.
        QCOMPARE(QDir::tempPath(), m_spoolDir->path());
    }
    void cleanup()
    {
        // An empty value here also means the variable was not set, and then it is removed rather
        // than set to nothing.
        if (m_tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmpdir);
        // Done after TMPDIR is restored, so the variable never names a folder already deleted.
        m_spoolDir.reset();
        t.reset();
    }

    void jobCarriesTheChosenOptions_data()
    {
        QTest::addColumn<PrintChoices>("choices");
        QTest::addColumn<PageSetup>("setup");
        QTest::addColumn<QStringList>("options");
        // The order is part of the expectation: media, then copies and Collate when there is more
        // than one copy, then sides and colour. A single copy sends neither of those two.
        const QStringList plain{"media=A4", "sides=one-sided", "print-color-mode=color"};
        QTest::newRow("one copy, A4") << office() << sheet(QPageSize::A4) << plain;
        QTest::newRow("Letter across") << office() << sheet(QPageSize::Letter, QPageLayout::Landscape)
                                       << QStringList{"media=Letter", "sides=one-sided", "print-color-mode=color"};
        QTest::newRow("collated copies") << office(3) << sheet(QPageSize::A4)
                                         << QStringList{"media=A4", "copies=3", "Collate=True", "sides=one-sided",
                                                        "print-color-mode=color"};
        QTest::newRow("uncollated copies")
            << office(2, false) << sheet(QPageSize::A4)
            << QStringList{"media=A4", "copies=2", "Collate=False", "sides=one-sided", "print-color-mode=color"};
        QTest::newRow("long edge") << office(1, true, QPrinter::DuplexLongSide) << sheet(QPageSize::A4)
                                   << QStringList{"media=A4", "sides=two-sided-long-edge", "print-color-mode=color"};
        QTest::newRow("short edge") << office(1, true, QPrinter::DuplexShortSide) << sheet(QPageSize::A4)
                                    << QStringList{"media=A4", "sides=two-sided-short-edge", "print-color-mode=color"};
        // With automatic duplex the edge depends on the orientation: upright pages turn on the
        // long edge, landscape pages on the short one, as the next row shows.
        QTest::newRow("two-sided upright")
            << office(1, true, QPrinter::DuplexAuto) << sheet(QPageSize::A4)
            << QStringList{"media=A4", "sides=two-sided-long-edge", "print-color-mode=color"};
        QTest::newRow("two-sided across")
            << office(1, true, QPrinter::DuplexAuto) << sheet(QPageSize::A4, QPageLayout::Landscape)
            << QStringList{"media=A4", "sides=two-sided-short-edge", "print-color-mode=color"};
        // Grey is sent under the name "monochrome".
        QTest::newRow("grey") << office(1, true, QPrinter::DuplexNone, QPrinter::GrayScale) << sheet(QPageSize::A4)
                              << QStringList{"media=A4", "sides=one-sided", "print-color-mode=monochrome"};
        // The dialog's own page (page list, odd pages, two pages a sheet, the printer's settings) comes last.
        QTest::newRow("dialog's own options")
            << office(1, true, QPrinter::DuplexNone, QPrinter::Color,
                      {"page-ranges", "1-3,7", "page-set", "odd", "number-up", "2", "sides", "two-sided-long-edge"})
            << sheet(QPageSize::A4)
            << plain + QStringList{"page-ranges=1-3,7", "page-set=odd", "number-up=2", "sides=two-sided-long-edge"};
    }
    void jobCarriesTheChosenOptions()
    {
        QFETCH(PrintChoices, choices);
        QFETCH(PageSetup, setup);
        QFETCH(QStringList, options);
        const PrintJob job = printJobFor(choices, setup, QStringLiteral("Product Report"));
        QCOMPARE(job.printer, QByteArray("Office"));
        QCOMPARE(job.title, QByteArray("Product Report"));
        // The choices name no document; spoolAndSubmit supplies the file once it has been written.
        QVERIFY(job.file.isEmpty());
        QCOMPARE(optionTexts(job), options);
    }

    // The job now holds both "sides=one-sided" and "SIDES=two-sided-short-edge". Looking up
    // "sides" must ignore case and give the last one, so a choice made in the dialog wins over the
    // general setting.
    void laterOptionsPrevail()
    {
        const PrintJob job =
            printJobFor(office(1, true, QPrinter::DuplexNone, QPrinter::Color, {"SIDES", "two-sided-short-edge"}),
                        sheet(QPageSize::A4), QString());
        QCOMPARE(job.option("sides"), QByteArray("two-sided-short-edge"));
        QCOMPARE(job.option("media"), QByteArray("A4"));
        // Null marks an option that is not in the job at all, as copies is for a single copy.
        QVERIFY(job.option("copies").isNull());
    }

    void instanceNamesItsQueue()
    {
        PrintChoices choices = office();
        // CUPS writes a printer's instance after a slash; the job goes to the queue in front of
        // it, here "Office".
        choices.printer = QStringLiteral("Office/duplex");
        QCOMPARE(printJobFor(choices, sheet(QPageSize::A4), QString()).printer, QByteArray("Office"));
    }

    void choicesAreReadFromThePrinter()
    {
        // A printer to a file, as no real one is at hand; it keeps no two-sided setting.
        QPrinter printer(QPrinter::HighResolution);
        printer.setCopyCount(3);
        printer.setCollateCopies(false);
        printer.setColorMode(QPrinter::GrayScale);
        const PrintChoices choices = printChoicesOf(printer);
        QCOMPARE(choices.copies, 3);
        QCOMPARE(choices.collate, false);
        QCOMPARE(choices.colorMode, QPrinter::GrayScale);
        QCOMPARE(choices.printer, printer.printerName());
    }

    void completedPrintSubmitsOneJob()
    {
        ReportPaginator pages = customers(120); // 46 + 51 + 23 rows on Letter
        JobRecorder recorder(m_out.path());
        // Asks for two copies, yet the PDF read below must hold its two pages once. Repeating them
        // is left to the print system through the copies option.
        const PrintJob job = printJobFor(office(2), pages.pageSetup(), pages.data().layout().caption);
        QList<int> progress;
        QString error;
        // Page indexes 1 to 2, both included, are the second and third pages with rows 47 to 120.
        QCOMPARE(spoolAndSubmit(
                     job, pages, 1, 2,
                     [&](int done, int) {
                         progress << done;
                         return true;
                     },
                     recorder.submitter(), &error),
                 ReportOutput::Done);
        QVERIFY(error.isEmpty());
        QCOMPARE(progress, (QList<int>{0, 1, 2}));
        QCOMPARE(recorder.jobs.size(), 1);
        const PrintJob& sent = recorder.jobs.first();
        QCOMPARE(sent.printer, QByteArray("Office"));
        QCOMPARE(sent.title, QByteArray("Customer Information Report"));
        // Spooling adds the file but must leave the options as printJobFor made them.
        QCOMPARE(sent.options, job.options);
        QCOMPARE(sent.option("copies"), QByteArray("2"));
        QCOMPARE(sent.option("media"), QByteArray("Letter"));
        // The document was complete when handed over, and holds the pages asked for, no more.
        QVERIFY(recorder.fileExisted);
        const QString pdf = recorder.copies.first();
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("2"));
        QVERIFY(pdfInfo(pdf, "Page size").endsWith("(letter)"));
        const QString text = pdfText(pdf);
        QVERIFY(!text.contains("Customer Information Sheet"));
        QVERIFY(!text.contains(QRegularExpression("Row 46\\b")));
        // Row 47 is the first on the second page, so finding it while row 46 is absent shows that
        // the range starts exactly there.
        QVERIFY(text.contains(QRegularExpression("Row 47\\b")));
        QVERIFY(text.contains(QRegularExpression("Row 120\\b")));
        // The spool file is gone once the print system has the job.
        QVERIFY(!QFile::exists(sent.file));
        QCOMPARE(spoolLeft(), QStringList());
    }

    // The number is the count of finished pages at which the callback says stop. At 3 all the
    // pages are already written, and the job must still not be sent.
    void cancelSubmitsNothing_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("before the first page") << 0;
        QTest::newRow("after two pages") << 2;
        QTest::newRow("after the last page") << 3;
    }
    void cancelSubmitsNothing()
    {
        QFETCH(int, cancelAt);
        ReportPaginator pages = customers(120);
        JobRecorder recorder(m_out.path());
        QString error;
        int asked = 0;
        QCOMPARE(spoolAndSubmit(
                     printJobFor(office(), pages.pageSetup(), QString()), pages, 0, 2,
                     [&](int done, int) {
                         ++asked;
                         return done < cancelAt;
                     },
                     recorder.submitter(), &error),
                 ReportOutput::Cancelled);
        // The callback is asked at 0 and after each page: with cancelAt = 2 it sees 0, 1 and 2,
        // three calls.
        QCOMPARE(asked, cancelAt + 1);
        QCOMPARE(recorder.jobs.size(), 0);
        QCOMPARE(spoolLeft(), QStringList());
    }

    void refusedJobIsReported()
    {
        ReportPaginator pages = customers(3);
        JobRecorder recorder(m_out.path());
        recorder.accept = false;
        QString error;
        QCOMPARE(spoolAndSubmit(printJobFor(office(), pages.pageSetup(), QString()), pages, 0, 0, {},
                                recorder.submitter(), &error),
                 ReportOutput::Failed);
        // The refused job was offered once and not tried again.
        QCOMPARE(recorder.jobs.size(), 1);
        // The submitter's own words reach the caller unchanged.
        QCOMPARE(error, QStringLiteral("The printer Office did not accept the job: printer on fire."));
        // The spool file has to go after a refusal too, not only after success.
        QCOMPARE(spoolLeft(), QStringList());
    }

    void printSystemOutOfReachIsReported()
    {
        // The real client library, with no print server where it looks.
        QFile document(m_out.filePath("document.pdf"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("%PDF-1.4\n");
        document.close();
        PrintJob job = printJobFor(office(), sheet(QPageSize::A4), QStringLiteral("Customer Information Report"));
        // Set by hand because submitToCups is called directly here, without the spooling step that
        // normally fills it in.
        job.file = document.fileName();
        QString error;
        QVERIFY(!submitToCups(job, &error));
        const QString start =
            QStringLiteral("The print server %1 could not be reached: ").arg(m_out.filePath("no-print-server.sock"));
        // The size check asks for text after the fixed beginning, so the message has to give a
        // reason and not end at the colon.
        QVERIFY2(error.startsWith(start) && error.size() > start.size() + 1, qPrintable(error));
        QVERIFY(document.exists()); // the caller's to remove
    }

    void printToFileNeverReachesThePrintSystem_data()
    {
        QTest::addColumn<int>("cancelAt"); // -1: not cancelled
        QTest::newRow("complete") << -1;
        QTest::newRow("cancelled") << 1;
    }
    void printToFileNeverReachesThePrintSystem()
    {
        QFETCH(int, cancelAt);
        // Three pages, so stopping after one leaves a document partly written when the cancel
        // comes.
        ReportPaginator pages = customers(120);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        const QString path = dir.filePath("printed.pdf");
        printer.setOutputFileName(path);
        JobRecorder recorder(m_out.path());
        QString error;
        // A submitter is passed although the printer writes to a file; the empty job list below
        // shows that it was not called.
        const ReportOutput result = printReport(
            printer, pages, 0, 2, [&](int done, int) { return cancelAt < 0 || done < cancelAt; }, &error,
            recorder.submitter());
        QCOMPARE(recorder.jobs.size(), 0);
        if (cancelAt < 0) {
            QCOMPARE(result, ReportOutput::Done);
            QCOMPARE(pdfInfo(path, "Pages"), QStringLiteral("3"));
        } else {
            QCOMPARE(result, ReportOutput::Cancelled);
            // Nothing under the chosen name, and no half-written file beside it.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // Printing to a file leaves nothing in the spool folder either, whether it finished or was
        // cancelled.
        QCOMPARE(spoolLeft(), QStringList());
    }

    void printerWithNothingChosenSaysSo()
    {
        ReportPaginator pages = customers(3);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // With no output file named, printReport has nowhere to write. It must fail with an
        // explanation, and without handing a job to the submitter.
        printer.setOutputFileName(QString());
        JobRecorder recorder(m_out.path());
        QString error;
        QCOMPARE(printReport(printer, pages, 0, 0, {}, &error, recorder.submitter()), ReportOutput::Failed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(recorder.jobs.size(), 0);
    }
};

INVENTORY_TEST_MAIN(TestReportPrinting)
#include "tst_reportprinting.moc"

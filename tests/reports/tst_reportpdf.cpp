/*
 * Exports and prints reports to PDF, then reads the files back as document properties and plain
 * text, so the checks are on what a reader of the file would get. Data goes from a TestDatabase
 * through readReport into a ReportPaginator laid out for one sheet size, and from there to
 * exportPdf or printReport. Rows are inserted before readReport, since the paginator works on the
 * data it was handed. Cancelled and failing exports are judged by what they leave on disk.
 */
#include "reports/datareports.h"
#include "reports/reportpainter.h"
#include "reporttesting.h"
#include "testmain.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>

namespace {

// The words of a line, as pdftotext lays them out, with runs of blanks between columns.
QStringList columnsOf(const QString& line)
{
    // Two blanks or more part the columns, so a single blank inside "Contact Person" does not
    // split it. Trimming first keeps the left margin from yielding an empty first column.
    return line.trimmed().split(QRegularExpression("\\s{2,}"));
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;

private slots:
    void exportedPdfReadsBack_data()
    {
        QTest::addColumn<PageSetup>("setup");
        QTest::addColumn<QString>("paper");
        QTest::newRow("A4") << sheet(QPageSize::A4) << "(A4)";
        QTest::newRow("Letter") << sheet(QPageSize::Letter) << "(letter)";
    }
    void exportedPdfReadsBack()
    {
        QFETCH(PageSetup, setup);
        QFETCH(QString, paper);
        TestDatabase t;
        t.db().transaction([&] {
            // The name is padded to two digits and the address is not: i = 7 gives "Customer 07"
            // and "7 Road".
            for (int i = 1; i <= 60; ++i)
                t.insert("customer_table", {"customer_name", "address", "contact_person", "contact_number"},
                         {QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("%1 Road").arg(i), "Ann Lee", QStringLiteral("555-%1").arg(i)});
            // The 61st row holds markup and SQL, which must come out as plain text. Its name does
            // not start with "Customer ", so the count of 60 below leaves it out.
            t.insert("customer_table", {"customer_name", "address"}, {"<b>x</b> &Co", "'; DROP TABLE x;--"});
        });
        ReportPaginator pages(readReport(t, DataReport1()), setup);
        const QString path = m_out.filePath(QStringLiteral("customers %1.pdf").arg(QTest::currentDataTag()));
        QString error;
        QCOMPARE(exportPdf(path, pages, {}, &error), ReportOutput::Done);
        QVERIFY(error.isEmpty());

        QCOMPARE(pdfInfo(path, "Pages"), QStringLiteral("2"));
        QVERIFY2(pdfInfo(path, "Page size").endsWith(paper), qPrintable(pdfInfo(path, "Page size")));
        QCOMPARE(pdfInfo(path, "Title"), QStringLiteral("Customer Information Report"));

        const QString text = pdfText(path);
        // pdftotext ends each page with a form feed; skipping empty parts drops the piece after
        // the last one.
        const QStringList sheets = text.split('\f', Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), 2);
        // The sheet title belongs to the first page only, unlike the column headings, which are
        // looked for on both.
        QCOMPARE(text.count("Customer Information Sheet"), 1);
        QVERIFY(sheets[0].contains("Customer Information Sheet"));
        // The headings head each page, in their columns' order.
        for (const QString& page : sheets) {
            const QStringList lines = page.split('\n', Qt::SkipEmptyParts);
            const auto heading =
                std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("Customer Name"); });
            // Stops the test before the iterator is dereferenced when no heading line was found.
            QVERIFY(heading != lines.end());
            QCOMPARE(columnsOf(*heading),
                     (QStringList{"Customer Name", "Address", "Contact Person", "Contact Number"}));
        }
        // Every row once, in the table's order, its values in their columns.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QStringList rows;
        // The heading line and the sheet title also start with "Customer ", so both are ruled out
        // by their other words.
        for (const QString& line : lines)
            if (line.trimmed().startsWith("Customer ") && !line.contains("Customer Name") &&
                !line.contains("Information"))
                rows << line;
        // Has to pass before the loop, which indexes rows up to 59.
        QCOMPARE(rows.size(), 60);
        for (int i = 1; i <= 60; ++i)
            QCOMPARE(columnsOf(rows[i - 1]),
                     (QStringList{QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1 Road").arg(i), "Ann Lee", QStringLiteral("555-%1").arg(i)}));
        QVERIFY(text.contains("<b>x</b> &Co"));
        QVERIFY(text.contains("'; DROP TABLE x;--"));
    }

    void cancelledExportLeavesNoPartialFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file already there") << true;
    }
    void cancelledExportLeavesNoPartialFile()
    {
        QFETCH(bool, existing);
        TestDatabase t;
        addReportRows(t, DataReport2(), 200);
        ReportPaginator pages(readReport(t, DataReport2()), sheet(QPageSize::A4));
        // A folder of its own, so that the listing below shows nothing but what this export left.
        QTemporaryDir dir;
        const QString path = dir.filePath("products.pdf");
        if (existing) {
            QFile old(path);
            // The file is closed when the block ends, so its bytes are on disk before the export
            // starts.
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the earlier export");
        }
        int asked = 0;
        QString error;
        // Called with done = 0, 1 and 2; the third call returns false, which is why asked ends at
        // 3.
        const auto cancelAfterTwoPages = [&](int done, int) {
            ++asked;
            return done < 2;
        };
        QCOMPARE(exportPdf(path, pages, cancelAfterTwoPages, &error), ReportOutput::Cancelled);
        QCOMPARE(asked, 3);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{"products.pdf"} : QStringList{});
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the earlier export"));
        }
    }

    void exportThatCannotWriteSaysWhy()
    {
        TestDatabase t;
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::A4));
        QString error;
        // The folder does not exist, so the file cannot be created there.
        const QString path = m_out.filePath("no such folder/customers.pdf");
        QCOMPARE(exportPdf(path, pages, {}, &error), ReportOutput::Failed);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void printsTheChosenPages()
    {
        TestDatabase t;
        addReportRows(t, DataReport1(), 120); // three pages on Letter
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::Letter));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = m_out.filePath("printed.pdf");
        printer.setOutputFileName(path);
        QString error;
        QList<int> progress;
        // The page range counts from 0 and includes both ends: 1 to 2 prints the second and third
        // pages, rows 47 to 120.
        QCOMPARE(printReport(
                     printer, pages, 1, 2,
                     [&](int done, int) {
                         progress << done;
                         return true;
                     },
                     &error),
                 ReportOutput::Done);
        // The callback gets the number of pages finished, not a page index: once before the first
        // page, then after each one.
        QCOMPARE(progress, (QList<int>{0, 1, 2}));
        QCOMPARE(pdfInfo(path, "Pages"), QStringLiteral("2"));
        QVERIFY(pdfInfo(path, "Page size").endsWith("(letter)"));
        const QString text = pdfText(path);
        QVERIFY(!text.contains("Customer Information Sheet"));
        // Page one ends with row 46, so 46 absent and 47 present pin the exact start of the range.
        // The word boundary stops the pattern from matching the start of a longer number.
        QVERIFY(!text.contains(QRegularExpression("Row 46\\b")));
        QVERIFY(text.contains(QRegularExpression("Row 47\\b")));
        QVERIFY(text.contains(QRegularExpression("Row 120\\b")));
    }
};

INVENTORY_TEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"

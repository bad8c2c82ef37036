/*
 * Fills a test database with report rows, binds what is read from it to a layout, describes a
 * sheet of paper and asks poppler's command line tools what a PDF holds. The usual path is
 * addReportRows, then readReport, whose result goes with a sheet to a ReportPaginator. The two PDF
 * helpers share one way of running a tool, in which a failure gives a warning and an empty string.
 */
#pragma once

#include "reports/reportpaginator.h"
#include "testdatabase.h"

#include <memory>
#include <QProcess>
#include <QRegularExpression>

// Reads a report's rows as its command does and binds them to the layout.
inline std::shared_ptr<const ReportData> readReport(TestDatabase& t, const ReportLayout& layout)
{
    return std::make_shared<const ReportData>(layout, t.db());
}

inline PageSetup sheet(QPageSize::PageSizeId size, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    PageSetup setup;
    setup.pageSize = QPageSize(size);
    setup.orientation = orientation;
    return setup;
}

// Adds n rows that the report prints, named "<prefix> 1" ... in the column the report prints first.
inline void addReportRows(TestDatabase& t, const ReportLayout& layout, int n, const QString& prefix = "Row")
{
    // The layout's SQL picks the table: a statement that does not mention customer_table is taken
    // to be the product report's.
    const bool customers = layout.statement.contains("customer_table");
    t.db().transaction([&] {
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(prefix).arg(i);
            if (customers)
                t.insert("customer_table", {"customer_name", "address", "contact_person", "contact_number"},
                         {name, "1 Road", "Ann", "555-1"});
            else
                t.insert("product_table", {"code", "article", "qty", "status"}, {name, "Bolt", "5", "on going"});
        }
    });
}

// Runs one of poppler's tools and gives what it printed.
inline QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot be started ends here too, since waitForFinished then returns false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed (scripts/setup installs poppler-utils): %s", qPrintable(tool),
                 qPrintable(process.errorString() + QString::fromUtf8(process.readAllStandardError())));
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfInfo(const QString& path, const QString& field)
{
    // The field goes into the pattern unescaped. For "Pages", a line "Pages:   2" gives "2";
    // without such a line the capture is empty.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(poppler("pdfinfo", {path})).captured(1).trimmed();
}

inline QString pdfText(const QString& path)
{
    // "-layout" keeps columns side by side as on the page, and "-" sends the text to standard
    // output, where poppler() reads it.
    return poppler("pdftotext", {"-layout", path, "-"});
}

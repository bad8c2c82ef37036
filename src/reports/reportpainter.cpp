/*
 * Turns laid-out report pages into PDF, either for a file or for the print system. Control runs
 * downwards: exportPdf and printReport finish the pagination, writePdfFile or spoolAndSubmit opens
 * the target, writePdf sets up a PDF writer on it, and paintPages draws the sheets through
 * paintPage. The outcome travels back as a ReportOutput, with the text of a failure in error,
 * which a cancel leaves untouched. Page numbers count from 0, except in messages, and last is
 * included.
 */
#include "reports/reportpainter.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

void paintPage(QPainter& painter, const PageContent& page)
{
    // One painter serves every page of a job, so the pen and fonts set here must not carry over to
    // the next page.
    painter.save();
    painter.setPen(Qt::black);
    // Line i has its baseline at top + ascent + i * lineSpacing: with top 1000, ascent 200 and
    // spacing 280, the lines sit at 1200, 1480 and 1760.
    for (const PlacedText& text : page.texts) {
        painter.setFont(text.font);
        // Plain text drawn at its baseline: no markup, no mnemonics, the characters as stored.
        for (int i = 0; i < text.lines.size(); ++i)
            painter.drawText(QPointF(text.box.left(), text.box.top() + text.ascent + i * text.lineSpacing),
                             text.lines[i]);
    }
    painter.restore();
}

ReportOutput paintPages(QPainter& painter, QPagedPaintDevice& device, ReportPaginator& pages, int first, int last,
                        const ReportProgress& progress, QString* error)
{
    // Both ends count: pages 2 to 4 make a total of 3, and progress is reported as 0, 1 and 2
    // before the pages, then 3.
    const int total = last - first + 1;
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page - first, total))
            return ReportOutput::Cancelled;
        // A page the paginator cannot supply ends the loop without a failure; the result can still
        // be Done.
        if (!pages.ensurePage(page))
            break;
        // An active painter already has its first sheet, so asking for one before the first page
        // would put a blank sheet in front.
        if (page > first && !device.newPage())
            return ReportOutput::Failed;
        // Each page's rows are read as it is drawn: the job holds one page's texts at a time.
        PageContent content;
        try {
            content = pages.pageContent(page);
        } catch (const std::exception& e) {
            // The message counts pages from 1, as the reader does.
            if (error)
                *error = QStringLiteral("The rows of page %1 could not be read: %2").arg(page + 1).arg(e.what());
            return ReportOutput::Failed;
        }
        // Without the reset, each page's scale would multiply the one before. The scale turns
        // twips into device dots: at 1200 dots and 1440 twips per inch, the factor is 0.833.
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / qreal(Twips::perInch), device.logicalDpiY() / qreal(Twips::perInch));
        paintPage(painter, content);
    }
    if (progress && !progress(total, total))
        return ReportOutput::Cancelled;
    return ReportOutput::Done;
}

ReportOutput writePdf(QIODevice& device, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                      QString* error)
{
    // Stays Failed when the painter cannot begin on the writer.
    ReportOutput result = ReportOutput::Failed;
    {
        // The inner block ends the painter and the writer before the device is checked, so the
        // whole PDF has been handed over by then.
        QPdfWriter writer(&device);
        writer.setPageLayout(pages.pageSetup().pageLayout());
        writer.setTitle(pages.data().layout().caption);
        writer.setCreator(QStringLiteral("Inventory"));
        QPainter painter;
        if (painter.begin(&writer)) {
            result = paintPages(painter, writer, pages, first, last, progress, error);
            painter.end();
        }
    }
    // A full disk shows only on the device: the writer does not say.
    if (result == ReportOutput::Done) {
        // Devices that are not files, such as a memory buffer, skip this check.
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (file && (!file->flush() || file->error() != QFileDevice::NoError))
            result = ReportOutput::Failed;
    }
    return result;
}

ReportOutput writePdfFile(const QString& path, ReportPaginator& pages, int first, int last,
                          const ReportProgress& progress, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return ReportOutput::Failed;
    }
    // Kept apart from error so that a page that could not be read is reported in preference to a
    // device error.
    QString unread;
    const ReportOutput result = writePdf(file, pages, first, last, progress, &unread);
    if (result != ReportOutput::Done) {
        if (result == ReportOutput::Failed && !unread.isEmpty())
            *error = unread;
        else if (result == ReportOutput::Failed)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("The PDF could not be written.");
        file.cancelWriting();
        return result;
    }
    // The rename happens here and can fail even though every page was written.
    if (!file.commit()) {
        *error = file.errorString();
        return ReportOutput::Failed;
    }
    return ReportOutput::Done;
}

ReportOutput exportPdf(const QString& path, ReportPaginator& pages, const ReportProgress& progress, QString* error)
{
    // pageCount covers only the pages found so far, so the last page is known only after this.
    pages.paginateAll();
    return writePdfFile(path, pages, 0, pages.pageCount() - 1, progress, error);
}

ReportOutput spoolAndSubmit(const PrintJob& job, ReportPaginator& pages, int first, int last,
                            const ReportProgress& progress, const PrintSubmitter& submit, QString* error)
{
    // Removed when this returns, whatever happened; the print system has its own copy by then.
    QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/inventory-print-XXXXXX.pdf"));
    if (!spool.open()) {
        *error = QStringLiteral("The pages could not be prepared for printing in %1: %2")
                     .arg(QDir::toNativeSeparators(QDir::tempPath()), spool.errorString());
        return ReportOutput::Failed;
    }
    QString unread;
    const ReportOutput drawn = writePdf(spool, pages, first, last, progress, &unread);
    if (drawn == ReportOutput::Failed && !unread.isEmpty())
        *error = unread;
    else if (drawn == ReportOutput::Failed)
        *error = QStringLiteral("The pages could not be prepared for printing in %1: %2")
                     .arg(QDir::toNativeSeparators(QDir::tempPath()),
                          spool.error() != QFileDevice::NoError ? spool.errorString()
                                                                : QStringLiteral("the PDF could not be written"));
    if (drawn != ReportOutput::Done)
        return drawn;
    // The file must be closed before it is handed over, so that nothing remains in its buffer; it
    // keeps its name and stays on disk until spool is destroyed.
    spool.close();
    PrintJob complete = job;
    complete.file = spool.fileName();
    return submit(complete, error) ? ReportOutput::Done : ReportOutput::Failed;
}

ReportOutput printReport(QPrinter& printer, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                         QString* error, const PrintSubmitter& submit)
{
    pages.paginateAll();
    // Printing to a file arrives as the PDF format and needs no spool file or print job.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty()) {
            *error = QStringLiteral("No printer and no file to print to was chosen.");
            return ReportOutput::Failed;
        }
        return writePdfFile(printer.outputFileName(), pages, first, last, progress, error);
    }
    const PrintChoices choices = printChoicesOf(printer);
    if (choices.printer.isEmpty()) {
        *error = QStringLiteral("No printer was chosen.");
        return ReportOutput::Failed;
    }
    return spoolAndSubmit(printJobFor(choices, pages.pageSetup(), pages.data().layout().caption), pages, first, last,
                          progress, submit, error);
}

#include "reports/reportpainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

void paintPage(QPainter& painter, const PageContent& page)
{
    painter.save();
    painter.setPen(Qt::black);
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
                        const ReportProgress& progress)
{
    const int total = last - first + 1;
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page - first, total))
            return ReportOutput::Cancelled;
        if (!pages.ensurePage(page))
            break;
        if (page > first && !device.newPage())
            return ReportOutput::Failed;
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / qreal(Twips::perInch), device.logicalDpiY() / qreal(Twips::perInch));
        paintPage(painter, pages.pageContent(page));
    }
    if (progress)
        progress(total, total);
    return ReportOutput::Done;
}

ReportOutput exportPdf(const QString& path, ReportPaginator& pages, const ReportProgress& progress, QString* error)
{
    pages.paginateAll();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return ReportOutput::Failed;
    }
    ReportOutput result = ReportOutput::Failed;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(pages.pageSetup().pageLayout());
        writer.setTitle(pages.data().layout().caption);
        writer.setCreator(QStringLiteral("Inventory"));
        QPainter painter;
        if (painter.begin(&writer)) {
            result = paintPages(painter, writer, pages, 0, pages.pageCount() - 1, progress);
            painter.end();
        }
    }
    if (result != ReportOutput::Done) {
        if (result == ReportOutput::Failed)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("The PDF could not be written.");
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return ReportOutput::Failed;
    }
    return ReportOutput::Done;
}

ReportOutput printReport(QPrinter& printer, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                         QString* error)
{
    pages.paginateAll();
    printer.setFullPage(true);
    printer.setPageOrientation(pages.pageSetup().orientation);
    printer.setPageSize(pages.pageSetup().pageSize);
    printer.setDocName(pages.data().layout().caption);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("The printer could not be started.");
        return ReportOutput::Failed;
    }
    const ReportOutput result = paintPages(painter, printer, pages, first, last, progress);
    if (result == ReportOutput::Cancelled)
        printer.abort();
    painter.end();
    if (result == ReportOutput::Failed)
        *error = QStringLiteral("The printer stopped before the last page.");
    return result;
}

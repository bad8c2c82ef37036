#pragma once

#include "reports/reportpaginator.h"

#include <functional>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Draws one page. The painter's units must be twips from the sheet's top-left corner.
void paintPage(QPainter& painter, const PageContent& page);

// Pages done of all; returns false to stop the job.
using ReportProgress = std::function<bool(int done, int total)>;

enum class ReportOutput
{
    Done,
    Cancelled,
    Failed
};

// Draws the pages first..last (from 0) on a paged device (printer, PDF writer) whose painter is active and whose
// sheet is the paginator's, without margins: one sheet per page.
ReportOutput paintPages(QPainter& painter, QPagedPaintDevice& device, ReportPaginator& pages, int first, int last,
                        const ReportProgress& progress);

// Writes the whole report to a PDF file. The file is written beside its name and renamed when complete, so a
// cancelled or failed export leaves whatever was there before. On failure, error says why.
ReportOutput exportPdf(const QString& path, ReportPaginator& pages, const ReportProgress& progress, QString* error);

// Prints the pages first..last on the paginator's sheet. A cancelled print stops drawing and asks the printer to
// abort the job; Qt's CUPS printing cannot abort, and there the pages already drawn are still printed.
ReportOutput printReport(QPrinter& printer, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                         QString* error);

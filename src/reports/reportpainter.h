#pragma once

#include "reports/reportpaginator.h"
#include "reports/reportprintjob.h"

#include <functional>
#include <QString>

class QIODevice;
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
// sheet is the paginator's, without margins: one sheet per page. A stop asked for at the last progress report,
// after the last page, still counts. Failed, with error saying why, when a page's rows cannot be read.
ReportOutput paintPages(QPainter& painter, QPagedPaintDevice& device, ReportPaginator& pages, int first, int last,
                        const ReportProgress& progress, QString* error = nullptr);

// Writes the pages first..last as a PDF to an open device. Failed when the device did not take it all, or when a
// page's rows cannot be read (error says so then).
ReportOutput writePdf(QIODevice& device, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                      QString* error = nullptr);

// Writes the pages first..last to a PDF file. The file is written beside its name and renamed when complete, so a
// cancelled or failed export leaves whatever was there before. On failure, error says why.
ReportOutput writePdfFile(const QString& path, ReportPaginator& pages, int first, int last,
                          const ReportProgress& progress, QString* error);

// The whole report as a PDF file, as writePdfFile.
ReportOutput exportPdf(const QString& path, ReportPaginator& pages, const ReportProgress& progress, QString* error);

// Draws the pages first..last into a spool file of its own and, only once every page is drawn, hands it to the
// print system as the job given. A cancel or a failure hands nothing over; the spool file is gone either way.
ReportOutput spoolAndSubmit(const PrintJob& job, ReportPaginator& pages, int first, int last,
                            const ReportProgress& progress, const PrintSubmitter& submit, QString* error);

// Prints the pages first..last (from 0) as the print dialog set the printer up, on the paginator's sheet: to a
// real printer through spoolAndSubmit, so that a cancelled print prints nothing (Qt's own printing hands the
// pages drawn so far to the print system even when cancelled); to a file as writePdfFile.
ReportOutput printReport(QPrinter& printer, ReportPaginator& pages, int first, int last, const ReportProgress& progress,
                         QString* error, const PrintSubmitter& submit = submitToCups);

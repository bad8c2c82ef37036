#pragma once

#include "reports/reportpaginator.h"
#include "reports/reportpainter.h"

#include <memory>
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QTimer;
class ReportPageView;

// The preview of one report in a window of its own, not modal, with the report's caption: the pages as they will
// be printed, to page through, zoom, print and save as PDF, on A4 or Letter, upright or across.
class ReportPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    ReportPreviewWindow(std::shared_ptr<const ReportData> data, const PageSetup& setup, QWidget* parent = nullptr);
    ~ReportPreviewWindow() override;

    // The same report with the rows read again; the sheet, the zoom and the page in view stay where they can.
    void setData(std::shared_ptr<const ReportData> data);
    const ReportData& data() const;

    const PageSetup& pageSetup() const;
    void setPageSetup(const PageSetup& setup);

    // Pages from 1. The count is final once pagination is complete; it completes while the program is idle.
    int currentPage() const;
    int pageCount() const;
    bool isPaginationComplete() const;
    void goToPage(int page);
    // "Page N of M".
    QString pageStatus() const;

    ReportPageView* view() const { return m_view; }

    // Saves the whole report to a PDF file with a progress dialog that can cancel it; a failure is reported in a
    // message box. True when the file was written.
    bool saveAsPdf(const QString& path);
    // Prints pages first..last (from 1) on an already set up printer, with a progress dialog.
    bool printOn(QPrinter& printer, int first, int last);

public slots:
    // The system's print dialog, then the chosen pages.
    void print();
    // A file dialog for the PDF's name, then the export.
    void chooseAndSaveAsPdf();

signals:
    // The page in view or the page count changed.
    void pageStatusChanged(const QString& status);

private:
    void buildToolBar();
    void paginateWhileIdle();
    void updatePageStatus();
    void zoomBy(int steps);
    void showZoom(qreal factor);
    void chooseZoom(int index);
    void choosePageSetup();
    ReportOutput runWithProgress(const QString& label, const std::function<ReportOutput(const ReportProgress&)>& job);

    std::shared_ptr<ReportPaginator> m_paginator;
    ReportPageView* m_view;
    QTimer* m_pagination;
    QLabel* m_pageStatus;
    QSpinBox* m_pageNumber;
    QComboBox* m_zoom;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QAction* m_print;
    QAction* m_savePdf;
    QAction* m_firstPage;
    QAction* m_previousPage;
    QAction* m_nextPage;
    QAction* m_lastPage;
    bool m_busy = false;
};

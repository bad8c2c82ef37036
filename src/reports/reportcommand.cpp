#include "reports/reportcommand.h"

#include "data/databaseconnection.h"
#include "platform/ignoreerrors.h"
#include "reports/reportpageview.h"
#include "reports/reportpreviewwindow.h"

#include <QLocale>
#include <QPrinterInfo>

PageSetup defaultPageSetup()
{
    PageSetup setup;
    const QPageSize printerPaper = QPrinterInfo::defaultPrinter().defaultPageSize();
    if (printerPaper.isValid())
        setup.pageSize = printerPaper;
    else
        setup.pageSize =
            QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
    return setup;
}

ReportPreviewWindow* runReport(DatabaseConnection& db, const ReportLayout& layout, QWidget* owner)
{
    const WaitCursor wait;
    ignoreErrors([&] { db.CloseResult(); });
    std::shared_ptr<const ReportData> data;
    // The report reads its keys and, as its pages need them, its rows by key in short reads of its own: a
    // million rows' texts are never in memory at once, and the first page shows after the first chunk.
    ignoreErrors([&] { data = std::make_shared<const ReportData>(layout, db); });
    if (!data)
        return nullptr;

    ReportPreviewWindow* window = nullptr;
    // A closed preview is hidden until it is deleted; it is not the report's window any more.
    for (ReportPreviewWindow* open : owner->findChildren<ReportPreviewWindow*>(layout.name, Qt::FindDirectChildrenOnly))
        if (!open->isHidden())
            window = open;
    ignoreErrors([&] {
        if (window)
            window->setData(data);
        else
            window = new ReportPreviewWindow(data, defaultPageSetup(), owner);
    });
    if (!window)
        return nullptr;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

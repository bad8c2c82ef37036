/*
 * Shows a report page by page and lets the user turn pages, zoom, change the paper, print and save
 * as PDF. The paginator is the shared state: the view shows its pages, the toolbar reflects it,
 * and a zero-interval timer extends it until all pages are known. New data or another sheet means
 * a new paginator, handed to the view, and the timer starts again. Printing and saving hold their
 * own reference to a paginator and go through runWithProgress, which admits one job at a time.
 * Pages count from 1 here, but from 0 in the view and the paginator.
 */
#include "reports/reportpreviewwindow.h"

#include "platform/messagebox.h"
#include "platform/statusnotice.h"
#include "reports/reportpageview.h"

#include <algorithm>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Must stay in ascending order: zoomBy takes the first larger entry going forwards and the first
// smaller one going backwards.
const qreal ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// These are positions in the zoom box and must match the order in which buildToolBar fills it: the
// two fits first, then the factors, so entry 2 is 25%.
constexpr int FitWidthEntry = 0;
constexpr int FitPageEntry = 1;
constexpr int FirstFactorEntry = 2;

// The folder the last PDF went to, for the next one in this run.
QString& lastPdfFolder()
{
    // Worked out once, at the first call. The function returns a reference, so chooseAndSaveAsPdf
    // can store the next folder simply by assigning to the result.
    static QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).exists()
                                ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                : QDir::homePath();
    return folder;
}

QAction* toolAction(QToolBar* bar, const char* name, const QString& text, const QIcon& icon, const QKeySequence& keys)
{
    auto* action = bar->addAction(icon, text);
    action->setObjectName(QLatin1String(name));
    // An empty key sequence leaves the action without a shortcut and with its default tooltip.
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // The tooltip is the text without its mnemonic and ellipsis, plus the keys: "&Print…" with
        // Ctrl+P becomes "Print (Ctrl+P)". The removal works on a copy, so the action keeps its
        // text.
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')).remove(QChar(0x2026)),
                                                         keys.toString(QKeySequence::NativeText)));
    }
    return action;
}

QString pageSizeName(const QPageSize& size)
{
    if (size.id() == QPageSize::A4)
        return QStringLiteral("A4");
    if (size.id() == QPageSize::Letter)
        return QStringLiteral("Letter");
    return size.name();
}

} // namespace

ReportPreviewWindow::ReportPreviewWindow(std::shared_ptr<const ReportData> data, const PageSetup& setup,
                                         QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_view(new ReportPageView(this)), m_pagination(new QTimer(this))
{
    // Closing the window deletes it, so whoever opened it must not keep a plain pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(data->layout().name);
    setWindowTitle(data->layout().caption);
    setCentralWidget(m_view);

    m_pageStatus = new QLabel(this);
    m_pageStatus->setObjectName(QStringLiteral("pageStatus"));
    statusBar()->addWidget(m_pageStatus);

    // data is moved away here, so the name and caption have to be read from it above. The
    // paginator must exist before buildToolBar, which reads the page setup from it.
    m_paginator = std::make_shared<ReportPaginator>(std::move(data), setup);
    buildToolBar();
    // The first page is laid out before the view gets the paginator, so there is something to show
    // before the timer first fires.
    m_paginator->ensurePage(0);
    m_view->setPaginator(m_paginator);

    // Counting the pages of a long report goes on in slices while the program has nothing else to do.
    m_pagination->setInterval(0);
    connect(m_pagination, &QTimer::timeout, this, &ReportPreviewWindow::paginateWhileIdle);
    m_pagination->start();

    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreviewWindow::updatePageStatus);
    connect(m_view, &ReportPageView::zoomChanged, this, &ReportPreviewWindow::showZoom);
    connect(m_view, &ReportPageView::zoomStepRequested, this, &ReportPreviewWindow::zoomBy);
    // The signals were connected only after the view got its paginator, so the status and the zoom
    // box are filled once by hand.
    updatePageStatus();
    showZoom(m_view->zoom());

    QSize size(960, 820);
    const QScreen* screen = parent ? parent->screen() : this->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // At most 92% of the free screen area in each direction: on a free area of 1366 by 728 the
        // window becomes 960 by 670.
        size = size.boundedTo(room.size() * 0.92);
        QRect place(QPoint(), size);
        // Centred over a visible parent, otherwise on the free area of the screen.
        place.moveCenter(parent && parent->isVisible() ? parent->frameGeometry().center() : room.center());
        move(place.topLeft());
    }
    resize(size);
    m_view->setFocus();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

void ReportPreviewWindow::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Preview"));
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QStyle* s = style();

    m_print = toolAction(bar, "print", tr("&Print\u2026"), QIcon::fromTheme(QStringLiteral("document-print")),
                         QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, &ReportPreviewWindow::print);
    m_savePdf = toolAction(bar, "savePdf", tr("Save as P&DF\u2026"),
                           QIcon::fromTheme(QStringLiteral("document-save-as")), QKeySequence::Save);
    connect(m_savePdf, &QAction::triggered, this, &ReportPreviewWindow::chooseAndSaveAsPdf);
    bar->addSeparator();

    m_firstPage =
        toolAction(bar, "firstPage", tr("First page"),
                   QIcon::fromTheme(QStringLiteral("go-first"), s->standardIcon(QStyle::SP_MediaSkipBackward)),
                   QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_previousPage = toolAction(bar, "previousPage", tr("Previous page"),
                                QIcon::fromTheme(QStringLiteral("go-up"), s->standardIcon(QStyle::SP_ArrowUp)),
                                QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    m_pageNumber = new QSpinBox(bar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumber"));
    m_pageNumber->setToolTip(tr("Go to page"));
    // A typed number takes effect when it is finished, so typing 12 does not go to page 1 on the
    // way.
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setAlignment(Qt::AlignRight);
    m_pageNumber->setMinimumWidth(80);
    bar->addWidget(m_pageNumber);
    m_nextPage = toolAction(bar, "nextPage", tr("Next page"),
                            QIcon::fromTheme(QStringLiteral("go-down"), s->standardIcon(QStyle::SP_ArrowDown)),
                            QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    m_lastPage = toolAction(bar, "lastPage", tr("Last page"),
                            QIcon::fromTheme(QStringLiteral("go-last"), s->standardIcon(QStyle::SP_MediaSkipForward)),
                            QKeySequence(Qt::CTRL | Qt::Key_End));
    // widgetForAction gives the button the toolbar made for an action. These four show only their
    // icon, while the bar's default puts text beside it.
    for (QAction* action : {m_firstPage, m_previousPage, m_nextPage, m_lastPage})
        if (auto* button = bar->widgetForAction(action))
            qobject_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_firstPage, &QAction::triggered, this, [this] { goToPage(1); });
    connect(m_previousPage, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    connect(m_nextPage, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    connect(m_lastPage, &QAction::triggered, this, [this] {
        // The last page is unknown until every page has been counted, so the rest is counted at
        // once, and the wait cursor appears only when there is something left to count.
        if (!m_paginator->isComplete()) {
            const WaitCursor wait;
            m_paginator->paginateAll();
        }
        // The view has to learn of the new pages before it is asked to show the last of them.
        m_view->pagesAdded();
        goToPage(pageCount());
    });
    // Turning to the page already shown is skipped. updatePageStatus also sets this box, but
    // blocks its signals while doing so.
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != currentPage())
            goToPage(page);
    });
    bar->addSeparator();

    auto* zoomOut =
        toolAction(bar, "zoomOut", tr("Zoom out"), QIcon::fromTheme(QStringLiteral("zoom-out")), QKeySequence::ZoomOut);
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setToolTip(tr("Zoom"));
    m_zoom->addItem(tr("Fit Width"));
    m_zoom->addItem(tr("Whole Page"));
    // Each factor is stored as the entry's data, where chooseZoom and showZoom read it back; the
    // text is only for display.
    for (qreal factor : ZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(qRound(factor * 100)), factor);
    bar->addWidget(m_zoom);
    auto* zoomIn = toolAction(bar, "zoomIn", tr("Zoom in"), QIcon::fromTheme(QStringLiteral("zoom-in")),
                              QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Ctrl and "=" as well: the plus sign needs Shift on many keyboards.
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    for (QAction* action : {zoomOut, zoomIn})
        if (auto* button = bar->widgetForAction(action))
            qobject_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Set after toolAction has built the tooltips from the words, so the buttons show signs while
    // the tooltips still say "Zoom out" and "Zoom in".
    zoomOut->setText(QStringLiteral("\u2212"));
    zoomIn->setText(QStringLiteral("+"));
    connect(zoomOut, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(zoomIn, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(m_zoom, &QComboBox::activated, this, &ReportPreviewWindow::chooseZoom);
    bar->addSeparator();

    auto* paperLabel = new QLabel(tr("Paper:"), bar);
    paperLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(paperLabel);
    m_paper = new QComboBox(bar);
    m_paper->setObjectName(QStringLiteral("paperSize"));
    m_paper->setToolTip(tr("Paper size"));
    for (const QPageSize& size : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)})
        m_paper->addItem(pageSizeName(size), QVariant::fromValue(size));
    const QPageSize current = m_paginator->pageSetup().pageSize;
    // Sizes are compared by equivalence, not identity. -1 means the sheet in use is not in the
    // list yet.
    int paperIndex = -1;
    for (int i = 0; i < m_paper->count(); ++i)
        if (m_paper->itemData(i).value<QPageSize>().isEquivalentTo(current))
            paperIndex = i;
    if (paperIndex < 0) { // the default printer's paper, when it is neither
        m_paper->addItem(pageSizeName(current), QVariant::fromValue(current));
        paperIndex = m_paper->count() - 1;
    }
    m_paper->setCurrentIndex(paperIndex);
    bar->addWidget(m_paper);
    m_orientation = new QComboBox(bar);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->setToolTip(tr("Orientation"));
    m_orientation->addItem(tr("Portrait"), int(QPageLayout::Portrait));
    m_orientation->addItem(tr("Landscape"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(m_paginator->pageSetup().orientation == QPageLayout::Landscape ? 1 : 0);
    bar->addWidget(m_orientation);
    // activated comes only from the user's choice, so setPageSetup can set both boxes without
    // starting another layout.
    connect(m_paper, &QComboBox::activated, this, &ReportPreviewWindow::choosePageSetup);
    connect(m_orientation, &QComboBox::activated, this, &ReportPreviewWindow::choosePageSetup);

    // Takes up the free width and so pushes Close to the far end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    auto* close = toolAction(bar, "closePreview", tr("&Close"), QIcon(), QKeySequence(Qt::Key_Escape));
    // setShortcuts replaces the single shortcut set by toolAction, so Escape has to be listed
    // again beside the platform's own close keys.
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)});
    connect(close, &QAction::triggered, this, &QWidget::close);
}

const ReportData& ReportPreviewWindow::data() const
{
    return m_paginator->data();
}

const PageSetup& ReportPreviewWindow::pageSetup() const
{
    return m_paginator->pageSetup();
}

void ReportPreviewWindow::setData(std::shared_ptr<const ReportData> data)
{
    // A print or export under way keeps the paginator it started with.
    const int page = m_view->currentPage();
    // Only the data changes: the sheet is taken from the old paginator, which is still in place
    // while the new one is built.
    m_paginator = std::make_shared<ReportPaginator>(std::move(data), pageSetup());
    // The page in view must be laid out before the view is asked to show it, since the new
    // paginator has not counted that far.
    m_paginator->ensurePage(page);
    m_view->setPaginator(m_paginator);
    m_view->showPage(page);
    m_pagination->start();
    updatePageStatus();
}

void ReportPreviewWindow::setPageSetup(const PageSetup& setup)
{
    // Choosing the same sheet again keeps the pages already counted.
    if (setup == pageSetup())
        return;
    // The first row in view stays in view on the new sheet.
    const int row = pageCount() > 0 ? m_paginator->firstRow(m_view->currentPage()) : 0;
    m_paginator = std::make_shared<ReportPaginator>(m_paginator->sharedData(), setup);
    // Finds the page by row because page numbers shift between sheets: if page 3 began with row
    // 80, the new sheet opens at whichever page holds row 80.
    const int page = m_paginator->pageOfRow(row);
    m_paginator->ensurePage(page);
    m_view->setPaginator(m_paginator);
    m_view->showPage(page);
    m_pagination->start();
    // A sheet that is not in the list leaves the paper box as it was.
    for (int i = 0; i < m_paper->count(); ++i)
        if (m_paper->itemData(i).value<QPageSize>().isEquivalentTo(setup.pageSize))
            m_paper->setCurrentIndex(i);
    m_orientation->setCurrentIndex(setup.orientation == QPageLayout::Landscape ? 1 : 0);
    // With a fit in force, the zoom can depend on the sheet, so the box is brought up to date as
    // well.
    showZoom(m_view->zoom());
    updatePageStatus();
}

void ReportPreviewWindow::choosePageSetup()
{
    PageSetup setup;
    setup.pageSize = m_paper->currentData().value<QPageSize>();
    setup.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    setPageSetup(setup);
}

int ReportPreviewWindow::currentPage() const
{
    // 0 stands for a report without pages; otherwise the view's number plus one, so its page 0 is
    // page 1 here.
    return pageCount() > 0 ? m_view->currentPage() + 1 : 0;
}

int ReportPreviewWindow::pageCount() const
{
    return m_paginator->pageCount();
}

bool ReportPreviewWindow::isPaginationComplete() const
{
    return m_paginator->isComplete();
}

void ReportPreviewWindow::goToPage(int page)
{
    // Anything below 1 goes to the first page: goToPage(0) asks the view for page 0, as
    // goToPage(1) does. The upper end is not limited here.
    m_view->showPage(std::max(1, page) - 1);
    updatePageStatus();
}

QString ReportPreviewWindow::pageStatus() const
{
    const QLocale locale;
    // While counting goes on, the number of pages is only a lower bound, and the wording says so.
    if (isPaginationComplete())
        return tr("Page %1 of %2").arg(locale.toString(currentPage()), locale.toString(pageCount()));
    return tr("Page %1 of at least %2").arg(locale.toString(currentPage()), locale.toString(pageCount()));
}

void ReportPreviewWindow::paginateWhileIdle()
{
    // Short slices, each reading a chunk of rows at most: the program answers between them.
    QElapsedTimer slice;
    slice.start();
    // The time is checked only between chunks of 256, so a slice can overrun 20 milliseconds by
    // one chunk.
    while (!m_paginator->isComplete() && slice.elapsed() < 20)
        m_paginator->paginate(256);
    // Runs after every slice, including one that found the count already complete because printing
    // or the last page button had finished it; that slice then stops the timer.
    m_view->pagesAdded();
    updatePageStatus();
    if (m_paginator->isComplete()) {
        m_pagination->stop();
        unsetCursor();
    } else if (cursor().shape() != Qt::BusyCursor) {
        // Still counting: the pages can be read, but the count and the last page wait.
        setCursor(Qt::BusyCursor);
    }
}

void ReportPreviewWindow::updatePageStatus()
{
    const QString status = pageStatus();
    const int page = currentPage();
    const int count = pageCount();
    {
        // Narrowing the range can change the value, and the resulting signal would turn the page
        // in the middle of this update.
        const QSignalBlocker blocker(m_pageNumber);
        // Without pages the range is 0 to 1 and the value 0; with 5 pages it is 1 to 5.
        m_pageNumber->setRange(std::min(1, count), std::max(1, count));
        m_pageNumber->setValue(page);
    }
    // On page 3 of at least 3, the next and last buttons stay enabled, because more pages may
    // still be found.
    const bool more = page < count || !isPaginationComplete();
    m_firstPage->setEnabled(page > 1);
    m_previousPage->setEnabled(page > 1);
    m_nextPage->setEnabled(more);
    m_lastPage->setEnabled(more);
    // The idle timer comes here after every slice, so the label is set and the signal sent only
    // when the text differs.
    if (m_pageStatus->text() != status) {
        m_pageStatus->setText(status);
        emit pageStatusChanged(status);
    }
}

void ReportPreviewWindow::zoomBy(int steps)
{
    const qreal now = m_view->zoom();
    qreal target = now;
    // Only the sign of steps matters; each call moves by one entry. From a fitted zoom of 1.1,
    // zooming in gives 1.25 and zooming out gives 1.0.
    if (steps > 0) {
        for (qreal factor : ZoomSteps)
            if (factor > now + 0.01) {
                target = factor;
                break;
            }
    } else {
        // The margin of 0.01 keeps a zoom that is a rounding error away from an entry from landing
        // on that same entry. Beyond either end of the table, target stays as it was and nothing
        // is set.
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it < now - 0.01) {
                target = *it;
                break;
            }
    }
    if (target != now)
        m_view->setZoom(target);
}

void ReportPreviewWindow::chooseZoom(int index)
{
    // The two fit entries carry no factor, so they have to be sorted out before the item data is
    // read.
    if (index == FitWidthEntry)
        m_view->setFit(ReportPageView::Fit::Width);
    else if (index == FitPageEntry)
        m_view->setFit(ReportPageView::Fit::Page);
    else
        m_view->setZoom(m_zoom->itemData(index).toReal());
}

void ReportPreviewWindow::showZoom(qreal factor)
{
    // A fit takes precedence over the number: a page fitted at exactly 100% still shows the fit's
    // entry. -1 remains when no entry lies within 0.005 of the factor.
    int index = -1;
    if (m_view->fit() == ReportPageView::Fit::Width)
        index = FitWidthEntry;
    else if (m_view->fit() == ReportPageView::Fit::Page)
        index = FitPageEntry;
    else
        for (int i = FirstFactorEntry; i < m_zoom->count(); ++i)
            if (qAbs(m_zoom->itemData(i).toReal() - factor) < 0.005)
                index = i;
    const QSignalBlocker blocker(m_zoom);
    m_zoom->setCurrentIndex(index);
    // With no entry selected, the box shows its placeholder, so a factor of 1.1 reads as "110%".
    if (index < 0)
        m_zoom->setPlaceholderText(QStringLiteral("%1%").arg(qRound(factor * 100)));
}

ReportOutput ReportPreviewWindow::runWithProgress(const QString& label,
                                                  const std::function<ReportOutput(const ReportProgress&)>& job)
{
    // Reported as a cancel, because the callers show a message only for Failed.
    if (m_busy)
        return ReportOutput::Cancelled;
    // The dialog handles events while the job runs, so another print or save could be asked for in
    // the meantime; the flag and the disabled actions keep it out.
    m_busy = true;
    m_print->setEnabled(false);
    m_savePdf->setEnabled(false);
    QProgressDialog progress(label, tr("Cancel"), 0, 1, this);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // A job expected to finish within 400 milliseconds shows no dialog.
    progress.setMinimumDuration(400);
    // Otherwise reaching the maximum would reset the dialog while the job is still making its last
    // report.
    progress.setAutoReset(false);
    const ReportOutput result = job([&progress, &label](int done, int total) {
        const QLocale locale;
        // With a total of 0, the maximum is still 1, since a range of 0 to 0 would show a busy
        // bar. The label names the page being drawn: done 0 of 3 reads "Page 1 of 3", and the
        // final report of 3 stays at "Page 3 of 3".
        progress.setMaximum(std::max(1, total));
        progress.setLabelText(
            tr("%1\nPage %2 of %3").arg(label, locale.toString(std::min(done + 1, total)), locale.toString(total)));
        // Setting the value of a modal progress dialog processes events, which lets a click on
        // Cancel register before the question below.
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    m_busy = false;
    m_print->setEnabled(true);
    m_savePdf->setEnabled(true);
    // Printing and exporting count every page.
    m_view->pagesAdded();
    updatePageStatus();
    return result;
}

bool ReportPreviewWindow::saveAsPdf(const QString& path)
{
    // A reference of its own keeps this paginator alive if setData or setPageSetup replaces the
    // member during the export.
    const std::shared_ptr<ReportPaginator> pages = m_paginator;
    QString error;
    const ReportOutput result = runWithProgress(tr("Saving the PDF\u2026"), [&](const ReportProgress& progress) {
        return exportPdf(path, *pages, progress, &error);
    });
    if (result == ReportOutput::Failed)
        MessageBox::show(tr("The report could not be saved as %1.\n\n%2").arg(QDir::toNativeSeparators(path), error),
                         tr("Save as PDF"), MessageBox::Icon::Critical);
    if (result == ReportOutput::Done)
        showStatusNotice(this, savedNotice(pages->pageCount(), path));
    return result == ReportOutput::Done;
}

void ReportPreviewWindow::chooseAndSaveAsPdf()
{
    if (m_busy)
        return;
    QFileDialog dialog(this, tr("Save as PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(tr("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(lastPdfFolder());
    dialog.selectFile(windowTitle() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // Remembered as soon as the file is chosen, whether or not the saving then succeeds.
    lastPdfFolder() = QFileInfo(path).absolutePath();
    saveAsPdf(path);
}

bool ReportPreviewWindow::printOn(QPrinter& printer, int first, int last)
{
    // The print dialog may have chosen another sheet; the pages are then laid out anew for it.
    PageSetup chosen;
    chosen.pageSize = printer.pageLayout().pageSize();
    chosen.orientation = printer.pageLayout().orientation();
    std::shared_ptr<ReportPaginator> pages = m_paginator;
    // On an unchanged sheet, the preview's own paginator is used, with the pages it has already
    // counted. Another sheet gets a separate one, and the preview stays as it is.
    if (!(chosen == pageSetup()))
        pages = std::make_shared<ReportPaginator>(m_paginator->sharedData(), chosen);
    if (!pages->isComplete()) {
        const WaitCursor wait;
        pages->paginateAll();
    }
    // The limits need the full count, hence the counting above. With 3 pages, a request for 2 to 9
    // becomes 2 to 3 and goes on as 1 to 2, counted from 0.
    first = std::clamp(first, 1, std::max(1, pages->pageCount()));
    last = std::clamp(last, first, std::max(1, pages->pageCount()));
    QString error;
    const ReportOutput result = runWithProgress(tr("Printing\u2026"), [&](const ReportProgress& progress) {
        return printReport(printer, *pages, first - 1, last - 1, progress, &error);
    });
    if (result == ReportOutput::Failed)
        MessageBox::show(tr("The report could not be printed.\n\n%1").arg(error), tr("Print"),
                         MessageBox::Icon::Critical);
    return result == ReportOutput::Done;
}

void ReportPreviewWindow::print()
{
    if (m_busy)
        return;
    // The dialog offers a page range, so the full number of pages must be known before it opens.
    if (!m_paginator->isComplete()) {
        const WaitCursor wait;
        m_paginator->paginateAll();
    }
    updatePageStatus();
    QPrinter printer(QPrinter::HighResolution);
    // The printer starts with the preview's sheet; printOn compares the two afterwards to see
    // whether the dialog changed it.
    printer.setPageSize(pageSetup().pageSize);
    printer.setPageOrientation(pageSetup().orientation);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, std::max(1, pageCount()));
    printer.setFromTo(1, std::max(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 1;
    int last = pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // Printing the current page means the one the preview shows, as a range of a single page.
        first = last = currentPage();
    }
    printOn(printer, first, last);
}

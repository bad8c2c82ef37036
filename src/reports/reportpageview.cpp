/*
 * Shows a report's pages in one scrolling column and draws those in view, mostly from cached
 * pictures. The vertical scroll value is the position the rest is derived from: page p is reached
 * at p * stride(), and currentPage(), anchor() and paintEvent() divide back by the stride. A
 * change of scale takes the anchor, drops the pictures, resets the scroll ranges and then restores
 * the anchor; the page contents stay, since they do not depend on scale. Whoever paginates further
 * has to call pagesAdded(), or the new pages lie beyond the scroll range.
 */
#include "reports/reportpageview.h"

#include "reports/reportpainter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {
constexpr int Gap = 16;         // pixels around and between pages
constexpr int ShadowOffset = 3; // the dark edge under a page
// Pages larger than this on screen (zoomed far in) are drawn straight into the view, not kept as pictures.
constexpr qint64 LargestCachedPage = 16 * 1024 * 1024; // bytes
} // namespace

// Pictures are charged in KiB, so their limit is 64 MiB; contents cost 1 each, so 32 pages of them
// are kept.
ReportPageView::ReportPageView(QWidget* parent)
    : QAbstractScrollArea(parent), m_images(64 * 1024) /* KiB */, m_contents(32)
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    // A scroll bar that came and went would change the width that "fit width" fills, and so the length again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Keeps the reader on the same page where it exists: from page 5, a paginator that knows three
// pages leads to page 2, its last. The contents are dropped too, because they belong to the former
// data. A null paginator leaves an empty view.
void ReportPageView::setPaginator(std::shared_ptr<ReportPaginator> paginator)
{
    const int page = m_currentPage;
    m_paginator = std::move(paginator);
    m_contents.clear();
    invalidate();
    updateScrollBars();
    showPage(std::min(page, std::max(0, m_paginator ? m_paginator->pageCount() - 1 : 0)));
    followCurrentPage();
}

void ReportPageView::pagesAdded()
{
    updateScrollBars();
    viewport()->update();
    followCurrentPage();
}

qreal ReportPageView::pixelsPerTwip() const
{
    const qreal natural = logicalDpiY() / qreal(Twips::perInch);
    if (!m_paginator)
        return natural;
    const QSizeF paper = m_paginator->pageSetup().paperTwips();
    // At 96 dpi a twip is 1/15 pixel. Letter paper, 12240 twips wide, in a view of 851 pixels
    // gives (851 - 32 - 3) / 12240 = 1/15, a zoom of 1.0.
    const qreal toWidth = (viewport()->width() - 2 * Gap - ShadowOffset) / paper.width();
    qreal scale = m_zoom * natural;
    if (m_fit == Fit::Width)
        scale = toWidth;
    else if (m_fit == Fit::Page)
        scale = std::min(toWidth, (viewport()->height() - 2 * Gap - ShadowOffset) / paper.height());
    // The limits hold for the fits as well, so in a very small view a fitted page can still be
    // larger than the view.
    return std::clamp(scale, minimumZoom * natural, maximumZoom * natural);
}

qreal ReportPageView::zoom() const
{
    return pixelsPerTwip() / (logicalDpiY() / qreal(Twips::perInch));
}

void ReportPageView::setZoom(qreal factor)
{
    // Taken before the zoom or fit changes, because anchor() divides the scroll value by the
    // stride of the present scale.
    const Anchor at = anchor();
    m_fit = Fit::None;
    m_zoom = std::clamp(factor, minimumZoom, maximumZoom);
    rescale();
    restore(at);
    emit zoomChanged(zoom());
}

void ReportPageView::setFit(Fit fit)
{
    const Anchor at = anchor();
    m_fit = fit;
    rescale();
    restore(at);
    emit zoomChanged(zoom());
}

void ReportPageView::rescale()
{
    invalidate();
    updateScrollBars();
}

// With a stride of 1000 pixels, a scroll value of 2250 is page 2, fraction 0.25. If the stride
// then becomes 500, restore() scrolls to 2 * 500 + 125 = 1125, the same spot on the paper.
ReportPageView::Anchor ReportPageView::anchor() const
{
    const int pages = m_paginator ? m_paginator->pageCount() : 0;
    const int value = verticalScrollBar()->value();
    const int page = std::clamp(value / std::max(1, stride()), 0, std::max(0, pages - 1));
    return {page, std::clamp((value - page * stride()) / qreal(std::max(1, stride())), qreal(0), qreal(1))};
}

void ReportPageView::restore(const Anchor& anchor)
{
    showPage(anchor.page);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(anchor.fraction * stride()));
    // A scroll value that happens to stay the same triggers no scrollContentsBy, which would leave
    // m_anchor reckoned in the old scale.
    m_anchor = this->anchor();
    followCurrentPage();
}

QSize ReportPageView::pageSize() const
{
    if (!m_paginator)
        return QSize();
    const QSizeF paper = m_paginator->pageSetup().paperTwips() * pixelsPerTwip();
    return QSize(int(std::ceil(paper.width())), int(std::ceil(paper.height())));
}

int ReportPageView::stride() const
{
    return pageSize().height() + Gap;
}

void ReportPageView::updateScrollBars()
{
    const int pages = m_paginator ? m_paginator->pageCount() : 0;
    const QSize page = pageSize();
    // Counted in 64 bits: 100,000 pages of 30,000 pixels come to 3 billion, more than an int
    // holds. The scroll range is then capped at INT_MAX.
    const qint64 length = pages > 0 ? qint64(pages) * stride() + Gap : 0;
    const int height = viewport()->height();
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(length - height, 0, INT_MAX)));
    verticalScrollBar()->setPageStep(height);
    const int width = page.width() + 2 * Gap + ShadowOffset;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void ReportPageView::invalidate()
{
    m_images.clear();
    viewport()->update();
}

int ReportPageView::currentPage() const
{
    const int pages = m_paginator ? m_paginator->pageCount() : 0;
    if (pages == 0)
        return 0;
    // The page at the top of the view, unless most of the view shows the next one.
    const int y = verticalScrollBar()->value() + std::min(viewport()->height(), stride()) / 2 - Gap;
    // With a view of 800 and a stride of 1000, page 1 takes over at value 616 (616 + 400 - 16 =
    // 1000), when its top edge reaches the middle of the view. Where several pages fit, half a
    // stride is used instead, so the upper one counts.
    return std::clamp(y / std::max(1, stride()), 0, pages - 1);
}

void ReportPageView::showPage(int page)
{
    if (!m_paginator)
        return;
    if (page >= m_paginator->pageCount()) {
        m_paginator->ensurePage(page);
        // The range has to grow before the value is set, or the scroll bar would stop at the old
        // end.
        updateScrollBars();
    }
    page = std::clamp(page, 0, std::max(0, m_paginator->pageCount() - 1));
    verticalScrollBar()->setValue(int(std::min<qint64>(qint64(page) * stride(), INT_MAX)));
    followCurrentPage();
}

void ReportPageView::followCurrentPage()
{
    const int page = currentPage();
    if (page != m_currentPage) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

WaitCursor::WaitCursor()
{
    // Qt stacks override cursors, so a WaitCursor inside another one leaves the outer one's cursor
    // in force when it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

// The reference is for use before the next call: a later insert may evict the cached entry, and
// the next unreadable page overwrites m_unread.
const PageContent& ReportPageView::content(int page, bool* read)
{
    if (read)
        *read = true;
    if (PageContent* cached = m_contents.object(page))
        return *cached;
    try {
        auto* made = new PageContent(m_paginator->pageContent(page));
        // The cache owns the object from here. At cost 1 against a limit of 32 it is not dropped
        // on insertion, so returning a reference to it holds.
        m_contents.insert(page, made);
        return *made;
    } catch (const std::exception&) {
        // Rows that cannot be read show as empty lines, and are read again when the page is drawn again.
        if (read)
            *read = false;
        m_unread = m_paginator->pageFrame(page);
        return m_unread;
    }
}

void ReportPageView::paintPageAt(QPainter& painter, int page, const QRect& place)
{
    const qreal ratio = devicePixelRatioF();
    // Four bytes a pixel, in device pixels. Letter at 96 dpi and ratio 1 takes about 3.4 million
    // bytes at 100% and is cached; at 300% it takes about 31 million and is drawn directly.
    const qint64 bytes = qint64(place.width() * ratio) * qint64(place.height() * ratio) * 4;
    if (bytes > LargestCachedPage) {
        painter.save();
        painter.setClipRect(place.intersected(viewport()->rect()));
        painter.fillRect(place, Qt::white);
        painter.translate(place.topLeft());
        painter.scale(pixelsPerTwip(), pixelsPerTwip());
        // The read flag is not needed here: no picture is kept, so the next paint asks for the
        // content again.
        paintPage(painter, content(page));
        painter.restore();
        emit pagePainted(page);
        return;
    }
    if (const QImage* cached = m_images.object(page)) {
        painter.drawImage(place, *cached);
        return;
    }
    auto image = std::make_unique<QImage>(place.size() * ratio, QImage::Format_RGB32);
    // With the ratio set, the painter below works in the same logical pixels as the view: a page
    // 816 wide at ratio 2 has 1632 real pixels but needs no other scale.
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::white);
    bool read = true;
    {
        // The inner block ends this painter before the image is drawn and handed to the cache.
        QPainter pagePainter(image.get());
        pagePainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        pagePainter.scale(pixelsPerTwip(), pixelsPerTwip());
        paintPage(pagePainter, content(page, &read));
    }
    painter.drawImage(place, *image);
    if (read) {
        const int cost = int(std::max<qsizetype>(1, image->sizeInBytes() / 1024));
        // The cache takes ownership. The cost is in KiB, the unit of the limit set in the
        // constructor.
        m_images.insert(page, image.release(), cost);
    }
    emit pagePainted(page);
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const int pages = m_paginator ? m_paginator->pageCount() : 0;
    if (pages == 0)
        return;
    const QSize size = pageSize();
    const int top = verticalScrollBar()->value();
    // With the view at 2500, 800 high and a stride of 1000, first is (2500 - 16) / 1000 = 2 and
    // last is 3300 / 1000 = 3.
    const int first = std::max(0, (top - Gap) / stride());
    const int last = std::min(pages - 1, (top + viewport()->height()) / stride());
    const int contentWidth = size.width() + 2 * Gap + ShadowOffset;
    const int x = contentWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                      : Gap - horizontalScrollBar()->value();
    // The window's first paint shows blank sheets and the pages' texts follow at once, in a turn of their own: the
    // window drawing itself and its first pages' texts in one go would hold the program up for twice as long.
    const bool sheetsOnly = !m_shownOnce;
    // An empty view has returned above, so the first paint that has pages is the one that counts.
    m_shownOnce = true;
    for (int page = first; page <= last; ++page) {
        const QRect place(QPoint(x, Gap + page * stride() - top), size);
        painter.fillRect(place.translated(ShadowOffset, ShadowOffset), QColor(0, 0, 0, 110));
        if (sheetsOnly)
            painter.fillRect(place, Qt::white);
        else
            paintPageAt(painter, page, place);
    }
    // The viewport is the timer's context, so the call is dropped if the view is destroyed first.
    if (sheetsOnly)
        QTimer::singleShot(0, viewport(), qOverload<>(&QWidget::update));
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    // The scale already follows the new size here; where the view was is what it was last scrolled to.
    const Anchor at = m_anchor;
    QAbstractScrollArea::resizeEvent(event);
    // At a fixed zoom the pages keep their size, so the pictures stay valid and only the ranges
    // change.
    if (m_fit == Fit::None) {
        updateScrollBars();
        followCurrentPage();
        return;
    }
    // Resetting the range can clamp the scroll value and so overwrite m_anchor through
    // scrollContentsBy; the copy in at keeps the place from before the resize.
    rescale();
    restore(at);
    emit zoomChanged(zoom());
}

// Runs for a change of either scroll bar, also one made by clamping, and so keeps m_anchor current
// for the next resize.
void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    m_anchor = anchor();
    followCurrentPage();
}

// With Control held, one event asks for one step however large its delta, and the view does not
// scroll. The zoom itself changes only when a receiver of the signal calls setZoom.
void ReportPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta != 0)
            emit zoomStepRequested(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (m_paginator) {
            if (!m_paginator->isComplete()) {
                const WaitCursor wait;
                m_paginator->paginateAll();
            }
            // Raises the scroll maximum first; otherwise the jump below would end at the last page
            // known before.
            pagesAdded();
        }
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

#include "reports/reportpageview.h"

#include "reports/reportpainter.h"

#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int Gap = 16;         // pixels around and between pages
constexpr int ShadowOffset = 3; // the dark edge under a page
} // namespace

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent), m_images(48 * 1024) // KiB
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    // A scroll bar that came and went would change the width that "fit width" fills, and so the length again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void ReportPageView::setPaginator(std::shared_ptr<ReportPaginator> paginator)
{
    const int page = m_currentPage;
    m_paginator = std::move(paginator);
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
    const qreal toWidth = (viewport()->width() - 2 * Gap - ShadowOffset) / paper.width();
    qreal scale = m_zoom * natural;
    if (m_fit == Fit::Width)
        scale = toWidth;
    else if (m_fit == Fit::Page)
        scale = std::min(toWidth, (viewport()->height() - 2 * Gap - ShadowOffset) / paper.height());
    return std::clamp(scale, minimumZoom * natural, maximumZoom * natural);
}

qreal ReportPageView::zoom() const
{
    return pixelsPerTwip() / (logicalDpiY() / qreal(Twips::perInch));
}

void ReportPageView::setZoom(qreal factor)
{
    const int page = currentPage();
    m_fit = Fit::None;
    m_zoom = std::clamp(factor, minimumZoom, maximumZoom);
    invalidate();
    updateScrollBars();
    showPage(page);
    emit zoomChanged(zoom());
}

void ReportPageView::setFit(Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    invalidate();
    updateScrollBars();
    showPage(page);
    emit zoomChanged(zoom());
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
    return std::clamp(y / std::max(1, stride()), 0, pages - 1);
}

void ReportPageView::showPage(int page)
{
    if (!m_paginator)
        return;
    if (page >= m_paginator->pageCount()) {
        m_paginator->ensurePage(page);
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

QImage ReportPageView::pageImage(int page)
{
    if (QImage* cached = m_images.object(page))
        return *cached;
    const qreal ratio = devicePixelRatioF();
    auto* image = new QImage(pageSize() * ratio, QImage::Format_RGB32);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::white);
    {
        QPainter painter(image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(pixelsPerTwip(), pixelsPerTwip());
        paintPage(painter, m_paginator->pageContent(page));
    }
    const QImage result = *image;
    m_images.insert(page, image, int(std::max<qsizetype>(1, image->sizeInBytes() / 1024)));
    emit pagePainted(page);
    return result;
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const int pages = m_paginator ? m_paginator->pageCount() : 0;
    if (pages == 0)
        return;
    const QSize size = pageSize();
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, (top - Gap) / stride());
    const int last = std::min(pages - 1, (top + viewport()->height()) / stride());
    const int contentWidth = size.width() + 2 * Gap + ShadowOffset;
    const int x = contentWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                      : Gap - horizontalScrollBar()->value();
    for (int page = first; page <= last; ++page) {
        const QRect place(QPoint(x, Gap + page * stride() - top), size);
        painter.fillRect(place.translated(ShadowOffset, ShadowOffset), QColor(0, 0, 0, 110));
        painter.drawImage(place, pageImage(page));
    }
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit == Fit::None) {
        updateScrollBars();
        followCurrentPage();
        return;
    }
    const int page = m_currentPage;
    invalidate();
    updateScrollBars();
    showPage(page);
    emit zoomChanged(zoom());
}

void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    followCurrentPage();
}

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
            m_paginator->paginateAll();
            pagesAdded();
        }
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

#pragma once

#include "reports/reportpaginator.h"

#include <memory>
#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

// The wait cursor while it lives, for work in the user's way that may take more than a moment.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The pages of a report one below the other, as on paper. Only the pages in view are painted, each when it first
// comes into view: a report of thousands of pages shows its first page at once.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Fit
    {
        None,  // the zoom factor holds
        Width, // the page's width fills the view
        Page   // a whole page is in view
    };

    explicit ReportPageView(QWidget* parent = nullptr);

    // The pages shown; the view keeps up with the page count as pagination goes on (pagesAdded).
    void setPaginator(std::shared_ptr<ReportPaginator> paginator);
    const std::shared_ptr<ReportPaginator>& paginator() const { return m_paginator; }
    // New pages are known: the view's length follows.
    void pagesAdded();

    // Screen size against paper size: 1.0 is the paper's own size.
    qreal zoom() const;
    void setZoom(qreal factor);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // The page (from 0) that fills the view, and bringing one to the top of the view.
    int currentPage() const;
    void showPage(int page);

    static constexpr qreal minimumZoom = 0.1;
    static constexpr qreal maximumZoom = 8.0;

signals:
    void currentPageChanged(int page);
    void zoomChanged(qreal factor);
    // A page was drawn for the screen (not only shown again from the cache).
    void pagePainted(int page);
    // Control and the wheel: +1 in, -1 out.
    void zoomStepRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the view is: a page and how far down it, kept across changes of scale.
    struct Anchor
    {
        int page;
        qreal fraction;
    };
    Anchor anchor() const;
    void restore(const Anchor& anchor);
    void rescale();

    qreal pixelsPerTwip() const;
    QSize pageSize() const; // one page on screen, in pixels
    int stride() const;     // from one page's top to the next
    void updateScrollBars();
    void invalidate();
    // read: false when the page's rows could not be read and it shows without them.
    const PageContent& content(int page, bool* read = nullptr);
    void paintPageAt(QPainter& painter, int page, const QRect& place);
    void followCurrentPage();

    std::shared_ptr<ReportPaginator> m_paginator;
    qreal m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    int m_currentPage = 0;
    Anchor m_anchor{0, 0};               // as last scrolled, for a resize that changes the scale
    QCache<int, QImage> m_images;        // pages drawn at the current scale
    QCache<int, PageContent> m_contents; // what those pages show, whatever the scale
    PageContent m_unread;                // a page whose rows could not be read, not kept
    bool m_shownOnce = false;            // painted at least once
};

#pragma once

#include "data/databaseconnection.h"
#include "reports/reportlayout.h"

#include <array>
#include <memory>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QStringList>
#include <vector>

// The sheet a report is laid out on.
struct PageSetup
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // The sheet as it lies, in twips.
    QSizeF paperTwips() const;
    // The same sheet for a printer or PDF writer, without margins: the report keeps its own.
    QPageLayout pageLayout() const;
    bool operator==(const PageSetup& other) const
    {
        return pageSize.isEquivalentTo(other.pageSize) && orientation == other.orientation;
    }
};

// The rows of one report as they were read, bound to its layout. The rows are the report's own copy: later
// changes to the table or to the connection's result set do not reach them.
class ReportData
{
public:
    // Finds each field's column by name, letter case ignored; throws DatabaseError when one is missing
    // (a report with an empty column would read as a column of empty values).
    ReportData(const ReportLayout& layout, ResultSet rows);

    const ReportLayout& layout() const { return m_layout; }
    const ResultSet& rows() const { return m_rows; }
    int rowCount() const { return m_rows.rowCount(); }
    // The column of each detail item, -1 for fixed texts.
    const std::vector<int>& columns() const { return m_columns; }

private:
    ReportLayout m_layout;
    ResultSet m_rows;
    std::vector<int> m_columns;
};

// Breaks a column's values into lines of the column's width, in twips.
class TextMeasure
{
public:
    TextMeasure(const QFont& font, qreal width);

    const QFont& font() const { return m_font; }
    qreal lineSpacing() const { return m_lineSpacing; }
    qreal ascent() const { return m_ascent; }
    qreal width() const { return m_width; }
    // The number of lines a value takes; 0 for the empty text.
    int lineCount(const char* utf8, int length) const;
    // The lines of a value, broken at word boundaries (anywhere in a word wider than the column) and at its
    // line breaks; trailing line breaks take no line.
    QStringList lines(const QString& text) const;
    // The text cut to the column's width with an ellipsis at its end.
    QString elided(const QString& text) const;

private:
    bool surelyOneLine(const char* utf8, int length) const;
    QStringList wrap(const QString& text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_width;
    qreal m_lineSpacing;
    qreal m_ascent;
    std::array<qreal, 128> m_asciiAdvance; // < 0 for characters that need the full layout
};

// A text placed on a page: its box on the sheet and its lines, top down, in twips.
struct PlacedText
{
    QRectF box;
    QStringList lines;
    QFont font;
    qreal ascent = 0;
    qreal lineSpacing = 0;
    qreal textWidth = 0; // how wide its lines may be: the box's width, less a gap before the next box
    bool cut = false;    // lines were left out; the last line shown ends in an ellipsis
};

struct PageContent
{
    QSizeF paper; // twips
    std::vector<PlacedText> texts;
};

// Turns a report's rows into pages for one sheet. Pagination runs in steps, so a preview can show the first page
// before the last is known; the page count is final once isComplete().
class ReportPaginator
{
public:
    ReportPaginator(std::shared_ptr<const ReportData> data, const PageSetup& setup);

    const PageSetup& pageSetup() const { return m_setup; }
    const ReportData& data() const { return *m_data; }
    std::shared_ptr<const ReportData> sharedData() const { return m_data; }

    // Places up to `rows` more rows; true once every row is placed.
    bool paginate(int rows);
    void paginateAll();
    bool isComplete() const { return m_complete; }
    // Pages whose rows are all known; the count of the report once complete.
    int pageCount() const;
    // Paginates until the page (from 0) is known; false when the report has no such page.
    bool ensurePage(int page);
    // The first row on a known page and the number of its rows.
    int firstRow(int page) const { return m_pages[size_t(page)].firstRow; }
    int rowCount(int page) const { return m_pages[size_t(page)].rowCount; }
    // The page (from 0) that shows a row, paginating as far as needed.
    int pageOfRow(int row);

    // Everything a known page shows.
    PageContent pageContent(int page) const;
    // The height of a row's detail band, grown for long and multi-line values, before any cut.
    qreal rowHeight(int row) const;

private:
    struct Page
    {
        int firstRow;
        int rowCount;
    };
    struct Placed
    {
        const ReportItem* item;
        QFont font;
        qreal ascent;
        qreal lineSpacing;
        int width; // the text's, within its box
    };

    void placeBand(const std::vector<Placed>& band, qreal top, PageContent& content) const;
    void placeRow(int row, qreal top, qreal height, PageContent& content) const;
    std::vector<Placed> fixedTexts(const ReportBand& band) const;

    std::shared_ptr<const ReportData> m_data;
    PageSetup m_setup;
    QSizeF m_paper;
    qreal m_bottom;                      // where the rows end: above the page footer
    qreal m_firstBodyTop;                // where the rows begin on the first page
    qreal m_bodyTop;                     // and on every other page
    qreal m_detailPadding;               // space the detail band keeps below its lowest field
    std::vector<TextMeasure> m_measures; // per detail item
    std::vector<Placed> m_reportHeader, m_pageHeader, m_detailTexts, m_pageFooter, m_reportFooter;

    std::vector<Page> m_pages;
    int m_nextRow = 0;
    qreal m_y = 0; // the end of the rows placed on the last page
    bool m_complete = false;
};

#pragma once

#include "data/databaseconnection.h"
#include "platform/pagedrowsmodel.h"
#include "reports/reportlayout.h"

#include <array>
#include <memory>
#include <QByteArray>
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

// The texts of a report's fields for a run of its rows, as read. A row not found (deleted since its key was read)
// has empty fields.
class ReportRows
{
public:
    ReportRows() = default;
    ReportRows(int first, int count, int fields);

    int first() const { return m_first; }
    int count() const { return m_count; }
    bool contains(int row) const { return row >= m_first && row < m_first + m_count; }
    // A field (a detail item, by its place in the layout) of a row (from the report's first row), as UTF-8; empty
    // for NULL, for a fixed text and outside the rows.
    const QByteArray& utf8(int row, int field) const;
    QString text(int row, int field) const;
    void set(int row, int field, const QByteArray& utf8);

private:
    int m_first = 0;
    int m_count = 0;
    int m_fields = 0;
    std::vector<QByteArray> m_cells; // row by row
};

// The rows of one report, bound to its layout. Only the keys of the rows are held, and the last few thousand rows
// read: texts are read by key in short reads as pagination and pages need them. No read outlives its call, so
// nothing holds back other desks' saves or keeps a server connection in a transaction while a preview is open.
//
// The rows are those of the moment the report was run: a row added later is not in it. Their keys are read as
// pagination reaches them, so a row deleted before that is left out; one deleted after it was placed keeps its
// line, empty. A row shows its text as it stands when it is read (again, once it has left the kept rows).
class ReportData
{
public:
    // Rows are read in chunks of this many, and this many chunks are kept.
    static constexpr int ChunkRows = 512;
    static constexpr int KeptChunks = 8;

    // Reads the first keys of the layout's statement through db, which must outlive the report: a statement
    // ordered by its table's key alone has its keys read with its rows, a chunk at a time as pagination reaches
    // them, up to the largest key of the moment it was run; any other order has all its keys read at once. Finds
    // each field's column by name, letter case ignored; throws DatabaseError when the read fails or a column is
    // missing (a report with an empty column would read as a column of empty values).
    ReportData(const ReportLayout& layout, DatabaseConnection& db);
    // Over rows already read, as its own copy: later changes to the table do not reach them.
    ReportData(const ReportLayout& layout, ResultSet rows);
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    const ReportLayout& layout() const { return m_layout; }
    // The report's rows, reading any keys not yet read.
    int rowCount() const;
    // The rows whose keys are read so far; rowCount() once keysComplete().
    int knownRows() const;
    bool keysComplete() const { return m_keysComplete; }
    // Reads the keys of the next chunk of rows, with the rows; true once every key is read. A failed read ends the
    // report there.
    bool readMoreKeys() const;
    // The fields of rows first .. first + count - 1 of the known rows, from the kept chunks or read now. Throws
    // DatabaseError when a read fails.
    ReportRows rows(int first, int count) const;
    // The column of each detail item in the rows read, -1 for fixed texts.
    const std::vector<int>& columns() const { return m_columns; }

private:
    struct Chunk
    {
        int number = -1;
        quint64 lastUse = 0;
        ReportRows rows;
    };
    const ReportRows& chunk(int number) const;
    const ReportRows& keep(int number, ReportRows rows) const;
    qint64 lastKnownKey() const;
    void readChunk(int number, ReportRows& rows) const;
    void findColumns(const QStringList& names);

    ReportLayout m_layout;
    std::vector<int> m_columns;
    std::unique_ptr<ResultSet> m_copy; // rows given already read
    DatabaseConnection* m_db = nullptr;
    QString m_stepStatement;  // the next rows after a key, up to the last of the run, so many
    QString m_restStatement;  // the keys after a key, up to the last of the run
    QString m_rangeStatement; // the rows from one key to another, in key order
    QString m_listStatement;  // the rows of a list of keys
    qint64 m_lastKey = 0;     // the largest key when the report was run
    mutable KeyList m_keys;
    mutable bool m_keysComplete = true;
    mutable bool m_ascending = true; // keys in rising order: rows are read by range
    mutable std::array<Chunk, KeptChunks> m_chunks;
    mutable quint64 m_uses = 0;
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
// before the last is known; the page count is final once isComplete(). A page is kept as its first row and row
// count, with each row's height: its texts are read when it is drawn.
class ReportPaginator
{
public:
    ReportPaginator(std::shared_ptr<const ReportData> data, const PageSetup& setup);

    const PageSetup& pageSetup() const { return m_setup; }
    const ReportData& data() const { return *m_data; }
    std::shared_ptr<const ReportData> sharedData() const { return m_data; }

    // Places up to `rows` more rows, reading them (and their keys) a chunk at a time; true once every row is placed.
    // Each row's height is kept as measured. A chunk that cannot be read is placed as empty rows.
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

    // Everything a known page shows, its rows' texts read now (see ReportData). The rows keep the heights they
    // were measured at, so pages never move: a text grown since is cut with an ellipsis, a row deleted since is
    // an empty line. Throws DatabaseError when the rows cannot be read.
    PageContent pageContent(int page) const;
    // The page without its rows' texts: what a page shows when they cannot be read.
    PageContent pageFrame(int page) const;
    // The height of a placed row's detail band, grown for long and multi-line values, before any cut.
    qreal rowHeight(int row) const { return m_heights[size_t(row)]; }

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

    PageContent page(int page, const ReportRows* rows) const;
    qreal measure(const ReportRows& rows, int row) const;
    void placeBand(const std::vector<Placed>& band, qreal top, PageContent& content) const;
    void placeRow(const ReportRows& rows, int row, qreal top, qreal height, PageContent& content) const;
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
    std::vector<qreal> m_heights; // of the rows placed
    int m_nextRow = 0;
    qreal m_y = 0; // the end of the rows placed on the last page
    bool m_complete = false;
};

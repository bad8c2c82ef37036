#include "reports/reportpaginator.h"

#include "data/databaseerror.h"

#include <algorithm>
#include <cmath>
#include <QTextLayout>

namespace {

// Twips are compared with a little slack: grown rows are measured in fractions of a twip.
constexpr qreal Slack = 1e-6;

// A font that fits a one-line text into a width: the layout's own where it fits, else a smaller size.
QFont fittedFont(const ReportFont& reportFont, const QString& text, qreal width)
{
    QFont font = twipFont(reportFont);
    qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    while (advance > width && font.pixelSize() > Twips::perPoint) {
        font.setPixelSize(std::min(font.pixelSize() - 1, int(std::floor(font.pixelSize() * width / advance))));
        advance = QFontMetricsF(font).horizontalAdvance(text);
    }
    return font;
}

// A text ends at least a millimetre before the next box to its right, so that neighbouring values never run together
// even where the boxes abut.
constexpr int ColumnGap = 57;

// The width a box's text may take: its own, less what reaches within the gap of the next box on its line or of the
// printable area's right edge. The box keeps its place.
int innerWidth(const ReportBand& band, const ReportItem& item, int printableWidth)
{
    const QRect& r = item.rect;
    int edge = printableWidth > 0 ? printableWidth : r.right() + 1 + ColumnGap;
    for (const ReportItem& other : band.items) {
        const QRect& o = other.rect;
        if (&other != &item && o.left() > r.left() && o.top() <= r.bottom() && r.top() <= o.bottom())
            edge = std::min(edge, o.left());
    }
    return std::max(1, std::min(r.width(), edge - ColumnGap - r.left()));
}

} // namespace

QSizeF PageSetup::paperTwips() const
{
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    const QSizeF twips = mm * (Twips::perInch / 25.4);
    return orientation == QPageLayout::Landscape ? twips.transposed() : twips;
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0));
}

ReportData::ReportData(const ReportLayout& layout, ResultSet rows) : m_layout(layout), m_rows(std::move(rows))
{
    for (const ReportItem& item : m_layout.detail.items) {
        int column = -1;
        if (item.kind == ReportItem::Kind::Field) {
            column = m_rows.columnIndex(item.content);
            if (column < 0)
                throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1").arg(item.content), 0);
        }
        m_columns.push_back(column);
    }
}

TextMeasure::TextMeasure(const QFont& font, qreal width)
    : m_font(font), m_metrics(font), m_width(width), m_lineSpacing(m_metrics.lineSpacing()),
      m_ascent(m_metrics.ascent())
{
    for (int c = 0; c < 128; ++c)
        m_asciiAdvance[size_t(c)] = c < 0x20 || c == 0x7f ? -1 : m_metrics.horizontalAdvance(QChar(c));
}

bool TextMeasure::surelyOneLine(const char* utf8, int length) const
{
    // The sum of the characters' own advances, with room for kerning: most values are short plain ASCII, and
    // measuring them this way is a hundred times cheaper than shaping them.
    qreal advance = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 128 || m_asciiAdvance[byte] < 0)
            return false;
        advance += m_asciiAdvance[byte];
    }
    return advance <= m_width * 0.98;
}

int TextMeasure::lineCount(const char* utf8, int length) const
{
    if (length <= 0)
        return 0;
    if (surelyOneLine(utf8, length))
        return 1;
    return int(wrap(QString::fromUtf8(utf8, length)).size());
}

QStringList TextMeasure::lines(const QString& text) const
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    if (surelyOneLine(utf8.constData(), int(utf8.size())))
        return {text};
    return wrap(text);
}

QStringList TextMeasure::wrap(const QString& text) const
{
    QString prepared = text;
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prepared.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (prepared.endsWith(QLatin1Char('\n')))
        prepared.chop(1);
    if (prepared.isEmpty())
        return {};
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(prepared, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(Twips::perInch / 2);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_width);
        QString part = prepared.mid(line.textStart(), line.textLength());
        if (part.endsWith(QChar::LineSeparator))
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

QString TextMeasure::elided(const QString& text) const
{
    QString flat = text;
    flat.replace(QChar::LineSeparator, QLatin1Char(' '));
    const QString cut = m_metrics.elidedText(flat, Qt::ElideRight, m_width);
    if (cut != flat)
        return cut;
    // What is left fits, but lines were dropped after it: the ellipsis must show all the same.
    const QString ellipsis(QChar(0x2026));
    while (!flat.isEmpty() && m_metrics.horizontalAdvance(flat + ellipsis) > m_width)
        flat.chop(1);
    return flat + ellipsis;
}

ReportPaginator::ReportPaginator(std::shared_ptr<const ReportData> data, const PageSetup& setup)
    : m_data(std::move(data)), m_setup(setup), m_paper(setup.paperTwips())
{
    const ReportLayout& layout = m_data->layout();
    m_bottom = m_paper.height() - layout.margin - layout.pageFooter.height;
    m_bodyTop = layout.margin + layout.pageHeader.height;
    m_firstBodyTop = m_bodyTop + layout.reportHeader.height;

    int lowestField = 0;
    for (const ReportItem& item : layout.detail.items) {
        m_measures.emplace_back(twipFont(item.font), innerWidth(layout.detail, item, layout.width));
        lowestField = std::max(lowestField, item.rect.bottom() + 1);
    }
    m_detailPadding = std::max(0, layout.detail.height - lowestField);

    m_reportHeader = fixedTexts(layout.reportHeader);
    m_pageHeader = fixedTexts(layout.pageHeader);
    m_detailTexts = fixedTexts(layout.detail);
    m_pageFooter = fixedTexts(layout.pageFooter);
    m_reportFooter = fixedTexts(layout.reportFooter);
}

std::vector<ReportPaginator::Placed> ReportPaginator::fixedTexts(const ReportBand& band) const
{
    std::vector<Placed> placed;
    for (const ReportItem& item : band.items) {
        if (item.kind != ReportItem::Kind::Text)
            continue;
        // A heading wider than its box is set a little smaller, so it stays whole and inside its box, on the
        // baseline it would have had.
        const int width = innerWidth(band, item, m_data->layout().width);
        const QFont font = fittedFont(item.font, item.content, width);
        const QFontMetricsF metrics(twipFont(item.font));
        placed.push_back({&item, font, metrics.ascent(), metrics.lineSpacing(), width});
    }
    return placed;
}

qreal ReportPaginator::rowHeight(int row) const
{
    const ReportLayout& layout = m_data->layout();
    const ResultSet& rows = m_data->rows();
    const std::vector<int>& columns = m_data->columns();
    qreal height = layout.detail.height;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0)
            continue;
        int length = 0;
        const char* utf8 = rows.utf8(row, columns[i], &length);
        const TextMeasure& measure = m_measures[i];
        const int lines = measure.lineCount(utf8, length);
        if (lines == 0)
            continue;
        // Each line after the first adds a line's height to the field, keeping the space below its text.
        const QRect& rect = layout.detail.items[i].rect;
        const qreal ls = measure.lineSpacing();
        const qreal textHeight = std::max(rect.height() + (lines - 1) * ls, lines * ls);
        if (textHeight > rect.height())
            height = std::max(height, rect.top() + textHeight + m_detailPadding);
    }
    return height;
}

bool ReportPaginator::paginate(int rows)
{
    if (m_complete)
        return true;
    if (m_pages.empty()) {
        m_pages.push_back({0, 0});
        m_y = m_firstBodyTop;
    }
    const int total = m_data->rowCount();
    for (int placed = 0; placed < rows && m_nextRow < total; ++placed) {
        const qreal height = rowHeight(m_nextRow);
        if (m_y + height > m_bottom + Slack && m_pages.back().rowCount > 0) {
            m_pages.push_back({m_nextRow, 0});
            m_y = m_bodyTop;
        }
        // A row taller than what an empty page has left is cut there.
        m_y += std::max<qreal>(0, std::min(height, m_bottom - m_y));
        ++m_pages.back().rowCount;
        ++m_nextRow;
    }
    if (m_nextRow == total) {
        // A report footer with nothing to print never starts a page of its own.
        if (!m_reportFooter.empty() && m_y + m_data->layout().reportFooter.height > m_bottom + Slack)
            m_pages.push_back({total, 0});
        m_complete = true;
    }
    return m_complete;
}

void ReportPaginator::paginateAll()
{
    while (!paginate(4096)) {
    }
}

int ReportPaginator::pageCount() const
{
    // The last page may still take rows until pagination is complete.
    return m_complete ? int(m_pages.size()) : std::max(0, int(m_pages.size()) - 1);
}

bool ReportPaginator::ensurePage(int page)
{
    while (!m_complete && pageCount() <= page)
        paginate(256);
    return page >= 0 && page < pageCount();
}

int ReportPaginator::pageOfRow(int row)
{
    while (!m_complete && m_nextRow <= row)
        paginate(256);
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                        [](int r, const Page& page) { return r < page.firstRow; });
    return std::max(0, int(after - m_pages.begin()) - 1);
}

void ReportPaginator::placeBand(const std::vector<Placed>& band, qreal top, PageContent& content) const
{
    const int left = m_data->layout().margin;
    for (const Placed& p : band) {
        const QRect& r = p.item->rect;
        content.texts.push_back({QRectF(left + r.left(), top + r.top(), r.width(), r.height()),
                                 {p.item->content},
                                 p.font,
                                 p.ascent,
                                 p.lineSpacing,
                                 qreal(p.width)});
    }
}

void ReportPaginator::placeRow(int row, qreal top, qreal height, PageContent& content) const
{
    const ReportLayout& layout = m_data->layout();
    const ResultSet& rows = m_data->rows();
    const std::vector<int>& columns = m_data->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0)
            continue;
        const QString value = rows.text(row, columns[i]);
        if (value.isEmpty())
            continue; // NULL and the empty text print nothing
        const TextMeasure& measure = m_measures[i];
        const QRect& r = layout.detail.items[i].rect;
        PlacedText text{QRectF(layout.margin + r.left(), top + r.top(), r.width(), std::max<qreal>(r.height(), 0)),
                        measure.lines(value),
                        measure.font(),
                        measure.ascent(),
                        measure.lineSpacing(),
                        measure.width()};
        const qreal room = height - r.top();
        const int fit = std::max(0, int(std::floor(room / measure.lineSpacing() + Slack)));
        if (text.lines.size() > fit) {
            const QString rest = text.lines.mid(std::max(0, fit - 1)).join(QChar::LineSeparator);
            text.lines = text.lines.mid(0, std::max(0, fit - 1));
            if (fit > 0)
                text.lines << measure.elided(rest);
            text.cut = true;
        }
        text.box.setHeight(std::max<qreal>(r.height(), text.lines.size() * measure.lineSpacing()));
        content.texts.push_back(std::move(text));
    }
    placeBand(m_detailTexts, top, content);
}

PageContent ReportPaginator::pageContent(int page) const
{
    PageContent content;
    content.paper = m_paper;
    const ReportLayout& layout = m_data->layout();
    qreal y = layout.margin;
    if (page == 0) {
        placeBand(m_reportHeader, y, content);
        y += layout.reportHeader.height;
    }
    placeBand(m_pageHeader, y, content);
    y += layout.pageHeader.height;

    const Page& p = m_pages[size_t(page)];
    for (int row = p.firstRow; row < p.firstRow + p.rowCount; ++row) {
        const qreal height = std::max<qreal>(0, std::min(rowHeight(row), m_bottom - y));
        placeRow(row, y, height, content);
        y += height;
    }
    if (m_complete && page == int(m_pages.size()) - 1)
        placeBand(m_reportFooter, y, content);
    placeBand(m_pageFooter, m_bottom, content);
    return content;
}

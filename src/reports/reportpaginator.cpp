/*
 * Turns the rows of a report's statement, or of a result set already read, into pages of placed
 * texts measured in twips. ReportData holds the row keys and a few chunks of texts, TextMeasure
 * breaks values into lines, and ReportPaginator asks both for each row's height and fills pages
 * from the top down. Pagination stores just the first row, row count and heights, so drawing a
 * page fetches its texts again and must repeat the same arithmetic for y. A page has to be reached
 * by pagination before it is drawn, since page numbers index the page list unchecked. Detail
 * items, columns, measures and the fields of ReportRows share one index, the item's place in the
 * detail band.
 */
#include "reports/reportpaginator.h"

#include "data/databaseerror.h"
#include "platform/tablequery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QTextLayout>

namespace {

// Twips are compared with a little slack: grown rows are measured in fractions of a twip.
constexpr qreal Slack = 1e-6;

// A font that fits a one-line text into a width: the layout's own where it fits, else a smaller size.
QFont fittedFont(const ReportFont& reportFont, const QString& text, qreal width)
{
    // One pixel of font size stands for one twip here. The size is scaled by the overshoot and
    // measured again, because advances need not shrink exactly in step with the size: at size 200,
    // a text 2500 wide in a width of 2000 is next tried at 160. Sizes at or below one point are
    // not reduced further.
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
    // QRect::right() is left + width - 1, hence the + 1. Without a printable width the edge starts
    // a gap beyond the box, so the subtraction below gives back the full box width.
    int edge = printableWidth > 0 ? printableWidth : r.right() + 1 + ColumnGap;
    for (const ReportItem& other : band.items) {
        const QRect& o = other.rect;
        // Just boxes that start further right and share some height with this one can narrow it; a
        // box on another line of the band does not.
        if (&other != &item && o.left() > r.left() && o.top() <= r.bottom() && r.top() <= o.bottom())
            edge = std::min(edge, o.left());
    }
    // A box at 100 that is 1000 wide, with a neighbour at 1100, gets 1100 - 57 - 100 = 943; with
    // the neighbour at 1157 or later it keeps 1000. Overlapping boxes could give a negative width,
    // so the result is at least 1.
    return std::max(1, std::min(r.width(), edge - ColumnGap - r.left()));
}

} // namespace

QSizeF PageSetup::paperTwips() const
{
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    const QSizeF twips = mm * (Twips::perInch / 25.4);
    // The page size is given upright, so landscape swaps width and height.
    return orientation == QPageLayout::Landscape ? twips.transposed() : twips;
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0));
}

ReportRows::ReportRows(int first, int count, int fields)
    : m_first(first), m_count(count), m_fields(fields), m_cells(size_t(count) * size_t(fields))
{
}

const QByteArray& ReportRows::utf8(int row, int field) const
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const QByteArray none;
    if (!contains(row) || field < 0 || field >= m_fields)
        return none;
    // Cells lie row by row, counted from the first row held: with first row 512 and 3 fields, row
    // 514, field 1 is cell 2 * 3 + 1 = 7.
    return m_cells[size_t(row - m_first) * size_t(m_fields) + size_t(field)];
}

QString ReportRows::text(int row, int field) const
{
    return QString::fromUtf8(utf8(row, field));
}

void ReportRows::set(int row, int field, const QByteArray& utf8)
{
    // A write outside the run or its fields is dropped without an error.
    if (contains(row) && field >= 0 && field < m_fields)
        m_cells[size_t(row - m_first) * size_t(m_fields) + size_t(field)] = utf8;
}

namespace {

// Keys of a report in another order than its key's are read by list, so many at a time.
constexpr int ListKeys = 64;

// Builds the placeholders of an SQL list: 3 gives "?,?,?".
QString marks(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

} // namespace

ReportData::ReportData(const ReportLayout& layout, DatabaseConnection& db) : m_layout(layout), m_db(&db)
{
    const TableQuery query = TableQuery::parse(m_layout.statement);
    const QString key = query.keyColumn();
    const QString table = QLatin1Char('"') + query.table + QLatin1Char('"');
    // The key is selected ahead of the table's own columns, so it is column 0 in the range, list
    // and step statements alike. They must keep the same select list, because the column numbers
    // found once from this statement are used for the rows of all three.
    m_rangeStatement = QStringLiteral("select %1, * from %2 where %1 >= ? and %1 <= ? order by %1").arg(key, table);
    m_listStatement = QStringLiteral("select %1, * from %2 where %1 in (%3)").arg(key, table, marks(ListKeys));
    findColumns(db.columnNames(m_rangeStatement));

    const TableQuery::SoleOrder order = query.soleOrder();
    // This order allows reading in steps, since each step can continue after the last key it has.
    // A descending order falls through to the full key read below.
    if (query.orderedByKeyOnly() && !order.descending) {
        // The rows of the moment: a row added later has a larger key, and the steps stop before it.
        db.readRows(QStringLiteral("select max(%1) from %2").arg(key, table), {}, [&](const RowReader& row) {
            // max() over an empty table gives one row holding null. The keys then stay marked
            // complete, and the report has no rows.
            if (!row.isNull(0)) {
                m_lastKey = row.integer(0);
                m_keysComplete = false;
            }
        });
        m_stepStatement =
            QStringLiteral("select %1, * from %2 where %1 > ? and %1 <= ? order by %1 limit ?").arg(key, table);
        m_restStatement = QStringLiteral("select %1 from %2 where %1 > ? and %1 <= ? order by %1").arg(key, table);
        // The first chunk is read here, after the columns and the step statement are set, because
        // it stores texts along with the keys.
        readMoreKeys();
        return;
    }
    db.readRows(query.selectingKeys(), {}, [&](const RowReader& row) { m_keys.push(row.integer(0)); });
    // One key that is not larger than the one before it switches chunk reads from a key range to
    // key lists. With fewer than two keys the range read stays in use.
    for (size_t i = 1; i < m_keys.size() && m_ascending; ++i)
        m_ascending = m_keys[i - 1] < m_keys[i];
}

ReportData::ReportData(const ReportLayout& layout, ResultSet rows)
    : m_layout(layout), m_copy(std::make_unique<ResultSet>(std::move(rows)))
{
    // The copy has no extra key column in front, so its column numbers come from its own names.
    // The keys count as complete from the start, which keeps the key-reading methods away from the
    // database pointer, null in this case.
    findColumns(m_copy->columnNames());
}

ReportData::~ReportData() = default;

void ReportData::findColumns(const QStringList& names)
{
    for (const ReportItem& item : m_layout.detail.items) {
        // Each item gets an entry, -1 if it is not a field, so that positions here match those in
        // the detail band. The first column of a matching name wins.
        int column = -1;
        if (item.kind == ReportItem::Kind::Field) {
            for (int c = 0; c < names.size() && column < 0; ++c)
                if (names[c].compare(item.content, Qt::CaseInsensitive) == 0)
                    column = c;
            if (column < 0)
                throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1").arg(item.content), 0);
        }
        m_columns.push_back(column);
    }
}

int ReportData::rowCount() const
{
    if (!m_keysComplete) {
        // The rest of the keys at once, without their rows: for a caller that must know the count now.
        try {
            m_db->readRows(m_restStatement, {lastKnownKey(), m_lastKey},
                           [&](const RowReader& row) { m_keys.push(row.integer(0)); });
        } catch (const std::exception&) {
            // the report ends with the keys read so far
        }
        // Set after a failed read too, so that the count stays final and pagination can end.
        m_keysComplete = true;
    }
    return knownRows();
}

int ReportData::knownRows() const
{
    return m_copy ? m_copy->rowCount() : int(m_keys.size());
}

qint64 ReportData::lastKnownKey() const
{
    // With no key read yet, the smallest integer lets the first step start from the beginning of
    // the table.
    return m_keys.empty() ? std::numeric_limits<qint64>::min() : m_keys[m_keys.size() - 1];
}

bool ReportData::readMoreKeys() const
{
    if (m_keysComplete)
        return true;
    // The next chunk's keys come with its rows, in one read that pagination then measures from the kept chunks:
    // on the file a key read in key order walks the table's rows all the same.
    const int number = knownRows() / ChunkRows;
    const int first = number * ChunkRows;
    const int wanted = first + ChunkRows - knownRows();
    // Sized for a whole chunk, because the number of rows still to come is not known before the
    // read.
    ReportRows rows(first, ChunkRows, int(m_columns.size()));
    int read = 0;
    try {
        m_db->readRows(m_stepStatement, {lastKnownKey(), m_lastKey, wanted}, [&](const RowReader& row) {
            // The row's place is taken before its key is pushed, as the push raises knownRows().
            const int at = knownRows();
            m_keys.push(row.integer(0));
            for (size_t f = 0; f < m_columns.size(); ++f)
                if (m_columns[f] >= 0)
                    rows.set(at, int(f), row.utf8(m_columns[f]).toByteArray());
            ++read;
        });
    } catch (const std::exception&) {
        // Keys pushed before the failure stay, and so do their texts. Setting the count to 0 makes
        // the test below mark the keys as complete.
        read = 0; // the report ends with the keys read so far
    }
    // A short read means the last key was reached. With exactly 512 rows the first call still
    // returns false, and the next one reads nothing and completes. Each call thus either adds rows
    // or completes the keys, and the loops of pagination rely on that to end.
    m_keysComplete = read < wanted;
    if (knownRows() > first) {
        // The chunk is cut to the rows really read, since chunk() accepts a kept chunk only if its
        // row count agrees with the known keys.
        ReportRows kept(first, knownRows() - first, int(m_columns.size()));
        for (int row = first; row < knownRows(); ++row)
            for (int f = 0; f < int(m_columns.size()); ++f)
                kept.set(row, f, rows.utf8(row, f));
        keep(number, std::move(kept));
    }
    return m_keysComplete;
}

ReportRows ReportData::rows(int first, int count) const
{
    // A range outside the known rows is cut to them, so the result may hold fewer rows than asked
    // for, or none.
    first = std::clamp(first, 0, knownRows());
    count = std::clamp(count, 0, knownRows() - first);
    ReportRows out(first, count, int(m_columns.size()));
    // Each pass copies what one chunk has of the range: rows 500 to 529 take 500 to 511 from chunk
    // 0 and 512 to 529 from chunk 1. The copying must finish before the next chunk() call, which
    // may reuse the slot behind this reference.
    for (int row = first; row < first + count;) {
        const ReportRows& kept = chunk(row / ChunkRows);
        const int end = std::min(first + count, kept.first() + kept.count());
        for (; row < end; ++row)
            for (int f = 0; f < int(m_columns.size()); ++f)
                out.set(row, f, kept.utf8(row, f));
    }
    return out;
}

const ReportRows& ReportData::chunk(int number) const
{
    for (Chunk& c : m_chunks)
        if (c.number == number && c.rows.count() == std::min(ChunkRows, knownRows() - number * ChunkRows)) {
            c.lastUse = ++m_uses;
            return c.rows;
        }
    // Read into a local first, so that a read that throws leaves the kept chunks as they were.
    ReportRows rows;
    readChunk(number, rows);
    return keep(number, std::move(rows));
}

const ReportRows& ReportData::keep(int number, ReportRows rows) const
{
    // Takes the slot that already has this number, so a chunk is not kept twice, or else the one
    // used longest ago. Unused slots have lastUse 0 and are therefore filled first. The returned
    // reference holds until the slot is filled again.
    Chunk* slot = &m_chunks.front();
    for (Chunk& c : m_chunks) {
        if (c.number == number) {
            slot = &c;
            break;
        }
        if (c.lastUse < slot->lastUse)
            slot = &c;
    }
    slot->number = number;
    slot->lastUse = ++m_uses;
    slot->rows = std::move(rows);
    return slot->rows;
}

void ReportData::readChunk(int number, ReportRows& rows) const
{
    const int first = number * ChunkRows;
    const int count = std::max(0, std::min(ChunkRows, knownRows() - first));
    // All fields start empty, and rows that the read does not find simply stay that way.
    rows = ReportRows(first, count, int(m_columns.size()));
    // Copies one row's fields; the cell function hides whether the text comes from the copy or
    // from a database row.
    const auto take = [&](int row, const auto& cell) {
        for (size_t f = 0; f < m_columns.size(); ++f)
            if (m_columns[f] >= 0)
                rows.set(row, int(f), cell(m_columns[f]));
    };
    if (count == 0)
        return;
    if (m_copy) {
        for (int row = first; row < first + count; ++row)
            take(row, [&](int column) {
                int length = 0;
                const char* utf8 = m_copy->utf8(row, column, &length);
                return QByteArray(utf8, std::max(0, length));
            });
        return;
    }
    // The rows come in key order, each matched to its place; a key no row has any more keeps empty fields.
    const auto readInto = [&](const QString& statement, const SqlParams& params, int from, int to) {
        int row = from;
        m_db->readRows(statement, params, [&](const RowReader& r) {
            const qint64 key = r.integer(0);
            // A list read comes back in no set order, so the search starts over for each row.
            if (!m_ascending) {
                for (row = from; row < to && m_keys[size_t(row)] != key; ++row) {
                }
            } else {
                // Both sides rise, so the position only moves forward. With keys 10, 12, 15 and
                // rows 10, 13, 15 coming back, 12 keeps empty fields, 13 matches no key and is
                // skipped, and 15 still finds its place.
                while (row < to && m_keys[size_t(row)] < key)
                    ++row;
            }
            if (row < to && m_keys[size_t(row)] == key)
                take(row, [&](int column) { return r.utf8(column).toByteArray(); });
        });
    };
    if (m_ascending) {
        readInto(m_rangeStatement, {m_keys[size_t(first)], m_keys[size_t(first + count - 1)]}, first, first + count);
        return;
    }
    // A full chunk of 512 rows takes 8 such reads. For 100 rows the second list has 36 keys and is
    // filled up with 28 nulls, because the statement has a fixed number of placeholders.
    for (int from = first; from < first + count; from += ListKeys) {
        const int to = std::min(first + count, from + ListKeys);
        SqlParams keys;
        for (int row = from; row < to; ++row)
            keys.emplace_back(m_keys[size_t(row)]);
        while (keys.size() < size_t(ListKeys))
            keys.push_back(SqlParam::null()); // matches no row
        readInto(m_listStatement, keys, from, to);
    }
}

TextMeasure::TextMeasure(const QFont& font, qreal width)
    : m_font(font), m_metrics(font), m_width(width), m_lineSpacing(m_metrics.lineSpacing()),
      m_ascent(m_metrics.ascent())
{
    // Control characters get -1, so a value with a tab or line break goes through the full layout
    // instead of being summed up.
    for (int c = 0; c < 128; ++c)
        m_asciiAdvance[size_t(c)] = c < 0x20 || c == 0x7f ? -1 : m_metrics.horizontalAdvance(QChar(c));
}

// False means undecided, not that the text needs more lines: a value that is not plain ASCII, or
// that comes close to the width, is left to wrap().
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
    // The 2 percent is the room for kerning: in a width of 1000, a sum of up to 980 counts as one
    // line.
    return advance <= m_width * 0.98;
}

// Must agree with lines(), since rows get their height from this count and are drawn with those
// lines. Both use the same shortcut and then wrap(). A value of nothing but line breaks gives 0.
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
    // The pair goes first; otherwise "\r\n" would become two breaks and add an empty line.
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prepared.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (prepared.endsWith(QLatin1Char('\n')))
        prepared.chop(1);
    if (prepared.isEmpty())
        return {};
    // QTextLayout breaks lines at the separator character, not at "\n". Breaks inside the text
    // keep their empty lines: "a\n\nb" gives three.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(prepared, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(Twips::perInch / 2);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read and before the next line is
        // created, because it decides where this line ends.
        line.setLineWidth(m_width);
        QString part = prepared.mid(line.textStart(), line.textLength());
        // The separator belongs to the line it ends and is not part of the text to draw.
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
    // The text may be several dropped lines joined by separators; as spaces they let it be cut as
    // a single line.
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
    // The layout's margin applies at the bottom as well as at the top, and the page footer sits
    // between the rows and that margin.
    m_bottom = m_paper.height() - layout.margin - layout.pageFooter.height;
    m_bodyTop = layout.margin + layout.pageHeader.height;
    m_firstBodyTop = m_bodyTop + layout.reportHeader.height;

    int lowestField = 0;
    for (const ReportItem& item : layout.detail.items) {
        m_measures.emplace_back(twipFont(item.font), innerWidth(layout.detail, item, layout.width));
        // QRect::bottom() is the last row inside the box, so + 1 gives its lower edge. A band 400
        // high whose lowest item ends at 340 has a padding of 60, which a grown row keeps below
        // its text.
        lowestField = std::max(lowestField, item.rect.bottom() + 1);
    }
    m_detailPadding = std::max(0, layout.detail.height - lowestField);

    m_reportHeader = fixedTexts(layout.reportHeader);
    m_pageHeader = fixedTexts(layout.pageHeader);
    m_detailTexts = fixedTexts(layout.detail);
    m_pageFooter = fixedTexts(layout.pageFooter);
    m_reportFooter = fixedTexts(layout.reportFooter);
}

// The results point to items in the layout held by m_data, so they stay valid as long as the
// paginator shares that data.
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
        // Ascent and line spacing come from the unreduced font; that is what keeps a shrunken
        // heading on its baseline.
        const QFontMetricsF metrics(twipFont(item.font));
        placed.push_back({&item, font, metrics.ascent(), metrics.lineSpacing(), width});
    }
    return placed;
}

qreal ReportPaginator::measure(const ReportRows& rows, int row) const
{
    const ReportLayout& layout = m_data->layout();
    const std::vector<int>& columns = m_data->columns();
    qreal height = layout.detail.height;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0)
            continue;
        const QByteArrayView utf8 = rows.utf8(row, int(i));
        const TextMeasure& measure = m_measures[i];
        const int lines = measure.lineCount(utf8.data(), int(utf8.size()));
        if (lines == 0)
            continue;
        // Each line after the first adds a line's height to the field, keeping the space below its text.
        const QRect& rect = layout.detail.items[i].rect;
        const qreal ls = measure.lineSpacing();
        // With a box 300 high, a spacing of 240 and 3 lines this is max(780, 720) = 780. The
        // second term matters for a box lower than one line: at height 200, a single line needs
        // 240 and grows the row. The field reaching lowest decides the row's height.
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
    // The first page exists before any row is placed, so a report without rows still has a page
    // for its headers and footers.
    if (m_pages.empty()) {
        m_pages.push_back({0, 0});
        m_y = m_firstBodyTop;
    }
    ReportRows measured;
    for (int placed = 0; placed < rows; ++placed) {
        if (m_nextRow == m_data->knownRows()) {
            m_data->readMoreKeys();
            if (m_nextRow == m_data->knownRows())
                break;
        }
        if (!measured.contains(m_nextRow)) {
            // The rows are measured a chunk at a time; a chunk that cannot be read is measured as empty rows, as
            // rows deleted since the report was run would be.
            const int count = ReportData::ChunkRows - m_nextRow % ReportData::ChunkRows;
            try {
                measured = m_data->rows(m_nextRow, count);
            } catch (const std::exception&) {
                measured = ReportRows(m_nextRow, std::min(count, m_data->knownRows() - m_nextRow),
                                      int(m_data->columns().size()));
            }
        }
        const qreal height = measure(measured, m_nextRow);
        // A new page starts only if the current one has a row. Without that test a row taller than
        // a page would never be placed.
        if (m_y + height > m_bottom + Slack && m_pages.back().rowCount > 0) {
            m_pages.push_back({m_nextRow, 0});
            m_y = m_bodyTop;
        }
        // A row taller than what an empty page has left is cut there.
        m_y += std::max<qreal>(0, std::min(height, m_bottom - m_y));
        // The full height is stored, not the cut one, at the index of the row. page() applies the
        // same cut again.
        m_heights.push_back(height);
        ++m_pages.back().rowCount;
        ++m_nextRow;
    }
    if (m_data->keysComplete() && m_nextRow == m_data->knownRows()) {
        // The extra page for the footer has no rows, and its first row is one past the last, so
        // pageOfRow() does not choose it for a placed row.
        const int total = m_nextRow;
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
    // A negative page skips the loop and fails the range test below.
    while (!m_complete && pageCount() <= page)
        paginate(256);
    return page >= 0 && page < pageCount();
}

int ReportPaginator::pageOfRow(int row)
{
    while (!m_complete && m_nextRow <= row)
        paginate(256);
    // Finds the first page that starts after the row and steps back one: with pages starting at
    // rows 0, 40 and 85, row 60 is on page 1. The result can be the page still being filled, which
    // pageCount() leaves out. A row past the end gives the last page.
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

void ReportPaginator::placeRow(const ReportRows& rows, int row, qreal top, qreal height, PageContent& content) const
{
    const ReportLayout& layout = m_data->layout();
    const std::vector<int>& columns = m_data->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0)
            continue;
        const QString value = rows.text(row, int(i));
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
        // The slack keeps a line that fits exactly from being lost to rounding. The room is what
        // the row was given when it was paginated, not what the current text would need.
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
    const Page& p = m_pages[size_t(page)];
    // Read before anything is placed, so a failed read throws without a half-filled page, and the
    // caller can use pageFrame() instead.
    const ReportRows rows = m_data->rows(p.firstRow, p.rowCount);
    return this->page(page, &rows);
}

PageContent ReportPaginator::pageFrame(int page) const
{
    return this->page(page, nullptr);
}

PageContent ReportPaginator::page(int page, const ReportRows* rows) const
{
    PageContent content;
    content.paper = m_paper;
    const ReportLayout& layout = m_data->layout();
    // The start and the steps of y must match the body tops and the row loop in pagination, or
    // rows would be drawn away from where they were counted.
    qreal y = layout.margin;
    if (page == 0) {
        placeBand(m_reportHeader, y, content);
        y += layout.reportHeader.height;
    }
    placeBand(m_pageHeader, y, content);
    y += layout.pageHeader.height;

    const Page& p = m_pages[size_t(page)];
    for (int row = p.firstRow; row < p.firstRow + p.rowCount; ++row) {
        // The same cut as in paginate(): a row taller than the space left ends at the page footer.
        const qreal height = std::max<qreal>(0, std::min(rowHeight(row), m_bottom - y));
        if (rows)
            placeRow(*rows, row, y, height, content);
        else
            placeBand(m_detailTexts, y, content);
        y += height;
    }
    // Until pagination is complete the last page is not known, so a page drawn earlier has no
    // report footer. It follows directly after the last row, while the page footer has a fixed
    // place.
    if (m_complete && page == int(m_pages.size()) - 1)
        placeBand(m_reportFooter, y, content);
    placeBand(m_pageFooter, m_bottom, content);
    return content;
}

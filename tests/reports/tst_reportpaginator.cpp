/*
 * Checks how a report's rows are divided into pages and where each text is placed. A test fills
 * the database, reads it with readReport, hands the result and a sheet to a ReportPaginator, calls
 * paginateAll and examines pageContent. Positions are in twips, 1440 to the inch, from the corner
 * of the sheet, so the expected boxes are sums of the margin, the heights of the headers and
 * offsets in the layout. Many checks pick texts by index and so depend on the order of placement:
 * the title on the first page only, then the headings, then the fields of each row.
 */
#include "reports/datareports.h"
#include "reporttesting.h"
#include "testmain.h"

#include <QFontInfo>

// Makes layout pointers known to Qt's meta-type system, so that a column of test data can hold
// them.
Q_DECLARE_METATYPE(const ReportLayout*)

namespace {

// Also the order in which the report prints its columns, so Customer.indexOf(column) gives a
// field's place among the texts of its row.
const QStringList Customer = {"customer_name", "address", "contact_person", "contact_number"};

// Every text of a page in the order it is placed, its lines joined by "\n".
QStringList texts(const PageContent& page)
{
    QStringList out;
    for (const PlacedText& text : page.texts)
        out << text.lines.join('\n');
    return out;
}

// Compares the whole first line, so a value of several lines is found by its first one alone, and
// the first match wins. Gives null if no text begins so. The pointer leads into the page passed
// in, which is why callers keep the PageContent in a variable of their own while they use it.
const PlacedText* find(const PageContent& page, const QString& firstLine)
{
    for (const PlacedText& text : page.texts)
        if (!text.lines.isEmpty() && text.lines.first() == firstLine)
            return &text;
    return nullptr;
}

// What a customer row grows by for each further line. It is measured rather than written as a
// number, as it depends on the font the machine has for the fields.
qreal fieldLineSpacing()
{
    return QFontMetricsF(twipFont(ReportFont{})).lineSpacing();
}

// The title stands first, so that mid(1) gives what a further page starts with.
const QStringList CustomerTitleAndHeadings = {"Customer Information Sheet", "Customer Name", "Address",
                                              "Contact Person", "Contact Number"};
const QStringList ProductTitleAndHeadings = {
    "Product Information Sheet", "Code", "Article", "Mktg_Price", "Cost_Price", "Selling_Price", "QTY", "Status"};

} // namespace

class TestReportPaginator : public QObject
{
    Q_OBJECT
private slots:
    void emptyTableGivesTitleAndHeadings_data()
    {
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("customers") << &DataReport1() << CustomerTitleAndHeadings;
        QTest::newRow("products") << &DataReport2() << ProductTitleAndHeadings;
    }
    void emptyTableGivesTitleAndHeadings()
    {
        QFETCH(const ReportLayout*, layout);
        QFETCH(QStringList, expected);
        TestDatabase t;
        ReportPaginator pages(readReport(t, *layout), sheet(QPageSize::A4));
        pages.paginateAll();
        // A table without rows still makes a page, instead of a report of none.
        QCOMPARE(pages.pageCount(), 1);
        QCOMPARE(texts(pages.pageContent(0)), expected);
    }

    void itemsStandWhereTheLayoutPutsThem()
    {
        TestDatabase t;
        t.insert("customer_table", Customer, {"Acme", "1 Road", "Ann", "555-1"});
        t.insert("product_table", {"code", "article", "mktg_price", "cost_price", "selling_price", "qty", "status"},
                 {"C1", "Bolt", "1", "2", "3", "4", "on going"});

        ReportPaginator customers(readReport(t, DataReport1()), sheet(QPageSize::Letter));
        customers.paginateAll();
        const PageContent c = customers.pageContent(0);
        // Margins of an inch; the report header's height, then the page header's, then the rows.
        QCOMPARE(find(c, "Customer Information Sheet")->box, QRectF(1440 + 1440, 1440 + 288, 6765, 720));
        // The top is the margin of 1440, the report header's 1230 and then 144 within the page
        // header: 2814. The left edge is 2592 from the margin.
        QCOMPARE(find(c, "Address")->box, QRectF(1440 + 2592, 1440 + 1230 + 144, 1305, 285));
        QCOMPARE(find(c, "Contact Number")->box, QRectF(1440 + 7200, 1440 + 1230 + 144, 1728, 285));
        // The customer page header is 576 high, so the first row begins at 1440 + 1230 + 576 =
        // 3246.
        QCOMPARE(find(c, "Acme")->box, QRectF(1440 + 144, 1440 + 1230 + 576, 2016, 240));
        QCOMPARE(find(c, "555-1")->box, QRectF(1440 + 7200, 1440 + 1230 + 576, 1728, 240));

        ReportPaginator products(readReport(t, DataReport2()), sheet(QPageSize::Letter));
        products.paginateAll();
        const PageContent p = products.pageContent(0);
        QCOMPARE(find(p, "Product Information Sheet")->box, QRectF(1440 + 1152, 1440 + 432, 6765, 720));
        QCOMPARE(find(p, "Mktg_Price")->box, QRectF(1440 + 3168, 1440 + 1350 + 144, 1152, 288));
        // The product report has headers of 1350 and 480, so its first row begins at 3270; the
        // code's box starts at the margin itself.
        QCOMPARE(find(p, "C1")->box, QRectF(1440, 1440 + 1350 + 480, 1152, 288));
        QCOMPARE(find(p, "on going")->box, QRectF(1440 + 7200, 1440 + 1350 + 480, 1440, 288));

        // Arial, or a font with its metrics, in the layout's sizes.
        const PlacedText* title = find(c, "Customer Information Sheet");
        QVERIFY2(QStringList({"Arial", "Liberation Sans", "Arimo"}).contains(QFontInfo(title->font).family()),
                 qPrintable(QFontInfo(title->font).family()));
        // Fonts are sized in twips as well, 20 to a point: 24 points are 480 and 9 points 180. The
        // 165 of the fields is 8.25 points.
        QCOMPARE(title->font.pixelSize(), 24 * 20);
        QVERIFY(title->font.bold());
        QCOMPARE(find(c, "Address")->font.pixelSize(), 9 * 20);
        QVERIFY(find(c, "Address")->font.bold());
        QCOMPARE(find(c, "Acme")->font.pixelSize(), 165);
        QVERIFY(!find(c, "Acme")->font.bold());
        QCOMPARE(find(p, "Mktg_Price")->font.pixelSize(), 165);
        QVERIFY(find(p, "Mktg_Price")->font.bold());
    }

    void headingsStayInTheirBoxes_data()
    {
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::newRow("customers") << &DataReport1();
        QTest::newRow("products") << &DataReport2();
    }
    void headingsStayInTheirBoxes()
    {
        QFETCH(const ReportLayout*, layout);
        TestDatabase t;
        ReportPaginator pages(readReport(t, *layout), sheet(QPageSize::A4));
        pages.paginateAll();
        const PageContent page = pages.pageContent(0);
        for (const PlacedText& text : page.texts) {
            // A heading too wide for its box has to be set smaller, not wrapped onto a second
            // line.
            QCOMPARE(text.lines.size(), 1);
            const QFontMetricsF metrics(text.font);
            QVERIFY2(metrics.horizontalAdvance(text.lines.first()) <= text.box.width(), qPrintable(text.lines.first()));
            // The ascent runs from the top of the box to the baseline, so adding the descent gives
            // the lowest point of the letters. One twip over is let pass.
            QVERIFY2(text.ascent + metrics.descent() <= text.box.height() + 1, qPrintable(text.lines.first()));
        }
        // A heading set smaller to fit keeps the baseline of the others.
        const qreal baseline = page.texts[1].box.top() + page.texts[1].ascent;
        // Starts at 2, because text 0 is the title with a baseline of its own and text 1 is the
        // heading the others are compared with.
        for (size_t i = 2; i < page.texts.size(); ++i)
            QCOMPARE(page.texts[i].box.top() + page.texts[i].ascent, baseline);
    }

    // Rows on the first page and on each further page, worked out from the layouts: the sheet's height less two
    // inches of margin, less the headers, over the detail band's height.
    void pagesFilledExactly_data()
    {
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::addColumn<PageSetup>("setup");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("next");
        // An A4 sheet is about 16838 twips high, which leaves 13958 between the margins. The first
        // page loses 1230 + 576 to headers, and 12152 / 240 gives 50 whole rows; a further page
        // loses only the 576, and 13382 / 240 gives 55.
        QTest::newRow("customers, A4") << &DataReport1() << sheet(QPageSize::A4) << 50 << 55;
        QTest::newRow("customers, Letter") << &DataReport1() << sheet(QPageSize::Letter) << 46 << 51;
        QTest::newRow("customers, A4 across")
            << &DataReport1() << sheet(QPageSize::A4, QPageLayout::Landscape) << 30 << 35;
        // The same reckoning with the product report's bands of 360: 12128 / 360 gives 33 rows on
        // the first page and 13478 / 360 gives 37 on the next.
        QTest::newRow("products, A4") << &DataReport2() << sheet(QPageSize::A4) << 33 << 37;
        QTest::newRow("products, Letter") << &DataReport2() << sheet(QPageSize::Letter) << 30 << 34;
        QTest::newRow("products, Letter across")
            << &DataReport2() << sheet(QPageSize::Letter, QPageLayout::Landscape) << 20 << 24;
    }
    void pagesFilledExactly()
    {
        QFETCH(const ReportLayout*, layout);
        QFETCH(PageSetup, setup);
        QFETCH(int, first);
        QFETCH(int, next);
        TestDatabase t;
        // Reads the database anew at each call. ReportData does not follow later inserts, so a
        // paginator kept from before would miss the rows added since.
        const auto pagesFor = [&] {
            auto pages = std::make_unique<ReportPaginator>(readReport(t, *layout), setup);
            pages->paginateAll();
            return pages;
        };

        addReportRows(t, *layout, first);
        QCOMPARE(pagesFor()->pageCount(), 1); // no blank page after a full one

        addReportRows(t, *layout, 1, "Over");
        auto pages = pagesFor();
        QCOMPARE(pages->pageCount(), 2);
        QCOMPARE(pages->rowCount(0), first);
        const QStringList second = texts(pages->pageContent(1));
        const QStringList& headings = layout == &DataReport1() ? CustomerTitleAndHeadings : ProductTitleAndHeadings;
        // The headings repeat at the top of the page; the title does not.
        QCOMPARE(second.mid(0, headings.size() - 1), headings.mid(1));
        QVERIFY(!second.contains(headings.first()));
        // The first row follows the headings directly. For customers that is index 4, after four
        // headings and no title.
        QCOMPARE(second.value(headings.size() - 1), QStringLiteral("Over 1"));

        // The second page already holds the row "Over 1", so next - 1 more fill it. For customers
        // on A4 that makes 50 + 1 + 54 = 105 rows on two pages, and the 106th, "Last 1", stands
        // alone on the third.
        addReportRows(t, *layout, next - 1, "More");
        QCOMPARE(pagesFor()->pageCount(), 2);
        addReportRows(t, *layout, 1, "Last");
        pages = pagesFor();
        QCOMPARE(pages->pageCount(), 3);
        QCOMPARE(pages->rowCount(2), 1);
    }

    void rowsInTheDatabasesOrder()
    {
        TestDatabase t;
        // These names come out differently if anything sorts them, with or without regard to
        // letter case.
        for (const char* name : {"Zeta", "Acme", "Mid", "acme"})
            t.insert("customer_table", Customer, {name, "", "", ""});
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::A4));
        pages.paginateAll();
        // Skips the title and four headings. The empty fields place no text, so the names follow
        // one another directly.
        QCOMPARE(texts(pages.pageContent(0)).mid(5), (QStringList{"Zeta", "Acme", "Mid", "acme"}));
    }

    void nullAndEmptyPrintNothing()
    {
        TestDatabase t;
        // As the In-Coming window stores them: no article, marketing or cost price.
        t.insert("product_table", {"code", "selling_price", "qty", "status"}, {"C1", "9.5", "", "on going"});
        // Two kinds of nothing in one row: an empty string for the article and a null QString for
        // the price.
        t.insert("product_table", {"code", "article", "selling_price"}, {"C2", "", QString()});
        ReportPaginator pages(readReport(t, DataReport2()), sheet(QPageSize::A4));
        pages.paginateAll();
        const PageContent page = pages.pageContent(0);
        // Skips the title and seven headings. An empty or null field is left out of the list
        // altogether, so a field's index here says nothing about its column.
        QCOMPARE(texts(page).mid(8), (QStringList{"C1", "9.5", "on going", "C2"}));
        // The second row stands one band below the first all the same.
        QCOMPARE(find(page, "C2")->box.top() - find(page, "C1")->box.top(), 360.0);
    }

    void valuesPrintLiterally_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        // Text that a rich text renderer would take for markup, or a label for a shortcut mark,
        // has to come out letter by letter.
        QTest::newRow("markup") << "customer_name"
                                << "<b>x</b>" << QStringList{"<b>x</b>"};
        QTest::newRow("ampersand") << "customer_name"
                                   << "&Co" << QStringList{"&Co"};
        QTest::newRow("SQL") << "customer_name"
                             << "'; DROP TABLE x;--" << QStringList{"'; DROP TABLE x;--"};
        QTest::newRow("right to left") << "customer_name" << QString::fromUtf8("שלום עולם")
                                       << QStringList{QString::fromUtf8("שלום עולם")};
        QTest::newRow("emoji") << "contact_person" << QString::fromUtf8("Smile \U0001F600")
                               << QStringList{QString::fromUtf8("Smile \U0001F600")};
        QTest::newRow("three-line address")
            << "address"
            << "1 Road\nRiverside\nCounty" << QStringList{"1 Road", "Riverside", "County"};
        QTest::newRow("Windows line breaks") << "address"
                                             << "1 Road\r\nRiverside" << QStringList{"1 Road", "Riverside"};
        QTest::newRow("blank line kept") << "address"
                                         << "1 Road\n\nCounty" << QStringList{"1 Road", "", "County"};
        // A break at the very end starts no further line, so the row keeps the height of a single
        // one; a blank line between two others, as in the case before, does count.
        QTest::newRow("trailing line break") << "address"
                                             << "1 Road\n"
                                             << QStringList{"1 Road"};
        QTest::newRow("tab") << "address"
                             << "1\tRoad" << QStringList{"1\tRoad"};
    }
    void valuesPrintLiterally()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        TestDatabase t;
        QStringList values = {"Name", "Address", "Person", "Number"};
        // The other three columns keep values of one line, so the height of the row depends on
        // this value alone.
        values[Customer.indexOf(column)] = value;
        t.insert("customer_table", Customer, values);
        t.insert("customer_table", Customer, {"Next", "", "", ""});
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::A4));
        pages.paginateAll();
        const PageContent page = pages.pageContent(0);
        // Five texts come before the row: the title and four headings. Each column has a value
        // here, so none is left out and the index holds: the address is text 5 + 1 = 6.
        const PlacedText& text = page.texts[5 + Customer.indexOf(column)];
        QCOMPARE(text.lines, lines);
        QVERIFY(!text.cut);
        // The row grows by a line for each line after the first.
        const qreal rowTop = 1440 + 1230 + 576;
        // A row of one line is 240 high, which puts the next at 3246 + 240 = 3486. A value of
        // three lines, such as the address above, moves it down by two line spacings more.
        QCOMPARE(find(page, "Next")->box.top(), rowTop + 240 + (lines.size() - 1) * fieldLineSpacing());
    }

    void longValuesWrapWithinTheirColumn()
    {
        TestDatabase t;
        const QString address = "Unit 7, The Old Brewery Industrial Estate, Long Meadow Lane, Upper Riverside";
        const QString name = QString(60, 'W'); // one word wider than the column
        t.insert("customer_table", Customer, {name, address, "Ann", "555-1"});
        t.insert("customer_table", Customer, {"Next", "", "", ""});
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::A4));
        pages.paginateAll();
        const PageContent page = pages.pageContent(0);
        const PlacedText& nameText = page.texts[5];
        const PlacedText& addressText = page.texts[6];
        QVERIFY(addressText.lines.size() > 2);
        QVERIFY(nameText.lines.size() > 1);
        for (const PlacedText* text : {&nameText, &addressText})
            for (const QString& line : text->lines)
                QVERIFY2(QFontMetricsF(text->font).horizontalAdvance(line) <= text->box.width(), qPrintable(line));
        // A word wider than the column is broken between letters, so its pieces joined with
        // nothing between them must give all 60 back.
        QCOMPARE(nameText.lines.join(""), name);
        // The address breaks at blanks instead. A line may keep the blank it broke after, so
        // simplified() reduces any doubled ones before the comparison.
        QCOMPARE(addressText.lines.join(" ").simplified(), address);
        // The tallest text sets the height of the row, whichever column it stands in.
        const int tallest = std::max(nameText.lines.size(), addressText.lines.size());
        QCOMPARE(find(page, "Next")->box.top(), 1440 + 1230 + 576 + 240 + (tallest - 1) * fieldLineSpacing());
    }

    // However a value fills its box, at least a millimetre (57 twips) stays between its text and the next box on its
    // line or the printable area's right edge, where the boxes themselves abut; the boxes keep their places.
    void valuesNeverRunTogether_data()
    {
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::addColumn<QString>("value");
        const QString words = "12 boxes need to order before the end of the month, 12 boxes need to order";
        const QString figures = "123456789012345678901234567890123456789012345678901234567890";
        const QString wide = QString(80, 'W');
        // Four values against each layout: words that break at blanks, figures and wide letters
        // that have none to break at, and a value short enough for one line.
        for (const ReportLayout* layout : {&DataReport1(), &DataReport2()}) {
            const QString name = layout == &DataReport1() ? "customers" : "products";
            QTest::newRow(qPrintable(name + ", words")) << layout << words;
            QTest::newRow(qPrintable(name + ", figures")) << layout << figures;
            QTest::newRow(qPrintable(name + ", wide letters")) << layout << wide;
            QTest::newRow(qPrintable(name + ", short")) << layout << "12";
        }
    }
    // Puts the same value in every column of one row, so that each field has a neighbour on its
    // right that is filled just as far. The headings on the page go through the same checks.
    void valuesNeverRunTogether()
    {
        QFETCH(const ReportLayout*, layout);
        QFETCH(QString, value);
        TestDatabase t;
        if (layout == &DataReport1())
            t.insert("customer_table", Customer, {value, value, value, value});
        else
            t.insert("product_table", {"code", "article", "mktg_price", "cost_price", "selling_price", "qty", "status"},
                     {value, value, value, value, value, value, value});
        ReportPaginator pages(readReport(t, *layout), sheet(QPageSize::A4));
        pages.paginateAll();
        const PageContent page = pages.pageContent(0);
        // The right edge of the printable area, measured from the left edge of the sheet as the
        // boxes are.
        const qreal pageRight = layout->margin + layout->width;
        // A wrapped text runs on below its box, which keeps the height given by the layout, so the
        // lower of the two ends counts.
        const auto bottom = [](const PlacedText& text) {
            return text.box.top() + std::max<qreal>(text.box.height(), text.lines.size() * text.lineSpacing);
        };
        for (const PlacedText& text : page.texts) {
            // Where the ink ends: the blanks a line breaks after print nothing.
            qreal right = text.box.left();
            // The line is a copy, so cutting its trailing blanks leaves the page's text as it was
            // for the checks further on.
            for (QString line : text.lines) {
                while (line.endsWith(' '))
                    line.chop(1);
                right = std::max(right, text.box.left() + QFontMetricsF(text.font).horizontalAdvance(line));
            }
            // The tiny allowance covers the rounding of floating point sums, not any overlap.
            QVERIFY2(right <= text.box.right() + 1e-6, qPrintable(text.lines.join('|')));
            QVERIFY2(right + 57 <= pageRight, qPrintable(text.lines.join('|')));
            for (const PlacedText& next : page.texts) {
                // Two texts share a line when their vertical extents overlap. The comparisons are
                // strict, so texts that merely touch, one ending where the other begins, do not
                // count.
                const bool sameLine = next.box.top() < bottom(text) && text.box.top() < bottom(next);
                // Looks only at boxes further right, so each pair is judged once and no text is
                // compared with itself.
                if (next.box.left() > text.box.left() && sameLine)
                    QVERIFY2(right + 57 <= next.box.left(), qPrintable(QStringLiteral("%1 ends at %2, %3 starts at %4")
                                                                           .arg(text.lines.value(0))
                                                                           .arg(right)
                                                                           .arg(next.lines.value(0))
                                                                           .arg(next.box.left())));
            }
        }
        // Every value is printed whole, wrapped where it must be.
        for (const PlacedText& text : page.texts)
            if (text.box.top() >= 1440 + (layout == &DataReport1() ? 1230 + 576 : 1350 + 480))
                QCOMPARE(text.lines.join(QString()).remove(' '), QString(value).remove(' '));
    }

    void rowTallerThanAPageIsCutWithAnEllipsis()
    {
        TestDatabase t;
        if (t.onServer())
            QSKIP("a 10,000-character name is more than the server's index of names holds (about 2,700 bytes)");
        QString name;
        // Numbered words give blanks to wrap at and make a missing or repeated piece visible; the
        // cut to exactly 10000 may fall within a word.
        for (int i = 0; name.size() < 10000; ++i)
            name += QStringLiteral("word%1 ").arg(i);
        name.truncate(10000);
        t.insert("customer_table", Customer, {"First", "", "", ""});
        t.insert("customer_table", Customer, {name, "Short", "", ""});
        t.insert("customer_table", Customer, {"Last", "", "", ""});
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::A4));
        pages.paginateAll();
        // The tall row does not fit below "First" and so begins the second page, where it is cut
        // instead of running on to another. It uses up that page, which leaves "Last" to a third.
        QCOMPARE(pages.pageCount(), 3);
        QCOMPARE(pages.rowCount(0), 1);
        QCOMPARE(pages.rowCount(1), 1);
        // Only the four headings are skipped, as the title is not on this page.
        QCOMPARE(texts(pages.pageContent(2)).mid(4), QStringList{"Last"});

        const PageContent page = pages.pageContent(1);
        const PlacedText& cut = page.texts[4];
        QVERIFY(cut.cut);
        QVERIFY(cut.lines.last().endsWith(QChar(0x2026)));
        // The ellipsis has to fit within the column as well, so the last line gives up text to
        // make room for it.
        QVERIFY(QFontMetricsF(cut.font).horizontalAdvance(cut.lines.last()) <= cut.box.width());
        // As many lines as the page holds below its headings, ending above the bottom margin.
        const qreal bottom = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).height() * 1440 / 25.4 - 1440;
        // There is no report header on a further page, so rows begin below the margin and the 576
        // of the page header, at 2016.
        const qreal top = 1440 + 576;
        // The cast drops the part of a line left over, so only whole lines count.
        QCOMPARE(cut.lines.size(), int((bottom - top) / cut.lineSpacing));
        QVERIFY(cut.box.top() + cut.lines.size() * cut.lineSpacing <= bottom);
        QVERIFY(name.startsWith(cut.lines.first()));
        // Cutting one value leaves the others in its row whole.
        QCOMPARE(page.texts[5].lines, QStringList{"Short"});
        QVERIFY(!page.texts[5].cut);
    }

    void firstRowTallerThanThePageIsCutOnTheFirstPage()
    {
        TestDatabase t;
        t.insert("customer_table", Customer, {QString(10000, 'x'), "", "", ""});
        ReportPaginator pages(readReport(t, DataReport1()), sheet(QPageSize::Letter));
        pages.paginateAll();
        // Moving the row to a fresh page would leave the first with headings alone and the row
        // would still not fit, so it is cut where it stands.
        QCOMPARE(pages.pageCount(), 1);
        const PageContent page = pages.pageContent(0);
        // The title, four headings and the name; the three empty columns add nothing.
        QCOMPARE(page.texts.size(), size_t(6));
        QVERIFY(page.texts[5].cut);
        QVERIFY(page.texts[5].lines.last().endsWith(QChar(0x2026)));
    }

    void paginationInStepsGivesTheSamePages()
    {
        TestDatabase t;
        t.db().transaction([&] {
            // Each ninth row has an address of three lines, so rows differ in height and a page's
            // first row cannot be reckoned by simple division.
            for (int i = 0; i < 600; ++i)
                t.insert(
                    "customer_table", Customer,
                    {QStringLiteral("Customer %1").arg(i), i % 9 == 0 ? "1 Road\nTown\nCounty" : "1 Road", "", ""});
        });
        // One reading serves both paginators, so any difference between them comes from the steps
        // and not from the data.
        const auto data = readReport(t, DataReport1());
        ReportPaginator whole(data, sheet(QPageSize::A4));
        whole.paginateAll();
        ReportPaginator steps(data, sheet(QPageSize::A4));
        // Asks for the third page, counted from 0. With 55 rows at most to a page, 600 rows need
        // at least 11 pages, so work must remain after it.
        QVERIFY(steps.ensurePage(2));
        QVERIFY(!steps.isComplete());
        int known = steps.pageCount();
        // paginate gives true once the last row is placed. Until then the count of pages may grow
        // but not shrink, as pages already found have to stay.
        while (!steps.paginate(7)) {
            QVERIFY(steps.pageCount() >= known);
            known = steps.pageCount();
        }
        QCOMPARE(steps.pageCount(), whole.pageCount());
        for (int page = 0; page < whole.pageCount(); ++page) {
            QCOMPARE(steps.firstRow(page), whole.firstRow(page));
            QCOMPARE(steps.rowCount(page), whole.rowCount(page));
        }
        QCOMPARE(steps.pageOfRow(0), 0);
        QCOMPARE(steps.pageOfRow(599), whole.pageCount() - 1);
        // The first row of a page must be given to that page and not to the one before it, the
        // likeliest place to be off by one.
        QCOMPARE(steps.pageOfRow(whole.firstRow(5)), 5);
        // Pages count from 0, so this index is one past the last; the answer is false even though
        // everything is paginated.
        QVERIFY(!steps.ensurePage(whole.pageCount()));
    }

    void missingColumnIsAFailedRead()
    {
        TestDatabase t;
        t.db().Query("select customer_name, address from customer_table");
        // The result lacks two of the layout's four columns, and binding it must throw at once,
        // before any page is made.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ReportData(DataReport1(), t.db().result()));
        // Letter case does not matter.
        t.db().Query("select CUSTOMER_NAME, Address, contact_PERSON, CONTACT_number from customer_table");
        ReportData data(DataReport1(), t.db().result());
        // Each entry is the place in the result of one of the layout's columns; here both have the
        // same order.
        QCOMPARE(data.columns(), (std::vector<int>{0, 1, 2, 3}));
    }
};

INVENTORY_TEST_MAIN(TestReportPaginator)
#include "tst_reportpaginator.moc"

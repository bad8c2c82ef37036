#include "reports/datareports.h"
#include "reports/reportpageview.h"
#include "reports/reportpreviewwindow.h"
#include "reporttesting.h"
#include "testmain.h"

Q_DECLARE_METATYPE(const ReportLayout*)

namespace {

// More rows than the report keeps, so pages are read back after their rows have left it.
constexpr int ManyRows = ReportData::ChunkRows * ReportData::KeptChunks + 1700;

// The rows read whole into memory, as the report command read them before it read by key.
std::shared_ptr<const ReportData> readWhole(TestDatabase& t, const ReportLayout& layout)
{
    t.db().Query(layout.statement);
    auto data = std::make_shared<const ReportData>(layout, t.db().result());
    t.db().CloseResult();
    return data;
}

// Rows with the values that make pagination work: multi-line, longer than their column, empty, non-ASCII.
void addVariedRows(TestDatabase& t, const ReportLayout& layout, int n)
{
    const bool customers = layout.statement.contains("customer_table");
    t.db().transaction([&] {
        for (int i = 1; i <= n; ++i) {
            const QString name = i % 11 == 0 ? QStringLiteral("Name %1 with a long tail that does not fit its column "
                                                              "and breaks over several lines")
                                                   .arg(i)
                                             : QStringLiteral("Name %1").arg(i);
            const QString second = i % 7 == 0    ? QStringLiteral("%1 Road\nTown\r\nCounty\n").arg(i)
                                   : i % 13 == 0 ? QString()
                                   : i % 17 == 0 ? QStringLiteral("Caf\u00e9 \u00fcber \u20ac %1").arg(i)
                                                 : QStringLiteral("%1 Road").arg(i);
            if (customers)
                t.insert("customer_table", {"customer_name", "address", "contact_person", "contact_number"},
                         {name, second, "Ann", QString::number(5550000 + i)});
            else
                t.insert("product_table", {"code", "article", "mktg_price", "qty", "status"},
                         {name, second, "12.50", QString::number(i % 40), "on going"});
        }
    });
}

struct Snapshot
{
    QRectF box;
    QStringList lines;
    bool cut;
    bool operator==(const Snapshot& o) const { return box == o.box && lines == o.lines && cut == o.cut; }
};

std::vector<Snapshot> snapshot(const PageContent& page)
{
    std::vector<Snapshot> out;
    for (const PlacedText& text : page.texts)
        out.push_back({text.box, text.lines, text.cut});
    return out;
}

// The box of the text whose first line is given, or a null box.
QRectF boxOf(const PageContent& page, const QString& firstLine)
{
    for (const PlacedText& text : page.texts)
        if (!text.lines.isEmpty() && text.lines.first() == firstLine)
            return text.box;
    return {};
}

const PlacedText* textAt(const PageContent& page, qreal left, qreal top)
{
    for (const PlacedText& text : page.texts)
        if (qAbs(text.box.left() - left) < 0.01 && qAbs(text.box.top() - top) < 0.01)
            return &text;
    return nullptr;
}

} // namespace

class TestReportRows : public QObject
{
    Q_OBJECT
private slots:
    void readByKeyGivesThePagesOfTheWholeRead_data()
    {
        QTest::addColumn<const ReportLayout*>("layout");
        QTest::addColumn<PageSetup>("setup");
        QTest::newRow("customers, A4") << &DataReport1() << sheet(QPageSize::A4);
        QTest::newRow("products, Letter across") << &DataReport2() << sheet(QPageSize::Letter, QPageLayout::Landscape);
    }
    void readByKeyGivesThePagesOfTheWholeRead()
    {
        QFETCH(const ReportLayout*, layout);
        QFETCH(PageSetup, setup);
        TestDatabase t;
        addVariedRows(t, *layout, ManyRows);
        ReportPaginator whole(readWhole(t, *layout), setup);
        whole.paginateAll();
        ReportPaginator byKey(readReport(t, *layout), setup);
        // In the preview's steps, which read the keys and the rows a chunk at a time.
        QVERIFY(byKey.ensurePage(0));
        while (!byKey.paginate(256)) {
        }
        QCOMPARE(byKey.data().rowCount(), ManyRows);
        QCOMPARE(byKey.pageCount(), whole.pageCount());
        QVERIFY(whole.pageCount() > 2 * ReportData::KeptChunks);
        for (int page = 0; page < whole.pageCount(); ++page) {
            QCOMPARE(byKey.firstRow(page), whole.firstRow(page));
            QCOMPARE(byKey.rowCount(page), whole.rowCount(page));
        }
        // Every page's texts, read back from the database in any order: first, last, then from the start.
        std::vector<int> order{0, whole.pageCount() - 1};
        for (int page = 0; page < whole.pageCount(); ++page)
            order.push_back(page);
        for (int page : order) {
            const auto expected = snapshot(whole.pageContent(page));
            const auto shown = snapshot(byKey.pageContent(page));
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("page %1").arg(page + 1)));
        }
        // The rows as a caller reads them, across chunks.
        const int first = ReportData::ChunkRows - 3;
        const ReportRows rows = byKey.data().rows(first, 6);
        const ReportRows expected = whole.data().rows(first, 6);
        QCOMPARE(rows.count(), 6);
        for (int row = first; row < first + 6; ++row)
            for (int field = 0; field < int(layout->detail.items.size()); ++field)
                QCOMPARE(rows.text(row, field), expected.text(row, field));
        QCOMPARE(rows.text(ReportData::ChunkRows, 0), QStringLiteral("Name %1").arg(ReportData::ChunkRows + 1));
    }

    void rowsChangedWhileTheReportIsOpen()
    {
        TestDatabase t;
        addReportRows(t, DataReport2(), ManyRows);
        const QList<QStringList> ids = t.rows("select ID from product_table order by ID");
        const auto id = [&](int row) { return ids[row].first().toLongLong(); };
        // The pages before any change, and a row in the middle of a page far from the first.
        ReportPaginator before(readWhole(t, DataReport2()), sheet(QPageSize::A4));
        before.paginateAll();
        const int unread = before.firstRow(before.pageOfRow(ManyRows - 700)) + 3;

        auto data = readReport(t, DataReport2());
        ReportPaginator pages(data, sheet(QPageSize::A4));
        QVERIFY(pages.ensurePage(0));
        const PageContent firstBefore = pages.pageContent(0);

        // Another desk edits a row already read, a row not yet read, deletes one and adds one.
        t.db().Execute("update product_table set article = ? where ID = ?", {"Washer", id(1)});
        t.db().Execute("update product_table set article = ? where ID = ?", {"Spring", id(unread)});
        t.db().Execute("delete from product_table where ID = ?", {id(unread + 1)});
        t.insert("product_table", {"code", "article"}, {"Added later", "Nut"});

        pages.paginateAll();
        // The rows are those of the command that are still there when pagination reaches them: the row deleted
        // before is left out, the new one is not there. The pages up to it start where they did.
        QCOMPARE(data->rowCount(), ManyRows - 1);
        const int page = pages.pageOfRow(unread);
        for (int p = 0; p <= page; ++p) {
            QCOMPARE(pages.firstRow(p), before.firstRow(p));
            QCOMPARE(pages.rowCount(p), before.rowCount(p)); // rows of one height: the next row takes the place
        }
        const int last = pages.pageCount() - 1;
        QVERIFY(boxOf(pages.pageContent(last), "Added later").isNull());
        QCOMPARE(pages.firstRow(last) + pages.rowCount(last), ManyRows - 1);
        QVERIFY(!boxOf(pages.pageContent(last), QStringLiteral("Row %1").arg(ManyRows)).isNull());

        // A row read for the first time shows its text as it is now.
        const PageContent shown = pages.pageContent(page);
        const QRectF edited = boxOf(shown, QStringLiteral("Row %1").arg(unread + 1));
        QVERIFY(!edited.isNull());
        const PlacedText* article = textAt(shown, edited.right(), edited.top());
        QVERIFY(article);
        QCOMPARE(article->lines, QStringList{"Spring"});
        QVERIFY(boxOf(shown, QStringLiteral("Row %1").arg(unread + 2)).isNull());
        QCOMPARE(boxOf(shown, QStringLiteral("Row %1").arg(unread + 3)).top(), edited.top() + pages.rowHeight(unread));

        // The first page's rows have left the kept rows since: read again, they show the edit, in the same places.
        const PageContent firstAfter = pages.pageContent(0);
        QCOMPARE(firstAfter.texts.size(), firstBefore.texts.size());
        const QRectF second = boxOf(firstAfter, "Row 2");
        QCOMPARE(second, boxOf(firstBefore, "Row 2"));
        QCOMPARE(textAt(firstAfter, second.right(), second.top())->lines, QStringList{"Washer"});

        // A text grown to several lines since it was measured is cut to its line, and a row deleted since it was
        // placed leaves its line empty: no page moves.
        t.db().Execute("update product_table set article = ? where ID = ?",
                       {"Spring washer\nzinc plated\nbox of 100", id(2)});
        t.db().Execute("delete from product_table where ID = ?", {id(3)});
        for (int row = 0; row < ManyRows; row += ReportData::ChunkRows)
            data->rows(row, 1); // the first page's rows leave the kept rows
        const PageContent grown = pages.pageContent(0);
        const QRectF third = boxOf(grown, "Row 3");
        QCOMPARE(third, boxOf(firstBefore, "Row 3"));
        const PlacedText* cut = textAt(grown, third.right(), third.top());
        QVERIFY(cut);
        QVERIFY(cut->cut);
        QCOMPARE(cut->lines.size(), 1);
        QVERIFY(cut->lines.first().startsWith("Spring"));
        QVERIFY(cut->lines.first().endsWith(QChar(0x2026)));
        QVERIFY(boxOf(grown, "Row 4").isNull());
        QCOMPARE(boxOf(grown, "Row 5"), boxOf(firstBefore, "Row 5"));
        QCOMPARE(pages.rowCount(0), before.rowCount(0));
        // Pages laid out anew (another sheet, a print on other paper) measure the row as it is now.
        ReportPaginator again(data, sheet(QPageSize::A4));
        QVERIFY(again.ensurePage(0));
        const qreal line = QFontMetricsF(twipFont(ReportFont{})).lineSpacing();
        QVERIFY(again.rowHeight(2) > pages.rowHeight(2) + 1.9 * line);
    }

    void previewKeepsItsRowsWhileTheTableChanges()
    {
        TestDatabase t;
        addReportRows(t, DataReport1(), 3 * ReportData::ChunkRows);
        ReportPreviewWindow w(readReport(t, DataReport1()), sheet(QPageSize::A4));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        t.db().Execute("delete from customer_table where customer_name = ?", {"Row 5"});
        addReportRows(t, DataReport1(), 200, "Later");
        QTRY_VERIFY(w.isPaginationComplete());
        QCOMPARE(w.data().rowCount(), 3 * ReportData::ChunkRows);
        ReportPaginator original(readWhole(t, DataReport1()), sheet(QPageSize::A4));
        original.paginateAll();
        // 200 rows more would have made more pages; the deleted row's line is kept.
        QVERIFY(original.pageCount() > w.pageCount());
        QCOMPARE(w.view()->paginator()->firstRow(w.pageCount() - 1) +
                     w.view()->paginator()->rowCount(w.pageCount() - 1),
                 3 * ReportData::ChunkRows);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }
};

INVENTORY_TEST_MAIN(TestReportRows)
#include "tst_reportrows.moc"

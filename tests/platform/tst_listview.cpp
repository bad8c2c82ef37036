#include "platform/listview.h"
#include "platform/pagedrowsmodel.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

const QString ByCategory = QStringLiteral("SELECT * from product_table ORDER BY category");
const QStringList Headers = {"ID", "Code", "Category", "Qty"};
const std::vector<ColumnRef> Columns = {0, "code", "Category", "qty"};
constexpr int Page = PagedRowsModel::PageRows;

// Rows spread over three pages; the categories put the IDs out of order, and letter case differs within one.
void seedStock(TestDatabase& t, int rows)
{
    const QStringList categories = {"Nuts", "bolts", "Washers", "BOLTS", "Anchors"};
    t.db().transaction([&] {
        for (int i = 1; i <= rows; ++i)
            t.insert("product_table", {"code", "Category", "qty"},
                     {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), categories[(i * 7) % categories.size()],
                      QString::number(i)});
    });
}

// The rows as the list shows them, from the last row up, so that pages are read out of order.
QStringList rowsFromTheEnd(ListView& list)
{
    QStringList out;
    for (int row = list.rowCount() - 1; row >= 0; --row) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.text(row, c);
        out.prepend(cells.join('|'));
    }
    return out;
}

// The same rows read whole by an independent query that names its ties.
QStringList expected(TestDatabase& t, const QString& where = {})
{
    QStringList out;
    for (const QStringList& row : t.rows(
             QStringLiteral("select ID, code, Category, qty from product_table %1 order by Category, ID").arg(where)))
        out << row.join('|');
    return out;
}

// Stock rows with a date, a code and a name; names from the given length on.
void seedDated(TestDatabase& t, int rows, const QString& name, const QString& code = QStringLiteral("C-1"))
{
    t.db().transaction([&] {
        for (int i = 0; i < rows; ++i)
            t.insert("product_table", {"DatenTime", "code", "Name", "qty"},
                     {QStringLiteral("12/%1/2024 11:59:5%2 PM").arg(10 + i % 20).arg(i % 10), code, name,
                      QString::number(i)});
    });
}

const QStringList DatedHeaders = {"Date", "Code", "Name", "Qty"};
const std::vector<ColumnRef> DatedColumns = {"DatenTime", "code", "Name", "qty"};
const QString ByDate = QStringLiteral("select * from product_table order by ID");

// A list in a window, as the program shows one.
struct ShownList
{
    ShownList()
    {
        auto* layout = new QVBoxLayout(&window);
        list = new ListView(DatedHeaders, &window);
        layout->addWidget(list);
        window.resize(900, 400);
        window.show();
    }
    int width(int column) const { return list->columnWidth(column); }
    // Whether every cell in view of the column shows its text whole.
    bool showsWhole(int column) const
    {
        const int top = list->rowAt(0);
        int bottom = list->rowAt(list->viewport()->height() - 1);
        if (bottom < 0)
            bottom = list->rowCount() - 1;
        for (int row = top; row >= 0 && row <= bottom; ++row)
            if (list->fontMetrics().horizontalAdvance(list->text(row, column)) >= width(column))
                return false;
        return list->horizontalHeader()->fontMetrics().horizontalAdvance(DatedHeaders[column]) < width(column);
    }
    // Drags the right edge of a column's header, as a user widens or narrows it.
    void dragEdge(int column, int by)
    {
        QHeaderView* header = list->horizontalHeader();
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                          header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header->viewport(), edge + QPoint(by / 2, 0));
        QTest::mouseMove(header->viewport(), edge + QPoint(by, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(by, 0));
    }
    QWidget window;
    ListView* list;
};

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void rowsInOrderAcrossPageEdges()
    {
        TestDatabase t;
        seedStock(t, 2 * Page + 5);
        ListView list(Headers);
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(list.rowCount(), 2 * Page + 5);
        const QStringList want = expected(t);
        QCOMPARE(rowsFromTheEnd(list), want);
        QCOMPARE(listRows(&list), want);
        // The rows on either side of each page edge.
        for (int edge : {Page - 1, Page, 2 * Page - 1, 2 * Page})
            QCOMPARE(list.text(edge, 0), want[edge].section('|', 0, 0));
        QCOMPARE(list.text(list.rowCount(), 0), QString());
        QCOMPARE(list.text(0, list.columnCount()), QString());
    }

    // Equal categories come in the table's order, whatever the letter case or another column, and whichever
    // index the read goes through: without the one-column index SQLite reads (Category, DatenTime).
    void tiesComeInTheTablesOrder_data()
    {
        QTest::addColumn<bool>("categoryIndex");
        QTest::newRow("category index") << true;
        QTest::newRow("only the index by category and date") << false;
    }
    void tiesComeInTheTablesOrder()
    {
        QFETCH(bool, categoryIndex);
        TestDatabase t;
        if (!categoryIndex)
            t.db().Execute("drop index idx_product_table_category");
        t.insert("product_table", {"Category", "DatenTime"}, {"Bolts", "3/9/2024"});
        t.insert("product_table", {"Category", "DatenTime"}, {"Anchors", "1/1/2024"});
        t.insert("product_table", {"Category", "DatenTime"}, {"BOLTS", "3/10/2024"});
        t.insert("product_table", {"Category", "DatenTime"}, {"bolts", "3/1/2024"});
        ListView list({"ID", "Category"});
        list.fill(t.db(), ByCategory, {0, "Category"});
        QCOMPARE(listRows(&list), (QStringList{"2|Anchors", "1|Bolts", "3|BOLTS", "4|bolts"}));
    }

    // A list in the order the rows were stored (by ID, the key) has them in that order, also with gaps left
    // by deleted rows and an index in another order.
    void keyOrder_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check"); // the same order, written out
        QTest::newRow("ID descending") << "SELECT * from product_table  ORDER BY ID Desc"
                                       << "order by ID desc";
        QTest::newRow("ID ascending") << "select * from product_table order by id"
                                      << "order by ID";
        QTest::newRow("quoted ID") << "select * from product_table order by \"ID\" asc"
                                   << "order by ID";
        QTest::newRow("another column") << "select * from product_table order by code desc"
                                        << "order by code desc, ID";
    }
    void keyOrder()
    {
        QFETCH(QString, statement);
        QFETCH(QString, check);
        TestDatabase t;
        seedStock(t, 2 * Page + 5);
        t.db().Execute("delete from product_table where ID % 7 = 3");
        t.db().Execute("update product_table set code = 'C' || (5000 - ID * 3 % 1000)"); // indexes in another order
        ListView list(Headers);
        list.fill(t.db(), statement, Columns);
        QStringList ids;
        for (const QStringList& row : t.rows("select ID from product_table " + check))
            ids << row.first();
        QStringList shown;
        for (int row = 0; row < list.rowCount(); ++row)
            shown << list.text(row, 0);
        QCOMPARE(shown, ids);
    }

    void columnsByNameByPlaceAndBlank()
    {
        TestDatabase t;
        t.insert("product_table", {"code", "Name", "qty", "critical_level"}, {"X-1", "Bolt", "5", "9"});
        ListView list({"Code", "Name", "Qty", "Critical"});
        list.fill(t.db(), "select * from product_table where qty = ?", {3, "NAME", "Qty", ColumnRef::blank()}, {"5"});
        QCOMPARE(listRows(&list), QStringList{"X-1|Bolt|5|"});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list.fill(t.db(), ByCategory, {"no_such_column"}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list.fill(t.db(), "select code from product_table", {0}));
        QCOMPARE(listRows(&list), QStringList{"X-1|Bolt|5|"});
    }

    // What a list shows of rows that another program changes after the fill: each row as it is when it is
    // first shown, a deleted row as empty cells, until the next fill.
    void rowsChangedOrDeletedAfterTheFill()
    {
        TestDatabase t;
        seedStock(t, 3 * Page);
        DatabaseConnection own;
        own.Open();
        ListView list(Headers);
        list.fill(own, ByCategory, Columns);
        const QStringList before = expected(t);
        QCOMPARE(list.text(0, 1), before[0].section('|', 1, 1)); // the first page is read and kept

        const qint64 changed = list.key(2 * Page + 1);
        const qint64 deleted = list.key(2 * Page + 2);
        const qint64 shown = list.key(1);
        t.db().Execute("update product_table set qty = 'new' where ID in (?, ?)", {changed, shown});
        t.db().Execute("delete from product_table where ID = ?", {deleted});

        QCOMPARE(list.rowCount(), 3 * Page);
        QCOMPARE(list.text(2 * Page + 1, 3), QStringLiteral("new"));
        for (int c = 0; c < list.columnCount(); ++c)
            QCOMPARE(list.text(2 * Page + 2, c), QString());
        QCOMPARE(list.key(2 * Page + 2), deleted);
        QCOMPARE(list.text(1, 3), before[1].section('|', 3, 3)); // read before the change

        list.fill(own, ByCategory, Columns);
        QCOMPARE(list.rowCount(), 3 * Page - 1);
        QCOMPARE(listRows(&list), expected(t));
    }

    void refillShowsRowsAddedSince()
    {
        TestDatabase t;
        seedStock(t, Page + 3);
        ListView list(Headers);
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(list.text(Page, 0), expected(t)[Page].section('|', 0, 0));
        seedStock(t, 10);
        QCOMPARE(list.rowCount(), Page + 3);
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(list.rowCount(), Page + 13);
        QCOMPARE(listRows(&list), expected(t));
    }

    void emptyTableAndNoMatch()
    {
        TestDatabase t;
        ListView list(Headers);
        list.resize(400, 300);
        list.show();
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.text(0, 0), QString());
        QCOMPARE(list.key(0), qint64(-1));
        QVERIFY(!list.showKey(1));
        seedStock(t, 3);
        list.fill(t.db(), "select * from product_table where Category = ?", Columns, {"Gears"});
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }

    // NULL shows as an empty cell and sorts first, as the query orders it.
    void nullsShowEmpty()
    {
        TestDatabase t;
        t.insert("product_table", {"code", "Category", "qty"}, {"A", "Bolts", QString()});
        t.insert("product_table", {"code", "Category", "qty"}, {QString(), QString(), "4"});
        t.insert("product_table", {"code", "Category", "qty"}, {"C", "", ""});
        ListView list(Headers);
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(listRows(&list), (QStringList{"2|||4", "3|C||", "1|A|Bolts|"}));
    }

    // A cell shows a mark for every line break of its value, so that two lines never read as one; the list's text
    // (what copy and export read) keeps the value as stored.
    void lineBreaksShowAsMarks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString mark = QString(QChar(0x00B6));
        QTest::newRow("one line") << "1 Quay St"
                                  << "1 Quay St";
        QTest::newRow("lines and an empty line") << "1 Quay St\nUnit 4\n\nLeeds"
                                                 << "1 Quay St " + mark + " Unit 4 " + mark + " " + mark + " Leeds";
        QTest::newRow("CR LF is one break") << "Unit 4\r\nLeeds"
                                            << "Unit 4 " + mark + " Leeds";
        QTest::newRow("lone CR") << "Unit 4\rLeeds"
                                 << "Unit 4 " + mark + " Leeds";
        QTest::newRow("blank before the break kept once") << "Unit 4 \nLeeds"
                                                          << "Unit 4 " + mark + " Leeds";
        QTest::newRow("leading and trailing breaks") << "\nLeeds\n" << mark + " Leeds " + mark + " ";
        QTest::newRow("tabs and double blanks kept") << "A\tB  C\nD"
                                                     << "A\tB  C " + mark + " D";
        QTest::newRow("Unicode line separator") << QString::fromUtf8("A\u2028B") << "A " + mark + " B";
    }

    void lineBreaksShowAsMarks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestDatabase t;
        t.insert("product_table", {"code", "Category", "qty"}, {"A", stored, "1"});
        ListView list(Headers);
        list.fill(t.db(), ByCategory, Columns);
        const QModelIndex cell = list.model()->index(0, 2);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), stored);
        QCOMPARE(list.text(0, 2), stored);
    }

    void failedFillKeepsTheRows()
    {
        TestDatabase t;
        seedStock(t, 5);
        ListView list(Headers);
        list.fill(t.db(), ByCategory, Columns);
        const QStringList before = listRows(&list);
        t.db().Execute("ALTER TABLE product_table RENAME TO product_gone");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list.fill(t.db(), ByCategory, Columns));
        QCOMPARE(listRows(&list), before);
    }

    // A list of a million rows is built from its keys alone; reading it stays a matter of pages.
    void largeListReadsOnlyWhatIsShown()
    {
        TestDatabase t;
        // Three hundred rows per statement: one statement per row would take long on a server.
        t.db().transaction([&] {
            for (int first = 1; first <= 200000; first += 300) {
                QStringList marks;
                SqlParams values;
                for (int i = first; i < first + 300 && i <= 200000; ++i) {
                    marks << QStringLiteral("(?, ?, ?)");
                    values.push_back(QStringLiteral("C%1").arg(i));
                    values.push_back(QStringLiteral("K%1").arg(i % 97));
                    values.push_back(QString::number(i));
                }
                t.db().Execute("insert into product_table (code, Category, qty) values " + marks.join(','), values);
            }
        });
        ListView list(Headers);
        list.resize(600, 400);
        list.show();
        list.fill(t.db(), ByCategory, Columns);
        QCOMPARE(list.rowCount(), 200000);
        list.scrollToBottom();
        QCOMPARE(list.text(199999, 2), QStringLiteral("K96"));
        QCOMPARE(list.text(199999, 0),
                 t.value("select ID from product_table where Category = 'K96' order by ID desc limit 1"));
    }

    // Arrows, Page Up/Down, Home and End act as a click on the row they make current; Tab into the list, a
    // window's highlighting of a row and Left/Right do not.
    void keyboardMovesActAsClicks()
    {
        TestDatabase t;
        seedStock(t, 40);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* list = new ListView(Headers, &window);
        layout->addWidget(before);
        layout->addWidget(list);
        window.resize(500, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->fill(t.db(), ByCategory, Columns);
        QSignalSpy clicks(list, &ListView::rowClicked);

        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QCOMPARE(clicks.count(), 0);

        const auto press = [&](Qt::Key key) {
            clicks.clear();
            QTest::keyClick(list, key);
            return clicks.isEmpty() ? -1 : clicks.last().value(0).toInt();
        };
        list->setCurrentIndex(list->model()->index(0, 0));
        QCOMPARE(press(Qt::Key_Down), 1);
        QCOMPARE(press(Qt::Key_Down), 2);
        QCOMPARE(press(Qt::Key_Up), 1);
        QCOMPARE(press(Qt::Key_End), 39);
        QCOMPARE(press(Qt::Key_Home), 0);
        QVERIFY(press(Qt::Key_PageDown) > 1);
        QCOMPARE(press(Qt::Key_PageUp), 0);
        QCOMPARE(press(Qt::Key_Up), -1); // already on the first row
        QCOMPARE(press(Qt::Key_Right), -1);
        QCOMPARE(press(Qt::Key_Return), 0);
        QCOMPARE(press(Qt::Key_B), -1); // no type-to-find over a paged list

        clicks.clear();
        QVERIFY(list->showKey(list->key(25)));
        QCOMPARE(list->currentIndex().row(), 25);
        QVERIFY(list->selectionModel()->isRowSelected(25, {}));
        QCOMPARE(clicks.count(), 0);
        QVERIFY(!list->showKey(9999));
        QVERIFY(!list->selectionModel()->hasSelection());
    }

    // A fill fits each column to its header and the rows in view: dates and names show whole. Rows out of
    // view are not measured, and a column of very long texts stops at a width the list can hold.
    void fillFitsColumnsToTheRowsInView()
    {
        TestDatabase t;
        seedDated(t, 3 * Page, QStringLiteral("Stainless hex bolt M8"), QStringLiteral("HEX-BOLT-000123"));
        t.insert("product_table", {"DatenTime", "code", "Name"},
                 {"1/1/2025", "X", QStringLiteral("Stainless hex bolt M8 with washers")}); // under the limit
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        shown.list->fill(t.db(), ByDate, DatedColumns);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(shown.showsWhole(c), qPrintable(DatedHeaders[c]));
        QVERIFY(shown.width(2) < shown.list->fontMetrics().horizontalAdvance(shown.list->text(3 * Page, 2)));

        t.db().Execute("update product_table set Name = ? where ID = 1", {QString(2000, QLatin1Char('w'))});
        shown.list->fill(t.db(), ByDate, DatedColumns);
        QVERIFY(shown.width(2) < shown.list->viewport()->width() / 2);
        QVERIFY(shown.showsWhole(0));
    }

    // A later fill widens what its rows need and narrows nothing, so the columns do not jump as the rows change.
    void refillWidensAndNeverNarrows()
    {
        TestDatabase t;
        seedDated(t, 5, QStringLiteral("Bolt"));
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        shown.list->fill(t.db(), ByDate, DatedColumns);
        const int narrow = shown.width(2);
        t.db().Execute("update product_table set Name = 'Galvanised carriage bolt M10 x 120' where ID = 2");
        shown.list->fill(t.db(), ByDate, DatedColumns);
        QVERIFY(shown.width(2) > narrow);
        QVERIFY(shown.showsWhole(2));
        const int wide = shown.width(2);
        shown.list->fill(t.db(), "select * from product_table where ID = 1", DatedColumns);
        QCOMPARE(shown.width(2), wide);
    }

    // A width the user gives a column stays through refills, clears and wider rows, also when given before the
    // list had rows; the other columns go on fitting their rows.
    void userWidthSurvivesRefills()
    {
        TestDatabase t;
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        shown.list->fill(t.db(), ByDate, DatedColumns); // no rows yet
        const int before = shown.width(0);
        shown.dragEdge(0, -30);
        const int userDate = shown.width(0);
        QCOMPARE(userDate, before - 30);

        seedDated(t, 5, QStringLiteral("Bolt"));
        shown.list->fill(t.db(), ByDate, DatedColumns);
        QCOMPARE(shown.width(0), userDate);
        const int fitted = shown.width(2);
        shown.dragEdge(2, 120);
        const int userName = shown.width(2);
        QCOMPARE(userName, fitted + 120);

        t.db().Execute("update product_table set Name = 'Galvanised carriage bolt M10 x 120 with nut and washer', "
                       "code = 'GALVANISED-CARRIAGE-BOLT'");
        shown.list->clear();
        shown.list->fill(t.db(), ByDate, DatedColumns);
        shown.list->fill(t.db(), ByDate, DatedColumns);
        QCOMPARE(shown.width(0), userDate);
        QCOMPARE(shown.width(2), userName);
        QVERIFY(shown.showsWhole(1)); // the code column, which the user left alone, fits its new rows
    }
};

INVENTORY_TEST_MAIN(TestListView)
#include "tst_listview.moc"

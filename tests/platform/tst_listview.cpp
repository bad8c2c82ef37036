#include "platform/listview.h"
#include "platform/pagedrowsmodel.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QSet>
#include <QElapsedTimer>
#include <QFile>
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


// A list's model, to read its keys in steps of a few rows.
PagedRowsModel* modelOf(ListView& list)
{
    return qobject_cast<PagedRowsModel*>(list.model());
}

// The keys the model holds now, without reading more.
QStringList keysHeld(ListView& list)
{
    QStringList keys;
    PagedRowsModel* model = modelOf(list);
    for (int row = 0; row < model->rowCount(); ++row)
        keys << QString::number(model->key(row));
    return keys;
}

// Lets the event loop run the steps of a list's key read to the end.
void runSteps(ListView& list)
{
    QElapsedTimer timer;
    timer.start();
    while (list.readingKeys() && timer.elapsed() < 30000)
        QTest::qWait(1);
}

QStringList idsOf(TestDatabase& t, const QString& statement)
{
    QStringList ids;
    for (const QStringList& row : t.rows(statement))
        ids << row.first();
    return ids;
}

// Stock rows whose categories tie in every letter case, with NULLs and empty texts among them.
void seedTies(TestDatabase& t, int rows)
{
    const QStringList categories = {"Nuts", "bolts", "", "BOLTS", "Anchors", "<NULL>", "nuts", "Bolts", "Zinc"};
    t.db().transaction([&] {
        for (int i = 1; i <= rows; ++i) {
            const QString category = categories[(i * 7) % categories.size()];
            if (category == QLatin1String("<NULL>"))
                t.insert("product_table", {"code", "qty"}, {QStringLiteral("T%1").arg(i), QString::number(i)});
            else
                t.insert("product_table", {"code", "Category", "qty"},
                         {QStringLiteral("T%1").arg(i), category, QString::number(i)});
        }
    });
}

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

    // A list over a whole table reads its keys in steps after the fill: the rows and their order are those of one
    // whole read, ties (in any letter case), NULLs and empty texts included, whatever the size of the steps.
    void keysReadInStepsAsOneRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check"); // the same order, written out
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("step");
        const QString byCategory = "order by Category, ID";
        QTest::newRow("category, steps of 7") << ByCategory << byCategory << 5 << 7;
        QTest::newRow("category and ID, steps of 1") << "SELECT * from product_table ORDER BY category, ID" << byCategory
                                                     << 1 << 1;
        QTest::newRow("category, one tie across steps") << ByCategory << byCategory << 3 << 40;
        QTest::newRow("location, steps of 11") << "select * from product_table order by Location_store, ID"
                                               << "order by Location_store, ID" << 4 << 11;
        QTest::newRow("ID descending") << "SELECT * from product_table  ORDER BY ID Desc"
                                       << "order by ID desc" << 5 << 7;
        QTest::newRow("ID ascending") << "select * from product_table order by \"ID\" asc"
                                      << "order by ID" << 2 << 9;
    }
    void keysReadInStepsAsOneRead()
    {
        QFETCH(QString, statement);
        QFETCH(QString, check);
        QFETCH(int, first);
        QFETCH(int, step);
        TestDatabase t;
        seedTies(t, 120);
        t.db().Execute("delete from product_table where ID % 13 = 4");
        t.db().Execute("update product_table set Location_store = Category where ID % 3 = 0");
        ListView list(Headers);
        modelOf(list)->setKeySteps(first, step);
        list.fill(t.db(), statement, Columns);
        QVERIFY(list.readingKeys());
        QCOMPARE(modelOf(list)->rowCount(), first);
        QSignalSpy steps(modelOf(list), &QAbstractItemModel::rowsInserted);
        runSteps(list);
        QVERIFY(steps.count() > 1);
        const QStringList want = idsOf(t, "select ID from product_table " + check);
        QCOMPARE(keysHeld(list), want);
        // A refill in one step reads the same.
        modelOf(list)->setKeySteps(1000, 1000);
        list.fill(t.db(), statement, Columns);
        QVERIFY(!list.readingKeys());
        QCOMPARE(keysHeld(list), want);
    }

    // What needs every key reads the rest first, with the rows of a whole read: the count, a key past those read,
    // Ctrl+End, the scroll bar taken to the bottom, the last row.
    void allKeysWhereNeeded_data()
    {
        QTest::addColumn<QString>("need");
        for (const char* need : {"count", "show the last key", "cell past the read", "click past the read", "end key",
                                 "scroll to the bottom", "last row", "export"})
            QTest::newRow(need) << QString::fromLatin1(need);
    }
    void allKeysWhereNeeded()
    {
        QFETCH(QString, need);
        TestDatabase t;
        seedTies(t, 150);
        const QStringList want = idsOf(t, "select ID from product_table order by Category, ID");
        ShownList shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        ListView& list = *shown.list;
        modelOf(list)->setKeySteps(30, 5);
        list.fill(t.db(), ByCategory, DatedColumns);
        QVERIFY(list.readingKeys());
        QSignalSpy clicks(&list, &ListView::rowClicked);
        const int last = int(want.size()) - 1;
        if (need == "count") {
            QCOMPARE(list.rowCount(), int(want.size()));
        } else if (need == "show the last key") {
            QVERIFY(list.showKey(want.last().toLongLong()));
            QCOMPARE(list.currentIndex().row(), last);
        } else if (need == "cell past the read") {
            QCOMPARE(list.text(last, 1), t.value("select code from product_table where ID = ?", {want.last()}));
            QCOMPARE(list.key(last - 1), want[last - 1].toLongLong());
        } else if (need == "click past the read") {
            list.clickRow(last);
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(clicks.first().first().toInt(), last);
        } else if (need == "end key") {
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(list.currentIndex().row(), last);
        } else if (need == "scroll to the bottom") {
            QCoreApplication::processEvents(); // the scroll bar's range follows the fill's rows after a layout
            QVERIFY(list.readingKeys());
            QVERIFY(list.verticalScrollBar()->maximum() > 0);
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
            QTRY_VERIFY(!list.readingKeys());
            QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
            QCOMPARE(list.rowAt(list.viewport()->height() - 1) < 0 ? last : list.rowAt(list.viewport()->height() - 1),
                     last);
        } else if (need == "last row") {
            const std::vector<QString> cells = list.lastRow();
            QCOMPARE(int(cells.size()), list.columnCount());
            QCOMPARE(cells[1], t.value("select code from product_table where ID = ?", {want.last()}));
        } else if (need == "export") {
            QTemporaryDir dir;
            const QString path = dir.filePath("list.csv");
            QVERIFY(list.exportToCsv(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(int(file.readAll().count('\n')), int(want.size()) + 1); // the header and every row
        }
        if (need != "last row")
            QVERIFY(!list.readingKeys());
        runSteps(list);
        QCOMPARE(keysHeld(list), want);
    }

    // The last row of a list in key order is read by itself, without the rest of its keys.
    void lastRowOfKeyOrderReadAlone()
    {
        TestDatabase t;
        seedTies(t, 60);
        t.db().Execute("delete from product_table where ID < 4");
        ListView list(Headers);
        modelOf(list)->setKeySteps(10, 10);
        list.fill(t.db(), "SELECT * from product_table  ORDER BY ID Desc", Columns);
        const std::vector<QString> cells = list.lastRow();
        QVERIFY(list.readingKeys());
        QCOMPARE(int(cells.size()), list.columnCount());
        QCOMPARE(cells[0], QStringLiteral("4"));
        QCOMPARE(cells[1], QStringLiteral("T4"));
        ListView empty(Headers);
        empty.fill(t.db(), "select * from customer_table order by ID desc", {0, "customer_name", 0, 0});
        QVERIFY(empty.lastRow().empty());
    }

    // Another desk adds and deletes rows while the keys are read: a row past the last key read is listed (an added
    // one) or not (a deleted one), one before it is not (added) or shows empty cells (deleted); no key comes twice.
    void rowsAddedAndDeletedDuringTheSteps()
    {
        TestDatabase t;
        seedTies(t, 90);
        DatabaseConnection own;
        own.Open();
        ListView list(Headers);
        modelOf(list)->setKeySteps(20, 7);
        list.fill(own, ByCategory, Columns);
        QVERIFY(list.readingKeys());
        const QString readLast = keysHeld(list).last();
        // The first keys read are the NULL categories' and the empty ones': a new NULL one falls before the last read.
        const qint64 before = t.insert("product_table", {"code"}, {"early"});
        const qint64 after = t.insert("product_table", {"code", "Category"}, {"late", "Zz"});
        const QString deletedBefore = keysHeld(list)[3];
        const QStringList all = idsOf(t, "select ID from product_table order by Category, ID");
        const QString deletedAfter = all[all.indexOf(readLast) + 5];
        t.db().Execute("delete from product_table where ID in (?, ?)", {deletedBefore, deletedAfter});
        runSteps(list);

        QStringList want = idsOf(t, "select ID from product_table order by Category, ID");
        want.removeAll(QString::number(before));
        want.insert(3, deletedBefore);
        const QStringList keys = keysHeld(list);
        QCOMPARE(keys, want);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        QVERIFY(keys.contains(QString::number(after)));
        QCOMPARE(list.text(3, 1), QString()); // the deleted row's cells
        QCOMPARE(list.text(int(keys.indexOf(QString::number(after))), 1), QStringLiteral("late"));
    }

    // A refill, or a clear, while the steps of the fill before are under way starts afresh.
    void refillDuringTheSteps()
    {
        TestDatabase t;
        seedTies(t, 80);
        ListView list(Headers);
        modelOf(list)->setKeySteps(10, 10);
        list.fill(t.db(), ByCategory, Columns);
        QCoreApplication::processEvents();
        list.fill(t.db(), "SELECT * from product_table  ORDER BY ID Desc", Columns);
        runSteps(list);
        QCOMPARE(keysHeld(list), idsOf(t, "select ID from product_table order by ID desc"));
        list.fill(t.db(), ByCategory, Columns);
        list.clear();
        runSteps(list);
        QCOMPARE(modelOf(list)->rowCount(), 0);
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

#include "platform/entrylistmodel.h"
#include "platform/fill.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QSignalSpy>

namespace {

// Categories with duplicates, NULLs, an empty text and values equal but for letter case, out of order.
const QStringList Categories = {"Bolts", QString(), "nuts", "Bolts", "BOLTS", "", "Nuts", QString(), "Anchors"};

void seedCategories(TestDatabase& t, const QString& column = QStringLiteral("Category"))
{
    for (const QString& c : Categories)
        t.insert("product_table", {column}, {c});
}

QStringList column(TestDatabase& t, const QString& statement)
{
    QStringList out;
    for (const QStringList& row : t.rows(statement))
        out << row.value(0);
    return out;
}

QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

std::unique_ptr<QComboBox> makeBox()
{
    auto box = std::make_unique<QComboBox>();
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

class TestFill : public QObject
{
    Q_OBJECT

private slots:
    // One entry per row that is not NULL, in the query's order, duplicates kept; equal values but for letter
    // case in the table's order.
    void entriesInTheQuerysOrder()
    {
        TestDatabase t;
        seedCategories(t);
        auto box = makeBox();
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category");
        const QStringList want = {"", "Anchors", "Bolts", "Bolts", "BOLTS", "nuts", "Nuts"};
        QCOMPARE(entries(box.get()), want);
        QCOMPARE(column(t, "select Category from product_table where Category is not null order by Category, ID"),
                 want);
        QCOMPARE(box->count(), 7);
        QCOMPARE(box->itemText(6), QStringLiteral("Nuts"));
        QCOMPARE(box->itemText(7), QString());
    }

    // A box over a whole table in key order lists the rows as they were stored, whether the column has an index
    // to read them through or not, and whatever gaps the IDs have.
    void entriesInTheTablesOrder_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("gapAfterFirst");
        QTest::newRow("indexed") << "Category" << qint64(0);
        QTest::newRow("indexed, far apart IDs") << "Category" << qint64(10000000);
        QTest::newRow("no index") << "Name" << qint64(0);
    }
    void entriesInTheTablesOrder()
    {
        QFETCH(QString, column);
        QFETCH(qint64, gapAfterFirst);
        TestDatabase t;
        t.insert("product_table", {column}, {"Zinc"});
        if (gapAfterFirst)
            t.db().Execute("insert into product_table (ID) values (?)", {gapAfterFirst});
        seedCategories(t, column);
        auto box = makeBox();
        fillComboEntries(box.get(), t.db(), "select * from product_table order by ID", column);
        QCOMPARE(entries(box.get()), (QStringList{"Zinc", "Bolts", "nuts", "Bolts", "BOLTS", "", "Nuts", "Anchors"}));
    }

    void boxTextEmptiedOrKept()
    {
        TestDatabase t;
        seedCategories(t);
        auto box = makeBox();
        QSignalSpy changes(box.get(), &QComboBox::editTextChanged);
        box->setEditText("typed");
        changes.clear();
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category", {},
                         ComboText::Keep);
        QCOMPARE(box->currentText(), QStringLiteral("typed"));
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(changes.count(), 0);
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category");
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(box->count(), 7);
    }

    void refillReadsAfresh()
    {
        TestDatabase t;
        seedCategories(t);
        auto box = makeBox();
        const QString fill = "select * from product_table order by Category";
        fillComboEntries(box.get(), t.db(), fill, "Category");
        t.db().Execute("delete from product_table where Category = 'bolts'"); // every letter case
        t.insert("product_table", {"Category"}, {"Cogs"});
        QCOMPARE(box->count(), 7); // the entries of the fill
        fillComboEntries(box.get(), t.db(), fill, "Category");
        QCOMPARE(entries(box.get()), (QStringList{"", "Anchors", "Cogs", "nuts", "Nuts"}));
    }

    void emptyTableAndFailure()
    {
        TestDatabase t;
        auto box = makeBox();
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category");
        QCOMPARE(box->count(), 0);
        seedCategories(t);
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category");
        box->setEditText("kept");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, fillComboEntries(box.get(), t.db(), "select * from no_table", "x"));
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentText(), QString());
    }

    // findText, and the box's own search when editing ends, find the entry as a scan of every entry would.
    void searchesFindTheFirstEqualEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<int>>("rows"); // entries: "", Anchors, Bolts, Bolts, BOLTS, nuts, Nuts
        const int exact = int(Qt::MatchExactly | Qt::MatchCaseSensitive);
        const int fixed = int(Qt::MatchFixedString);
        QTest::newRow("exact") << "BOLTS" << exact << QList<int>{4};
        QTest::newRow("exact, duplicates") << "Bolts" << exact << QList<int>{2, 3};
        QTest::newRow("exact ignores the case flag") << "bolts" << int(Qt::MatchExactly) << QList<int>{};
        QTest::newRow("fixed, any case") << "bolts" << fixed << QList<int>{2, 3, 4};
        QTest::newRow("fixed, case") << "nuts" << int(fixed | Qt::MatchCaseSensitive) << QList<int>{5};
        QTest::newRow("empty text") << "" << exact << QList<int>{0};
        QTest::newRow("missing") << "Cogs" << fixed << QList<int>{};
        QTest::newRow("starts with") << "Bo" << int(Qt::MatchStartsWith) << QList<int>{2, 3, 4};
    }
    void searchesFindTheFirstEqualEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QList<int>, rows);
        TestDatabase t;
        seedCategories(t);
        auto box = makeBox();
        fillComboEntries(box.get(), t.db(), "select * from product_table order by Category", "Category");
        QAbstractItemModel* model = box->model();
        QList<int> found;
        for (const QModelIndex& index :
             model->match(model->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchFlags::fromInt(flags)))
            found << index.row();
        QCOMPARE(found, rows);
        QCOMPARE(box->findText(text, Qt::MatchFlags::fromInt(flags)), rows.value(0, -1));
        // From a later row, wrapping round.
        if (rows.size() > 1) {
            const QModelIndexList wrapped = model->match(model->index(rows.last(), 0), Qt::DisplayRole, text, 1,
                                                         Qt::MatchFlags::fromInt(flags) | Qt::MatchWrap);
            QCOMPARE(wrapped.value(0).row(), rows.last());
        }
    }
};

INVENTORY_TEST_MAIN(TestFill)
#include "tst_fill.moc"

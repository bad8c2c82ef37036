#include "platform/entrylistmodel.h"
#include "platform/fill.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QListView>
#include <QSignalSpy>
#include <QVBoxLayout>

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

bool waiting(QComboBox* box)
{
    auto* model = qobject_cast<EntryListModel*>(box->model());
    return model && model->pending();
}

// A window whose boxes fill after its paint, on a connection of its own that goes after their waiting fills.
class BoxWindow : public QWidget
{
public:
    BoxWindow()
    {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 2; ++i) {
            auto* box = new QComboBox(this);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            layout->addWidget(box);
            boxes.push_back(box);
        }
        db.Open();
    }
    ~BoxWindow() override { dropEntryFills(this); }
    DatabaseConnection db;
    std::vector<QComboBox*> boxes;
};

const QString ByCategory = QStringLiteral("select * from product_table order by Category");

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

    // Entries over a whole table in their column's order are read in steps after the paint, and in the key's order
    // where no index holds the column's texts (the server's indexes hold them folded): the same entries, in the same
    // order (ties, letter case and duplicates kept, NULLs left out), whatever the size of the steps, also when a look
    // at them finishes the read half-way.
    void entriesReadInStepsAsOneRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("stepsBeforeALook"); // -1: every step, then the fill finishes
        QTest::addColumn<QString>("stepped");      // "yes", "no", or "server": on the server only
        QTest::newRow("category, steps of 1") << "select * from product_table order by Category, ID" << "Category" << 1
                                              << -1 << "yes";
        QTest::newRow("category, steps of 4") << "select * from product_table order by category" << "Category" << 4
                                              << -1 << "yes";
        QTest::newRow("location, steps of 3") << "select * from product_table order by Location_store, ID"
                                              << "Location_store" << 3 << -1 << "yes";
        QTest::newRow("a look after two steps") << "select * from product_table order by Category, ID" << "Category"
                                                << 5 << 2 << "yes";
        QTest::newRow("another column: one read") << "select * from product_table order by Category, ID"
                                                  << "code" << 2 << -1 << "no";
        QTest::newRow("key order, a column no index holds") << "select * from product_table order by ID"
                                                            << "mktg_price" << 3 << -1 << "yes";
        QTest::newRow("key order turned round") << "select * from product_table order by ID desc" << "mktg_price" << 2
                                                << -1 << "yes";
        QTest::newRow("key order, a look after three steps") << "select * from product_table order by ID"
                                                             << "mktg_price" << 4 << 3 << "yes";
        QTest::newRow("key order, a column an index holds") << "select * from product_table order by ID"
                                                            << "Category" << 3 << -1 << "server";
    }
    void entriesReadInStepsAsOneRead()
    {
        QFETCH(QString, statement);
        QFETCH(QString, column);
        QFETCH(int, step);
        QFETCH(int, stepsBeforeALook);
        QFETCH(QString, stepped);
        TestDatabase t;
        for (int i = 0; i < 4; ++i) {
            seedCategories(t);
            seedCategories(t, "Location_store");
        }
        t.db().Execute("update product_table set code = Category, mktg_price = Location_store");
        t.db().Execute("insert into product_table (Category) values ('no price')");
        EntryListModel whole;
        whole.fill(t.db(), statement, column);
        QVERIFY(whole.entries().size() > 20);

        EntryListModel steps;
        QSignalSpy resets(&steps, &QAbstractItemModel::modelReset);
        steps.fillLater(t.db(), statement, column);
        int taken = 0;
        while (taken != stepsBeforeALook && !steps.readPendingStep(size_t(step)))
            ++taken;
        if (stepped == "yes" || (stepped == "server" && t.onServer()))
            QVERIFY(taken >= (stepsBeforeALook < 0 ? 5 : stepsBeforeALook));
        else
            QCOMPARE(taken, 0);
        if (stepsBeforeALook < 0) {
            QVERIFY(steps.pending());
            QCOMPARE(resets.count(), 0); // the steps' entries stay unseen until the fill gives them
            steps.finishPending();
            QCOMPARE(resets.count(), 1);
        }
        QCOMPARE(steps.entries(), whole.entries());
        QVERIFY(!steps.pending());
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

    // A fill after the paint gives the entries a fill at once gives, in order with their duplicates, whether they
    // are looked at before the event loop reads them, after it did, or after input made them read.
    void sameEntriesBeforeOrAfterTheFill_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("when");
        const std::tuple<const char*, QString, QString> fills[] = {
            {"by value", ByCategory, "Category"},
            {"stored order", "select * from product_table order by ID", "Category"},
            {"stored order, no index", "select * from product_table order by ID", "Name"},
            {"condition", "select * from product_table where Category <> 'nuts' order by Category, ID", "Category"}};
        for (const auto& [name, statement, column] : fills)
            for (const char* when : {"looked at first", "after the paint", "before input"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(when))))
                    << statement << column << QString::fromLatin1(when);
    }
    void sameEntriesBeforeOrAfterTheFill()
    {
        QFETCH(QString, statement);
        QFETCH(QString, column);
        QFETCH(QString, when);
        TestDatabase t;
        seedCategories(t, column);
        auto reference = makeBox();
        fillComboEntries(reference.get(), t.db(), statement, column);
        QVERIFY(reference->count() > 0);

        BoxWindow window;
        window.show();
        QComboBox* box = window.boxes[0];
        box->setEditText("old");
        fillComboEntriesAfterPaint(box, window.db, statement, column);
        QVERIFY(waiting(box));
        QCOMPARE(box->currentText(), QString());
        if (when == "after the paint") {
            QTRY_VERIFY(!waiting(box));
        } else if (when == "before input") {
            QTest::keyClick(window.boxes[1]->lineEdit(), Qt::Key_End); // input anywhere in the window
            QVERIFY(!waiting(box));
        }
        QCOMPARE(entries(box), entries(reference.get()));
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString());
    }

    // One box's turn at a time, each after its own paint, in the order asked; a box never shown waits until its
    // entries are looked at.
    void boxesFillOneAfterAnotherOnceShown()
    {
        TestDatabase t;
        seedCategories(t);
        BoxWindow window;
        window.boxes[1]->hide();
        window.show();
        for (QComboBox* box : window.boxes)
            fillComboEntriesAfterPaint(box, window.db, ByCategory, "Category");
        QTRY_VERIFY(!waiting(window.boxes[0]));
        QTest::qWait(20);
        QVERIFY(waiting(window.boxes[1]));
        QCOMPARE(window.boxes[1]->count(), 7);
        QVERIFY(!waiting(window.boxes[1]));
    }

    // The pop-up opened before the entries are read shows them all.
    void popupOpenedBeforeTheFillShowsEveryEntry()
    {
        TestDatabase t;
        seedCategories(t);
        BoxWindow window;
        window.show();
        QComboBox* box = window.boxes[0];
        fillComboEntriesAfterPaint(box, window.db, ByCategory, "Category");
        QVERIFY(waiting(box));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QAbstractItemView* view = box->view();
        QCOMPARE(view->model()->rowCount(), 7);
        for (int row = 0; row < 7; ++row) {
            const QRect shown = view->visualRect(view->model()->index(row, 0));
            QVERIFY2(!shown.isEmpty() && view->viewport()->rect().contains(shown), qPrintable(QString::number(row)));
        }
        box->hidePopup();
        QTest::qWait(20); // the turn the box had comes and finds nothing to do
        QCOMPARE(entries(box), (QStringList{"", "Anchors", "Bolts", "Bolts", "BOLTS", "nuts", "Nuts"}));
    }

    // What the user typed before the entries came stays, with its cursor and selection, and the fill reports no
    // change of the text; typing into the box reads its entries first.
    void typingBeforeTheFillIsKept_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("typed with keys") << true;
        QTest::newRow("put in by an input method") << false;
    }
    void typingBeforeTheFillIsKept()
    {
        QFETCH(bool, keys);
        TestDatabase t;
        seedCategories(t);
        BoxWindow window;
        window.show();
        QComboBox* box = window.boxes[0];
        QSignalSpy changes(box, &QComboBox::editTextChanged);
        fillComboEntriesAfterPaint(box, window.db, ByCategory, "Category");
        if (keys) {
            QTest::keyClicks(box->lineEdit(), "Bolx");
            QVERIFY(!waiting(box)); // read before the first key
            QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
            QCOMPARE(changes.count(), 5);
        } else {
            box->lineEdit()->insert("Bol");
            QCOMPARE(changes.count(), 1);
        }
        box->lineEdit()->setSelection(3, -2); // "ol", the cursor at its start
        changes.clear();
        QTRY_VERIFY(!waiting(box));
        QCOMPARE(box->currentText(), QStringLiteral("Bol"));
        QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("ol"));
        QCOMPARE(box->lineEdit()->cursorPosition(), 1);
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(box->count(), 7);
    }

    // A window closed before its boxes' turn, or between a paint and the turn it brings, takes its waiting fills
    // with it; later windows fill as before.
    void windowClosedBeforeItsFill_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::newRow("before its paint") << false;
        QTest::newRow("painted, before the turn") << true;
    }
    void windowClosedBeforeItsFill()
    {
        QFETCH(bool, painted);
        TestDatabase t;
        seedCategories(t);
        auto window = std::make_unique<BoxWindow>();
        window->show();
        for (QComboBox* box : window->boxes)
            fillComboEntriesAfterPaint(box, window->db, ByCategory, "Category");
        if (painted)
            window->repaint();
        window.reset();
        QTest::qWait(20);

        BoxWindow next;
        next.show();
        fillComboEntriesAfterPaint(next.boxes[0], next.db, ByCategory, "Category");
        QTRY_VERIFY(!waiting(next.boxes[0]));
        QCOMPARE(next.boxes[0]->count(), 7);
    }

    // A read that fails leaves the box without entries and its text as it was, as an ignored failure of a fill
    // at once does.
    void failedFillLeavesNoEntries()
    {
        TestDatabase t;
        seedCategories(t);
        BoxWindow window;
        window.show();
        QComboBox* box = window.boxes[0];
        fillComboEntries(box, window.db, ByCategory, "Category");
        box->setEditText("kept");
        fillComboEntriesAfterPaint(box, window.db, "select * from no_table order by x", "x", {}, ComboText::Keep);
        QTRY_VERIFY(!waiting(box));
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentText(), QStringLiteral("kept"));
    }
};

INVENTORY_TEST_MAIN(TestFill)
#include "tst_fill.moc"

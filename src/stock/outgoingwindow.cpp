/*
 * Records stock going out: a journal row for OutGoing_Delivery and a lowering of a product's
 * quantity are handed to the base class as one movement. Choosing a category lists its products,
 * and the ID of the last one listed goes into a hidden field that save reads through
 * issueMovement. m_stockRowChosen tells whether that ID belongs to the listed category; showing
 * the whole stock resets it, so each save needs a category chosen first. m_categoryListed and
 * m_chosenCategory remember what the stock list shows, so that it can be listed again. The date
 * and DR number searches fill the entry fields from two different tables.
 */
#include "stock/outgoingwindow.h"

#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "maintenance/choicelist.h"
#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "stock/deliveryentry.h"

#include <cmath>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stock list columns, and the two the window reads back by place.
const std::vector<ColumnRef> StockColumns{
    "DatenTime",     "code", "Name",           "Description",        "supplier_name", "Category",
    "selling_price", "qty",  "Location_store", "Location_Alternate", "Status",        "ID"};
// Places in StockColumns counted from 0: supplier_name is entry 4, qty is 7 and ID is 11. A column
// inserted before one of them moves it, and the number here must move too.
constexpr int StockSupplierColumn = 4;
constexpr int StockQtyColumn = 7;
constexpr int StockIdColumn = 11;

// Used both by save's own check and by the movement it hands on, so the two refusals read alike.
const QString NoStockRowMessage =
    QStringLiteral("Choose the item's category from Categories first, so the stock to lower is known.");

// The explicit hiding is needed: a child that is merely not shown yet would appear together with
// its parent.
QLabel* makeHiddenLabel(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setVisible(false);
    return label;
}

} // namespace

OutGoingWindow::OutGoingWindow(QWidget* parent)
    : JournalWindow(QStringLiteral("Out-Going"),
                    {QStringLiteral("ID"), QStringLiteral("Year"), QStringLiteral("Date"),
                     QStringLiteral("Supplier Name"), QStringLiteral("Category"), QStringLiteral("Product"),
                     QStringLiteral("Quantity"), QStringLiteral("Checked By")},
                    parent)
{
    setObjectName(QStringLiteral("frmsupplierdelivery"));
    auto* block = new FieldBlock(2, this);

    // Created in the order the Tab key should visit them.
    dtdate = new DatePicker(QStringLiteral("dtdate"), block);
    cbosuppliername = makeEditableCombo(QStringLiteral("cbosuppliername"), block);
    productChoices = new ChoiceList(ChoiceListConfig::productNames(QStringLiteral("cmbProduct")), db(), block);
    // This is the box inside productChoices, not a second widget. The product text is read and set
    // through this pointer, while its entries are loaded through the ChoiceList.
    cmbProduct = productChoices->box();
    txtCategory = makeEditableCombo(QStringLiteral("txtCategory"), block);
    txtquantity = makeLineEdit(QStringLiteral("txtquantity"), block);
    txtquantity->setFont(uiFont(QStringLiteral("Verdana"), 14.25, true));
    QPalette darkRed = txtquantity->palette();
    // Only the active and inactive groups turn red, so a disabled quantity box keeps the usual
    // disabled text colour.
    darkRed.setColor(QPalette::Active, QPalette::Text, Qt::darkRed);
    darkRed.setColor(QPalette::Inactive, QPalette::Text, Qt::darkRed);
    txtquantity->setPalette(darkRed);
    cbocheckedby = makeEditableCombo(QStringLiteral("cbocheckedby"), block);

    block->addField(0, QStringLiteral("Date"), dtdate);
    block->addField(0, QStringLiteral("Supplier Name"), cbosuppliername);
    block->addField(0, QStringLiteral("Product Name"), productChoices);
    removeShadow(productChoices); // its box and buttons carry their own shadows
    block->addField(1, QStringLiteral("Categories"), txtCategory);
    block->addField(1, QStringLiteral("Quantity"), txtquantity);
    block->addField(1, QStringLiteral("Checked By"), cbocheckedby);

    auto* stockPanel = new QFrame(this);
    stockPanel->setFrameShape(QFrame::Box);
    auto* heading = new QLabel(QStringLiteral("STOCK-ON-HAND"), stockPanel);
    heading->setFont(uiFont(QString(), 12, true));
    ListView2 =
        new ListView({QStringLiteral("Date"), QStringLiteral("Code"), QStringLiteral("Name"),
                      QStringLiteral("Description"), QStringLiteral("Supplier Name"), QStringLiteral("Category"),
                      QStringLiteral("Price"), QStringLiteral("Qty"), QStringLiteral("Location (Store)"),
                      QStringLiteral("Location (Alternate)"), QStringLiteral("Status"), QStringLiteral("ID")},
                     stockPanel);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    applyShadow(ListView2);
    auto* stockLayout = new QVBoxLayout(stockPanel);
    stockLayout->setContentsMargins(10, 10, 13, 13);
    stockLayout->addWidget(heading);
    stockLayout->addWidget(ListView2, 1);

    // The hidden boxes hold working values rather than input. The stock row's ID, for one, goes in
    // through takeLastStockRow and is read again by save and issueMovement. Several others are
    // handed to DeliveryEntry below and must exist by then.
    txtCategoryid = makeHiddenLineEdit(QStringLiteral("txtCategoryid"), this);
    txtCategoryqty = makeHiddenLineEdit(QStringLiteral("txtCategoryqty"), this);
    txtcriticallevel = makeHiddenLineEdit(QStringLiteral("txtcriticallevel"), this);
    lblongoing = makeHiddenLabel(QStringLiteral("lblongoing"), StatusOnGoing, this);
    lblneedtopurchase = makeHiddenLabel(QStringLiteral("lblneedtopurchase"), StatusNeedToOrder, this);
    txtdrnumber = makeHiddenLineEdit(QStringLiteral("txtdrnumber"), this);
    txtunit = makeHiddenLineEdit(QStringLiteral("txtunit"), this);
    cboarticle = makeEditableCombo(QStringLiteral("cboarticle"), this);
    cboarticle->setVisible(false);
    txtcostprice = makeHiddenLineEdit(QStringLiteral("txtcostprice"), this);
    txtcostprice->setEnabled(false);
    txttotalamount = makeHiddenLineEdit(QStringLiteral("txttotalamount"), this);
    txttotalamount->setEnabled(false);
    txttotalamount->setText(QStringLiteral("0.00"));
    txtarticleid = makeHiddenLineEdit(QStringLiteral("txtarticleid"), this);
    txtarticleid->setEnabled(false);
    txtarticleqty = makeHiddenLineEdit(QStringLiteral("txtarticleqty"), this);
    txtarticleqty->setEnabled(false);
    CMDFINDbydate = makeButton(QStringLiteral("CMDFINDbydate"), QStringLiteral("FIND"), this);
    CMDFINDbydate->setVisible(false);
    cmdfindbydrnumber = makeButton(QStringLiteral("cmdfindbydrnumber"), QStringLiteral("FIND"), this);
    cmdfindbydrnumber->setVisible(false);

    Frame1 = new QGroupBox(QStringLiteral("Search"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbSearch = new QComboBox(Frame1);
    cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    cmbSearch->addItems({QStringLiteral("Date"), QStringLiteral("Supplier Name"), QStringLiteral("Category"),
                         QStringLiteral("Qty"), QStringLiteral("Checked By")});
    txtSearch = makeLineEdit(QStringLiteral("txtSearch"), Frame1);
    cmdfind = makeButton(QStringLiteral("cmdfind"), QStringLiteral("FIND"), Frame1);
    auto* searchRow = new QHBoxLayout(Frame1);
    searchRow->addWidget(cmbSearch);
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(cmdfind);
    // Hiding the group box hides the combo box, the text box and the button inside it as well.
    Frame1->setVisible(false);

    Setup s;
    s.table = QStringLiteral("OutGoing_Delivery");
    s.buttons = {{Command::Add, QStringLiteral("cmdadd"), QStringLiteral("&ADD")},
                 {Command::Save, QStringLiteral("cmdsave"), QStringLiteral("&SAVE")},
                 {Command::Delete, QStringLiteral("cmddelete"), QStringLiteral("&DELETE")},
                 {Command::Cancel, QStringLiteral("CMDCANCEL"), QStringLiteral("&CANCEL")},
                 {Command::Close, QStringLiteral("CMDCLOSE"), QStringLiteral("&CLOSE")}};
    s.listQuery = QStringLiteral("SELECT * from OutGoing_Delivery order BY ID desc");
    // showListRow reads the journal list by these places, 0 for the ID up to 7 for Checked_By, so
    // a change of order here has to be repeated there and in the headings given to the base
    // constructor.
    s.listColumns = {0, "year_today", "Dated_on", "supplier_name", "Category", "Product", "qty", "Checked_By"};
    s.findOrder = QStringLiteral("dr_number");
    setUp(s, block, stockPanel);
    // The two calls form a chain and must stay in this order: from the last entry box to the
    // journal list, and from there to the stock list.
    setTabOrder(cbocheckedby, ListView1);
    setTabOrder(ListView1, ListView2);

    // Only a chosen entry lists the category's stock; typing a category, even one equal to an entry, reloads nothing.
    connect(EntryChoice::of(txtCategory), &EntryChoice::chosen, this, &OutGoingWindow::categoryChosen);
    connect(ListView2, &ListView::rowClicked, this, &OutGoingWindow::stockRowClicked);

    // The widgets are passed by position, so their order in the braces matters.
    m_entry = new DeliveryEntry({cbosuppliername, cbocheckedby, cboarticle, txtcostprice, txtquantity, txttotalamount,
                                 txtarticleid, txtarticleqty, txtcriticallevel},
                                db(), DeliveryEntry::Total::AfterLookup, this);
    connect(cmdfind, &QPushButton::clicked, this, &OutGoingWindow::categorySearch);
    // A mouse press comes before the click, which is emitted on release, so the prefill has run
    // when the find starts. Working the button from the keyboard emits clicked without a mouse
    // press, and then only the find runs.
    onMousePress(CMDFINDbydate, [this] { datePrefill(); });
    connect(CMDFINDbydate, &QPushButton::clicked, this, &OutGoingWindow::findByDate);
    onMousePress(cmdfindbydrnumber, [this] { drPrefill(); });
    connect(cmdfindbydrnumber, &QPushButton::clicked, this, &OutGoingWindow::findByDrNumber);
}

// The order is a contract with fieldStates, whose seven flags are matched to these seven widgets
// by place.
std::vector<QWidget*> OutGoingWindow::stateFields() const
{
    return {dtdate, cbosuppliername, txtdrnumber, txtquantity, txtunit, txtCategory, cbocheckedby};
}

std::vector<bool> OutGoingWindow::fieldStates(State state) const
{
    if (state == State::Adding)
        return {true, true, true, true, true, true, true};
    // Outside of adding, only places 0 and 2 are on: the date and the DR number, which are the two
    // values the finds search by.
    return {true, false, true, false, false, false, false};
}

// The date, the category and the product are not in this list. The category text can therefore
// still stand in its box when no category is listed any more, which is why save goes by
// m_stockRowChosen and not by that text.
std::vector<QWidget*> OutGoingWindow::clearedFields() const
{
    return {cbosuppliername, txtdrnumber, txtquantity, txtunit, cboarticle, cbocheckedby, txtcostprice, txttotalamount};
}

QWidget* OutGoingWindow::addFocusField() const
{
    return cbosuppliername;
}

// Each step is guarded separately, so a failed query does not keep the later steps, down to
// setting today's date, from running.
void OutGoingWindow::loadFills()
{
    // A database made before the program stored date keys gets their table; its rows are parsed until they have keys.
    ignoreErrors([&] { addDateKeyTable(db()); });
    ignoreErrors([&] { FillStockPanel(); });
    ignoreErrors([&] { FillChoices(); });
    // Both read a column of every stock row: the window shows itself first.
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(cbosuppliername, db(),
                                   QStringLiteral("select * from product_table order by supplier_name, ID"),
                                   "supplier_name");
    });
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(txtCategory, db(),
                                   QStringLiteral("select * from product_table order by category, ID"), "Category");
    });
    ignoreErrors([&] {
        fillComboEntries(cbocheckedby, db(),
                         QStringLiteral("select * from EMPLOYEES_TABLE order by EMPLOYEES_NAME, ID"), "EMPLOYEES_NAME");
    });
    ignoreErrors([&] { db().CloseResult(); });
    ignoreErrors([&] { dtdate->setDateTime(QDateTime::currentDateTime()); });
}

// Going back to the whole stock list also drops the chosen category, so a save after a cancel is
// refused until a category is chosen again.
void OutGoingWindow::cancelRefills()
{
    FillStockPanel();
}

void OutGoingWindow::closeRefills()
{
    FillStockPanel();
}

void OutGoingWindow::FillChoices()
{
    productChoices->FillChoices();
}

// Which product this is depends on the list's order. The whole list runs by ID downwards, so with
// IDs 9, 5 and 2 it takes 2; a category's list runs by date, so it takes the row received last. An
// empty list leaves both fields on their old values, so callers must not take a filled ID as proof
// of a match.
void OutGoingWindow::takeLastStockRow()
{
    // The whole stock list's last row is read by itself: its keys are still being read when the window opens.
    const std::vector<QString> last = ListView2->lastRow();
    if (last.empty())
        return;
    txtCategoryqty->setText(last[StockQtyColumn]);
    txtCategoryid->setText(last[StockIdColumn]);
}

void OutGoingWindow::FillStockPanel()
{
    // Reset before the query, so that save stays refused even if the fill fails. m_categoryListed
    // changes only after the fill, as it describes what the list really shows.
    m_stockRowChosen = false;
    fillRows(ListView2, QStringLiteral("SELECT * from product_table  ORDER BY ID Desc"), StockColumns);
    m_categoryListed = false;
    takeLastStockRow();
}

void OutGoingWindow::listCategory(const QString& category)
{
    // By date received, the stored date texts read as dates: the row received last is listed last. The keys stored
    // at each save spare parsing every row's date.
    fillRows(ListView2, productsByDate(db(), QStringLiteral("category = ?")), StockColumns,
             {dateKeySetting(), category},
             [this, category](const std::function<void(qint64)>& onKey) {
                 return readProductsByDate(db(), category, onKey);
             });
    // A category without rows leaves the hidden fields on a row of some other category.
    m_stockRowChosen = ListView2->rowCount() > 0;
    // When a listed category is listed again, the argument is m_chosenCategory itself; assigning a
    // QString to itself changes nothing.
    m_chosenCategory = category;
    m_categoryListed = true;
    takeLastStockRow();
}

// The text of the box at this moment is what m_chosenCategory keeps, whatever is typed into the
// box later.
void OutGoingWindow::categoryChosen()
{
    runReported(QStringLiteral("Listing the stock of the category"), [&] { listCategory(txtCategory->currentText()); });
}

void OutGoingWindow::stockRowClicked(int row)
{
    // The callback rebuilds the view now on display, either the chosen category or the whole
    // stock. When the check answers false, nothing is copied from the clicked row.
    if (!clickedRowStored(ListView2, row, QStringLiteral("product_table"), [this] {
            if (m_categoryListed)
                listCategory(m_chosenCategory);
            else
                FillStockPanel();
        }))
        return;
    // A click copies the supplier and the quantity only. txtCategoryid stays as takeLastStockRow
    // left it, so clicking a row does not change which product a save lowers.
    ignoreErrors([&] { setComboText(cbosuppliername, ListView2->text(row, StockSupplierColumn)); });
    ignoreErrors([&] { txtquantity->setText(ListView2->text(row, StockQtyColumn)); });
}

// Copies a journal row into the fields by its place in the Setup's list columns; place 0, the ID,
// is not read here. Each copy is guarded separately, so one bad value, such as a date that cannot
// be read, does not hold back the others.
void OutGoingWindow::showListRow(int row)
{
    const auto cell = [&](int column) { return ListView1->text(row, column); };
    ignoreErrors([&] { lblyear->setText(cell(1)); });
    ignoreErrors([&] { dtdate->setValueText(cell(2)); });
    ignoreErrors([&] { setComboText(cbosuppliername, cell(3)); });
    ignoreErrors([&] { setComboText(txtCategory, cell(4)); });
    ignoreErrors([&] { setComboText(cmbProduct, cell(5)); });
    ignoreErrors([&] { txtquantity->setText(cell(6)); });
    ignoreErrors([&] { setComboText(cbocheckedby, cell(7)); });
}

// Only collects values and touches no table itself. The insert is a callback that reads the
// widgets when it is called, so the fields must not be cleared or changed before the movement has
// been written.
JournalWindow::StockMovement OutGoingWindow::issueMovement()
{
    StockMovement m;
    m.action = QStringLiteral("Saving the out-going stock");
    m.productId = txtCategoryid->text();
    m.productColumn = QStringLiteral("Category");
    m.productText = txtCategory->currentText();
    // The category listed and the text in the box can differ: after choosing "Paper" and typing on
    // to "Papers", productText is "Papers" and matchedText is "Paper". Both go along so that they
    // can be compared.
    m.matchedText = m_chosenCategory;
    m.noProductMessage = NoStockRowMessage;
    // Issues are negative changes: a quantity of 5 gives -5, which takes a stock of 12 to 7.
    m.change = -leadingNumber(txtquantity->text());
    m.criticalLevel = txtcriticallevel->text();
    m.insertJournalRow = [this] {
        // Seven columns, seven placeholders and seven values are paired by place. The journal
        // keeps the quantity as typed, while the stock change uses the number read from it.
        db().Execute(QStringLiteral("insert into OutGoing_Delivery (year_today, dated_on, supplier_name, "
                                    "Category, Product, qty, checked_by) values (?, ?, ?, ?, ?, ?, ?)"),
                     {lblyear->text(), dtdate->valueText(), cbosuppliername->currentText(), txtCategory->currentText(),
                      cmbProduct->currentText(), txtquantity->text(), cbocheckedby->currentText()});
    };
    return m;
}

// Hands over the same movement as save, but without save's check of m_stockRowChosen, its messages
// and its refresh.
JournalWindow::StockResult OutGoingWindow::writeIssue()
{
    return writeStockMovement(issueMovement());
}

void OutGoingWindow::save()
{
    // Without a stock row of the category shown, the issue could only lower some other row's stock.
    if (!m_stockRowChosen || txtCategoryid->text().isEmpty()) {
        MessageBox::warning(NoStockRowMessage);
        return;
    }

    StockResult result;
    if (!saveStockMovement(issueMovement(), result)) {
        // In these two outcomes the hidden ID no longer stands for a usable product, so the next
        // save is refused until a category is chosen. After other failures the choice stands and
        // the same entry can be saved again.
        if (result.outcome == StockOutcome::NoProductRow || result.outcome == StockOutcome::ProductGone)
            m_stockRowChosen = false;
        return;
    }

    // Holds only until the refresh below: FillStockPanel then puts the quantity of the whole
    // list's last row here. If the refresh fails before that, the new quantity stays.
    txtCategoryqty->setText(result.newQty);
    MessageBox::information(QStringLiteral("New Record has been saved"));
    MessageBox::information(QStringLiteral("Product Quantity has been updated"));
    // The movement is already stored here, so an error while reading the lists is reported as a
    // refresh problem and not as a failed save.
    runRefreshReported(QStringLiteral("Refreshing the lists"), [&] {
        FillList();
        FillStockPanel();
    });
    // FillStockPanel resets this too, but it is not reached when FillList fails first.
    m_stockRowChosen = false;
    setState(State::Idle);
    ClearFields();
    focusAfterSave();
}

void OutGoingWindow::categorySearch()
{
    ListView1->show();
    // The stock list goes for as long as the window lives, and its panel with it.
    hideSidePanel();
    // The condition comes in two parts: its SQL goes into %1 of the query, and the typed text
    // travels separately as a bound parameter.
    const PrefixCondition category = beginsWith(QStringLiteral("Category"), txtSearch->text());
    // By category, the order the category index has always given the rows found.
    runReported(QStringLiteral("Searching the journal"), [&] {
        // Reusing the Setup's columns keeps each value in the place showListRow expects, so found
        // rows can be shown like any others.
        fillRows(ListView1,
                 QStringLiteral("select * from OutGoing_Delivery where %1 order by Category, ID").arg(category.sql),
                 setup().listColumns, category.params);
    });
}

// Shared by the prefill and the find, so both look for the same rows. The date is compared in the
// text form that the insert in issueMovement writes, and a change of that form has to cover both.
JournalWindow::Match OutGoingWindow::dateMatch() const
{
    return {QStringLiteral("dated_on = ?"), {dtdate->valueText()}};
}

void OutGoingWindow::datePrefill()
{
    const Match match = dateMatch();
    m_entry->prefill(QStringLiteral("OutGoing_Delivery"), match.condition, match.params);
}

void OutGoingWindow::findByDate()
{
    find(dateMatch(), [&](const FoundRow& row) {
        // The ID marks the fields as showing a row of this window's own journal, in contrast to
        // findByDrNumber, which empties it.
        TXTID->setText(row["ID"]);
        dtdate->setValueText(row["Dated_on"]);
        setComboText(cbosuppliername, row["supplier_name"]);
        setComboText(cbocheckedby, row["Checked_By"]);
        setComboText(txtCategory, row["Category"]);
        setComboText(cmbProduct, row["Product"]);
        txtquantity->setText(row["qty"]);
        txtunit->setText(row["unit"]);
    });
}

// Reads the supplier delivery table, the same one findByDrNumber searches, whereas datePrefill
// reads this window's own journal.
void OutGoingWindow::drPrefill()
{
    m_entry->prefill(QStringLiteral("supplier_delivery_table"), QStringLiteral("dr_number = ?"), {txtdrnumber->text()});
}

void OutGoingWindow::findByDrNumber()
{
    // DR numbers are those of the supplier delivery journal. Its row is shown in the fields, but it is no row of
    // this window's journal: TXTID is emptied, so DELETE, which takes Out-Going rows, stays off and the journal
    // list stays as it was.
    std::optional<FoundRow> row;
    // Two different endings are kept apart: a failed query has been reported and simply returns,
    // while a query that worked but gave no row goes on to nothingFound.
    if (!runReported(QStringLiteral("Finding the delivery"), [&] {
            row = firstRow(QStringLiteral("supplier_delivery_table"),
                           {QStringLiteral("dr_number = ?"), {txtdrnumber->text()}});
        }))
        return;
    if (!row) {
        nothingFound();
        return;
    }
    TXTID->clear();
    dtdate->setValueText((*row)["Dated_on"]);
    txtdrnumber->setText((*row)["dr_number"]);
    txtquantity->setText((*row)["qty"]);
    txtunit->setText((*row)["unit"]);
    txtcostprice->setText((*row)["cost_price"]);
    setState(State::Found);
    // Must come after setState, so that DELETE ends up off whatever the Found state does to the
    // buttons.
    cmddelete->setEnabled(false);
}

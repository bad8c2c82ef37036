/*
 * Issues stock by adding a journal row and lowering one product row's quantity in a single
 * transaction. Choosing a category lists its stock, puts the last listed row's ID in txtCategoryid
 * and raises m_stockRowChosen; save refuses to write without both. writeIssue then reads that
 * row's quantity afresh, so the listed figures are for display and do not enter the calculation.
 * Filling the full stock list also moves txtCategoryid, but lowers the flag so that this row
 * cannot be issued from. After a save the category has to be chosen again.
 */
#include "stock/frmsupplierdelivery.h"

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

#include <cmath>
#include <QComboBox>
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
// Places in StockColumns counted from 0, in the same order as the headers of ListView2: DatenTime
// is 0, so supplier_name is 4, qty 7 and ID 11. A column inserted before them shifts these
// numbers, and takeLastStockRow would then take the wrong cell for the ID.
constexpr int StockSupplierColumn = 4;
constexpr int StockQtyColumn = 7;
constexpr int StockIdColumn = 11;

// Shown in two cases: before any write, when no category choice has listed a row, and after
// writeIssue, when the row is gone or is not of the category in the box.
const QString NoStockRowMessage =
    QStringLiteral("Choose the item's category from Categories first, so the stock to lower is known.");
const QString NotFiniteMessage = QStringLiteral("The quantity is too large to calculate with, so nothing was saved.");

QLineEdit* makeHiddenBox(const QString& objectName, QWidget* parent)
{
    QLineEdit* box = makeLineEdit(objectName, parent);
    box->setVisible(false);
    return box;
}

QLabel* makeHiddenLabel(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setVisible(false);
    return label;
}

} // namespace

frmsupplierdelivery::frmsupplierdelivery(QWidget* parent)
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
    // Points at the box inside productChoices, not at a second widget; writeIssue and showListRow
    // reach the product through it.
    cmbProduct = productChoices->box();
    txtCategory = makeEditableCombo(QStringLiteral("txtCategory"), block);
    txtquantity = makeLineEdit(QStringLiteral("txtquantity"), block);
    txtquantity->setFont(uiFont(QStringLiteral("Verdana"), 14.25, true));
    // The Disabled colour group is left alone, so the box shows its usual disabled text colour
    // instead of red when it is disabled.
    QPalette darkRed = txtquantity->palette();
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

    txtCategoryid = makeHiddenBox(QStringLiteral("txtCategoryid"), this);
    txtCategoryqty = makeHiddenBox(QStringLiteral("txtCategoryqty"), this);
    txtcriticallevel = makeHiddenBox(QStringLiteral("txtcriticallevel"), this);
    // These captions are data: writeIssue stores the text of one of the two labels as the
    // product's status, so a changed caption changes what is saved.
    lblongoing = makeHiddenLabel(QStringLiteral("lblongoing"), StatusOnGoing, this);
    lblneedtopurchase = makeHiddenLabel(QStringLiteral("lblneedtopurchase"), StatusNeedToOrder, this);
    txtdrnumber = makeHiddenBox(QStringLiteral("txtdrnumber"), this);
    txtunit = makeHiddenBox(QStringLiteral("txtunit"), this);
    cboarticle = makeEditableCombo(QStringLiteral("cboarticle"), this);
    cboarticle->setVisible(false);
    txtcostprice = makeHiddenBox(QStringLiteral("txtcostprice"), this);
    txtcostprice->setEnabled(false);
    txttotalamount = makeHiddenBox(QStringLiteral("txttotalamount"), this);
    txttotalamount->setEnabled(false);
    txttotalamount->setText(QStringLiteral("0.00"));

    Setup s;
    s.table = QStringLiteral("OutGoing_Delivery");
    s.buttons = {{Command::Add, QStringLiteral("cmdadd"), QStringLiteral("&ADD")},
                 {Command::Save, QStringLiteral("cmdsave"), QStringLiteral("&SAVE")},
                 {Command::Delete, QStringLiteral("cmddelete"), QStringLiteral("&DELETE")},
                 {Command::Cancel, QStringLiteral("CMDCANCEL"), QStringLiteral("&CANCEL")},
                 {Command::Close, QStringLiteral("CMDCLOSE"), QStringLiteral("&CLOSE")}};
    // No year condition here, so the list runs across the years with the highest ID first.
    s.listQuery = QStringLiteral("SELECT * from OutGoing_Delivery order BY ID desc");
    // showListRow reads the cells by these places, from the year at 1 to the checker at 7.
    s.listColumns = {0, "year_today", "Dated_on", "supplier_name", "Category", "Product", "qty", "Checked_By"};
    setUp(s, block, stockPanel);
    setTabOrder(cbocheckedby, ListView1);
    setTabOrder(ListView1, ListView2);

    // Only a chosen entry lists the category's stock; typing a category, even one equal to an entry, reloads nothing.
    connect(EntryChoice::of(txtCategory), &EntryChoice::chosen, this, &frmsupplierdelivery::categoryChosen);
    connect(ListView2, &ListView::rowClicked, this, &frmsupplierdelivery::stockRowClicked);
}

// One widget for each flag of fieldStates, by position. txtdrnumber and txtunit are hidden but
// hold their places; dropping one would shift the flags behind it.
std::vector<QWidget*> frmsupplierdelivery::stateFields() const
{
    return {dtdate, cbosuppliername, txtdrnumber, txtquantity, txtunit, txtCategory, cbocheckedby};
}

// Outside Adding the flags leave dtdate and txtdrnumber open and close the other five.
std::vector<bool> frmsupplierdelivery::fieldStates(State state) const
{
    if (state == State::Adding)
        return {true, true, true, true, true, true, true};
    return {true, false, true, false, false, false, false};
}

// Date, category and product are left out. A category text still in its box after a save is
// therefore no sign that a stock row is current; m_stockRowChosen tells that.
std::vector<QWidget*> frmsupplierdelivery::clearedFields() const
{
    return {cbosuppliername, txtdrnumber, txtquantity, txtunit, cboarticle, cbocheckedby, txtcostprice, txttotalamount};
}

QWidget* frmsupplierdelivery::addFocusField() const
{
    return cbosuppliername;
}

// The steps stand alone under their own ignoreErrors, so a failed fill holds back neither the
// others nor the date.
void frmsupplierdelivery::loadFills()
{
    ignoreErrors([&] { FillStockPanel(); });
    ignoreErrors([&] { FillChoices(); });
    ignoreErrors([&] {
        fillComboEntries(cbosuppliername, db(), QStringLiteral("select * from product_table order by supplier_name"),
                         "supplier_name");
    });
    ignoreErrors([&] {
        fillComboEntries(txtCategory, db(), QStringLiteral("select * from product_table order by category"),
                         "Category");
    });
    ignoreErrors([&] {
        fillComboEntries(cbocheckedby, db(), QStringLiteral("select * from EMPLOYEES_TABLE order by EMPLOYEES_NAME"),
                         "EMPLOYEES_NAME");
    });
    ignoreErrors([&] { db().CloseResult(); });
    ignoreErrors([&] { dtdate->setDateTime(QDateTime::currentDateTime()); });
}

// A refill drops the current choice, because FillStockPanel lowers m_stockRowChosen; a category
// has to be chosen again before SAVE.
void frmsupplierdelivery::ownRefills()
{
    FillStockPanel();
}

void frmsupplierdelivery::FillChoices()
{
    productChoices->FillChoices();
}

// With three rows listed, last is 2, the bottom row. An empty list leaves the hidden fields as
// they were, so an ID in txtCategoryid does not prove by itself that the row fits the category.
void frmsupplierdelivery::takeLastStockRow()
{
    const int last = ListView2->rowCount() - 1;
    if (last < 0)
        return;
    txtCategoryqty->setText(ListView2->text(last, StockQtyColumn));
    txtCategoryid->setText(ListView2->text(last, StockIdColumn));
}

// The flag goes down before the query, so it is down even if fillRows throws. The list ends with
// the lowest ID of any category, which lands in the hidden fields without becoming open to an
// issue.
void frmsupplierdelivery::FillStockPanel()
{
    m_stockRowChosen = false;
    fillRows(ListView2, QStringLiteral("SELECT * from product_table  ORDER BY ID Desc"), StockColumns);
    takeLastStockRow();
}

// Makes the row received last the one that SAVE lowers: of rows received on 3 January and 5
// February, the February row is listed last and taken, and on equal dates the ID decides. If the
// fill throws, flag and hidden ID stay from the choice before, and the category check in
// writeIssue turns away an ID that does not fit the box.
void frmsupplierdelivery::categoryChosen()
{
    runReported(QStringLiteral("Listing the stock of the category"), [&] {
        // By date received, the stored date texts read as dates: the row received last is listed last.
        fillRows(ListView2,
                 QStringLiteral("select * from product_table where category = ? order by %1(DatenTime), ID")
                     .arg(DateKeyFunction),
                 StockColumns, {txtCategory->currentText()});
        // A category without rows leaves the hidden fields on a row of some other category.
        m_stockRowChosen = ListView2->rowCount() > 0;
        takeLastStockRow();
    });
}

// A row with 40 on hand puts 40 in the quantity to issue. The click leaves txtCategoryid alone, so
// SAVE still lowers the row that the category choice took, whichever row is clicked.
void frmsupplierdelivery::stockRowClicked(int row)
{
    ignoreErrors([&] { setComboText(cbosuppliername, ListView2->text(row, StockSupplierColumn)); });
    ignoreErrors([&] { txtquantity->setText(ListView2->text(row, StockQtyColumn)); });
}

// Can put a category in the box that differs from the stock row's; writeIssue then finds no row
// for the pair and writes nothing.
void frmsupplierdelivery::showListRow(int row)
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

// The outcome starts as NoStockRow, so the early return for a missing row needs no assignment.
// With 50 in stock and 8 typed, it adds the journal row and sets the quantity to 50 - 8 = 42.
// txtCategoryqty plays no part.
frmsupplierdelivery::IssueResult frmsupplierdelivery::writeIssue()
{
    const SqlParam stockRow = SqlParam::recordId(txtCategoryid->text());
    IssueResult result;
    const double issued = leadingNumber(txtquantity->text());
    // Checked before the transaction, so an unusable quantity reaches no query.
    if (!std::isfinite(issued)) {
        result.outcome = IssueOutcome::NotFinite;
        return result;
    }
    db().transaction([&] {
        // The stock as it is now, not as it was listed: another window may have changed it since. It must still be
        // of the category the journal row names.
        db().Query(QStringLiteral("select qty from product_table where ID = ? and Category = ?"),
                   {stockRow, txtCategory->currentText()});
        // If row 12 was taken for Tools and the box now says Paint, ID 12 with Paint matches
        // nothing and the method ends without a write.
        if (db().AtEnd())
            return;
        // The text is taken before CloseResult ends the read it comes from; the writes then follow
        // on the same connection.
        const QString currentQty = db().FieldText(0);
        db().CloseResult();
        const double newQty = leadingNumber(currentQty) - issued;
        // Two finite numbers can still give an infinite one: 1e308 minus -1e308 is more than a
        // double holds. The return comes before both writes.
        if (!std::isfinite(newQty)) {
            result.outcome = IssueOutcome::NotFinite;
            return;
        }
        result.newQty = numberText(newQty);
        // The journal keeps the quantity as typed, while the stock goes down by its leading
        // number: "8 boxes" is stored whole and takes off 8.
        db().Execute(QStringLiteral("insert into OutGoing_Delivery (year_today, dated_on, supplier_name, "
                                    "Category, Product, qty, checked_by) values (?, ?, ?, ?, ?, ?, ?)"),
                     {lblyear->text(), dtdate->valueText(), cbosuppliername->currentText(), txtCategory->currentText(),
                      cmbProduct->currentText(), txtquantity->text(), cbocheckedby->currentText()});
        // The comparison is strict: with 10 in txtcriticallevel, a new quantity of 9 takes the
        // text of lblneedtopurchase and a new quantity of 10 that of lblongoing.
        const QString status =
            leadingNumber(txtcriticallevel->text()) > newQty ? lblneedtopurchase->text() : lblongoing->text();
        db().Execute(QStringLiteral("update product_table set qty = ?, status = ? where ID = ?"),
                     {result.newQty, status, stockRow});
        // Set after both statements; if one of them throws, no result reaches save, which then
        // goes by the false from runReported.
        result.outcome = IssueOutcome::Saved;
    });
    return result;
}

void frmsupplierdelivery::save()
{
    // Without a stock row of the category shown, the issue could only lower some other row's stock.
    if (!m_stockRowChosen || txtCategoryid->text().isEmpty()) {
        MessageBox::warning(NoStockRowMessage);
        return;
    }

    IssueResult result;
    const bool saved = runReported(QStringLiteral("Saving the out-going stock"), [&] { result = writeIssue(); });
    if (!saved)
        return; // nothing was written; the window keeps its state and what was typed
    if (result.outcome == IssueOutcome::NotFinite) {
        MessageBox::warning(NotFiniteMessage);
        return;
    }
    if (result.outcome == IssueOutcome::NoStockRow) {
        // The hidden ID no longer fits, so the next SAVE stops at the first check until a category
        // choice lists rows again.
        m_stockRowChosen = false;
        MessageBox::warning(NoStockRowMessage);
        return;
    }

    txtCategoryqty->setText(result.newQty);
    MessageBox::information(QStringLiteral("New Record has been saved"));
    MessageBox::information(QStringLiteral("Product Quantity has been updated"));
    // Reported apart from the write: the issue is already stored, and a failed refresh must not
    // look like a failed save, or the same issue might be entered twice.
    runRefreshReported(QStringLiteral("Refreshing the lists"), [&] {
        FillList();
        FillStockPanel();
    });
    // FillStockPanel lowers the flag too, but an error in FillList would skip it, and the next
    // issue could then go to the old row without a new choice.
    m_stockRowChosen = false;
    setState(State::Idle);
    ClearFields();
    focusAfterSave();
}

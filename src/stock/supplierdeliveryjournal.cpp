/*
 * Takes in supplier deliveries and raises the stock of the product each one names. The constructor
 * builds the boxes, describes table, buttons and list to the base class through a Setup, and
 * shares the boxes with a DeliveryEntry that looks articles up. A save runs from the checks in
 * save() through deliveryMovement(), which packs the boxes into one movement, to the base class,
 * which writes it; the new stock figures then come back into hidden boxes. A find goes in two
 * steps with the same match: the mouse press pre-fills, the click shows the row.
 */
#include "stock/supplierdeliveryjournal.h"

#include "data/schema.h"
#include "data/values.h"
#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "stock/deliveryentry.h"

#include <cmath>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Used twice: save() shows it itself when no article is matched, and the movement carries it as
// its no-product message.
const QString NoArticleToRaiseMessage =
    QStringLiteral("Choose the article from Article first, so the stock to raise is known.");

} // namespace

SupplierDeliveryJournal::SupplierDeliveryJournal(QWidget* parent)
    : JournalWindow(QStringLiteral("Supplier Delivery"),
                    {QStringLiteral("ID"), QStringLiteral("Year"), QStringLiteral("Date"),
                     QStringLiteral("Supplier Name"), QStringLiteral("DR Number"), QStringLiteral("Quantity"),
                     QStringLiteral("Unit"), QStringLiteral("Article"), QStringLiteral("Cost Price"),
                     QStringLiteral("Total Amount"), QStringLiteral("Checked By")},
                    parent)
{
    setObjectName(QStringLiteral("frmsupplierdelivery1"));
    auto* block = new FieldBlock(2, this);

    // Created in the order the Tab key should visit them.
    TXTID->setParent(block);
    // TXTID comes from the base class, and setParent() hides a widget it moves, so it has to be
    // made visible again.
    TXTID->setVisible(true);
    dtdate = new DatePicker(QStringLiteral("dtdate"), block);
    CMDFINDbydate = makeButton(QStringLiteral("CMDFINDbydate"), QStringLiteral("FIND"), block);
    cbosuppliername = makeEditableCombo(QStringLiteral("cbosuppliername"), block);
    txtdrnumber = makeLineEdit(QStringLiteral("txtdrnumber"), block);
    cmdfindbydrnumber = makeButton(QStringLiteral("cmdfindbydrnumber"), QStringLiteral("FIND"), block);
    txtquantity = makeLineEdit(QStringLiteral("txtquantity"), block);
    txtunit = makeLineEdit(QStringLiteral("txtunit"), block);
    cboarticle = makeEditableCombo(QStringLiteral("cboarticle"), block);
    // Cost price and total are disabled here and left out of stateFields(), so no change of state
    // opens them. Their text comes from the entry's lookup and total or from a row being shown.
    txtcostprice = makeLineEdit(QStringLiteral("txtcostprice"), block);
    txtcostprice->setEnabled(false);
    txttotalamount = makeLineEdit(QStringLiteral("txttotalamount"), block);
    txttotalamount->setEnabled(false);
    txttotalamount->setText(QStringLiteral("0.00"));
    cbocheckedby = makeEditableCombo(QStringLiteral("cbocheckedby"), block);

    block->addField(0, QStringLiteral("ID"), TXTID);
    addFieldWithButton(block, 0, QStringLiteral("Date"), dtdate, CMDFINDbydate);
    block->addField(0, QStringLiteral("Supplier Name"), cbosuppliername);
    addFieldWithButton(block, 0, QStringLiteral("DR Number"), txtdrnumber, cmdfindbydrnumber);
    block->addField(0, QStringLiteral("Quantity"), txtquantity);
    block->addField(1, QStringLiteral("Unit"), txtunit);
    block->addField(1, QStringLiteral("Article"), cboarticle);
    block->addField(1, QStringLiteral("Cost Price"), txtcostprice);
    block->addField(1, QStringLiteral("Total Amount"), txttotalamount);
    block->addField(1, QStringLiteral("Checked By"), cbocheckedby);

    // Children of the window, not of the block, since they take no place among the fields.
    // txtarticleid is the one save() depends on: it names the product row to raise.
    txtarticleid = makeHiddenLineEdit(QStringLiteral("txtarticleid"), this);
    txtarticleqty = makeHiddenLineEdit(QStringLiteral("txtarticleqty"), this);
    txtcriticallevel = makeHiddenLineEdit(QStringLiteral("txtcriticallevel"), this);
    lblneedtopurchase = new QLabel(StatusNeedToOrder, this);
    lblneedtopurchase->setObjectName(QStringLiteral("lblneedtopurchase"));
    lblneedtopurchase->setVisible(false);

    Setup s;
    // The pre-fills read this name back through setup().table, so pre-fill and list work on one
    // table.
    s.table = QStringLiteral("supplier_delivery_table");
    s.buttons = {{Command::Add, QStringLiteral("cmdadd"), QStringLiteral("&ADD")},
                 {Command::Save, QStringLiteral("cmdsave"), QStringLiteral("&SAVE")},
                 {Command::Delete, QStringLiteral("cmddelete"), QStringLiteral("&DELETE")},
                 {Command::Cancel, QStringLiteral("CMDCANCEL"), QStringLiteral("&CANCEL")},
                 {Command::Close, QStringLiteral("CMDCLOSE"), QStringLiteral("&CLOSE")}};
    // The single placeholder is filled by listParams(). The ID as second sort key keeps rows with
    // the same DR number in a steady order.
    s.listQuery = QStringLiteral("select * from supplier_delivery_table where year_today = ? order by dr_number, ID");
    // Eleven entries in the order of the eleven headings passed to the base class. showListRow()
    // reads the cells by these positions, for example 8 for cost_price, so a change of order has
    // to be made in all three places.
    s.listColumns = {0,      "year_today", "Dated_on",   "supplier_name", "dr_number", "qty",
                     "unit", "article",    "cost_price", "total_amount",  "Checked_By"};
    s.findOrder = QStringLiteral("dr_number");
    setUp(s, block);
    // TXTID and the two disabled price boxes are left out, so Tab goes from the article straight
    // to the checker.
    setTabChain({dtdate, CMDFINDbydate, cbosuppliername, txtdrnumber, cmdfindbydrnumber, txtquantity, txtunit,
                 cboarticle, cbocheckedby, ListView1});

    // The status text "on going" shows below the list.
    lblongoing = new QLabel(StatusOnGoing, this);
    lblongoing->setObjectName(QStringLiteral("lblongoing"));
    lblongoing->setEnabled(false);
    addBelowList(lblongoing);

    // Has to follow the creation of the boxes, whose pointers it is given. The list goes by
    // position and most of its members are line edits, so two swapped ones would still compile.
    m_entry = new DeliveryEntry({cbosuppliername, cbocheckedby, cboarticle, txtcostprice, txtquantity, txttotalamount,
                                 txtarticleid, txtarticleqty, txtcriticallevel},
                                db(), DeliveryEntry::Total::AfterLookupAndQuantity, this);
    // A button emits clicked on release, after the press, so the pre-fill has already run when the
    // find starts.
    onMousePress(CMDFINDbydate, [this] { datePrefill(); });
    connect(CMDFINDbydate, &QPushButton::clicked, this, &SupplierDeliveryJournal::findByDate);
    onMousePress(cmdfindbydrnumber, [this] { drPrefill(); });
    connect(cmdfindbydrnumber, &QPushButton::clicked, this, &SupplierDeliveryJournal::findByDrNumber);
}

SqlParams SupplierDeliveryJournal::listParams() const
{
    // save() writes the same label into year_today, so a new delivery belongs to the year being
    // listed.
    return {lblyear->text()};
}

std::vector<QWidget*> SupplierDeliveryJournal::stateFields() const
{
    // fieldStates() answers in this order, one flag for each of the seven boxes; the two lists
    // have to change together.
    return {dtdate, cbosuppliername, txtdrnumber, txtquantity, txtunit, cboarticle, cbocheckedby};
}

std::vector<bool> SupplierDeliveryJournal::fieldStates(State state) const
{
    // Every state other than Adding gets the second answer, whose two true flags stand at the
    // places of dtdate and txtdrnumber.
    if (state == State::Adding)
        return {true, true, true, true, true, true, true};
    // Date and DR number stay open for the finds.
    return {true, false, true, false, false, false, false};
}

std::vector<QWidget*> SupplierDeliveryJournal::clearedFields() const
{
    // The date is not in the list, so it keeps its day for the next delivery. The two price boxes
    // are, although they are no state fields.
    return {cbosuppliername, txtdrnumber, txtquantity, txtunit, cboarticle, cbocheckedby, txtcostprice, txttotalamount};
}

QWidget* SupplierDeliveryJournal::addFocusField() const
{
    return cbosuppliername;
}

void SupplierDeliveryJournal::loadFills()
{
    // The picker keeps the day it starts on: the load does not set it.
    ignoreErrors([&] {
        // Each fill has its own ignoreErrors, so a table that cannot be read costs only its own
        // list and the next fill still runs.
        fillComboEntries(cbosuppliername, db(),
                         QStringLiteral("select * from supplier_table order by supplier_name, ID"), "supplier_name");
    });
    ignoreErrors([&] {
        fillComboEntries(cboarticle, db(), QStringLiteral("select * from product_table order by article, ID"),
                         "article");
    });
    ignoreErrors([&] {
        fillComboEntries(cbocheckedby, db(),
                         QStringLiteral("select * from EMPLOYEES_TABLE order by EMPLOYEES_NAME, ID"), "EMPLOYEES_NAME");
    });
    ignoreErrors([&] { db().CloseResult(); });
}

void SupplierDeliveryJournal::showListRow(int row)
{
    // Column numbers follow listColumns: 1 is the year and 10 the checker. Column 0, the ID, is
    // not handled here.
    const auto cell = [&](int column) { return ListView1->text(row, column); };
    ignoreErrors([&] { lblyear->setText(cell(1)); });
    ignoreErrors([&] { dtdate->setValueText(cell(2)); });
    ignoreErrors([&] { setComboText(cbosuppliername, cell(3)); });
    ignoreErrors([&] { txtdrnumber->setText(cell(4)); });
    ignoreErrors([&] { txtquantity->setText(cell(5)); });
    ignoreErrors([&] { txtunit->setText(cell(6)); });
    ignoreErrors([&] { setComboText(cboarticle, cell(7)); }); // looks the article up
    // The row's own prices, over what the lookup put there.
    ignoreErrors([&] { txtcostprice->setText(cell(8)); });
    ignoreErrors([&] { txttotalamount->setText(cell(9)); });
    ignoreErrors([&] { setComboText(cbocheckedby, cell(10)); });
}

void SupplierDeliveryJournal::save()
{
    // Stock is raised only on the product row the article in the box was matched with.
    const QString article = cboarticle->currentText();
    // Text alone is not enough: without an id in txtarticleid there is no product row to raise.
    if (article.isEmpty() || txtarticleid->text().isEmpty()) {
        MessageBox::warning(NoArticleToRaiseMessage);
        return;
    }
    // One test covers both numbers and their product: an infinite or NaN factor gives a product
    // that is not finite, and so does an overflow, as 1e200 times 1e200 does in doubles.
    if (!std::isfinite(leadingNumber(txtcostprice->text()) * leadingNumber(txtquantity->text()))) {
        MessageBox::warning(NotFiniteMessage);
        return;
    }

    StockResult result;
    // On false the boxes are left as they are, and neither success message appears.
    if (!saveStockMovement(deliveryMovement(), result))
        return;

    // The figures come from the result of the write, not from what the boxes held before it.
    txtarticleqty->setText(result.newQty);
    txtcriticallevel->setText(result.criticalLevel);
    MessageBox::information(QStringLiteral("New Record has been saved"));
    MessageBox::information(QStringLiteral("Product Quantity has been updated"));
    finishSave();
}

JournalWindow::StockMovement SupplierDeliveryJournal::deliveryMovement()
{
    // Writes nothing itself. Id, texts and change are copied now, but insertJournalRow reads the
    // boxes only when it is called, so they must not change in between.
    StockMovement m;
    m.action = QStringLiteral("Saving the supplier delivery");
    m.productId = txtarticleid->text();
    m.productColumn = QStringLiteral("article");
    m.productText = cboarticle->currentText();
    // The id belongs to the article matched by the lookup, so that text goes along beside the one
    // now in the box.
    m.matchedText = m_entry->matchedArticle();
    m.noProductMessage = NoArticleToRaiseMessage;
    // Positive, as a delivery adds to stock. The journal row keeps the quantity as typed; only the
    // stock change uses the number read from it.
    m.change = leadingNumber(txtquantity->text());
    m.insertJournalRow = [this] {
        // Ten columns, ten placeholders and ten values, matched by position. Binding them lets a
        // name with an apostrophe through as plain text. The ID is left to the database.
        db().Execute(QStringLiteral("insert into supplier_delivery_table (year_today, dated_on, supplier_name, "
                                    "dr_number, qty, unit, article, cost_price, total_amount, checked_by) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {lblyear->text(), dtdate->valueText(), cbosuppliername->currentText(), txtdrnumber->text(),
                      txtquantity->text(), txtunit->text(), cboarticle->currentText(), txtcostprice->text(),
                      txttotalamount->text(), cbocheckedby->currentText()});
    };
    return m;
}

JournalWindow::StockResult SupplierDeliveryJournal::writeDelivery()
{
    // Leaves out what save() does around the write: its checks of article and total, its messages
    // and the update of the hidden boxes.
    return writeStockMovement(deliveryMovement());
}

JournalWindow::Match SupplierDeliveryJournal::dateMatch() const
{
    // Condition and value travel together, so datePrefill() and findByDate() search for the same
    // day as long as the picker is not changed between them.
    return {QStringLiteral("dated_on = ?"), {dtdate->valueText()}};
}

JournalWindow::Match SupplierDeliveryJournal::drMatch() const
{
    return {QStringLiteral("dr_number = ?"), {txtdrnumber->text()}};
}

void SupplierDeliveryJournal::datePrefill()
{
    const Match match = dateMatch();
    m_entry->prefill(setup().table, match.condition, match.params);
}

void SupplierDeliveryJournal::drPrefill()
{
    const Match match = drMatch();
    m_entry->prefill(setup().table, match.condition, match.params);
}

void SupplierDeliveryJournal::findByDate()
{
    // The article is set before the cost price because choosing it triggers a lookup that fills in
    // the product's price; the price stored with the delivery has to come last.
    find(dateMatch(), [&](const FoundRow& row) {
        TXTID->setText(row["ID"]);
        dtdate->setValueText(row["Dated_on"]);
        setComboText(cbocheckedby, row["Checked_By"]);
        setComboText(cbosuppliername, row["supplier_name"]);
        txtdrnumber->setText(row["dr_number"]);
        txtquantity->setText(row["qty"]);
        txtunit->setText(row["unit"]);
        setComboText(cboarticle, row["article"]);
        txtcostprice->setText(row["cost_price"]);
    });
}

void SupplierDeliveryJournal::findByDrNumber()
{
    // Supplier, article and checker come from the pre-fill of the mouse press.
    find(drMatch(), [&](const FoundRow& row) {
        TXTID->setText(row["ID"]);
        dtdate->setValueText(row["Dated_on"]);
        txtdrnumber->setText(row["dr_number"]);
        txtquantity->setText(row["qty"]);
        txtunit->setText(row["unit"]);
        txtcostprice->setText(row["cost_price"]);
    });
}

/*
 * Builds the customer-delivery form and moves its data between the fields, the journal table and
 * the product stock. An article matched with a product row sets the serial number, the unit price
 * and the hidden product state, and a quantity change recomputes the total. Saving needs that
 * hidden state, so a lookup must have matched first; the stock change and the journal row then go
 * to the base class as one movement. Finds and list rows run the other way, from the journal into
 * the fields, with the article first because setting it starts the lookup.
 */
#include "stock/customerdeliveryjournal.h"

#include "data/schema.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

const QString NoArticleToLowerMessage =
    QStringLiteral("Choose the article from Article first, so the stock to lower is known.");

// The four choice lists differ only in their table, column and names.
ChoiceListConfig choices(const QString& table, const QString& column, const QString& boxName, const QString& idBoxName,
                         const QString& addName, const QString& removeName)
{
    ChoiceListConfig c;
    c.table = table;
    c.column = column;
    // A table or column name cannot be a bound parameter, so both are put into the text and must
    // stay constants from this code, never user input. For color_table and color this gives
    // "select * from color_table order by color, ID".
    c.fillQuery = QStringLiteral("select * from %1 order by %2, ID").arg(table, column);
    c.boxName = boxName;
    c.idBoxName = idBoxName;
    c.addName = addName;
    c.removeName = removeName;
    return c;
}

} // namespace

CustomerDeliveryJournal::CustomerDeliveryJournal(QWidget* parent)
    : JournalWindow(QStringLiteral("Incoming Deliveries"),
                    {QStringLiteral("ID"), QStringLiteral("Invoice No"), QStringLiteral("Year"), QStringLiteral("Date"),
                     QStringLiteral("Customer Name"), QStringLiteral("Serial No"), QStringLiteral("Quantity"),
                     QStringLiteral("Brand Name"), QStringLiteral("Type"), QStringLiteral("Color"),
                     QStringLiteral("Fabric"), QStringLiteral("Article"), QStringLiteral("Unit Price"),
                     QStringLiteral("Total Price")},
                    parent)
{
    setObjectName(QStringLiteral("frmincomingdeliveries"));
    auto* block = new FieldBlock(2, this);

    // Qt hides a widget when its parent changes, so it has to be made visible again.
    TXTID->setParent(block);
    TXTID->setVisible(true);
    txtinvoiceno = makeLineEdit(QStringLiteral("txtinvoiceno"), block);
    CMDFINDbyinvoiceno = makeButton(QStringLiteral("CMDFINDbyinvoiceno"), QStringLiteral("FIND"), block);
    dtdate = new DatePicker(QStringLiteral("dtdate"), block, DatePicker::Mode::DateOnly);
    cmdfindbydate = makeButton(QStringLiteral("cmdfindbydate"), QStringLiteral("FIND"), block);
    cbocustomername = makeEditableCombo(QStringLiteral("cbocustomername"), block);
    cboarticle = makeEditableCombo(QStringLiteral("cboarticle"), block);
    txtserialno = makeLineEdit(QStringLiteral("txtserialno"), block);
    txtunitprice = makeLineEdit(QStringLiteral("txtunitprice"), block);
    txtquantity = makeLineEdit(QStringLiteral("txtquantity"), block);
    txttotalprice = makeLineEdit(QStringLiteral("txttotalprice"), block);
    // The lookup and the total calculation fill these three, not the user. They are missing from
    // stateFields, so the state table below never opens them.
    for (QLineEdit* shown : {txtserialno, txtunitprice, txttotalprice})
        shown->setEnabled(false);
    brandChoices = new ChoiceList(choices(QStringLiteral("brand_name_table"), QStringLiteral("brand_name"),
                                          QStringLiteral("cbobrandname"), QStringLiteral("txtidbrand"),
                                          QStringLiteral("Command2"), QStringLiteral("Command1")),
                                  db(), block);
    typeChoices = new ChoiceList(choices(QStringLiteral("type_table"), QStringLiteral("type"),
                                         QStringLiteral("cbotype"), QStringLiteral("txtidtype"),
                                         QStringLiteral("cmdaddchoices"), QStringLiteral("cmdremovechoice")),
                                 db(), block);
    colorChoices =
        new ChoiceList(choices(QStringLiteral("color_table"), QStringLiteral("color"), QStringLiteral("cbocolor"),
                               QStringLiteral("txtidcolor"), QStringLiteral("Command4"), QStringLiteral("Command3")),
                       db(), block);
    fabricChoices =
        new ChoiceList(choices(QStringLiteral("fabric_table"), QStringLiteral("fabric"), QStringLiteral("cbofabric"),
                               QStringLiteral("txtidfabric"), QStringLiteral("Command6"), QStringLiteral("Command5")),
                       db(), block);
    // Shortcuts to the boxes inside the lists, which must exist first. The tab chain, the state
    // fields and the insert all use these pointers.
    cbobrandname = brandChoices->box();
    cbotype = typeChoices->box();
    cbocolor = colorChoices->box();
    cbofabric = fabricChoices->box();

    block->addField(0, QStringLiteral("ID"), TXTID);
    addFieldWithButton(block, 0, QStringLiteral("Invoice No"), txtinvoiceno, CMDFINDbyinvoiceno);
    addFieldWithButton(block, 0, QStringLiteral("Date"), dtdate, cmdfindbydate);
    block->addField(0, QStringLiteral("Customer Name"), cbocustomername);
    block->addField(0, QStringLiteral("Article "), cboarticle);
    block->addField(0, QStringLiteral("Serial No"), txtserialno);
    block->addField(0, QStringLiteral("Unit Price"), txtunitprice);
    block->addField(1, QStringLiteral("Quantity"), txtquantity);
    block->addField(1, QStringLiteral("Total Price"), txttotalprice);
    const std::pair<const char*, ChoiceList*> choiceFields[] = {
        {"Brand Name", brandChoices}, {"Type", typeChoices}, {"Color", colorChoices}, {"Fabric", fabricChoices}};
    for (const auto& [label, list] : choiceFields) {
        block->addField(1, QString::fromLatin1(label), list);
        removeShadow(list); // its box and buttons carry their own shadows
    }

    TXTPRODID = makeHiddenLineEdit(QStringLiteral("TXTPRODID"), this);
    TXTPRODQTY = makeHiddenLineEdit(QStringLiteral("TXTPRODQTY"), this);
    txtcritical = makeHiddenLineEdit(QStringLiteral("txtcritical"), this);
    TXTZERO = makeHiddenLineEdit(QStringLiteral("TXTZERO"), this);
    // Bound to "qty <> ?" both when the article box is filled and in the lookup, so this text
    // decides for both which products count as in stock.
    TXTZERO->setText(QStringLiteral("0"));
    lblneedtopurchase = new QLabel(StatusNeedToOrder, this);
    lblneedtopurchase->setObjectName(QStringLiteral("lblneedtopurchase"));
    lblneedtopurchase->setVisible(false);

    Setup s;
    s.table = QStringLiteral("incoming_delivery_table");
    s.buttons = {{Command::Add, QStringLiteral("cmdadd"), QStringLiteral("&ADD")},
                 {Command::Delete, QStringLiteral("cmddelete"), QStringLiteral("&DELETE")},
                 {Command::Save, QStringLiteral("cmdsave"), QStringLiteral("&SAVE")},
                 {Command::Cancel, QStringLiteral("cmdcancel"), QStringLiteral("C&ANCEL")},
                 {Command::Close, QStringLiteral("cmdclose"), QStringLiteral("&CLOSE")}};
    // The placeholder takes its value from listParams, the year on the form.
    s.listQuery = QStringLiteral("select * from incoming_delivery_table where year_today = ? order by invoice_no, ID");
    // The 14 entries stand in the order of the 14 headings given to the base class, and
    // showListRow reads cells by the same positions: 4 is the customer, 11 the article, which the
    // table keeps in Description. A column moved here must move in all three places.
    s.listColumns = {0,           "invoice_no",  "year_today", "Dated_on",   "customer_name",
                     "serial_no", "quantity",    "brand_name", "Type",       "Color",
                     "fabric",    "Description", "unit_price", "total_price"};
    s.findOrder = QStringLiteral("invoice_no");
    setUp(s, block);
    setTabChain({txtinvoiceno,
                 CMDFINDbyinvoiceno,
                 dtdate,
                 cmdfindbydate,
                 cbocustomername,
                 cboarticle,
                 txtquantity,
                 cbobrandname,
                 brandChoices->addButton(),
                 brandChoices->removeButton(),
                 cbotype,
                 typeChoices->addButton(),
                 typeChoices->removeButton(),
                 cbocolor,
                 colorChoices->addButton(),
                 colorChoices->removeButton(),
                 cbofabric,
                 fabricChoices->addButton(),
                 fabricChoices->removeButton(),
                 ListView1});

    // Typing and choosing an entry both lead to the lookup. When both signals come for the same
    // text, the row is simply read again.
    connect(cboarticle, &QComboBox::editTextChanged, this, &CustomerDeliveryJournal::lookUpArticle);
    connect(EntryChoice::of(cboarticle), &EntryChoice::chosen, this, &CustomerDeliveryJournal::lookUpArticle);
    connect(txtquantity, &QLineEdit::textChanged, this, &CustomerDeliveryJournal::UpdateTotalPrice);
    // A mouse press comes before its click, so the four choices are filled before the find runs. A
    // click made with the keyboard has no press and leaves the choices as they are.
    onMousePress(CMDFINDbyinvoiceno, [this] { invoicePrefill(); });
    connect(CMDFINDbyinvoiceno, &QPushButton::clicked, this, &CustomerDeliveryJournal::findByInvoice);
    onMousePress(cmdfindbydate, [this] { datePrefill(); });
    connect(cmdfindbydate, &QPushButton::clicked, this, &CustomerDeliveryJournal::findByDate);
}

SqlParams CustomerDeliveryJournal::listParams() const
{
    // showFound and showListRow also write this label, so showing a record of another year changes
    // the year used here and in the next insert.
    return {lblyear->text()};
}

std::vector<QWidget*> CustomerDeliveryJournal::stateFields() const
{
    // The order is shared with fieldStates, whose flags go by position. A field added or moved
    // here needs the same change there.
    return {txtinvoiceno, dtdate, txtquantity, cbobrandname, cbotype, cbocolor, cbofabric, cboarticle, cbocustomername};
}

std::vector<bool> CustomerDeliveryJournal::fieldStates(State state) const
{
    switch (state) {
    case State::Adding:
        // One flag for each of the nine entries of stateFields; the number must grow with that
        // list.
        return std::vector<bool>(9, true);
    case State::Picked:
        // Only the invoice number, the first entry, stays open.
        return {true, false, false, false, false, false, false, false, false};
    default:
        // Invoice number and date stay open for the finds.
        return {true, true, false, false, false, false, false, false, false};
    }
}

std::vector<QWidget*> CustomerDeliveryJournal::clearedFields() const
{
    // The date is left out and so keeps its day. TXTPRODID is not listed either, which is why save
    // also checks that the article box has text. The total comes after the quantity, whose
    // clearing recomputes it.
    return {txtinvoiceno, txtserialno, txtquantity,  cbobrandname,  cbotype,        cbocolor,
            cbofabric,    cboarticle,  txtunitprice, txttotalprice, cbocustomername};
}

QWidget* CustomerDeliveryJournal::addFocusField() const
{
    return txtinvoiceno;
}

void CustomerDeliveryJournal::FillChoices()
{
    // Nothing is caught here, unlike in loadFills: an exception from one list skips the lists
    // after it and reaches the caller.
    for (ChoiceList* list : {brandChoices, typeChoices, colorChoices, fabricChoices})
        list->FillChoices();
}

void CustomerDeliveryJournal::loadFills()
{
    // The picker keeps the day it starts on: the load does not set it.
    for (ChoiceList* list : {brandChoices, typeChoices, colorChoices, fabricChoices})
        ignoreErrors([&] { list->FillChoices(); });
    // Only products in stock; the quantity is compared as text, as stored.
    ignoreErrors([&] {
        fillComboEntries(cboarticle, db(),
                         QStringLiteral("select * from product_table where qty <> ? order by article"), "article",
                         {TXTZERO->text()});
    });
    // Each fill has a guard of its own, so a failure in one still lets the others run.
    ignoreErrors([&] {
        fillComboEntries(cbocustomername, db(),
                         QStringLiteral("select * from customer_table order by customer_name, ID"), "customer_name");
    });
    ignoreErrors([&] { db().CloseResult(); });
}

void CustomerDeliveryJournal::cancelRefills()
{
    // Only the four choice lists are read again; the article and customer boxes keep the entries
    // they had.
    FillChoices();
}

void CustomerDeliveryJournal::lookUpArticle()
{
    // The box taking the stored letter case starts no second lookup; an empty text matches no product.
    const QString article = cboarticle->currentText();
    if (m_lookingUp || article.isEmpty())
        return;
    // Set back to false on every way out, an exception included; otherwise one failed lookup would
    // block all later ones.
    const QScopedValueRollback<bool> guard(m_lookingUp, true);
    runReported(QStringLiteral("Looking up the article"), [&] {
        // The same stock condition as the box's entries, so an article typed by hand that is out
        // of stock finds no row.
        const std::optional<FoundRow> row = firstRow(
            QStringLiteral("product_table"), {QStringLiteral("article = ? and qty <> ?"), {article, TXTZERO->text()}});
        if (!row)
            return; // the product of an earlier match stays
        // This can change the box's text and so signal another lookup: with "ab-1" typed and
        // "AB-1" stored, the box becomes "AB-1" and the nested call returns at the m_lookingUp
        // check.
        setComboText(cboarticle, (*row)["article"]);
        txtserialno->setText((*row)["code"]);
        txtunitprice->setText((*row)["selling_price"]);
        TXTPRODQTY->setText((*row)["qty"]);
        TXTPRODID->setText((*row)["ID"]);
        // Has to change together with TXTPRODID, as the movement hands over both as one match. It
        // is taken from the row, not from the box, whose text can change later.
        m_matchedArticle = (*row)["article"];
        txtcritical->setText((*row)["critical_level"]);
        // Only the quantity is connected to the total, so a new unit price needs this call.
        UpdateTotalPrice();
    });
}

void CustomerDeliveryJournal::UpdateTotalPrice()
{
    // A quantity of 4 at a unit price of 2.5 gives 10. A product that is not finite leaves the
    // total empty.
    txttotalprice->setText(
        finiteNumberText(leadingNumber(txtquantity->text()) * leadingNumber(txtunitprice->text())).value_or(QString()));
}

void CustomerDeliveryJournal::save()
{
    // Stock is lowered only on the product row the article in the box was matched with.
    const QString article = cboarticle->currentText();
    // Both tests are needed: emptying the box starts no lookup, so TXTPRODID can still hold the
    // product of an earlier match.
    if (article.isEmpty() || TXTPRODID->text().isEmpty()) {
        MessageBox::warning(NoArticleToLowerMessage);
        return;
    }
    // Checked before anything is written. Two finite factors can still overflow, as 1e200 times
    // 1e200 does in a double, and the total would then have no text to store.
    if (!std::isfinite(leadingNumber(txtquantity->text()) * leadingNumber(txtunitprice->text()))) {
        MessageBox::warning(NotFiniteMessage);
        return;
    }

    StockResult result;
    // On false nothing below runs: no saved message appears, and the entries and hidden fields are
    // left as they are here.
    if (!saveStockMovement(deliveryMovement(), result))
        return;

    // The hidden fields take the figures that came back from the write, replacing those the lookup
    // read before it.
    TXTPRODQTY->setText(result.newQty);
    txtcritical->setText(result.criticalLevel);
    MessageBox::information(QStringLiteral("New Record has been saved"));
    // The delivery is already saved at this point, so this is a warning and does not undo or
    // refuse it.
    if (result.belowCritical)
        MessageBox::show(QStringLiteral("You need to purchase additional items!"), QStringLiteral("Critical"),
                         MessageBox::Icon::Critical);
    finishSave();
}

JournalWindow::StockMovement CustomerDeliveryJournal::deliveryMovement()
{
    // Shared by save and writeDelivery, so both describe the same write.
    StockMovement m;
    m.action = QStringLiteral("Saving the delivery");
    m.productId = TXTPRODID->text();
    m.productColumn = QStringLiteral("article");
    m.productText = cboarticle->currentText();
    // The box may have moved on since the match: after "AB-1" matched, typing on to "AB-12"
    // without a match leaves the ID and this text at AB-1 while productText says "AB-12". Both
    // texts go along so that the difference can be seen.
    m.matchedText = m_matchedArticle;
    m.noProductMessage = NoArticleToLowerMessage;
    // Negative because a delivery takes stock away: a quantity of 5 gives -5, which turns 20 into
    // 15.
    m.change = -leadingNumber(txtquantity->text());
    m.writesOnGoing = false; // a delivery never clears "need to order"
    // The fields are read when this runs, not when the movement is built, so they must not change
    // in between. The 13 values follow the order of the 13 columns, and the article goes into
    // description.
    m.insertJournalRow = [this] {
        db().Execute(QStringLiteral("insert into incoming_delivery_table (invoice_no, year_today, dated_on, "
                                    "customer_name, serial_no, quantity, brand_name, type, color, fabric, description, "
                                    "unit_price, total_price) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {txtinvoiceno->text(), lblyear->text(), dtdate->valueText(), cbocustomername->currentText(),
                      txtserialno->text(), txtquantity->text(), cbobrandname->currentText(), cbotype->currentText(),
                      cbocolor->currentText(), cbofabric->currentText(), cboarticle->currentText(),
                      txtunitprice->text(), txttotalprice->text()});
    };
    return m;
}

JournalWindow::StockResult CustomerDeliveryJournal::writeDelivery()
{
    // Goes straight to the write, without the checks and messages of save; the caller has to look
    // at the result and handle exceptions.
    return writeStockMovement(deliveryMovement());
}

JournalWindow::Match CustomerDeliveryJournal::invoiceMatch() const
{
    // The prefill, the find and the list fill share this condition, so they agree on which rows
    // match. It takes the box's text at the time of the call.
    return {QStringLiteral("invoice_no = ?"), {txtinvoiceno->text()}};
}

JournalWindow::Match CustomerDeliveryJournal::dateMatch() const
{
    // The insert writes dated_on with the same valueText, so the stored text and the searched text
    // have one format.
    return {QStringLiteral("dated_on = ?"), {dtdate->valueText()}};
}

void CustomerDeliveryJournal::FillListByInvoice()
{
    fillListMatching(invoiceMatch());
}

void CustomerDeliveryJournal::FillListByDate()
{
    fillListMatching(dateMatch());
}

void CustomerDeliveryJournal::choicesPrefill(const Match& match)
{
    runReported(QStringLiteral("Filling in from the journal"), [&] {
        // Only the first matching journal row counts, even when several share the invoice number
        // or date. With no match the four choices stay as they were.
        const std::optional<FoundRow> row = firstRow(setup().table, match);
        if (!row)
            return;
        // Each box's own lookup then remembers the choice's ID.
        setComboText(cbobrandname, (*row)["brand_name"]);
        setComboText(cbotype, (*row)["Type"]);
        setComboText(cbocolor, (*row)["Color"]);
        setComboText(cbofabric, (*row)["fabric"]);
    });
}

void CustomerDeliveryJournal::invoicePrefill()
{
    choicesPrefill(invoiceMatch());
}

void CustomerDeliveryJournal::datePrefill()
{
    choicesPrefill(dateMatch());
}

void CustomerDeliveryJournal::showFound(const FoundRow& row)
{
    // Brand, type, colour and fabric are not set here; the prefill on the mouse press does that.
    TXTID->setText(row["ID"]);
    lblyear->setText(row["year_today"]);
    dtdate->setValueText(row["Dated_on"]);
    txtserialno->setText(row["serial_no"]);
    // Setting the quantity recomputes the total from the unit price then in the box, so the stored
    // price and total must follow. If the product now sells at 120 and the journal has 2 at 100,
    // the total becomes 240 here, and the last two lines put back 100 and 200.
    txtquantity->setText(row["quantity"]);
    txtunitprice->setText(row["unit_price"]);
    txttotalprice->setText(row["total_price"]);
}

void CustomerDeliveryJournal::findByInvoice()
{
    find(invoiceMatch(), [&](const FoundRow& row) {
        // Comes before showFound, because the lookup it starts fills in the product's present
        // serial number and price, which the journal's own values then replace.
        setComboText(cboarticle, row["Description"]);
        txtinvoiceno->setText(row["invoice_no"]);
        showFound(row);
    });
}

void CustomerDeliveryJournal::findByDate()
{
    find(dateMatch(), [&](const FoundRow& row) {
        // The article goes first here as well, so the values of the delivery found have the last
        // word.
        setComboText(cboarticle, row["Description"]);
        showFound(row);
    });
}

void CustomerDeliveryJournal::showListRow(int row)
{
    // Columns count from 0 in the order of the headings, so 1 is the invoice number and 13 the
    // total price.
    const auto cell = [&](int column) { return ListView1->text(row, column); };
    // Each cell is guarded separately, so one that cannot be shown does not keep the rest of the
    // row from the fields.
    ignoreErrors([&] { txtinvoiceno->setText(cell(1)); });
    ignoreErrors([&] { lblyear->setText(cell(2)); });
    ignoreErrors([&] { dtdate->setValueText(cell(3)); });
    ignoreErrors([&] { setComboText(cbocustomername, cell(4)); });
    // The article first: its lookup then leaves the row's own serial number and prices to show.
    ignoreErrors([&] { setComboText(cboarticle, cell(11)); });
    ignoreErrors([&] { txtserialno->setText(cell(5)); });
    ignoreErrors([&] { txtquantity->setText(cell(6)); });
    ignoreErrors([&] { setComboText(cbobrandname, cell(7)); });
    ignoreErrors([&] { setComboText(cbotype, cell(8)); });
    ignoreErrors([&] { setComboText(cbocolor, cell(9)); });
    ignoreErrors([&] { setComboText(cbofabric, cell(10)); });
    ignoreErrors([&] { txtunitprice->setText(cell(12)); });
    // Last, since setting the quantity above has recomputed the total; the one stored with the
    // delivery has to stand.
    ignoreErrors([&] { txttotalprice->setText(cell(13)); });
}

/*
 * Records goods returned by customers and finds earlier returns by date or by sales return number.
 * The customer's text decides which articles are offered, and the article's text looks up a
 * delivery that fills quantity and amounts, so a change in one box runs queries and alters others.
 * Code that shows a stored return therefore sets the customer first, the article next and the
 * return's own figures last. The working year in lblyear takes part in the list, the customer
 * lookup and the insert. Two match builders serve the list fills, the prefill on mouse press and
 * the find on click.
 */
#include "stock/customerreturnjournal.h"

#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The ten headers, the ten listColumns and the cell numbers in showListRow follow one order, so a
// column added to one has to be added to the others at the same place.
CustomerReturnJournal::CustomerReturnJournal(QWidget* parent)
    : JournalWindow(QStringLiteral("Customer Return"),
                    {QStringLiteral("ID"), QStringLiteral("Year"), QStringLiteral("Date"),
                     QStringLiteral("Customer Name"), QStringLiteral("Sales Return No"), QStringLiteral("Quantity"),
                     QStringLiteral("Article"), QStringLiteral("Amount"), QStringLiteral("Total Amount"),
                     QStringLiteral("Reference DR/PS")},
                    parent)
{
    setObjectName(QStringLiteral("frmcustomerreturn"));
    auto* block = new FieldBlock(2, this);

    TXTID->setParent(block);
    // Qt hides a widget when its parent changes, so the ID box has to be shown again after moving
    // into the block.
    TXTID->setVisible(true);
    dtdate = new DatePicker(QStringLiteral("dtdate"), block, DatePicker::Mode::DateOnly);
    cmdfindbydate = makeButton(QStringLiteral("cmdfindbydate"), QStringLiteral("FIND"), block);
    cbocustomername = makeEditableCombo(QStringLiteral("cbocustomername"), block);
    txtsalesret = makeLineEdit(QStringLiteral("txtsalesret"), block);
    cmdfindbysalesret = makeButton(QStringLiteral("cmdfindbysalesret"), QStringLiteral("FIND"), block);
    txtquantity = makeLineEdit(QStringLiteral("txtquantity"), block);
    cboarticle = makeEditableCombo(QStringLiteral("cboarticle"), block);
    txtamount = makeLineEdit(QStringLiteral("txtamount"), block);
    txttotalAmount = makeLineEdit(QStringLiteral("txttotalAmount"), block);
    txtreference = makeLineEdit(QStringLiteral("txtreference"), block);

    block->addField(0, QStringLiteral("ID"), TXTID);
    addFieldWithButton(block, 0, QStringLiteral("Date"), dtdate, cmdfindbydate);
    block->addField(0, QStringLiteral("Customer Name"), cbocustomername);
    addFieldWithButton(block, 0, QStringLiteral("Sales Return No"), txtsalesret, cmdfindbysalesret);
    block->addField(0, QStringLiteral("Quantity"), txtquantity);
    block->addField(1, QStringLiteral("Article"), cboarticle);
    block->addField(1, QStringLiteral("Amount"), txtamount);
    block->addField(1, QStringLiteral("Total Amount"), txttotalAmount);
    block->addField(1, QStringLiteral("Reference DR/RS"), txtreference);

    Setup s;
    s.table = QStringLiteral("customer_return_table");
    s.buttons = {{Command::Add, QStringLiteral("cmdadd"), QStringLiteral("&ADD")},
                 {Command::Delete, QStringLiteral("cmddelete"), QStringLiteral("&DELETE")},
                 {Command::Save, QStringLiteral("cmdsave"), QStringLiteral("&SAVE")},
                 {Command::Cancel, QStringLiteral("cmdcancel"), QStringLiteral("C&ANCEL")},
                 {Command::Close, QStringLiteral("cmdclose"), QStringLiteral("&CLOSE")}};
    // The ? is the working year from listParams: with 2024 in lblyear, returns of other years stay
    // off the list.
    s.listQuery = QStringLiteral("select * from customer_return_table where year_today = ? order by sales_ret_no, ID");
    s.listColumns = {0,     "year_today", "Dated_on", "customer_name", "Sales_Ret_No",
                     "qty", "article",    "amount",   "total_amount",  "reference_dr_ps"};
    s.findOrder = QStringLiteral("sales_ret_no");
    s.addClearsFields = false;
    s.closeClearsFields = false;
    setUp(s, block);
    setTabChain({dtdate, cmdfindbydate, cbocustomername, txtsalesret, cmdfindbysalesret, txtquantity, cboarticle,
                 txtamount, txttotalAmount, txtreference, ListView1});

    // Typing a customer looks up quietly; choosing one reports a failure.
    connect(cbocustomername, &QComboBox::editTextChanged, this, [this] { ignoreErrors([&] { lookUpCustomer(); }); });
    // Both connections run the same query and differ in what happens to an error. lookUpCustomer
    // lets it out, so a caller has to wrap it: a report for each half-typed name would interrupt
    // the typing, and an exception must not leave a slot into Qt.
    connect(EntryChoice::of(cbocustomername), &EntryChoice::chosen, this,
            [this] { runReported(QStringLiteral("Listing the customer's articles"), [&] { lookUpCustomer(); }); });
    // lookUpArticle reports its own errors and needs no wrapper here. The second connection covers
    // choosing the entry whose text is already in the box, when editTextChanged stays silent.
    connect(cboarticle, &QComboBox::editTextChanged, this, &CustomerReturnJournal::lookUpArticle);
    connect(EntryChoice::of(cboarticle), &EntryChoice::chosen, this, &CustomerReturnJournal::lookUpArticle);
    // The press comes before the click, so the article lookup has already written the delivery's
    // figures when the find puts the return's quantity and amounts over them. The other way round,
    // the delivery's figures would end up on show.
    onMousePress(cmdfindbysalesret, [this] { salesReturnPrefill(); });
    connect(cmdfindbysalesret, &QPushButton::clicked, this, &CustomerReturnJournal::findBySalesReturn);
    onMousePress(cmdfindbydate, [this] { datePrefill(); });
    connect(cmdfindbydate, &QPushButton::clicked, this, &CustomerReturnJournal::findByDate);
}

SqlParams CustomerReturnJournal::listParams() const
{
    return {lblyear->text()};
}

// The order is a contract: fieldStates and the SetFieldStates call in lookUpArticle give one flag
// per widget by position, eight in all.
std::vector<QWidget*> CustomerReturnJournal::stateFields() const
{
    return {dtdate, cbocustomername, txtsalesret, txtquantity, cboarticle, txtamount, txttotalAmount, txtreference};
}

// After a find, with or without a result, the flags open date, customer and sales return number
// and close the five fields behind them.
std::vector<bool> CustomerReturnJournal::fieldStates(State state) const
{
    switch (state) {
    case State::Adding:
        return std::vector<bool>(8, true);
    case State::Found:
    case State::NothingFound:
        return {true, true, true, false, false, false, false, false};
    default:
        // Date and sales return number stay open for the finds.
        return {true, false, true, false, false, false, false, false};
    }
}

// dtdate is left out, so the date is not among the fields to empty. Emptying cboarticle changes
// its text and so reaches lookUpArticle, which returns at once on an empty text.
std::vector<QWidget*> CustomerReturnJournal::clearedFields() const
{
    return {cbocustomername, txtsalesret, txtquantity, cboarticle, txtamount, txttotalAmount, txtreference};
}

QWidget* CustomerReturnJournal::addFocusField() const
{
    return cbocustomername;
}

// Each fill has its own ignoreErrors, so a failing query does not keep the next one from running.
void CustomerReturnJournal::loadFills()
{
    // The picker keeps the day it starts on: the load does not set it.
    ignoreErrors([&] {
        fillComboEntries(cbocustomername, db(),
                         QStringLiteral("SELECT * FROM CUSTOMER_TABLE ORDER BY CUSTOMER_NAME, ID"), "customer_name");
    });
    // Until a customer is looked up, every product's article is offered.
    ignoreErrors([&] {
        fillComboEntries(cboarticle, db(), QStringLiteral("SELECT * FROM product_table ORDER BY article, ID"),
                         "article");
    });
    ignoreErrors([&] { db().CloseResult(); });
}

// Matches the name as it stands in the box together with the working year, so lblyear has to be
// right before the customer's text changes. Errors pass to the caller.
void CustomerReturnJournal::lookUpCustomer()
{
    fillComboEntries(cboarticle, db(),
                     QStringLiteral("select * from incoming_delivery_table where customer_name = ? and year_today = ? "
                                    "order by ID"),
                     "description", {cbocustomername->currentText(), lblyear->text()});
}

// Takes the first delivery whose description equals the text; customer and year are not part of
// the condition. A delivery with unit_price 5.00, quantity 3 and total_price 15.00 puts just these
// texts in the fields, with nothing multiplied here. Without a match, the fields and their states
// stay as they were. Since this runs on a change of the text, code that sets cboarticle must write
// its own quantity and amounts afterwards.
void CustomerReturnJournal::lookUpArticle()
{
    const QString article = cboarticle->currentText();
    if (article.isEmpty())
        return; // an empty text matches no delivery
    runReported(QStringLiteral("Looking up the article"), [&] {
        const std::optional<FoundRow> row =
            firstRow(QStringLiteral("incoming_delivery_table"), {QStringLiteral("description = ?"), {article}});
        if (!row)
            return;
        txtamount->setText((*row)["unit_price"]);
        txttotalAmount->setText((*row)["total_price"]);
        txtquantity->setText((*row)["quantity"]);
        // The delivery's values stand: the article stays open, quantity and amounts close.
        SetFieldStates({true, false, true, false, true, false, false, true});
    });
}

void CustomerReturnJournal::save()
{
    const bool saved = runReported(QStringLiteral("Saving the return"), [&] {
        // Columns, placeholders and values are matched by position, nine of each.
        db().Execute(QStringLiteral("insert into customer_return_table (year_today, dated_on, customer_name, "
                                    "sales_ret_no, qty, article, amount, total_amount, reference_dr_ps) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {lblyear->text(), dtdate->valueText(), cbocustomername->currentText(), txtsalesret->text(),
                      txtquantity->text(), cboarticle->currentText(), txtamount->text(), txttotalAmount->text(),
                      txtreference->text()});
    });
    // A failed insert stops before the message and finishSave, so what was typed remains for
    // another try.
    if (!saved)
        return;
    MessageBox::information(QStringLiteral("New Record has been saved"));
    finishSave();
}

JournalWindow::Match CustomerReturnJournal::salesReturnMatch() const
{
    return {QStringLiteral("sales_ret_no = ?"), {txtsalesret->text()}};
}

// Compares with the same valueText that save stores in dated_on, so both sides have one text form.
JournalWindow::Match CustomerReturnJournal::dateMatch() const
{
    return {QStringLiteral("dated_on = ?"), {dtdate->valueText()}};
}

void CustomerReturnJournal::FillListBySalesReturn()
{
    fillListMatching(salesReturnMatch());
}

void CustomerReturnJournal::FillListByDate()
{
    fillListMatching(dateMatch());
}

// The customer goes first because its change refills the article entries; the article's change
// then fills quantity and amounts from a delivery. Without a matching return nothing is touched.
// Errors inside the two lookups are handled where those are connected and do not reach this
// runReported.
void CustomerReturnJournal::prefill(const Match& match)
{
    runReported(QStringLiteral("Filling in from the journal"), [&] {
        const std::optional<FoundRow> row = firstRow(setup().table, match);
        if (!row)
            return;
        setComboText(cbocustomername, (*row)["customer_name"]); // lists the customer's articles
        setComboText(cboarticle, (*row)["article"]);            // looks the article up
    });
}

void CustomerReturnJournal::salesReturnPrefill()
{
    prefill(salesReturnMatch());
}

void CustomerReturnJournal::datePrefill()
{
    prefill(dateMatch());
}

// Customer and article are not written here: setting the article after the figures would run its
// lookup and replace them with a delivery's.
void CustomerReturnJournal::showFound(const FoundRow& row)
{
    // Neither find moves the date or the working year.
    TXTID->setText(row["ID"]);
    txtsalesret->setText(row["Sales_Ret_No"]);
    txtquantity->setText(row["qty"]);
    txtamount->setText(row["amount"]);
    txttotalAmount->setText(row["total_amount"]);
    txtreference->setText(row["reference_dr_ps"]);
}

void CustomerReturnJournal::findBySalesReturn()
{
    find(salesReturnMatch(), [&](const FoundRow& row) { showFound(row); });
}

void CustomerReturnJournal::findByDate()
{
    find(dateMatch(), [&](const FoundRow& row) { showFound(row); });
}

// Each cell has its own ignoreErrors, so one that fails does not keep the others from showing. The
// year goes first because the customer's lookup reads it: a row of 2023 offers the articles
// delivered in 2023.
void CustomerReturnJournal::showListRow(int row)
{
    const auto cell = [&](int column) { return ListView1->text(row, column); };
    ignoreErrors([&] { lblyear->setText(cell(1)); });
    ignoreErrors([&] { dtdate->setValueText(cell(2)); });
    ignoreErrors([&] { setComboText(cbocustomername, cell(3)); }); // lists the customer's articles
    ignoreErrors([&] { txtsalesret->setText(cell(4)); });
    // The article first: its lookup then leaves the return's own quantity and amounts to show.
    ignoreErrors([&] { setComboText(cboarticle, cell(6)); });
    // With a delivery of 10 and a return of 2, the article's lookup has put 10 here, and this line
    // replaces it with 2.
    ignoreErrors([&] { txtquantity->setText(cell(5)); });
    ignoreErrors([&] { txtamount->setText(cell(7)); });
    ignoreErrors([&] { txttotalAmount->setText(cell(8)); });
    ignoreErrors([&] { txtreference->setText(cell(9)); });
}

#include "stock/incomingwindow.h"

#include "data/schema.h"
#include "data/textrules.h"
#include "maintenance/choicelist.h"
#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

InComingWindow::InComingWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Component Maintenance"),
                              {QStringLiteral("Date"), QStringLiteral("Code"), QStringLiteral("Name"),
                               QStringLiteral("Description"), QStringLiteral("Supplier Name"),
                               QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Qty"),
                               QStringLiteral("Location (Store)"), QStringLiteral("Location (Alternate)"),
                               QStringLiteral("Status"), QStringLiteral("ID"), QStringLiteral("Invoice")},
                              parent)
{
    setObjectName(QStringLiteral("frmproductmaintenance"));
    auto* block = new FieldBlock(2, this);

    txtcode = makeLineEdit(QStringLiteral("txtcode"), block);
    txtProdName = makeLineEdit(QStringLiteral("txtProdName"), block);
    txtProdDescription = makeLineEdit(QStringLiteral("txtProdDescription"), block);
    cmbLocationStore = makeEditableCombo(QStringLiteral("cmbLocationStore"), block);
    cmbLocationAlternate = makeEditableCombo(QStringLiteral("cmbLocationAlternate"), block);
    txtinvoiceno = makeLineEdit(QStringLiteral("txtinvoiceno"), block);
    cbosuppliername = makeEditableCombo(QStringLiteral("cbosuppliername"), block);
    txtCategory = makeEditableCombo(QStringLiteral("txtCategory"), block);
    txtsellingprice = makeLineEdit(QStringLiteral("txtsellingprice"), block);
    txtqty = makeLineEdit(QStringLiteral("txtqty"), block);
    DateTime = new DatePicker(QStringLiteral("DateTime"), block);
    // A stored text that does not read as a date under the regional settings shows as no date and is kept by EDIT
    // unless a date is picked.
    DateTime->setAllowsNoDate(true);

    block->addField(0, QStringLiteral("Code"), txtcode);
    block->addField(0, QStringLiteral("Name"), txtProdName);
    block->addField(0, QStringLiteral("Description"), txtProdDescription);
    block->addField(0, QStringLiteral("Location (Store)"), cmbLocationStore);
    block->addField(0, QStringLiteral("Location (Alternate)"), cmbLocationAlternate);
    block->addField(1, QStringLiteral("Invoice No"), txtinvoiceno);
    block->addField(1, QStringLiteral("Customer Name"), cbosuppliername);
    block->addField(1, QStringLiteral("Categories"), txtCategory);
    block->addField(1, QStringLiteral("Price"), txtsellingprice);
    block->addField(1, QStringLiteral("Qty"), txtqty);
    block->addField(1, QStringLiteral("Date"), DateTime);

    TXTID = makeLineEdit(QStringLiteral("TXTID"), this);
    txtmktgprice = makeLineEdit(QStringLiteral("txtmktgprice"), this);
    txtcostprice = makeLineEdit(QStringLiteral("txtcostprice"), this);
    txtcriticallevel = makeLineEdit(QStringLiteral("txtcriticallevel"), this);
    classification = new ChoiceList(ChoiceListConfig::classifications(), db(), this);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{TXTID, txtmktgprice, txtcostprice, txtcriticallevel, classification})
        hidden->setVisible(false);

    Setup s;
    s.table = QStringLiteral("product_table");
    s.idBox = TXTID;
    s.fields = {{QStringLiteral("code"), txtcode},
                {QStringLiteral("supplier_name"), cbosuppliername},
                {QStringLiteral("Name"), txtProdName},
                {QStringLiteral("Description"), txtProdDescription},
                {QStringLiteral("Selling_Price"), txtsellingprice},
                {QStringLiteral("qty"), txtqty},
                {QStringLiteral("Category"), txtCategory},
                {QStringLiteral("Location_store"), cmbLocationStore},
                {QStringLiteral("Location_Alternate"), cmbLocationAlternate},
                {QStringLiteral("DatenTime"), DateTime},
                {QStringLiteral("InvoiceNo"), txtinvoiceno}};
    s.fixedInsertValues = {{QStringLiteral("status"), StatusOnGoing}};
    s.searchField = txtCategory;
    s.searchColumn = QStringLiteral("category");
    s.listQuery = QStringLiteral("SELECT * from product_table ORDER BY category, ID");
    s.listColumns = {"DatenTime",     "code", "Name",           "Description",        "supplier_name", "Category",
                     "selling_price", "qty",  "Location_store", "Location_Alternate", "Status",        "ID",
                     "InvoiceNo"};
    setUp(s, block);

    const std::pair<QComboBox*, QString> matched[] = {{txtCategory, QStringLiteral("Category")},
                                                      {cmbLocationStore, QStringLiteral("Location_store")},
                                                      {cmbLocationAlternate, QStringLiteral("Location_Alternate")}};
    for (const auto& [box, column] : matched) {
        connect(box, &QComboBox::editTextChanged, this,
                [this, box = box, column = column] { matchStoredValue(box, column); });
        connect(EntryChoice::of(box), &EntryChoice::chosen, this,
                [this, box = box, column = column] { matchStoredValue(box, column); });
    }
}

InComingWindow::~InComingWindow()
{
    dropEntryFills(this);
}

std::vector<QWidget*> InComingWindow::stateFields() const
{
    return {cbosuppliername, classification->box(), txtcode, txtinvoiceno,    txtmktgprice,
            txtcostprice,    txtsellingprice,       txtqty,  txtcriticallevel};
}

std::vector<bool> InComingWindow::fieldStates(State state) const
{
    const bool open = state == State::Adding || state == State::Editing;
    const bool customer = open || state == State::Loaded; // on at first opening, off after any reset
    return {customer, open, open, true, open, open, open, open, open};
}

void InComingWindow::ClearFields()
{
    // Name, Description, Categories, both locations and the date stay for the next receipt; no date stood for the
    // text of the row shown, so the next receipt starts on the current date and time instead.
    for (QComboBox* box : {cbosuppliername, classification->box()})
        setComboText(box, QString());
    for (QLineEdit* edit :
         {txtcode, txtsellingprice, txtqty, txtinvoiceno, txtmktgprice, txtcostprice, txtcriticallevel})
        edit->clear();
    if (DateTime->showsNoDate())
        DateTime->setDateTime(QDateTime::currentDateTime());
}

void InComingWindow::save()
{
    const bool inserting = editMode() == 0;
    const QString editedId = TXTID->text();
    RecordMaintenanceWindow::save();
    // Only after a save that went through: one refused for a lock must not wait for it a second time. A key not
    // stored costs the Out-Going list a parse, nothing more.
    if (state() != State::Idle)
        return;
    ignoreErrors([&] {
        // The row this SAVE wrote, by its key: a search by its category and date would read every row of the
        // category.
        const SqlParam id = inserting ? SqlParam(db().lastInsertId()) : SqlParam::recordId(editedId);
        addDateKeyTable(db());
        db().transaction([&] { storeDateKeys(db(), QStringLiteral("ID = ?"), {id}); });
    });
}

QWidget* InComingWindow::addFocusField() const
{
    return txtcode;
}

void InComingWindow::fillCategoryEntries()
{
    // The category shown stays for the next receipt. Its entries are a column of every stock row: after a SAVE
    // the list shows first, and they come before the next input.
    fillComboEntriesAfterPaint(txtCategory, db(), QStringLiteral("select * from product_table order by category, ID"),
                               QStringLiteral("Category"), {}, ComboText::Keep);
    db().CloseResult();
}

void InComingWindow::loadFills()
{
    // Three read a column of every stock row, the fourth of every customer: the window shows itself first.
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(txtCategory, db(),
                                   QStringLiteral("select * from product_table order by Category, ID"),
                                   QStringLiteral("Category"));
    });
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(cmbLocationStore, db(),
                                   QStringLiteral("select * from product_table order by Location_store, ID"),
                                   QStringLiteral("Location_store"));
    });
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(cmbLocationAlternate, db(),
                                   QStringLiteral("select * from product_table order by Location_Alternate, ID"),
                                   QStringLiteral("Location_Alternate"));
    });
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(cbosuppliername, db(),
                                   QStringLiteral("select * from customer_table order by customer_name, ID"),
                                   QStringLiteral("customer_name"));
    });
    ignoreErrors([&] { db().CloseResult(); });
    ignoreErrors([&] { DateTime->setDateTime(QDateTime::currentDateTime()); });
    ignoreErrors([&] { classification->FillChoices(); });
}

void InComingWindow::ownRefills()
{
    fillCategoryEntries();
    classification->FillChoices();
}

void InComingWindow::showFoundRow()
{
    // Name, Description, the locations, Invoice No and the date keep what they showed.
    const QString id = db().FieldText(QStringLiteral("ID"));
    const QString supplier = db().FieldText(QStringLiteral("supplier_name"));
    const QString code = db().FieldText(QStringLiteral("code"));
    const QString category = db().FieldText(QStringLiteral("Category"));
    const QString mktg = db().FieldText(QStringLiteral("mktg_price"));
    const QString cost = db().FieldText(QStringLiteral("cost_price"));
    const QString price = db().FieldText(QStringLiteral("selling_price"));
    const QString qty = db().FieldText(QStringLiteral("qty"));
    const QString dated = db().FieldText(QStringLiteral("DatenTime"));
    // The date keeps what it showed; no date, though, stood for the text of another row: the found row's own
    // date replaces it, so that EDIT keeps that row's text.
    if (DateTime->showsNoDate())
        DateTime->setValueText(dated);
    TXTID->setText(id);
    setComboText(cbosuppliername, supplier);
    txtcode->setText(code);
    setComboText(txtCategory, category);
    txtmktgprice->setText(mktg);
    txtcostprice->setText(cost);
    txtsellingprice->setText(price);
    txtqty->setText(qty);
}

void InComingWindow::matchStoredValue(QComboBox* box, const QString& column)
{
    if (m_matching)
        return;
    const QString typed = box->currentText();
    QString stored;
    bool found = false;
    // The first row stored gives the stored text; one indexed row is read.
    runReported(QStringLiteral("Matching %1").arg(quotedValue(typed)), [&] {
        db().Query(QStringLiteral("select %1 from product_table where %1 = ? order by ID limit 1").arg(column),
                   {typed});
        found = !db().AtEnd();
        if (found)
            stored = db().FieldText(0);
    });
    if (!found || stored == typed)
        return;
    m_matching = true;
    const int cursor = box->lineEdit()->cursorPosition();
    box->setEditText(stored);
    box->lineEdit()->setCursorPosition(qMin(cursor, int(stored.size())));
    m_matching = false;
}

/*
 * Sets up customer maintenance by describing it to the base window: the constructor builds the
 * boxes, then hands setUp the table, the column belonging to each box and the list query. The name
 * box doubles as search field and as a drop-down of existing customers. Product names sit in the
 * same block but are a separate table, kept by their own ChoiceList.
 */
#include "maintenance/customerwindow.h"

#include "maintenance/choicelist.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

CustomerWindow::CustomerWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Customer Maintenance"),
                              {QStringLiteral("ID"), QStringLiteral("Customer Name"), QStringLiteral("Address"),
                               QStringLiteral("Contact Person"), QStringLiteral("Contact Number"),
                               QStringLiteral("Credit Limit")},
                              parent)
{
    setObjectName(QStringLiteral("frmcustomermaintenance"));
    auto* block = new FieldBlock(2, this);

    TXTID = makeLineEdit(QStringLiteral("TXTID"), block);
    TXTID->setEnabled(false);
    txtcustomername = makeEditableCombo(QStringLiteral("txtcustomername"), block);
    txtcustomername->setFont(uiFont(QStringLiteral("Verdana"), 9.75, true));
    txtaddress = new QPlainTextEdit(block);
    txtaddress->setObjectName(QStringLiteral("txtaddress"));
    txtaddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would type a tab character into the address instead of moving on.
    txtaddress->setTabChangesFocus(true);
    txtaddress->setFixedHeight(64);
    txtcontactperson = makeLineEdit(QStringLiteral("txtcontactperson"), block);
    txtcontactperson->setFont(uiFont(QStringLiteral("Verdana"), 9, true));
    txtcontactnumber = makeLineEdit(QStringLiteral("txtcontactnumber"), block);
    txtcontactnumber->setFont(uiFont(QStringLiteral("Verdana"), 9, true));
    // Carried through FIND, a list click, EDIT and SAVE, but never shown.
    txtcreditlimit = makeLineEdit(QStringLiteral("txtcreditlimit"), this);
    txtcreditlimit->setVisible(false);
    txtterms = makeLineEdit(QStringLiteral("txtterms"), this);
    txtterms->setVisible(false);

    // Not among the fields below, so the product name is no part of the customer record; its "+"
    // and "-" write to their own table at once.
    custProduct = new ChoiceList(ChoiceListConfig::productNames(QStringLiteral("cmbCustProd")), db(), block);

    block->addField(0, QStringLiteral("ID"), TXTID);
    block->addField(0, QStringLiteral("Address"), txtaddress);
    block->addField(0, QStringLiteral("Product Name"), custProduct);
    block->addField(1, QStringLiteral("Customer Name"), txtcustomername);
    block->addField(1, QStringLiteral("Contact Person"), txtcontactperson);
    block->addField(1, QStringLiteral("Contact Number"), txtcontactnumber);

    Setup s;
    s.table = QStringLiteral("customer_table");
    s.idBox = TXTID;
    // Pairs each column with the box that holds its value. A new customer column needs an entry
    // here, and one in listColumns only if the list should carry it, as terms shows.
    s.fields = {
        {QStringLiteral("customer_name"), txtcustomername},   {QStringLiteral("address"), txtaddress},
        {QStringLiteral("contact_person"), txtcontactperson}, {QStringLiteral("contact_number"), txtcontactnumber},
        {QStringLiteral("credit_limit"), txtcreditlimit},     {QStringLiteral("terms"), txtterms}};
    s.searchField = txtcustomername;
    s.searchColumn = QStringLiteral("customer_name");
    s.listQuery = QStringLiteral("SELECT * from customer_table ORDER BY CUSTOMER_NAME, ID");
    // Six entries in the order of the six headings given to the base constructor; the two must
    // change together.
    s.listColumns = {0, "customer_name", "address", "contact_person", "contact_number", "credit_limit"};
    setUp(s, block);
    // Each call places its second box right behind its first, so the chain is built from the name
    // onwards: name, contact person, contact number, address.
    setTabOrder(txtcustomername, txtcontactperson);
    setTabOrder(txtcontactperson, txtcontactnumber);
    setTabOrder(txtcontactnumber, txtaddress);
}

void CustomerWindow::fillNameEntries()
{
    fillComboEntries(txtcustomername, db(), QStringLiteral("select * from customer_table order by customer_name, ID"),
                     QStringLiteral("customer_name"));
}

void CustomerWindow::loadFills()
{
    // Guarded separately, so that a failure to read the product names still leaves the customer
    // names filled.
    ignoreErrors([&] { custProduct->FillChoices(); });
    ignoreErrors([&] { fillNameEntries(); });
}

void CustomerWindow::ownRefills()
{
    // Only the customer names are read again here; the product names are refilled by their
    // ChoiceList after its own changes. Errors are not caught but pass to the caller.
    fillNameEntries();
}

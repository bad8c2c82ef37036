/*
 * Sets up the maintenance window for suppliers on top of the shared record window, which does the
 * saving, finding and deleting. The constructor builds the entry fields, describes table, fields
 * and list in a Setup and connects the name box to a lookup. That lookup fills in the product line
 * of the first stored supplier with the name. FillChoices refills both drop-down lists and serves
 * the load, the refills after a save or delete, and the buttons of the product line list.
 */
#include "maintenance/supplierwindow.h"

#include "maintenance/choicelist.h"
#include "platform/databaseerrorreport.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Ordering by ID after the name gives equal product lines a fixed order from one fill to the next.
ChoiceListConfig productLineChoices()
{
    ChoiceListConfig c;
    c.table = QStringLiteral("productline_tbl");
    c.column = QStringLiteral("product_line");
    c.fillQuery = QStringLiteral("select * from productline_tbl order by product_line, ID");
    c.boxName = QStringLiteral("cboclassification");
    c.idBoxName = QStringLiteral("txtidclass");
    c.addName = QStringLiteral("cmdaddchoices");
    c.removeName = QStringLiteral("cmdremovechoice");
    c.emptyAddClearsText = false;
    c.emptyAddFocuses = true;
    return c;
}
} // namespace

// The base constructor has already run, so db(), ListView1 and the buttons can be used here,
// although the connection is opened only in Load. The boxes must exist before the Setup that
// points to them, and setUp must follow once the Setup is complete.
SupplierWindow::SupplierWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Supplier Maintenance"),
                              {QStringLiteral("ID"), QStringLiteral("Supplier Name"), QStringLiteral("Product Line"),
                               QStringLiteral("Address"), QStringLiteral("Contact Person"),
                               QStringLiteral("Contact Number")},
                              parent)
{
    setObjectName(QStringLiteral("frmsuppliermaintenance"));
    QPalette orange = palette();
    orange.setColor(QPalette::Window, QColor(0xff, 0xe0, 0xc0));
    setPalette(orange);
    auto* block = new FieldBlock(2, this);

    TXTID = makeLineEdit(QStringLiteral("TXTID"), block);
    // TXTID is not among the Setup's fields, so no state enables it and SAVE does not write it; it
    // only carries the ID of the row to update or delete.
    TXTID->setEnabled(false);
    txtsuppliername = makeEditableCombo(QStringLiteral("txtsuppliername"), block);
    productLines = new ChoiceList(productLineChoices(), db(), block);
    cboclassification = productLines->box();
    txtaddress = new QPlainTextEdit(block);
    txtaddress->setObjectName(QStringLiteral("txtaddress"));
    txtaddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would insert a tab character into the address instead of moving on along
    // the tab chain.
    txtaddress->setTabChangesFocus(true);
    txtaddress->setFixedHeight(64);
    txtcontactperson = makeLineEdit(QStringLiteral("txtcontactperson"), block);
    txtcontactnumber = makeLineEdit(QStringLiteral("txtcontactnumber"), block);

    block->addField(0, QStringLiteral("ID"), TXTID);
    block->addField(0, QStringLiteral("Supplier Name"), txtsuppliername);
    block->addField(0, QStringLiteral("Product Line"), productLines);
    block->addField(0, QStringLiteral("Address"), txtaddress);
    block->addField(1, QStringLiteral("Contact Person"), txtcontactperson);
    block->addField(1, QStringLiteral("Contact Number"), txtcontactnumber);

    Setup s;
    s.table = QStringLiteral("supplier_table");
    s.idBox = TXTID;
    // The name must stay before the product line. Filling the name can run nameLookup, which sets
    // the product line of the first supplier with that name; the next field then overwrites it. If
    // suppliers 3 and 8 share a name with lines "Tools" and "Paint", showing 8 may first put
    // "Tools" in the box, then "Paint".
    s.fields = {{QStringLiteral("supplier_name"), txtsuppliername},
                {QStringLiteral("product_line"), cboclassification},
                {QStringLiteral("address"), txtaddress},
                {QStringLiteral("contact_person"), txtcontactperson},
                {QStringLiteral("contact_number"), txtcontactnumber}};
    s.searchField = txtsuppliername;
    s.searchColumn = QStringLiteral("supplier_name");
    s.listQuery = QStringLiteral("SELECT * from SUPPLIER_TABLE ORDER BY SUPPLIER_NAME, ID");
    s.listColumns = {0, "supplier_name", "product_line", "address", "contact_person", "contact_number"};
    setUp(s, block);
    setTabChain({txtsuppliername, cboclassification, productLines->addButton(), productLines->removeButton(),
                 txtaddress, txtcontactperson, txtcontactnumber, ListView1, cmdadd, CMDEDIT, cmddelete, cmdsave,
                 cmdfind, CMDCANCEL, CMDCLOSE});

    // "+" and "-" refill the supplier names too.
    productLines->setRefill([this] { FillChoices(); });
    // Typing looks up silently; choosing an entry reports a failing lookup.
    connect(txtsuppliername, &QComboBox::editTextChanged, this, [this] { ignoreErrors([&] { nameLookup(); }); });
    connect(EntryChoice::of(txtsuppliername), &EntryChoice::chosen, this,
            [this] { runReported(QStringLiteral("Looking up the supplier"), [&] { nameLookup(); }); });
}

void SupplierWindow::FillChoices()
{
    productLines->FillChoices();
    fillComboEntries(txtsuppliername, db(), QStringLiteral("select * from supplier_table order by supplier_name, ID"),
                     QStringLiteral("supplier_name"));
}

// Opening the window goes on with whatever lists could be filled; ownRefills makes the same call
// without this guard, so there a failure reaches the caller, which reports it.
void SupplierWindow::loadFills()
{
    ignoreErrors([&] { FillChoices(); });
}

void SupplierWindow::ownRefills()
{
    FillChoices();
}

// Takes the supplier with the lowest ID when several share the name. If nothing matches, the
// product line box keeps its text, so typing a new name does not wipe a line already chosen. It
// runs on the window's own connection, so a result set still being read there must be copied
// before the name box is changed.
void SupplierWindow::nameLookup()
{
    const std::optional<QString> productLine = lookupValue(
        db(), QStringLiteral("select product_line from supplier_table where supplier_name = ? order by ID limit 1"),
        {txtsuppliername->currentText()});
    if (productLine)
        setComboText(cboclassification, *productLine);
}

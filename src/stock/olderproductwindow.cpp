/*
 * Builds a maintenance window over product_table: the constructor creates the entry boxes,
 * describes the table to the base class in a Setup, and connects three handlers to edits made by
 * the user. loadFills and ownRefills load the combo entries, the first ignoring errors step by
 * step, the second letting them out to its caller. articleLookup reads one stored product and
 * copies two of its values into the boxes, while criticalLevelRule only compares two boxes. The
 * handlers share no state but the widgets themselves.
 */
#include "stock/olderproductwindow.h"

#include "data/schema.h"
#include "data/values.h"
#include "maintenance/choicelist.h"
#include "platform/databaseerrorreport.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

OlderProductWindow::OlderProductWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Product Maintenance"),
                              {QStringLiteral("ID"), QStringLiteral("Supplier_Name"), QStringLiteral("Classification"),
                               QStringLiteral("Code"), QStringLiteral("Article"), QStringLiteral("Mktg Price"),
                               QStringLiteral("Cost Price"), QStringLiteral("Selling Price"), QStringLiteral("Qty"),
                               QStringLiteral("Critical Level"), QStringLiteral("Status")},
                              parent)
{
    setObjectName(QStringLiteral("frmproductmaintenance1"));
    // The palette is copied, changed in one role and set back, so the other colours stay as they
    // were. setColor without a colour group covers the active, inactive and disabled states alike.
    QPalette lightOrange = palette();
    lightOrange.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(lightOrange);

    auto* block = new FieldBlock(2, this);
    // Created in the order the Tab key visits them: down the left column, then down the right.
    TXTID = makeLineEdit(QStringLiteral("TXTID"), block);
    // A disabled box takes no typing, but code can still set its text, so the ID of a stored row
    // can be shown here.
    TXTID->setEnabled(false);
    cbosuppliername = makeEditableCombo(QStringLiteral("cbosuppliername"), block);
    classification = new ChoiceList(ChoiceListConfig::classifications(), db(), block);
    txtcode = makeLineEdit(QStringLiteral("txtcode"), block);
    txtarticle = makeEditableCombo(QStringLiteral("txtarticle"), block);
    txtmktgprice = makeLineEdit(QStringLiteral("txtmktgprice"), block);
    txtcostprice = makeLineEdit(QStringLiteral("txtcostprice"), block);
    txtsellingprice = makeLineEdit(QStringLiteral("txtsellingprice"), block);
    txtqty = makeLineEdit(QStringLiteral("txtqty"), block);
    txtcriticallevel = makeLineEdit(QStringLiteral("txtcriticallevel"), block);

    block->addField(0, QStringLiteral("ID"), TXTID);
    block->addField(0, QStringLiteral("Supplier Name"), cbosuppliername);
    // The buddy is the inner combo box, not the ChoiceList around it, because a label hands the
    // keyboard focus to its buddy.
    block->addField(0, QStringLiteral("Classification"), classification)->setBuddy(classification->box());
    block->addField(0, QStringLiteral("Code"), txtcode);
    block->addField(0, QStringLiteral("Article"), txtarticle);
    block->addField(1, QStringLiteral("Mktg Price"), txtmktgprice);
    block->addField(1, QStringLiteral("Cost Price"), txtcostprice);
    block->addField(1, QStringLiteral("Selling Price"), txtsellingprice);
    block->addField(1, QStringLiteral("Qty"), txtqty);
    block->addField(1, QStringLiteral("Critical Level"), txtcriticallevel);

    Setup s;
    s.table = QStringLiteral("product_table");
    s.idBox = TXTID;
    // Each pair ties a column to the widget holding its value. For the classification that is the
    // inner box, the same one articleLookup fills.
    s.fields = {{QStringLiteral("supplier_name"), cbosuppliername},
                {QStringLiteral("classification"), classification->box()},
                {QStringLiteral("code"), txtcode},
                {QStringLiteral("article"), txtarticle},
                {QStringLiteral("mktg_price"), txtmktgprice},
                {QStringLiteral("cost_price"), txtcostprice},
                {QStringLiteral("selling_price"), txtsellingprice},
                {QStringLiteral("qty"), txtqty},
                {QStringLiteral("critical_level"), txtcriticallevel}};
    // No box of this window holds the status, so its value is given here as a constant.
    s.fixedInsertValues = {{QStringLiteral("status"), StatusOnGoing}};
    s.searchField = txtarticle;
    s.searchColumn = QStringLiteral("article");
    s.listQuery = QStringLiteral("SELECT * from product_table ORDER BY article, ID");
    // These eleven entries stand in the order of the eleven headings passed to the base
    // constructor. Adding or moving one means changing both, or values land under the wrong
    // heading.
    s.listColumns = {0,         "supplier_name",  "classification", "code",
                     "article", "mktg_price",     "cost_price",     "selling_price",
                     "qty",     "critical_level", "Status"};
    // Setup carries plain pointers, so every box named in it must have been created before this
    // point.
    setUp(s, block);

    // Only what the user types or chooses starts these: the window filling the boxes from a stored row
    // (a list click, FIND, clearing) keeps that row's own values.
    connect(txtarticle->lineEdit(), &QLineEdit::textEdited, this, &OlderProductWindow::articleLookup);
    // Picking from the drop-down sets the text by code, for which QLineEdit emits no textEdited,
    // so chosen entries need this second connection.
    connect(EntryChoice::of(txtarticle), &EntryChoice::chosen, this, &OlderProductWindow::articleLookup);
    connect(txtcriticallevel, &QLineEdit::textEdited, this, &OlderProductWindow::criticalLevelRule);
}

// The ID settles the order among products with the same article. Errors are not caught here, which
// leaves that choice to the two callers.
void OlderProductWindow::fillArticleEntries()
{
    fillComboEntries(txtarticle, db(), QStringLiteral("select * from product_table order by article, ID"),
                     QStringLiteral("article"));
}

// Each fill has its own guard, so a failure in one still lets the next ones run.
void OlderProductWindow::loadFills()
{
    ignoreErrors([&] {
        fillComboEntries(cbosuppliername, db(),
                         QStringLiteral("select * from supplier_table order by supplier_name, ID"),
                         QStringLiteral("supplier_name"));
    });
    ignoreErrors([&] { fillArticleEntries(); });
    ignoreErrors([&] { classification->FillChoices(); });
}

// Without guards, an error in the first refill skips the second and reaches the caller. Suppliers
// are not read again, as they come from supplier_table, which this window's Setup does not name.
void OlderProductWindow::ownRefills()
{
    fillArticleEntries();
    classification->FillChoices();
}

// Runs on each edit, so typing "Pencil" also looks up "Pen" on the way. Text that matches no
// product leaves both boxes as they are.
void OlderProductWindow::articleLookup()
{
    const QString article = txtarticle->currentText();
    if (article.isEmpty())
        return;
    QString supplier, classText;
    bool found = false;
    runReported(QStringLiteral("Looking up the article"), [&] {
        // Several products may share an article; the one with the lowest ID decides.
        db().Query(QStringLiteral(
                       "select supplier_name, classification from product_table where article = ? order by ID limit 1"),
                   {article});
        // Fields may be read only while there is a current row, and both texts are copied out
        // before the result is closed. The flag stays false unless the query gets through and
        // yields a row.
        found = !db().AtEnd();
        if (found) {
            supplier = db().FieldText(0);
            classText = db().FieldText(1);
        }
        db().CloseResult();
    });
    if (!found)
        return;
    setComboText(cbosuppliername, supplier);
    setComboText(classification->box(), classText);
}

// Checked at each keystroke: with a quantity of 50, typing 100 passes at 1 and 10 and is refused
// at 100, which empties the box. An equal value is accepted. clear() emits no textEdited, so the
// rule does not start itself again.
void OlderProductWindow::criticalLevelRule()
{
    if (leadingNumber(txtcriticallevel->text()) <= leadingNumber(txtqty->text()))
        return;
    MessageBox::information(QStringLiteral("Critical level is greater than the quantity required"));
    txtcriticallevel->clear();
}

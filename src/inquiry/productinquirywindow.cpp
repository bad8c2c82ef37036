#include "inquiry/productinquirywindow.h"

#include "inquiry/storedtextlabel.h"
#include "platform/databaseerrorreport.h"
#include "platform/entrychoice.h"
#include "platform/entrylistmodel.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/statusnotice.h"
#include "platform/widgets.h"

#include <memory>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString Verdana = QStringLiteral("Verdana");

QLabel* makeCaption(const QString& text, double pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(Verdana, pointSize, true));
    return label;
}

// A framed rectangle under its caption. Only the rectangle casts the shadow, so that the shadow follows the line
// drawn round the boxes and not the caption above it. Every caption takes the height of the tallest, so that the
// rectangles of the top row start level whatever the size of their captions.
struct CaptionedFrame
{
    QWidget* outer;
    QFrame* frame;
    QLabel* caption;
};

CaptionedFrame makeFrame(const QString& title, double titleSize, QWidget* parent)
{
    CaptionedFrame f;
    f.outer = new QWidget(parent);
    f.caption = makeCaption(title, titleSize, f.outer);
    f.caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    f.caption->setMinimumHeight(QFontMetrics(uiFont(Verdana, 27.75, true)).height());
    f.frame = new QFrame(f.outer);
    f.frame->setFrameShape(QFrame::Box);
    f.frame->setFrameShadow(QFrame::Plain);
    f.frame->setAutoFillBackground(true);
    applyShadow(f.frame);
    auto* layout = new QVBoxLayout(f.outer);
    layout->setContentsMargins(0, 0, 3, 3); // room for the shadow
    layout->setSpacing(2);
    layout->addWidget(f.caption);
    layout->addWidget(f.frame, 1);
    return f;
}

QComboBox* makeNameBox(const QString& objectName, const CaptionedFrame& frame)
{
    QComboBox* box = makeEditableCombo(objectName, frame.frame);
    box->setFont(uiFont(Verdana, 14.25, true));
    applyShadow(box);
    frame.caption->setBuddy(box);
    auto* layout = new QVBoxLayout(frame.frame);
    layout->setContentsMargins(12, 12, 15, 12);
    layout->addWidget(box);
    layout->addStretch(1);
    return box;
}

// Empties a box's entries and text, as choosing a product does to the boxes below it.
void emptyBox(QComboBox* box)
{
    if (auto* entries = qobject_cast<EntryListModel*>(box->model()))
        entries->clear();
    else
        box->clear();
    setComboText(box, QString());
}

// Reads a box's entries without touching the box, so that a read that fails leaves the window as it was.
std::unique_ptr<EntryListModel> readEntries(DatabaseConnection& db, const QString& statement, const QString& column,
                                            const SqlParams& params)
{
    auto entries = std::make_unique<EntryListModel>();
    entries->fill(db, statement, column, params);
    return entries;
}

// Gives a box the entries read for it, with an empty text (reported once, as a user's edit would be).
void showEntries(QComboBox* box, std::unique_ptr<EntryListModel> entries)
{
    const QString before = box->currentText();
    const QPointer<QAbstractItemModel> old = box->model();
    {
        const QSignalBlocker blocker(box);
        entries->setParent(box);
        box->setModel(entries.release());
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    if (old && old->parent() == box)
        delete old.data();
    if (!before.isEmpty())
        emit box->editTextChanged(QString());
}

// The list's columns: Qty, Location (Store) and Location (Alternate) feed the stock panel.
enum ListColumn
{
    QtyColumn = 7,
    StoreColumn = 8,
    AlternateColumn = 9,
    IdColumn = 11
};

} // namespace

ProductInquiryWindow::ProductInquiryWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Product Maintenance"),
                              {QStringLiteral("Date"), QStringLiteral("Code"), QStringLiteral("Name"),
                               QStringLiteral("Description"), QStringLiteral("Supplier Name"),
                               QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Qty"),
                               QStringLiteral("Location (Store)"), QStringLiteral("Location (Alternate)"),
                               QStringLiteral("Status"), QStringLiteral("ID")},
                              parent)
{
    setObjectName(QStringLiteral("frmProduct"));
    auto* top = new QWidget(this);

    // Created in the order the Tab key visits them.
    const CaptionedFrame products = makeFrame(QStringLiteral("PRODUCTS"), 27.75, top);
    cmbProduct = makeNameBox(QStringLiteral("cmbProduct"), products);
    const CaptionedFrame subProducts = makeFrame(QStringLiteral("SUB-PRODUCT"), 21.75, top);
    cmbSubProd = makeNameBox(QStringLiteral("cmbSubProd"), subProducts);
    const CaptionedFrame subAssemblies = makeFrame(QStringLiteral("SUB-ASSEMBLY"), 21.75, top);
    cmbSubAsmbly = makeNameBox(QStringLiteral("cmbSubAsmbly"), subAssemblies);

    const CaptionedFrame stockFrame = makeFrame(QStringLiteral("QTY in STOCK"), 21.75, top);
    QFrame* stock = stockFrame.frame;
    const QColor darkBlue(0, 0, 128);
    // A quantity is never shown cut: a long one is drawn smaller instead.
    lblStockQty = new StoredTextLabel(QStringLiteral("lblStockQty"), uiFont(Verdana, 48, true), Qt::red,
                                      StoredTextLabel::Overflow::Shrink, stock);
    lblStockQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStockLocation = new StoredTextLabel(QStringLiteral("lblStockLocation"), uiFont(Verdana, 24, true), darkBlue,
                                           StoredTextLabel::Overflow::Cut, stock);
    lblStockLocationAlternate =
        new StoredTextLabel(QStringLiteral("lblStockLocationAlternate"), uiFont(Verdana, 24, true), darkBlue,
                            StoredTextLabel::Overflow::Cut, stock);
    for (QLabel* label : {lblStockLocation, lblStockLocationAlternate})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Each location stands under its caption, across the panel: the locations are the longest texts.
    auto* panel = new QGridLayout(stock);
    panel->setContentsMargins(12, 4, 12, 8);
    panel->setHorizontalSpacing(10);
    panel->setVerticalSpacing(0);
    panel->setColumnStretch(0, 1);
    panel->addWidget(lblStockQty, 0, 0);
    panel->addWidget(makeCaption(QStringLiteral("Nos."), 14.25, stock), 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    panel->addWidget(makeCaption(QStringLiteral("@"), 27.75, stock), 1, 0, 1, 2, Qt::AlignHCenter);
    panel->addWidget(makeCaption(QStringLiteral("Location-"), 14.25, stock), 2, 0, 1, 2);
    panel->addWidget(lblStockLocation, 3, 0, 1, 2);
    panel->addWidget(makeCaption(QStringLiteral("Location (Alternate)-"), 14.25, stock), 4, 0, 1, 2);
    panel->addWidget(lblStockLocationAlternate, 5, 0, 1, 2);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(8);
    middle->addWidget(subProducts.outer);
    middle->addWidget(subAssemblies.outer);

    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The stock panel takes what the name boxes leave: its locations are the longest texts.
    row->addWidget(products.outer, 1);
    row->addLayout(middle, 1);
    row->addWidget(stockFrame.outer, 2);

    // The row a maintenance would act on; the inquiry keeps none.
    TXTID = makeLineEdit(QStringLiteral("TXTID"), this);
    TXTID->setEnabled(false);
    TXTID->setVisible(false);

    Setup s;
    s.table = QStringLiteral("product_table");
    s.idBox = TXTID;
    s.listQuery = QStringLiteral("SELECT * from product_table ORDER BY category, ID");
    s.listColumns = {"DatenTime",     "code", "Name",           "Description",        "supplier_name", "Category",
                     "selling_price", "qty",  "Location_store", "Location_Alternate", "Status",        "ID"};
    s.buttonRowSplitBeforeFind = true;
    setUp(s, top);
    // The list's frame fills its background over the shadow cast behind it.
    QWidget* listFrame = ListView1->parentWidget();
    listFrame->setAutoFillBackground(true);
    applyShadow(listFrame);

    connect(EntryChoice::of(cmbProduct), &EntryChoice::chosen, this, &ProductInquiryWindow::productChosen);
    connect(EntryChoice::of(cmbSubProd), &EntryChoice::chosen, this, &ProductInquiryWindow::subProductChosen);
    connect(EntryChoice::of(cmbSubAsmbly), &EntryChoice::chosen, this, &ProductInquiryWindow::subAssemblyChosen);
    // A click first makes sure that its row still exists.
    disconnect(ListView1, &ListView::rowClicked, this, &RecordMaintenanceWindow::listRowClicked);
    connect(ListView1, &ListView::rowClicked, this, &ProductInquiryWindow::rowClicked);
}

void ProductInquiryWindow::loadFills()
{
    // Each name once, ascending, spelt as its first stored row has it: names that differ only in letter case
    // are one. The first row of each name comes from the name's index, which holds the IDs in order.
    fillComboEntries(cmbProduct, db(),
                     QStringLiteral("select * from product_table where ID in (select min(ID) from product_table "
                                    "where Prod_Name is not null group by Prod_Name) order by Prod_Name"),
                     QStringLiteral("Prod_Name"));
}

void ProductInquiryWindow::listRows(const QString& statement, const SqlParams& params)
{
    fillListView(ListView1, db(), statement, setup().listColumns, params);
    m_listStatement = statement;
    m_listParams = params;
}

void ProductInquiryWindow::FillList()
{
    listRows(setup().listQuery, {});
}

void ProductInquiryWindow::clearStockPanel()
{
    for (QLabel* label : {lblStockQty, lblStockLocation, lblStockLocationAlternate})
        label->clear();
}

void ProductInquiryWindow::keepBoxTexts()
{
    m_boxTexts = {cmbProduct->currentText(), cmbSubProd->currentText(), cmbSubAsmbly->currentText()};
}

void ProductInquiryWindow::restoreBoxText(QComboBox* box)
{
    const QComboBox* boxes[] = {cmbProduct, cmbSubProd, cmbSubAsmbly};
    for (int i = 0; i < 3; ++i) {
        if (boxes[i] == box)
            setComboText(box, m_boxTexts.value(i));
    }
}

// Each step reads everything it shows before it changes the window: a read that fails is reported as having
// changed nothing, and the chosen box goes back to the text it had.
void ProductInquiryWindow::productChosen()
{
    const SqlParams product{cmbProduct->currentText()};
    const QString rows = QStringLiteral("select * from product_table where Prod_Name = ? order by ID");
    std::unique_ptr<EntryListModel> subProducts;
    const bool read = runReported(QStringLiteral("Listing the product's rows"), [&] {
        subProducts = readEntries(db(), rows, QStringLiteral("Prod_Sub_Name"), product);
        listRows(rows, product); // the last read: a failure leaves the list as it was
    });
    if (!read) {
        restoreBoxText(cmbProduct);
        return;
    }
    showEntries(cmbSubProd, std::move(subProducts));
    emptyBox(cmbSubAsmbly);
    clearStockPanel();
    keepBoxTexts();
}

void ProductInquiryWindow::subProductChosen()
{
    std::unique_ptr<EntryListModel> subAssemblies;
    const bool read = runReported(QStringLiteral("Listing the sub-assemblies"), [&] {
        subAssemblies =
            readEntries(db(),
                        QStringLiteral("select * from product_table where Prod_Name = ? and Prod_Sub_Name = ? "
                                       "order by ID"),
                        QStringLiteral("Prod_Sub_Asmbly"), {cmbProduct->currentText(), cmbSubProd->currentText()});
    });
    if (!read) {
        restoreBoxText(cmbSubProd);
        return;
    }
    showEntries(cmbSubAsmbly, std::move(subAssemblies));
    keepBoxTexts();
}

void ProductInquiryWindow::subAssemblyChosen()
{
    const bool read = runReported(QStringLiteral("Listing the sub-assembly's rows"), [&] {
        listRows(QStringLiteral("select * from product_table where Prod_Name = ? and Prod_Sub_Name = ? "
                                "and Prod_Sub_Asmbly = ? order by ID"),
                 {cmbProduct->currentText(), cmbSubProd->currentText(), cmbSubAsmbly->currentText()});
    });
    if (!read) {
        restoreBoxText(cmbSubAsmbly);
        return;
    }
    keepBoxTexts();
}

void ProductInquiryWindow::rowClicked(int row)
{
    // One command with the click it goes on to: another program's lock is waited for once, not once per read.
    const IgnoreErrorsCommand command;
    bool gone = false;
    ignoreErrors([&] {
        // A writer holding the file leaves the question open: the list's cells are shown as they are.
        gone = !listRowStored(ListView1, db(), QStringLiteral("product_table"), row);
    });
    if (!gone) {
        listRowClicked(row);
        return;
    }
    // Another program deleted the row since the list was filled: nothing shows it, the list is read again.
    ignoreErrors([&] {
        listRows(m_listStatement, m_listParams);
        showStatusNotice(this, rowGoneNotice());
    });
}

void ProductInquiryWindow::showListRow(int row)
{
    // The one row clicked, as the list shows it: nothing is summed over rows of the same code.
    lblStockQty->setText(ListView1->text(row, QtyColumn));
    lblStockLocation->setText(ListView1->text(row, StoreColumn));
    lblStockLocationAlternate->setText(ListView1->text(row, AlternateColumn));
}

void ProductInquiryWindow::save()
{
    MessageBox::information(QStringLiteral("This window only shows the stock: nothing was saved."));
    cancel();
}

void ProductInquiryWindow::remove()
{
    MessageBox::information(QStringLiteral("This window only shows the stock: nothing was deleted."));
}

void ProductInquiryWindow::find()
{
    MessageBox::information(
        QStringLiteral("This window only shows the stock: choose a product above to list its rows."));
}

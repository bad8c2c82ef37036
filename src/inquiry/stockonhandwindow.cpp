#include "inquiry/stockonhandwindow.h"

#include "data/schema.h"
#include "platform/databaseerrorreport.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// How one command lists the stock: the rows it narrows to, their order, and what the columns show.
struct StockListUse
{
    QString action;        // names the command in a failure report
    QString filterColumn;  // matched against the filter box's text; empty for none
    QString orderBy;       // ties come in the order stored (see fillListView)
    QString articleColumn; // shown under "Article"
    bool showsCriticalLevel;
};

namespace {

const StockListUse CriticalList{"Listing the critical stock", {}, "code", "article", true};
const StockListUse CriticalByClassification{"Finding critical stock by classification", "classification", "code",
                                            "article", true};
// Every row found shares the category: they have always come by code, and say so rather than leave it to an index.
const StockListUse CriticalByCategory{"Finding critical stock by article", "Category", "Category, code", "Category",
                                      false};
const StockListUse OnHandList{"Listing the stock on hand", {}, "code", "Category", false};
// The rows without a status have always come by code, the order of the status index: say so.
const StockListUse NoStatusList{"Clearing the stock list", {}, "code", "article", true};

QLabel* makeStatusLabel(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->hide();
    return label;
}

QFrame* makePanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    return panel;
}

QPushButton* makeLargeButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = makeButton(objectName, caption, parent);
    button->setFont(uiFont(QString(), 12, true));
    button->setMinimumSize(150, 48);
    return button;
}

} // namespace

StockOnHandWindow::StockOnHandWindow(QWidget* parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("frmstockonhand"));
    setWindowTitle(QStringLiteral("Stock on Hand"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Created in the order the Tab key should visit them.
    auto* searchPanel = makePanel(this);
    cboclass = makeEditableCombo(QStringLiteral("cboclass"), searchPanel);
    CMDFINDbyinvoiceno = makeButton(QStringLiteral("CMDFINDbyinvoiceno"), QStringLiteral("FIND"), searchPanel);
    cmbCategory = makeEditableCombo(QStringLiteral("cmbCategory"), searchPanel);
    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("FIND"), searchPanel);

    auto* listPanel = makePanel(this);
    ListView1 = new ListView({QStringLiteral("Code"), QStringLiteral("Article"), QStringLiteral("Stock on hand"),
                              QStringLiteral("Critical Level")},
                             listPanel);
    ListView1->setObjectName(QStringLiteral("ListView1"));

    cmdfindall = makeLargeButton(QStringLiteral("cmdfindall"), QStringLiteral("CRITICAL"), this);
    Command2 = makeLargeButton(QStringLiteral("Command2"), QStringLiteral("ON HAND"), this);
    CMDCLEAR = makeButton(QStringLiteral("CMDCLEAR"), QStringLiteral("&CLEAR"), this);
    CMDCLOSE = makeButton(QStringLiteral("CMDCLOSE"), QStringLiteral("C&LOSE"), this);
    for (QPushButton* button : {CMDCLEAR, CMDCLOSE})
        button->setMinimumWidth(110);

    lblneedtopurchase = makeStatusLabel(QStringLiteral("lblneedtopurchase"), StatusNeedToOrder, this);
    lblongoing = makeStatusLabel(QStringLiteral("lblongoing"), StatusOnGoing, this);
    lblnone = makeStatusLabel(QStringLiteral("lblnone"), QString(), this);

    auto* searchGrid = new QGridLayout(searchPanel);
    searchGrid->setHorizontalSpacing(12);
    searchGrid->setVerticalSpacing(10);
    searchGrid->setColumnStretch(1, 1);
    const auto addSearchRow = [&](int row, const QString& caption, QComboBox* box, QPushButton* find) {
        auto* label = makeLabel(caption, searchPanel);
        label->setBuddy(box);
        applyShadow(box);
        find->setMinimumWidth(90);
        searchGrid->addWidget(label, row, 0);
        searchGrid->addWidget(box, row, 1);
        searchGrid->addWidget(find, row, 2);
    };
    addSearchRow(0, QStringLiteral("Classification"), cboclass, CMDFINDbyinvoiceno);
    addSearchRow(1, QStringLiteral("Article"), cmbCategory, Command1);
    searchPanel->setMinimumWidth(520);

    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(10, 10, 13, 13);
    listLayout->addWidget(ListView1);
    applyShadow(ListView1);
    ListView1->horizontalHeader()->resizeSection(1, 320);

    auto* top = new QHBoxLayout;
    top->addWidget(searchPanel);
    top->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(14);
    bottom->addWidget(cmdfindall);
    bottom->addWidget(Command2);
    bottom->addStretch(1);
    bottom->addWidget(CMDCLEAR, 0, Qt::AlignBottom);
    bottom->addWidget(CMDCLOSE, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addWidget(listPanel, 1);
    layout->addLayout(bottom);

    connect(cmdfindall, &QPushButton::clicked, this, [this] { FillStockList(CriticalList, lblneedtopurchase); });
    connect(CMDFINDbyinvoiceno, &QPushButton::clicked, this,
            [this] { FillStockList(CriticalByClassification, lblneedtopurchase, cboclass); });
    connect(Command1, &QPushButton::clicked, this,
            [this] { FillStockList(CriticalByCategory, lblneedtopurchase, cmbCategory); });
    connect(Command2, &QPushButton::clicked, this, [this] { FillStockList(OnHandList, lblongoing); });
    connect(CMDCLEAR, &QPushButton::clicked, this, &StockOnHandWindow::CMDCLEAR_Click);
    connect(CMDCLOSE, &QPushButton::clicked, this, &StockOnHandWindow::CMDCLOSE_Click);
    // Enter in a box runs the FIND beside it.
    connect(cboclass->lineEdit(), &QLineEdit::returnPressed, CMDFINDbyinvoiceno, &QPushButton::click);
    connect(cmbCategory->lineEdit(), &QLineEdit::returnPressed, Command1, &QPushButton::click);
}

StockOnHandWindow::~StockOnHandWindow()
{
    dropEntryFills(this);
}

void StockOnHandWindow::Load()
{
    ignoreErrors([&] { m_db.Open(); });
    // The entries in the order the rows were stored, not sorted as the column's index would hand them back.
    ignoreErrors([&] {
        fillComboEntries(cboclass, m_db, QStringLiteral("select * from CLASSIFICATION_TABLE order by ID"),
                         QStringLiteral("classification"));
    });
    // A column of every stock row: the window shows itself first.
    ignoreErrors([&] {
        fillComboEntriesAfterPaint(cmbCategory, m_db, QStringLiteral("select * from product_table order by ID"),
                                   QStringLiteral("Category"));
    });
}

void StockOnHandWindow::FillStockList(const StockListUse& use, const QLabel* statusLabel, const QComboBox* filterBox)
{
    runReported(use.action, [&] {
        QString statement = QStringLiteral("select * from product_table where status = ?");
        SqlParams params{statusLabel->text()};
        if (!use.filterColumn.isEmpty()) {
            statement += QStringLiteral(" and %1 = ?").arg(use.filterColumn);
            params.emplace_back(filterBox->currentText());
        }
        if (!use.orderBy.isEmpty())
            statement += QStringLiteral(" order by %1").arg(use.orderBy);

        // The code is read by its place in the table, the fourth column.
        const std::vector<ColumnRef> columns{ColumnRef(3), use.articleColumn, "qty",
                                             use.showsCriticalLevel ? ColumnRef("critical_level") : ColumnRef::blank()};
        // A failure leaves the previous list in place.
        fillListView(ListView1, m_db, statement, columns, params);
    });
}

void StockOnHandWindow::CMDCLEAR_Click()
{
    setComboText(cboclass, QString());
    FillStockList(NoStatusList, lblnone);
}

void StockOnHandWindow::CMDCLOSE_Click()
{
    setComboText(cboclass, QString());
    hideWindow();
    FillStockList(NoStatusList, lblnone);
}

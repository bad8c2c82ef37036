#pragma once

#include "data/databaseconnection.h"
#include "platform/childwindow.h"

class ListView;
class QComboBox;
class QLabel;
class QPushButton;
struct StockListUse;

// Read-only inquiry: the stock rows marked for re-ordering (all, by classification or by category),
// the rows in normal stock, and the rows with no status.
class StockOnHandWindow : public ChildWindow
{
    Q_OBJECT
public:
    explicit StockOnHandWindow(QWidget* parent = nullptr);
    // Entry fills still waiting read on the window's connection: they go before it.
    ~StockOnHandWindow() override;

    void Load() override;

private:
    // Replaces the list with the product rows whose status is the caption of statusLabel, narrowed by the
    // text of filterBox where the use names a filter column.
    void FillStockList(const StockListUse& use, const QLabel* statusLabel, const QComboBox* filterBox = nullptr);

    void CMDCLEAR_Click();
    void CMDCLOSE_Click();

    DatabaseConnection m_db;

    QComboBox* cboclass;
    QPushButton* CMDFINDbyinvoiceno;
    QComboBox* cmbCategory;
    QPushButton* Command1;
    ListView* ListView1;
    QPushButton* cmdfindall;
    QPushButton* Command2;
    QPushButton* CMDCLEAR;
    QPushButton* CMDCLOSE;
    // The status texts to match, held as never-shown captions.
    QLabel* lblneedtopurchase;
    QLabel* lblongoing;
    QLabel* lblnone;
};

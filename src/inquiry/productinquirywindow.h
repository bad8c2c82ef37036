#pragma once

#include "maintenance/recordmaintenancewindow.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

// Where a product is stored and how many pieces a stock row holds. The user narrows the stock rows by
// product, sub-product and sub-assembly; a click on a row shows its quantity and both locations in large
// type. The window only reads product_table: its maintenance buttons change states, never rows.
class ProductInquiryWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit ProductInquiryWindow(QWidget* parent = nullptr);

    QComboBox* cmbProduct;
    QComboBox* cmbSubProd;
    QComboBox* cmbSubAsmbly;
    QLabel* lblStockQty;
    QLabel* lblStockLocation;
    QLabel* lblStockLocationAlternate;
    // Never shown, never set: SAVE and DELETE address no row here.
    QLineEdit* TXTID;

    // Nothing is written; each says so instead of confirming a change.
    void save() override;
    void remove() override;
    void find() override;
    void FillList() override;

protected:
    void loadFills() override;
    void showListRow(int row) override;

private:
    // The three steps of the cascade, started only by choosing an entry.
    void productChosen();
    void subProductChosen();
    void subAssemblyChosen();
    void clearStockPanel();
    // Fills the list and remembers how, so that it can be read again as it was filled.
    void listRows(const QString& statement, const SqlParams& params);
    // A click on a row that another program has deleted changes nothing but reads the list again.
    void rowClicked(int row);
    // The texts of the three boxes as the last step left them, for a step whose read fails.
    void keepBoxTexts();
    void restoreBoxText(QComboBox* box);

    QString m_listStatement;
    SqlParams m_listParams;
    QStringList m_boxTexts;
};

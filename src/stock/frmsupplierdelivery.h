#pragma once

#include "stock/journalwindow.h"

class ChoiceList;
class DatePicker;
class QComboBox;

// Out-Going: each SAVE records an issue of stock in OutGoing_Delivery and lowers the quantity of the stock row
// that the last choice of a category made current, marking it "on going" or "need to order".
class frmsupplierdelivery : public JournalWindow
{
    Q_OBJECT
public:
    explicit frmsupplierdelivery(QWidget* parent = nullptr);

    void save() override;
    enum class IssueOutcome
    {
        Saved,
        NoStockRow, // the stock row is gone, or is not of the category shown
        NotFinite   // the quantity typed, the stock's or the result is beyond computing
    };
    struct IssueResult
    {
        IssueOutcome outcome = IssueOutcome::NoStockRow;
        QString newQty;
    };
    // The issue's writes in one transaction: the journal row, and the stock row's new quantity and status computed
    // from its current quantity. Nothing is written unless the outcome is Saved; throws on a database error.
    IssueResult writeIssue();
    void FillStockPanel();
    void FillChoices();

    DatePicker* dtdate;
    QComboBox* cbosuppliername;
    ChoiceList* productChoices;
    QComboBox* cmbProduct;
    QComboBox* txtCategory;
    QLineEdit* txtquantity;
    QComboBox* cbocheckedby;
    ListView* ListView2;

    // Hidden state.
    QLineEdit* txtCategoryid;
    QLineEdit* txtCategoryqty;
    QLineEdit* txtcriticallevel;
    QLabel* lblongoing;
    QLabel* lblneedtopurchase;
    // Hidden entry fields, kept for the search and find commands.
    QLineEdit* txtdrnumber;
    QLineEdit* txtunit;
    QComboBox* cboarticle;
    QLineEdit* txtcostprice;
    QLineEdit* txttotalamount;

protected:
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    std::vector<QWidget*> clearedFields() const override;
    void loadFills() override;
    void ownRefills() override;
    QWidget* addFocusField() const override;
    void showListRow(int row) override;

private:
    void categoryChosen();
    void stockRowClicked(int row);
    // Makes the last row of the stock list the stock row.
    void takeLastStockRow();

    // Whether txtCategoryid names a row of the category chosen last: only a category choice that listed rows
    // sets it, and every full fill of the stock list clears it.
    bool m_stockRowChosen = false;
};

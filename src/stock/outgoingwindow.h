#pragma once

#include "stock/journalwindow.h"

class DeliveryEntry;
class ChoiceList;
class DatePicker;
class QComboBox;
class QGroupBox;

// Out-Going: each SAVE records an issue of stock in OutGoing_Delivery and lowers the quantity of the stock row
// that the last choice of a category made current, marking it "on going" or "need to order".
class OutGoingWindow : public JournalWindow
{
    Q_OBJECT
public:
    explicit OutGoingWindow(QWidget* parent = nullptr);

    void save() override;
    // The issue's writes in one transaction: the journal row, and the stock row's new quantity and status
    // computed from its current quantity. Nothing is written unless the outcome is Saved; throws on a database error.
    StockResult writeIssue();
    void FillStockPanel();
    void FillChoices();

    // The commands of the hidden search panel and FIND buttons.
    // The journal rows whose category begins with the search text, in place of both lists.
    void categorySearch();
    // Mouse press on the FIND beside the date, and its click.
    void datePrefill();
    void findByDate();
    // Mouse press on the FIND beside the DR number, and its click.
    void drPrefill();
    void findByDrNumber();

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
    // Hidden entry fields and commands: a search panel, finds by date and by DR number, an article lookup.
    QLineEdit* txtdrnumber;
    QLineEdit* txtunit;
    QComboBox* cboarticle;
    QLineEdit* txtcostprice;
    QLineEdit* txttotalamount;
    QLineEdit* txtarticleid;
    QLineEdit* txtarticleqty;
    QGroupBox* Frame1;
    QComboBox* cmbSearch;
    QLineEdit* txtSearch;
    QPushButton* cmdfind;
    QPushButton* CMDFINDbydate;
    QPushButton* cmdfindbydrnumber;

protected:
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    std::vector<QWidget*> clearedFields() const override;
    void loadFills() override;
    void cancelRefills() override;
    void closeRefills() override;
    QWidget* addFocusField() const override;
    void showListRow(int row) override;

private:
    void categoryChosen();
    // Lists a category's stock rows, the last of them the stock row.
    void listCategory(const QString& category);
    void stockRowClicked(int row);
    // Makes the last row of the stock list the stock row.
    void takeLastStockRow();
    Match dateMatch() const;
    StockMovement issueMovement();

    DeliveryEntry* m_entry;

    // Whether txtCategoryid names a row of the category chosen last: only a category choice that listed rows
    // sets it, and every full fill of the stock list clears it.
    bool m_stockRowChosen = false;
    QString m_chosenCategory;      // the category of that choice
    bool m_categoryListed = false; // the stock list shows the rows of m_chosenCategory, not every row
};

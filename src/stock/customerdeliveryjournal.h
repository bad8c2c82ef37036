#pragma once

#include "stock/journalwindow.h"

class ChoiceList;
class DatePicker;
class QComboBox;

// Deliveries to customers: each SAVE records a delivery in incoming_delivery_table and takes the quantity off the
// product row of the article looked up, warning and marking it "need to order" when it falls below its critical
// level. Brand, type, colour and fabric are choice lists.
class CustomerDeliveryJournal : public JournalWindow
{
    Q_OBJECT
public:
    explicit CustomerDeliveryJournal(QWidget* parent = nullptr);

    void save() override;
    // The delivery's writes in one transaction: the journal row, and the product's new quantity and status computed
    // from its current quantity. Nothing is written unless the outcome is Saved; throws on a database error.
    StockResult writeDelivery();
    // FIND beside the invoice number and beside the date: the mouse press fills the four choices, the click finds.
    void invoicePrefill();
    void findByInvoice();
    void datePrefill();
    void findByDate();
    void FillListByInvoice();
    void FillListByDate();
    void FillChoices();
    // The article lookup over the products in stock, and the total price.
    void lookUpArticle();
    void UpdateTotalPrice();

    QLineEdit* txtinvoiceno;
    QPushButton* CMDFINDbyinvoiceno;
    DatePicker* dtdate;
    QPushButton* cmdfindbydate;
    QComboBox* cbocustomername;
    QLineEdit* txtserialno;
    QLineEdit* txtquantity;
    ChoiceList* brandChoices;
    ChoiceList* typeChoices;
    ChoiceList* colorChoices;
    ChoiceList* fabricChoices;
    QComboBox* cbobrandname;
    QComboBox* cbotype;
    QComboBox* cbocolor;
    QComboBox* cbofabric;
    QComboBox* cboarticle;
    QLineEdit* txtunitprice;
    QLineEdit* txttotalprice;

    // Hidden state: the product row of the article last matched, and fixed texts.
    QLineEdit* TXTPRODID;
    QLineEdit* TXTPRODQTY;
    QLineEdit* txtcritical;
    QLineEdit* TXTZERO;
    QLabel* lblneedtopurchase;

protected:
    SqlParams listParams() const override;
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    std::vector<QWidget*> clearedFields() const override;
    void loadFills() override;
    void cancelRefills() override;
    QWidget* addFocusField() const override;
    void showListRow(int row) override;

private:
    StockMovement deliveryMovement();
    Match invoiceMatch() const;
    Match dateMatch() const;
    void choicesPrefill(const Match& match);
    void showFound(const FoundRow& row);

    bool m_lookingUp = false;
    QString m_matchedArticle; // the article of the product row in TXTPRODID, as the lookup read it
};

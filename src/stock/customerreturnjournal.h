#pragma once

#include "stock/journalwindow.h"

class DatePicker;
class QComboBox;

// Goods customers return: each SAVE records a return in customer_return_table and changes no stock. A customer's
// deliveries of the year offer the articles, and an article's first delivery fills quantity and amounts.
class CustomerReturnJournal : public JournalWindow
{
    Q_OBJECT
public:
    explicit CustomerReturnJournal(QWidget* parent = nullptr);

    void save() override;
    // FIND beside the sales return number and beside the date: the mouse press fills customer and article, the
    // click finds.
    void salesReturnPrefill();
    void findBySalesReturn();
    void datePrefill();
    void findByDate();
    void FillListBySalesReturn();
    void FillListByDate();

    DatePicker* dtdate;
    QPushButton* cmdfindbydate;
    QComboBox* cbocustomername;
    QLineEdit* txtsalesret;
    QPushButton* cmdfindbysalesret;
    QLineEdit* txtquantity;
    QComboBox* cboarticle;
    QLineEdit* txtamount;
    QLineEdit* txttotalAmount;
    QLineEdit* txtreference;

protected:
    SqlParams listParams() const override;
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    std::vector<QWidget*> clearedFields() const override;
    void loadFills() override;
    QWidget* addFocusField() const override;
    void showListRow(int row) override;

private:
    // The customer's delivered articles of the working year become the article entries.
    void lookUpCustomer();
    // The article's first delivery gives quantity, amount and total.
    void lookUpArticle();
    Match salesReturnMatch() const;
    Match dateMatch() const;
    void prefill(const Match& match);
    void showFound(const FoundRow& row);
};

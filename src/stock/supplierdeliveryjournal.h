#pragma once

#include "stock/journalwindow.h"

class DeliveryEntry;
class DatePicker;
class QComboBox;

// Supplier deliveries: each SAVE records a delivery in supplier_delivery_table and raises the quantity of the
// product row of the article looked up, marking it "on going" or "need to order". No menu entry shows it.
class SupplierDeliveryJournal : public JournalWindow
{
    Q_OBJECT
public:
    explicit SupplierDeliveryJournal(QWidget* parent = nullptr);

    void save() override;
    // The delivery's writes in one transaction: the journal row, and the product's new quantity and status computed
    // from its current quantity. Nothing is written unless the outcome is Saved; throws on a database error.
    StockResult writeDelivery();
    // Mouse press on the FIND beside the date, and its click.
    void datePrefill();
    void findByDate();
    // Mouse press on the FIND beside the DR number, and its click.
    void drPrefill();
    void findByDrNumber();

    DatePicker* dtdate;
    QPushButton* CMDFINDbydate;
    QComboBox* cbosuppliername;
    QLineEdit* txtdrnumber;
    QPushButton* cmdfindbydrnumber;
    QLineEdit* txtquantity;
    QLineEdit* txtunit;
    QComboBox* cboarticle;
    QLineEdit* txtcostprice;
    QLineEdit* txttotalamount;
    QComboBox* cbocheckedby;
    QLabel* lblongoing;

    // Hidden state: the product row of the article last looked up.
    QLineEdit* txtarticleid;
    QLineEdit* txtarticleqty;
    QLineEdit* txtcriticallevel;
    QLabel* lblneedtopurchase;

protected:
    SqlParams listParams() const override;
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    std::vector<QWidget*> clearedFields() const override;
    void loadFills() override;
    QWidget* addFocusField() const override;
    void showListRow(int row) override;

private:
    StockMovement deliveryMovement();
    Match dateMatch() const;
    Match drMatch() const;

    DeliveryEntry* m_entry;
};

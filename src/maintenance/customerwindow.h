#pragma once

#include "maintenance/recordmaintenancewindow.h"

class ChoiceList;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The customers: name, address, contact person and number, with a credit limit and terms carried
// but not shown; also keeps the product names that Out-Going offers.
class CustomerWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit CustomerWindow(QWidget* parent = nullptr);

    QLineEdit* TXTID;
    QComboBox* txtcustomername;
    QPlainTextEdit* txtaddress;
    QLineEdit* txtcontactperson;
    QLineEdit* txtcontactnumber;
    QLineEdit* txtcreditlimit;
    QLineEdit* txtterms;
    ChoiceList* custProduct;

protected:
    void loadFills() override;
    void ownRefills() override;

private:
    void fillNameEntries();
};

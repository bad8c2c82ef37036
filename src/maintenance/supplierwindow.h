#pragma once

#include "maintenance/recordmaintenancewindow.h"

class ChoiceList;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The suppliers: name, product line, address, contact person and number. The product line is a choice list of
// its own table; a stored supplier's name brings its product line with it.
class SupplierWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit SupplierWindow(QWidget* parent = nullptr);

    // The product-line entries, then the supplier-name entries; both boxes' texts are emptied.
    void FillChoices();

    QLineEdit* TXTID;
    QComboBox* txtsuppliername;
    ChoiceList* productLines; // cboclassification, cmdaddchoices, cmdremovechoice, txtidclass
    QComboBox* cboclassification;
    QPlainTextEdit* txtaddress;
    QLineEdit* txtcontactperson;
    QLineEdit* txtcontactnumber;

protected:
    void loadFills() override;
    void ownRefills() override;

private:
    void nameLookup();
};

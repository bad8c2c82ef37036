#pragma once

#include "maintenance/recordmaintenancewindow.h"

class ChoiceList;
class DatePicker;
class QComboBox;
class QLineEdit;

// Stock coming in: every receipt becomes one row of product_table with the status "on going".
// The same window lists every stock row and edits or deletes the one picked or found by category.
class InComingWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit InComingWindow(QWidget* parent = nullptr);
    // Entry fills still waiting read on the window's connection: they go before it.
    ~InComingWindow() override;

    QLineEdit* txtcode;
    QLineEdit* txtProdName;
    QLineEdit* txtProdDescription;
    QComboBox* cmbLocationStore;
    QComboBox* cmbLocationAlternate;
    QLineEdit* txtinvoiceno;
    QComboBox* cbosuppliername;
    QComboBox* txtCategory;
    QLineEdit* txtsellingprice;
    QLineEdit* txtqty;
    DatePicker* DateTime;

    // Never shown: the picked row's ID, the classification choices and three boxes only FIND writes.
    QLineEdit* TXTID;
    ChoiceList* classification;
    QLineEdit* txtmktgprice;
    QLineEdit* txtcostprice;
    QLineEdit* txtcriticallevel;

    void ClearFields() override;
    // Saves as every record window does, then stores the date key of the stock row written (data/textrules.h).
    void save() override;

protected:
    std::vector<QWidget*> stateFields() const override;
    std::vector<bool> fieldStates(State state) const override;
    void loadFills() override;
    void ownRefills() override;
    QWidget* addFocusField() const override;
    void showFoundRow() override;

private:
    void fillCategoryEntries();
    // Gives a typed value the letter case of the stored value it equals.
    void matchStoredValue(QComboBox* box, const QString& column);

    bool m_matching = false;
};

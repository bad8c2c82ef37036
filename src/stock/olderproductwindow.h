#pragma once

#include "maintenance/recordmaintenancewindow.h"

class ChoiceList;
class QComboBox;
class QLineEdit;

// The older product window over product_table: supplier, classification, code, article, three prices,
// quantity and critical level. A typed or chosen article brings in the supplier and classification of a
// product with that article; a typed critical level above the quantity is refused.
class OlderProductWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit OlderProductWindow(QWidget* parent = nullptr);

    QLineEdit* TXTID;
    QComboBox* cbosuppliername;
    ChoiceList* classification; // cboclass with "+", "-" and the hidden txtidclass
    QLineEdit* txtcode;
    QComboBox* txtarticle;
    QLineEdit* txtmktgprice;
    QLineEdit* txtcostprice;
    QLineEdit* txtsellingprice;
    QLineEdit* txtqty;
    QLineEdit* txtcriticallevel;

protected:
    void loadFills() override;
    void ownRefills() override;

private:
    void fillArticleEntries();
    // Fills supplier and classification from the first product with the article the user typed or chose.
    void articleLookup();
    // Refuses a typed critical level greater than the quantity.
    void criticalLevelRule();
};

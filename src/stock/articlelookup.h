#pragma once

#include <QObject>

class DatabaseConnection;
class QComboBox;
class QLineEdit;

// The article lookup of the supplier-delivery fields (Out-Going's hidden ones and the supplier delivery journal's):
// the first product row whose article is the text in the box gives its cost price to the fields, and its ID,
// quantity and critical level to the hidden ones; the total is the cost price times the quantity.
class ArticleLookup : public QObject
{
    Q_OBJECT
public:
    struct Fields
    {
        QComboBox* article;
        QLineEdit* costPrice;
        QLineEdit* quantity;
        QLineEdit* totalAmount;
        QLineEdit* articleId;
        QLineEdit* articleQty;
        QLineEdit* criticalLevel;
    };
    enum class Total
    {
        AfterLookup,           // only a lookup computes the total
        AfterLookupAndQuantity // every change of the quantity does too
    };

    ArticleLookup(const Fields& fields, DatabaseConnection& db, Total total, QObject* parent);

    // Runs whenever the article's text changes or an entry is chosen. An empty text matches no product.
    void lookUp();
    // The cost price times the quantity, by their leading numbers; empty when that is beyond computing with.
    void updateTotal();

private:
    Fields m_fields;
    DatabaseConnection& m_db;
};

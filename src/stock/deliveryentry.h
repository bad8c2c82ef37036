#pragma once

#include "data/databaseconnection.h"

#include <QObject>

class QComboBox;
class QLineEdit;

// The entry fields of a supplier delivery, in the supplier delivery journal and hidden in Out-Going: the article
// lookup, in which the first product row whose article is the text in the box gives its cost price to the fields
// and its ID, quantity and critical level to the hidden ones; the total, the cost price times the quantity; and
// the pre-fill of the FIND buttons' mouse press.
class DeliveryEntry : public QObject
{
    Q_OBJECT
public:
    struct Fields
    {
        QComboBox* supplierName;
        QComboBox* checkedBy;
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

    DeliveryEntry(const Fields& fields, DatabaseConnection& db, Total total, QObject* parent);

    // Runs whenever the article's text changes or an entry is chosen. An empty text matches no product.
    void lookUp();
    // The cost price times the quantity, by their leading numbers; empty when that is beyond computing with.
    void updateTotal();
    // The pre-fill: the checker, the supplier and the article (which is looked up) of the first row of a table whose
    // condition holds; nothing changes when there is none.
    void prefill(const QString& table, const QString& condition, const SqlParams& params);
    // The article of the product row in the articleId field, as the last lookup that matched read it.
    QString matchedArticle() const { return m_matchedArticle; }

private:
    Fields m_fields;
    DatabaseConnection& m_db;
    QString m_matchedArticle;
};

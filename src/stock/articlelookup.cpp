/*
 * Turns the text of an article box into price and stock details read from the product table, and
 * keeps the total in step. A change of the article runs the lookup and then the total; a quantity
 * edit goes straight to the total when the caller asked for that.
 */
#include "stock/articlelookup.h"

#include "data/databaseconnection.h"
#include "data/values.h"
#include "platform/databaseerrorreport.h"
#include "stock/journalwindow.h"

#include <QComboBox>
#include <QLineEdit>

ArticleLookup::ArticleLookup(const Fields& fields, DatabaseConnection& db, Total total, QObject* parent)
    : QObject(parent), m_fields(fields), m_db(db)
{
    connect(m_fields.article, &QComboBox::editTextChanged, this, &ArticleLookup::lookUp);
    connect(m_fields.article, &QComboBox::activated, this, &ArticleLookup::lookUp);
    if (total == Total::AfterLookupAndQuantity)
        connect(m_fields.quantity, &QLineEdit::textChanged, this, &ArticleLookup::updateTotal);
}

void ArticleLookup::lookUp()
{
    const QString article = m_fields.article->currentText();
    if (!article.isEmpty()) {
        runReported(QStringLiteral("Looking up the article"), [&] {
            const std::optional<FoundRow> row =
                readFirstRow(m_db, QStringLiteral("product_table"), QStringLiteral("article = ?"), {article});
            // A miss leaves the earlier match's values in the fields, so the total below still
            // uses that cost price.
            if (!row)
                return;
            m_fields.costPrice->setText((*row)["cost_price"]);
            m_fields.articleQty->setText((*row)["qty"]);
            m_fields.articleId->setText((*row)["ID"]);
            m_fields.criticalLevel->setText((*row)["critical_level"]);
        });
    }
    // Runs after an empty text or a miss too, so the total follows the present fields.
    updateTotal();
}

void ArticleLookup::updateTotal()
{
    // A cost price of 12.5 and a quantity of 3 give 37.5.
    m_fields.totalAmount->setText(
        finiteNumberText(leadingNumber(m_fields.costPrice->text()) * leadingNumber(m_fields.quantity->text()))
            .value_or(QString()));
}

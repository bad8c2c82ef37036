/*
 * Reacts to the article box of a delivery form: a change of its text reads the product row into
 * the cost price and the hidden fields, then recomputes the total. It owns neither the widgets nor
 * the connection, so both must live as long as it is in use.
 */
#include "stock/deliveryentry.h"

#include "data/databaseconnection.h"
#include "data/values.h"
#include "platform/databaseerrorreport.h"
#include "platform/entrychoice.h"
#include "platform/widgets.h"
#include "stock/journalwindow.h"

#include <QComboBox>
#include <QLineEdit>

DeliveryEntry::DeliveryEntry(const Fields& fields, DatabaseConnection& db, Total total, QObject* parent)
    : QObject(parent), m_fields(fields), m_db(db)
{
    connect(m_fields.article, &QComboBox::editTextChanged, this, &DeliveryEntry::lookUp);
    connect(EntryChoice::of(m_fields.article), &EntryChoice::chosen, this, &DeliveryEntry::lookUp);
    if (total == Total::AfterLookupAndQuantity)
        connect(m_fields.quantity, &QLineEdit::textChanged, this, &DeliveryEntry::updateTotal);
}

// Without a matching product the earlier cost price and hidden values stay, and the total is still
// recomputed from them.
void DeliveryEntry::lookUp()
{
    const QString article = m_fields.article->currentText();
    if (!article.isEmpty()) {
        runReported(QStringLiteral("Looking up the article"), [&] {
            const std::optional<FoundRow> row =
                readFirstRow(m_db, QStringLiteral("product_table"), QStringLiteral("article = ?"), {article});
            if (!row)
                return;
            m_fields.costPrice->setText((*row)["cost_price"]);
            m_fields.articleQty->setText((*row)["qty"]);
            m_fields.articleId->setText((*row)["ID"]);
            m_matchedArticle = (*row)["article"];
            m_fields.criticalLevel->setText((*row)["critical_level"]);
        });
    }
    updateTotal();
}

// A cost price of 12.5 and a quantity of "4 pcs" give 12.5 * 4 = 50. A result that is not finite
// empties the total.
void DeliveryEntry::updateTotal()
{
    m_fields.totalAmount->setText(
        finiteNumberText(leadingNumber(m_fields.costPrice->text()) * leadingNumber(m_fields.quantity->text()))
            .value_or(QString()));
}

void DeliveryEntry::prefill(const QString& table, const QString& condition, const SqlParams& params)
{
    runReported(QStringLiteral("Filling in from the journal"), [&] {
        const std::optional<FoundRow> row = readFirstRow(m_db, table, condition, params);
        if (!row)
            return;
        setComboText(m_fields.checkedBy, (*row)["Checked_By"]);
        setComboText(m_fields.supplierName, (*row)["supplier_name"]);
        // Set last: its change runs lookUp, which queries the same connection, and no column of
        // this row is read after that.
        setComboText(m_fields.article, (*row)["article"]);
    });
}

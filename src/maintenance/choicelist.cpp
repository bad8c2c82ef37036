/*
 * Lets the user look up, add and remove the values of a small table through one editable box with
 * two buttons. A text change or a chosen entry runs a lookup that leaves the matching row's ID in
 * a hidden box, and "-" later deletes by that ID together with the text. "+" inserts the text as a
 * new row. Both buttons then empty the box and fill the entries again, so the list follows the
 * table.
 */
#include "maintenance/choicelist.h"

#include "data/databaseconnection.h"
#include "platform/databaseerrorreport.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

std::optional<QString> lookupValue(DatabaseConnection& db, const QString& statement, const SqlParams& params)
{
    // Stays empty when the statement yields no row, which callers can tell apart from a row
    // holding an empty text. Rows after the first are passed over.
    std::optional<QString> value;
    db.readRows(statement, params, [&](const RowReader& row) {
        if (!value)
            value = row.text(0);
    });
    return value;
}

ChoiceListConfig ChoiceListConfig::productNames(const QString& boxName)
{
    ChoiceListConfig c;
    c.table = QStringLiteral("Customer_Product");
    c.column = QStringLiteral("Product_Name");
    c.fillQuery = QStringLiteral("select * from Customer_Product order by Product_Name, ID");
    c.boxName = boxName;
    c.idBoxName = QStringLiteral("txtidCustProduct");
    c.addName = QStringLiteral("cmdCustProdAdd");
    c.removeName = QStringLiteral("cmdCustProdRemove");
    return c;
}

ChoiceListConfig ChoiceListConfig::classifications()
{
    ChoiceListConfig c;
    c.table = QStringLiteral("classification_table");
    c.column = QStringLiteral("classification");
    c.fillQuery = QStringLiteral("select * from classification_table order by classification, ID");
    c.boxName = QStringLiteral("cboclass");
    c.idBoxName = QStringLiteral("txtidclass");
    c.addName = QStringLiteral("cmdaddchoices");
    c.removeName = QStringLiteral("cmdremovechoice");
    // With nothing typed, "+" only warns and moves the focus to the box; the entries are not read
    // again.
    c.emptyAddClearsText = false;
    c.emptyAddFocuses = true;
    return c;
}

ChoiceList::ChoiceList(const ChoiceListConfig& config, DatabaseConnection& db, QWidget* parent)
    : QWidget(parent), m_config(config), m_db(db)
{
    setObjectName(config.boxName + QStringLiteral("Choices"));
    m_box = makeEditableCombo(config.boxName, this);
    applyShadow(m_box);
    m_idBox = makeLineEdit(config.idBoxName, this);
    m_idBox->setEnabled(false);
    // The ID box is only the memory between lookup and removeChoice, so it is neither shown nor
    // editable.
    m_idBox->setVisible(false);
    m_add = makeButton(config.addName, QStringLiteral("+"), this);
    m_remove = makeButton(config.removeName, QStringLiteral("-"), this);
    for (QPushButton* button : {m_add, m_remove})
        button->setFixedWidth(32);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_box, 1);
    row->addWidget(m_add);
    row->addWidget(m_remove);

    // This signal also fires when code sets the text, so a list click or the emptying after "+"
    // and "-" runs lookup too.
    connect(m_box, &QComboBox::editTextChanged, this, &ChoiceList::lookup);
    connect(EntryChoice::of(m_box), &EntryChoice::chosen, this, &ChoiceList::lookup);
    connect(m_add, &QPushButton::clicked, this, &ChoiceList::addChoice);
    connect(m_remove, &QPushButton::clicked, this, &ChoiceList::removeChoice);
}

void ChoiceList::FillChoices()
{
    fillComboEntries(m_box, m_db, m_config.fillQuery, m_config.column);
}

void ChoiceList::refill()
{
    if (m_refill)
        m_refill();
    else
        FillChoices();
}

void ChoiceList::lookup()
{
    const auto step = [&] {
        // Table and column names cannot be bound as parameters, so they are put into the
        // statement, while the text is bound. Of duplicates the lowest ID wins: with "Pen" stored
        // under 4 and 9, 4 is found, and 9 only once 4 is gone.
        const std::optional<QString> id = lookupValue(
            m_db,
            QStringLiteral("select ID from %1 where %2 = ? order by ID limit 1").arg(m_config.table, m_config.column),
            {m_box->currentText()});
        // Without a match the previous ID stays. If "Pen" matched 4 and the text becomes "Penx",
        // the box still holds 4, which is why removeChoice also compares the text.
        if (id)
            m_idBox->setText(*id);
    };
    // Set off by a command that ignores errors ("-", a list click filling the box), the lookup ignores them too.
    if (ignoringErrors())
        ignoreErrors(step);
    else
        runReported(QStringLiteral("Looking up %1").arg(quotedValue(m_box->currentText())), step);
}

void ChoiceList::addChoice()
{
    const QString text = m_box->currentText();
    if (text.isEmpty()) {
        MessageBox::warning(QStringLiteral("You must write a new choice first!"));
        if (m_config.emptyAddClearsText)
            m_box->setEditText(QString());
        m_box->setEnabled(true);
        if (m_config.emptyAddFocuses)
            m_box->setFocus();
        if (m_config.emptyAddRefills)
            runRefreshReported(QStringLiteral("Refreshing the choices"), [&] { refill(); });
        return;
    }
    // Nothing is trimmed and duplicates are allowed: the value is stored exactly as typed.
    const bool saved = runReported(QStringLiteral("Adding %1").arg(quotedValue(text)), [&] {
        m_db.Execute(QStringLiteral("insert into %1 (%2) values (?)").arg(m_config.table, m_config.column), {text});
    });
    // After a failed insert the typed text stays in the box and the entries are left alone.
    if (!saved)
        return;
    m_box->setEditText(QString());
    runRefreshReported(QStringLiteral("Refreshing the choices"), [&] { refill(); });
}

void ChoiceList::removeChoice()
{
    // Removes the value the text last matched, and only while the text still names it: a text
    // changed or emptied since then removes nothing.
    const QString text = m_box->currentText();
    // Lives until the method ends, so that the lookup set off by emptying the box below ignores
    // errors as well.
    const IgnoreErrorsCommand command;
    // Each step has its own guard: a failed delete does not keep the box from being emptied and
    // refilled.
    ignoreErrors([&] {
        m_db.Execute(QStringLiteral("delete from %1 where ID = ? and %2 = ?").arg(m_config.table, m_config.column),
                     {SqlParam::recordId(m_idBox->text()), text});
    });
    ignoreErrors([&] { m_box->setEditText(QString()); });
    ignoreErrors([&] {
        // A refill function set by the window takes precedence over the separate query, since it
        // may fill more boxes than this one.
        if (!m_config.removeFillQuery.isEmpty() && !m_refill)
            fillComboEntries(m_box, m_db, m_config.removeFillQuery, m_config.column);
        else
            refill();
    });
}

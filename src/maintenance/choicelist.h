#pragma once

#include "data/databaseconnection.h"

#include <functional>
#include <optional>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The first column of a lookup's first row, read without touching the connection's current result set: a lookup
// runs whenever a box's text changes, also while a command is still reading its own result.
std::optional<QString> lookupValue(DatabaseConnection& db, const QString& statement, const SqlParams& params);

// An editable drop-down box over a small lookup table, with "+" to add the typed text as a value and
// "-" to remove the value the text last matched. Each use differs only by this configuration.
struct ChoiceListConfig
{
    QString table;           // lookup table, e.g. Customer_Product
    QString column;          // its value column, e.g. Product_Name
    QString fillQuery;       // the entries' query, in display order
    QString removeFillQuery; // the query that refills after "-", when it differs from fillQuery
    QString boxName, idBoxName, addName, removeName;

    // "+" with an empty text: whether the text is emptied, the box focused, and the entries refilled.
    bool emptyAddClearsText = true;
    bool emptyAddFocuses = false;
    bool emptyAddRefills = false;

    // The product names of Customer_Product, kept by the customer window and offered by Out-Going.
    static ChoiceListConfig productNames(const QString& boxName);
    // The classifications of classification_table, in the product windows.
    static ChoiceListConfig classifications();
};

class ChoiceList : public QWidget
{
    Q_OBJECT
public:
    ChoiceList(const ChoiceListConfig& config, DatabaseConnection& db, QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    QLineEdit* idBox() const { return m_idBox; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

    // Empties the box (entries and text) and adds every value of the fill query.
    void FillChoices();
    // Replaces what FillChoices does after "+" and "-" (a window that refills more boxes with it).
    void setRefill(std::function<void()> refill) { m_refill = std::move(refill); }

private:
    void lookup();
    void addChoice();
    void removeChoice();
    void refill();

    ChoiceListConfig m_config;
    DatabaseConnection& m_db;
    QComboBox* m_box;
    QLineEdit* m_idBox;
    QPushButton* m_add;
    QPushButton* m_remove;
    std::function<void()> m_refill;
};

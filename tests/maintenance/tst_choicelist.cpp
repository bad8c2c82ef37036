#include "maintenance/choicelist.h"
#include "testdatabase.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>

class TestChoiceList : public QObject
{
    Q_OBJECT
private slots:
    // A lookup runs on every change of the text, also while a command is still reading its own result: it must
    // leave that result where it was.
    void lookupLeavesTheCurrentResultAlone()
    {
        TestDatabase t;
        for (const char* name : {"Acme", "Zeta"})
            t.insert("customer_table", {"customer_name"}, {name});
        for (const char* product : {"Bolt", "Nut"})
            t.insert("Customer_Product", {"Product_Name"}, {product});
        DatabaseConnection db;
        db.Open();
        ChoiceList choices(ChoiceListConfig::productNames(QStringLiteral("cmbCustProd")), db);
        db.Query(QStringLiteral("select * from customer_table order by ID"));
        choices.box()->setEditText(QStringLiteral("nut"));
        QCOMPARE(choices.idBox()->text(), QStringLiteral("2"));
        QCOMPARE(db.FieldText(QStringLiteral("customer_name")), QStringLiteral("Acme"));
        db.MoveNext();
        QCOMPARE(db.FieldText(QStringLiteral("customer_name")), QStringLiteral("Zeta"));
    }
};

INVENTORY_TEST_MAIN(TestChoiceList)
#include "tst_choicelist.moc"

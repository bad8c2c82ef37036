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

    // Of a value stored more than once, in any letter case, the lookup takes the row stored first and the box
    // lists them in the order stored, also after updates that a server may keep in another order.
    void valueStoredTwiceTakesTheFirstStored_data()
    {
        QTest::addColumn<QStringList>("stored");  // inserted in this order: IDs 1, 2, ...
        QTest::addColumn<QStringList>("updates"); // "ID=text", run in this order after the inserts
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("stored twice") << QStringList{"Nut", "NUT"} << QStringList() << "nut"
                                      << "1" << QStringList{"Nut", "NUT"};
        QTest::newRow("first updated last") << QStringList{"Nut", "NUT"} << QStringList{"1=nut"} << "Nut"
                                            << "1" << QStringList{"nut", "NUT"};
        QTest::newRow("renamed to match, last first")
            << QStringList{"Bolt", "Nut", "Washer"} << QStringList{"3=NUT", "2=nut"} << "nUt"
            << "2" << QStringList{"Bolt", "nut", "NUT"};
    }
    void valueStoredTwiceTakesTheFirstStored()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, updates);
        QFETCH(QString, typed);
        QFETCH(QString, id);
        QFETCH(QStringList, entries);
        TestDatabase t;
        for (const QString& value : stored)
            t.insert("Customer_Product", {"Product_Name"}, {value});
        for (const QString& update : updates)
            t.db().Execute("update Customer_Product set Product_Name = ? where ID = ?",
                           {update.section('=', 1), update.section('=', 0, 0).toLongLong()});
        DatabaseConnection db;
        db.Open();
        ChoiceList choices(ChoiceListConfig::productNames(QStringLiteral("cmbCustProd")), db);
        choices.FillChoices();
        QStringList shown;
        for (int i = 0; i < choices.box()->count(); ++i)
            shown << choices.box()->itemText(i);
        QCOMPARE(shown, entries);
        choices.box()->setEditText(typed);
        QCOMPARE(choices.idBox()->text(), id);
    }
};

INVENTORY_TEST_MAIN(TestChoiceList)
#include "tst_choicelist.moc"

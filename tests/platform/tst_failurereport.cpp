#include "platform/databaseerrorreport.h"
#include "testmain.h"

class TestFailureReport : public QObject
{
    Q_OBJECT
private slots:
    // A typed value in a message: its first line, at most 80 characters, an ellipsis where it was cut.
    void quotedValueIsShort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quoted");
        const QChar ellipsis(0x2026);
        QTest::newRow("short") << "Bolts"
                               << "\"Bolts\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("80 characters") << QString(80, 'x') << "\"" + QString(80, 'x') + "\"";
        QTest::newRow("a megabyte") << QString(1 << 20, 'x') << "\"" + QString(80, 'x') + ellipsis + "\"";
        QTest::newRow("second line") << "first\nsecond"
                                     << "\"first" + QString(ellipsis) + "\"";
        QTest::newRow("CR LF") << "first\r\nsecond"
                               << "\"first" + QString(ellipsis) + "\"";
        QTest::newRow("no half character at the cut")
            << QString(79, 'x') + QString::fromUcs4(U"\U0001F600") << "\"" + QString(79, 'x') + ellipsis + "\"";
    }
    void quotedValueIsShort()
    {
        QFETCH(QString, typed);
        QFETCH(QString, quoted);
        QCOMPARE(quotedValue(typed), quoted);
    }
};

INVENTORY_TEST_MAIN(TestFailureReport)
#include "tst_failurereport.moc"

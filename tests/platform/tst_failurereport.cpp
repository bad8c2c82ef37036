/*
 * Checks how a failed action is reported to the user and how typed text is quoted in messages.
 * Each failure row holds a function that throws; runReported runs it, and a MessageRecorder gives
 * back the title, text and icon of the box shown. The quoting rows call quotedValue directly and
 * compare its result.
 */
#include "messagerecorder.h"
#include "platform/databaseerrorreport.h"
#include "testmain.h"

#include <functional>
#include <new>
#include <stdexcept>

// Lets the test table hold functions in a column, so that each row carries its own throw, which
// happens only when runReported calls it.
Q_DECLARE_METATYPE(std::function<void()>)

class TestFailureReport : public QObject
{
    Q_OBJECT
private slots:
    // Only a failure of the database is called one: running out of memory, or a password hash that cannot be made,
    // is reported under a neutral title.
    void titleNamesWhatFailed_data()
    {
        QTest::addColumn<std::function<void()>>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("database") << std::function<void()>([] { throw DatabaseError("disk I/O error", 10); })
                                  << "Database Error"
                                  << "Saving failed. Nothing was changed.\n\ndisk I/O error";
        QTest::newRow("database busy") << std::function<void()>([] { throw DatabaseError("database is locked", 5); })
                                       << "Database Error"
                                       << "Saving failed. Nothing was changed.\n\ndatabase is locked";
        // The exception has the same type as in the two rows above, so the type alone does not
        // settle the title. The driver's own words are replaced too, giving the same text as
        // std::bad_alloc below.
        QTest::newRow("driver out of memory")
            << std::function<void()>([] { throw DatabaseError("out of memory", 7); }) << "Error"
            << "Saving failed. Nothing was changed.\n\nThere is not enough memory to do this.";
        QTest::newRow("out of memory")
            << std::function<void()>([] { throw std::bad_alloc(); }) << "Error"
            << "Saving failed. Nothing was changed.\n\nThere is not enough memory to do this.";
        // Other exceptions keep their own message under the neutral title.
        QTest::newRow("password hash") << std::function<void()>([] {
            throw std::runtime_error("the password could not be hashed");
        }) << "Error"
                                       << "Saving failed. Nothing was changed.\n\nthe password could not be hashed";
    }
    void titleNamesWhatFailed()
    {
        QFETCH(std::function<void()>, failure);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MessageRecorder boxes;
        boxes.expect();
        // The exception must not leave runReported: the caller learns of the failure from the
        // false it returns. Its first argument opens the message, as in "Saving failed."
        QVERIFY(!runReported(QStringLiteral("Saving"), failure));
        // Checked before the entries are read, as a mismatch ends the test here and [0] needs an
        // entry.
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].title, title);
        QCOMPARE(boxes.shown()[0].text, text);
        QCOMPARE(boxes.shown()[0].icon, MessageBox::Icon::Critical);
    }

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
        // Exactly at the limit nothing is cut, so no ellipsis follows.
        QTest::newRow("80 characters") << QString(80, 'x') << "\"" + QString(80, 'x') + "\"";
        QTest::newRow("a megabyte") << QString(1 << 20, 'x') << "\"" + QString(80, 'x') + ellipsis + "\"";
        QTest::newRow("second line") << "first\nsecond"
                                     << "\"first" + QString(ellipsis) + "\"";
        // The carriage return goes with the line break and must not stay before the ellipsis.
        QTest::newRow("CR LF") << "first\r\nsecond"
                               << "\"first" + QString(ellipsis) + "\"";
        // The emoji takes two UTF-16 units, so the text has 81. A cut after 80 would keep half of
        // the pair; the whole character is dropped and 79 remain.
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

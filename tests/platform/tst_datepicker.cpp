/*
 * Checks how a date picker turns stored text into a date and back into text. The table test builds
 * one picker per row, date-only or with time of day, with or without a no-date state, and compares
 * what setValueText returns with what valueText and showsNoDate give afterwards. The other tests
 * take a picker from unread text to a date, and look at the line edit inside it.
 */
#include "platform/datepicker.h"

#include "testmain.h"

#include <QLineEdit>

class TestDatePicker : public QObject
{
    Q_OBJECT
private slots:
    void storedText_data();
    void storedText();
    void pickingADateReplacesTheUnreadText();
    void noDateShowsAnEmptyPicker();
};

void TestDatePicker::storedText_data()
{
    QTest::addColumn<bool>("dateOnly");
    QTest::addColumn<bool>("allowsNoDate");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<bool>("showsNoDate");

    QTest::newRow("time of day kept") << false << false << "5/9/2024 8:30:00 AM" << true << "5/9/2024 8:30:00 AM"
                                      << false;
    // Midnight adds no time to the text even in the mode that keeps it, so 5/9/2024 comes back as
    // it went in.
    QTest::newRow("midnight is the date alone") << false << false << "5/9/2024" << true << "5/9/2024" << false;
    QTest::newRow("date only drops the time") << true << false << "5/9/2024 8:30:00 AM" << true << "5/9/2024" << false;
    QTest::newRow("not a date leaves the picker") << false << false << "next week" << false << "3/16/2017" << false;
    QTest::newRow("empty leaves the picker") << true << false << "" << false << "3/16/2017" << false;
    // Where no date is allowed, unread text is kept word for word: setValueText returns false, yet
    // valueText gives back "next week" and not the starting date.
    QTest::newRow("not a date shows no date") << true << true << "next week" << false << "next week" << true;
    QTest::newRow("empty shows no date") << true << true << "" << false << "" << true;
    QTest::newRow("a date with no date allowed") << true << true << "12/31/1999" << true << "12/31/1999" << false;
}

void TestDatePicker::storedText()
{
    QFETCH(bool, dateOnly);
    QFETCH(bool, allowsNoDate);
    QFETCH(QString, stored);
    QFETCH(bool, read);
    QFETCH(QString, valueText);
    QFETCH(bool, showsNoDate);

    DatePicker picker(QStringLiteral("dt"), nullptr,
                      dateOnly ? DatePicker::Mode::DateOnly : DatePicker::Mode::WithTimeOfDay);
    picker.setAllowsNoDate(allowsNoDate);
    // The rows above rely on this starting date: it is what unread text leaves in place. Allowing
    // no date does not change it by itself.
    QCOMPARE(picker.valueText(), QStringLiteral("3/16/2017"));
    QCOMPARE(picker.setValueText(stored), read);
    QCOMPARE(picker.valueText(), valueText);
    QCOMPARE(picker.showsNoDate(), showsNoDate);
}

void TestDatePicker::pickingADateReplacesTheUnreadText()
{
    DatePicker picker(QStringLiteral("dt"), nullptr, DatePicker::Mode::DateOnly);
    picker.setAllowsNoDate(true);
    picker.setValueText(QStringLiteral("sometime in May"));
    QCOMPARE(picker.valueText(), QStringLiteral("sometime in May"));

    // A date set from code ends the no-date state and replaces the kept text.
    picker.setDate(QDate(2020, 1, 2));
    QVERIFY(!picker.showsNoDate());
    QCOMPARE(picker.valueText(), QStringLiteral("1/2/2020"));

    // A readable text after an unreadable one shows its date again.
    picker.setValueText(QStringLiteral("??"));
    QVERIFY(picker.showsNoDate());
    QVERIFY(picker.setValueText(QStringLiteral("7/4/2021")));
    QCOMPARE(picker.valueText(), QStringLiteral("7/4/2021"));
}

void TestDatePicker::noDateShowsAnEmptyPicker()
{
    DatePicker picker(QStringLiteral("dt"), nullptr, DatePicker::Mode::DateOnly);
    picker.setAllowsNoDate(true);
    picker.setValueText(QString());
    // Trimmed, so a picker that shows only blanks counts as empty too.
    QCOMPARE(picker.findChild<QLineEdit*>()->text().trimmed(), QString());
}

INVENTORY_TEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"

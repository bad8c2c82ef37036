/*
 * Checks the conversions between values and their text: numbers read from the front of a string,
 * numbers written as short text, dates written and parsed, and the working year. Most checks are
 * table driven: Qt Test runs a slot once per row that the slot of the same name ending in _data
 * has added, and QFETCH picks the columns up by name. Several checks go round trip, so the writing
 * and reading functions have to change together.
 */
#include "data/values.h"
#include "testmain.h"

#include <cmath>
#include <stdexcept>

class TestValues : public QObject
{
    Q_OBJECT
private slots:
    void leadingNumberReadsTheLeadingPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << "7" << 7.0;
        QTest::newRow("word after") << "12 boxes" << 12.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal") << "2.5" << 2.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("plus") << "+4" << 4.0;
        // Blanks vanish before the number is read, even between digits, so this gives 123 and not
        // 1.
        QTest::newRow("blanks inside") << " 1 2 3 " << 123.0;
        QTest::newRow("tab and newline") << "\t4\n5" << 45.0;
        QTest::newRow("two points") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An exponent counts only when digits follow it: "2e" falls back to 2, while "5E-1x" below
        // uses the exponent and stops at the x.
        QTest::newRow("broken exponent") << "2e" << 2.0;
        QTest::newRow("exponent sign") << "5E-1x" << 0.5;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("comma is no point") << "3,5" << 3.0;
        QTest::newRow("stored with point") << "5.0" << 5.0;
        // Too large a number reads as infinity, which numberText refuses with an exception, so it
        // cannot be written back.
        QTest::newRow("overflow") << "1e999" << qInf();
        QTest::newRow("negative overflow") << "-1e999 boxes" << -qInf();
        QTest::newRow("underflow") << "1e-999" << 0.0;
        QTest::newRow("non-ascii digit") << "٣" << 0.0;
    }
    void leadingNumberReadsTheLeadingPart()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a small relative tolerance, but an expected 0.0 is
        // matched only by zero itself.
        QCOMPARE(leadingNumber(text), expected);
    }

    void numberTextIsShortestWithPoint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 7.0 << "7";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("minus zero") << -0.0 << "0";
        // In binary the difference is 3.0999999999999996; the text must hide that noise.
        QTest::newRow("binary noise") << (5.1 - 2.0) << "3.1";
        QTest::newRow("million") << 1000000.0 << "1000000";
        QTest::newRow("fraction") << 0.125 << "0.125";
        QTest::newRow("noise of a sum") << (0.1 + 0.2) << "0.3";
        // Doubles of this size are 2 apart, so the value is 12345678901234568. Rounding to fifteen
        // digits would miss it by 32, hence all seventeen are expected.
        QTest::newRow("more than fifteen digits") << (12345678901234567.0 - 1) << "12345678901234568";
        QTest::newRow("two thirds") << (2.0 / 3) << "0.6666666666666666";
        QTest::newRow("huge") << 1e300 << "1e+300";
        QTest::newRow("tiny") << 1e-300 << "1e-300";
    }
    void numberTextIsShortestWithPoint()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(numberText(value), expected);
    }

    void numberTextReadsBackExactlyOrWithinOneUnit_data()
    {
        QTest::addColumn<double>("value");
        for (const double v :
             {0.1 + 0.2, 5.1 - 2.0, 2.0 / 3, 1e22 / 3, -7.0 / 9, 123456789.123456789, 9007199254740993.0})
            QTest::addRow("%.17g", v) << v;
    }
    void numberTextReadsBackExactlyOrWithinOneUnit()
    {
        QFETCH(double, value);
        const double back = leadingNumber(numberText(value));
        // The tolerance is the gap from the value's magnitude to the next larger double. 0.1 + 0.2
        // needs it: its text "0.3" reads back one step lower.
        QVERIFY2(std::fabs(back - value) <= std::nextafter(std::fabs(value), HUGE_VAL) - std::fabs(value),
                 qPrintable(numberText(value)));
    }

    void numberTextRefusesWhatIsNotFinite_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("infinite") << qInf();
        QTest::newRow("minus infinite") << -qInf();
        QTest::newRow("not a number") << qQNaN();
    }
    void numberTextRefusesWhatIsNotFinite()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(std::range_error, numberText(value));
    }

    void numberTextReadsBackUnderAnyLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // German writes a decimal comma, and leadingNumber stops at a comma, so "2,5" would come
        // back as 2.
        QCOMPARE(numberText(2.5), QStringLiteral("2.5"));
        QCOMPARE(leadingNumber(numberText(-12.75)), -12.75);
        QLocale::setDefault(saved);
    }

    void dateTextAddsTimeOnlyWhenNotMidnight_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << QDateTime(QDate(2017, 3, 16), QTime(0, 0)) << "3/16/2017";
        QTest::newRow("afternoon") << QDateTime(QDate(2017, 3, 5), QTime(14, 5, 9)) << "3/5/2017 2:05:09 PM";
        // One second past midnight is enough to bring the time in, and the twelve-hour clock
        // writes hour 0 as 12 AM.
        QTest::newRow("just after midnight")
            << QDateTime(QDate(2020, 12, 31), QTime(0, 0, 1)) << "12/31/2020 12:00:01 AM";
    }
    void dateTextAddsTimeOnlyWhenNotMidnight()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(dateText(value), expected);
        // A text without a time must parse to midnight, or the first row would not survive the
        // round trip.
        QCOMPARE(parseDateText(expected), value);
    }

    void dateTextFollowsTheRegionalSettings()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        const QDateTime value(QDate(2017, 3, 5), QTime(14, 5, 9));
        const QString text = dateText(value, german);
        QCOMPARE(text, QStringLiteral("05.03.2017 14:05:09"));
        // The text is day first, so parsing needs the same locale that wrote it.
        QCOMPARE(parseDateText(text, german), value);
    }

    void parseRejectsWhatIsNoDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        // The form is right but the day does not exist; it must be refused, not rolled over into
        // March.
        QTest::newRow("impossible day") << "2/30/2017";
    }
    void parseRejectsWhatIsNoDate()
    {
        QFETCH(QString, text);
        QVERIFY(!parseDateText(text).isValid());
    }

    void workingYearHasFourDigits()
    {
        QCOMPARE(workingYear(), QString::number(QDate::currentDate().year()));
        QCOMPARE(workingYear().size(), 4);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
INVENTORY_TEST_MAIN(TestValues)
#include "tst_values.moc"

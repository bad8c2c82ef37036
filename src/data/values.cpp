#include "data/values.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

double leadingNumber(const QString& text)
{
    QByteArray s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        s.append(c.unicode() < 0x80 ? char(c.unicode()) : '\x7f');
    }
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            ++j;
        const qsizetype exponentStart = j;
        while (j < n && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j > exponentStart)
            end = j;
    }
    // The C locale's reading: "." is the point whatever the regional settings, and a number too large for a double
    // reads as infinite (which no computed quantity may become), not as 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray number(s.constData(), end);
    return strtod_l(number.constData(), nullptr, cLocale);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        throw std::range_error("a number that is not finite has no number text");
    if (value == 0.0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise such as 5.1 - 2 = 3.0999999999999996, as long as the text reads
    // back within one unit in the last place; a value that needs more digits keeps them all.
    const QString fifteen = QString::number(value, 'g', 15);
    const double magnitude = std::fabs(value);
    const double unit = std::nextafter(magnitude, HUGE_VAL) - magnitude;
    if (std::fabs(leadingNumber(fifteen) - value) <= unit)
        return fifteen;
    const QString plain = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    return scientific.size() < plain.size() ? scientific : plain;
}

QString shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year cannot be read back to the right century.
    if (!format.contains(QStringLiteral("yyyy")) && format.contains(QStringLiteral("yy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

namespace {
QString timeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    if (!format.contains(QLatin1Char('s')))
        format += QStringLiteral(":ss");
    return format;
}
} // namespace

QString dateText(const QDateTime& value, const QLocale& locale)
{
    QString text = locale.toString(value.date(), shortDateFormat(locale));
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(value.time(), timeFormat(locale));
    return text;
}

QDateTime parseDateText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString dateFormat = shortDateFormat(locale);
    QDateTime value = locale.toDateTime(trimmed, dateFormat + QLatin1Char(' ') + timeFormat(locale));
    if (value.isValid())
        return value;
    const QDate date = locale.toDate(trimmed, dateFormat);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return {};
}

QString workingYear()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy"));
}

QDateTime defaultPickerValue()
{
    return QDateTime(QDate(2017, 3, 16), QTime(0, 0));
}

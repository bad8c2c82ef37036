#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The number a text begins with: blanks, tabs and line breaks are ignored, then the longest leading
// decimal number ("." as the point, optional sign and exponent) is read; no such number gives 0.
double leadingNumber(const QString& text);

// A computed number as text in its shortest form (7, 2.5, -3). The point is always ".", so that the
// text reads back through leadingNumber the same under every regional setting.
QString numberText(double value);

// A picker's value as stored and searched: the short date of the regional settings (with a four-digit
// year), then a blank and the time of day with seconds when the value is not at midnight.
QString dateText(const QDateTime& value, const QLocale& locale = QLocale());

// The inverse of dateText; an invalid QDateTime when the text is not such a date.
QDateTime parseDateText(const QString& text, const QLocale& locale = QLocale());

// The short-date format that dateText uses.
QString shortDateFormat(const QLocale& locale = QLocale());

// The current year as four digits.
QString workingYear();

// The day a date picker shows when its window does not set it.
QDateTime defaultPickerValue();

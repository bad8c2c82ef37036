#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The number a text begins with: blanks, tabs and line breaks are ignored, then the longest leading
// decimal number ("." as the point, optional sign and exponent) is read; no such number gives 0. A number
// beyond the range of a double reads as infinite: callers that compute with it must refuse it.
double leadingNumber(const QString& text);

// A computed number as text in its shortest form (7, 2.5, -3): up to 15 significant digits when that text reads
// back within one unit in the last place (5.1 - 2 gives 3.1), else the shortest text that reads back exactly. The
// point is always ".", so the text reads back through leadingNumber the same under every regional setting.
// Throws std::range_error for a value that is not finite: such a value is never written.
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

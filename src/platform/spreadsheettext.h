#pragma once

#include <QString>
#include <QStringList>

// Rows written as spreadsheet programs read them: the tab-separated text a list copies and the CSV it exports.

// The cell as a spreadsheet should show it: with a leading apostrophe when a spreadsheet would otherwise take
// it for a formula or an instruction, that is when it begins with =, +, @, a tab or a carriage return, or
// with - and is not a number ("-12.5" stays a number, "-A1+B1" becomes text).
QString spreadsheetCell(const QString& cell);

// Appends one cell of a row to out, as spreadsheetCell(), in double quotes (its own doubled) when it holds the
// separator, a quote, a carriage return or a line feed, as RFC 4180 quotes CSV fields.
void appendSpreadsheetField(QString& out, const QString& cell, QChar separator);

// The cells of one row joined by the separator; no line end.
QString spreadsheetRow(const QStringList& cells, QChar separator);

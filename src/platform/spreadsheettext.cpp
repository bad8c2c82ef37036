/*
 * Turns cells into text that a spreadsheet takes as data. spreadsheetRow passes each cell to
 * appendSpreadsheetField, which asks readAsFormula whether an apostrophe is needed and looks for
 * characters that call for quotes; spreadsheetCell adds the apostrophe alone. No state is kept
 * between calls.
 */
#include "platform/spreadsheettext.h"

namespace {

// Compares the range directly because QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number a spreadsheet reads as one: digits with at most one point, an optional exponent.
bool isNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "-" and "-."
    // fail.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    // Leftover text fails the whole cell: "-1+2" stops at the plus with i = 2 and n = 4.
    return i == n;
}

bool readAsFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '-':
        return !isNumber(cell);
    default:
        return false;
    }
}

} // namespace

QString spreadsheetCell(const QString& cell)
{
    return readAsFormula(cell) ? QLatin1Char('\'') + cell : cell;
}

void appendSpreadsheetField(QString& out, const QString& cell, QChar separator)
{
    // Judged on the bare cell, since an added quote would hide its first character. The apostrophe
    // then goes inside the quotes: with a comma as separator, =A,"b" becomes "'=A,""b""".
    const bool guarded = readAsFormula(cell);
    bool quoted = false;
    for (const QChar c : cell)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quoted = true;
            break;
        }
    if (!quoted) {
        if (guarded)
            out += QLatin1Char('\'');
        out += cell;
        return;
    }
    out += QLatin1Char('"');
    if (guarded)
        out += QLatin1Char('\'');
    for (const QChar c : cell) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString spreadsheetRow(const QStringList& cells, QChar separator)
{
    QString out;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += separator;
        appendSpreadsheetField(out, cells[c], separator);
    }
    return out;
}

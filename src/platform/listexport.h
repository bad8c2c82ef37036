#pragma once

#include <functional>
#include <QList>
#include <QString>

class PagedRowsModel;
class QWidget;

// What a list's Copy and Export to CSV write (ListView offers both on every list). Both write the stored
// texts whole, not the shortened ones a cell shows, through spreadsheetCell().

// Rows as tab-separated text that pastes into a spreadsheet: the cells of each row in list order, rows one to
// a line. No header line: a spreadsheet's own copy holds only the cells chosen, and rows pasted one after
// another under a header already there then stay a table.
QString tabSeparatedRows(const PagedRowsModel& model, const QList<int>& rows);

enum class CsvExport
{
    Written,
    Cancelled,
    Failed
};
// Told after each page of rows how many rows are written of how many; returning false cancels the export.
using CsvExportProgress = std::function<bool(int done, int total)>;

// Writes the list to path as CSV: a line of headers, then every row in list order, read a page at a time.
// UTF-8 with a byte order mark (without it, the most used spreadsheet program reads a CSV file in the
// system's 8-bit code page and garbles every letter outside ASCII), comma separated, lines ended by CR LF,
// fields quoted as RFC 4180 asks. The file appears under path only once every row is written: a cancel or a
// failure (a folder that cannot be written, a full disk, a read of the database that fails) leaves whatever
// was there before and no other file, and a failure sets *error to its reason. A list whose keys are still being
// read reads the rest first.
CsvExport writeCsv(PagedRowsModel& model, const QString& path, const CsvExportProgress& progress, QString* error);

// writeCsv as a user runs it: a progress dialog over parent, with Cancel, once the export takes longer than
// showAfterMs; a failure is shown in a message box. True when the file was written.
bool exportCsv(PagedRowsModel& model, const QString& path, QWidget* parent, int showAfterMs = 400);

// Asks for the file to export to, suggesting "<name>.csv" in the folder last exported to while the program
// runs (the user's documents at first). Empty when the user cancels.
QString chooseCsvFile(QWidget* parent, const QString& name);

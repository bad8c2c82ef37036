#pragma once

#include "reports/reportpaginator.h"

#include <functional>
#include <QByteArray>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <utility>

// What the print dialog chose for a real printer.
struct PrintChoices
{
    QString printer; // the queue, possibly with "/instance"
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode colorMode = QPrinter::Color;
    // Name, value, name, value, ...: what the dialog's own options page set for the print system (pages per
    // sheet, odd or even pages, a page list, job hold, banners, the printer's own settings).
    QStringList dialogOptions;
};

// Reads the choices from a printer the print dialog has set up.
PrintChoices printChoicesOf(const QPrinter& printer);

// One job as the print system takes it.
struct PrintJob
{
    QByteArray printer; // the queue, without instance
    QByteArray title;
    QString file; // the document, a PDF with the pages to print
    // In order; a later option of the same name takes the place of an earlier one.
    QList<std::pair<QByteArray, QByteArray>> options;

    // The value that counts for an option, matched regardless of letter case; null when it is not given.
    QByteArray option(const QByteArray& name) const;
};

// The job for pages laid out on a sheet, with the printer, copies, collation, two-sided printing and colour
// chosen; the dialog's own options come last and prevail. No file yet.
PrintJob printJobFor(const PrintChoices& choices, const PageSetup& laidOut, const QString& title);

// Hands a finished document to the print system. False, with error saying why, when it did not accept it.
using PrintSubmitter = std::function<bool(const PrintJob& job, QString* error)>;

// The print system's client library: the job goes to the local print server (or the one the user's client
// settings name), through its API, never a command line.
bool submitToCups(const PrintJob& job, QString* error);

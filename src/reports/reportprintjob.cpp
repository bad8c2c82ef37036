#include "reports/reportprintjob.h"

#include <cups/cups.h>
#include <QFile>
#include <QPrintEngine>

namespace {

// The print engine's key for the options the print dialog sets for the print system; Qt's own dialogs and
// print engine share it, and it has kept this value since Qt 4.
constexpr auto DialogOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The client library's last error, as a clause.
QString lastCupsError(const QString& fallback)
{
    QString reason = QString::fromUtf8(cupsLastErrorString()).trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.isEmpty() ? fallback : reason;
}

} // namespace

PrintChoices printChoicesOf(const QPrinter& printer)
{
    PrintChoices choices;
    choices.printer = printer.printerName();
    choices.copies = printer.copyCount();
    choices.collate = printer.collateCopies();
    choices.duplex = printer.duplex();
    choices.colorMode = printer.colorMode();
    if (const QPrintEngine* engine = printer.printEngine())
        choices.dialogOptions = engine->property(DialogOptionsKey).toStringList();
    return choices;
}

QByteArray PrintJob::option(const QByteArray& name) const
{
    for (auto it = options.crbegin(); it != options.crend(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it->second.isNull() ? QByteArray("") : it->second;
    return QByteArray();
}

PrintJob printJobFor(const PrintChoices& choices, const PageSetup& laidOut, const QString& title)
{
    PrintJob job;
    // The print system takes the queue; an instance only names a set of saved choices, already in the dialog's.
    job.printer = choices.printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    job.title = title.toUtf8();
    const bool landscape = laidOut.orientation == QPageLayout::Landscape;
    auto add = [&job](const QByteArray& name, const QByteArray& value) { job.options.append({name, value}); };

    // The paper the pages were laid out on, named as Qt's own print engine names it. Their orientation is in the
    // document, each page as wide as it was laid out. (Qt's engine adds "landscape" with an empty value, which the
    // print system reads as landscape=false: leaving it out has the same effect.)
    add("media", laidOut.pageSize.key().toUtf8());
    if (choices.copies > 1) {
        add("copies", QByteArray::number(choices.copies));
        // Said both ways: a printer's default may be either.
        add("Collate", choices.collate ? "True" : "False");
    }
    switch (choices.duplex) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    add("print-color-mode", choices.colorMode == QPrinter::GrayScale ? "monochrome" : "color");
    for (qsizetype i = 0; i + 1 < choices.dialogOptions.size(); i += 2)
        add(choices.dialogOptions[i].toUtf8(), choices.dialogOptions[i + 1].toUtf8());
    return job;
}

bool submitToCups(const PrintJob& job, QString* error)
{
    // The server Qt's print dialog listed the printers from: the local one, or the one the user's client settings
    // name. Connecting first tells a server out of reach from a printer that refuses the job.
    const QString server = QString::fromUtf8(cupsServer());
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        *error = QStringLiteral("The print server %1 could not be reached: %2.")
                     .arg(server, lastCupsError(QStringLiteral("no reason was given")));
        return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : job.options)
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    const QByteArray file = QFile::encodeName(job.file);
    const int id =
        cupsPrintFile2(http, job.printer.constData(), file.constData(), job.title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id > 0) {
        httpClose(http);
        return true;
    }
    const QString printer = QString::fromUtf8(job.printer);
    const QString reason = lastCupsError(QStringLiteral("the print server gave no reason"));
    // A printer that is not there shows only as a file that is not there; asking after it says which.
    cups_dest_t* dest = cupsGetNamedDest(http, job.printer.constData(), nullptr);
    if (dest)
        *error = QStringLiteral("The printer %1 did not accept the job: %2.").arg(printer, reason);
    else
        *error = QStringLiteral("The print server %1 has no printer %2.").arg(server, printer);
    cupsFreeDests(dest ? 1 : 0, dest);
    httpClose(http);
    return false;
}

/*
 * Turns the rows of a PagedRowsModel into text, either tab separated in one string or as a CSV
 * file written page by page. chooseCsvFile yields a path, exportCsv runs writeCsv under a progress
 * dialog and reports how it ended. After each page the progress callback hands control to the
 * dialog, which is where a cancel is noticed and where events may change the model. The rows go to
 * a QSaveFile, so path changes only at commit.
 */
#include "platform/listexport.h"

#include "platform/databaseerrorreport.h"
#include "platform/messagebox.h"
#include "platform/pagedrowsmodel.h"
#include "platform/spreadsheettext.h"
#include "platform/statusnotice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

namespace {

const QString ExportTitle = QStringLiteral("Export to CSV");

// Returns a reference so that chooseCsvFile can store a new folder; the first call picks the
// documents folder, or home where that does not exist.
QString& lastCsvFolder()
{
    static QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).exists()
                                ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                : QDir::homePath();
    return folder;
}

// A window's title as a file name: without the characters file systems refuse, never empty.
QString fileNameFrom(const QString& name)
{
    QString cleaned;
    // Each refused character becomes a dash, so "A/B: x" gives "A-B- x".
    for (const QChar c : name.trimmed())
        cleaned += QStringLiteral("/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control ? QChar('-') : c;
    cleaned = cleaned.trimmed();
    // A leading dot would hide the file on Unix; a title of dots alone ends up empty and becomes
    // "List".
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    return cleaned.isEmpty() ? QStringLiteral("List") : cleaned;
}

void appendCsvLine(QString& out, const QString* cells, int count)
{
    for (int c = 0; c < count; ++c) {
        if (c > 0)
            out += QLatin1Char(',');
        appendSpreadsheetField(out, cells[c], QLatin1Char(','));
    }
    out += QLatin1String("\r\n");
}

// A write that the disk cuts short (full, or past the size a file may have) reports its reason only on the
// next write, which fails outright.
bool writeAll(QSaveFile& file, const QByteArray& bytes)
{
    // If 10 of 25 bytes are taken, the next call starts at byte 10 with 15 left. Zero counts as a
    // failure too, or the loop could spin forever.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QString tabSeparatedRows(const PagedRowsModel& model, const QList<int>& rows)
{
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += QLatin1Char('\n');
        for (int c = 0; c < model.columnCount(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            appendSpreadsheetField(out, model.text(rows[r], c), QLatin1Char('\t'));
        }
    }
    return out;
}

CsvExport writeCsv(PagedRowsModel& model, const QString& path, const CsvExportProgress& progress, QString* error)
{
    QSaveFile file(path);
    // The reason is taken from the file before cancelWriting runs, and error may be null.
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        if (error)
            *error = reason;
        return CsvExport::Failed;
    };
    // Only the whole list: rows missing at its end would pass unnoticed.
    if (!model.finishKeys())
        return fail(QStringLiteral("The list could not be read: %1").arg(model.keyReadError()));
    // The rows are read by their place in the list; a refill while the progress dialog lets events through
    // would put other rows, or none, in those places.
    bool refilled = false;
    const QMetaObject::Connection watch =
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&refilled] { refilled = true; });
    // The slot writes to a local variable and the model outlives this call, so every return must
    // disconnect it; declared last, the guard runs before refilled goes.
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });

    // Unbuffered: each page goes to the file as it is written, and a write that fails says why at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());

    const int total = model.rowCount();
    const int columns = model.columnCount();
    QString text;
    text += QChar(0xFEFF);
    appendCsvLine(text, model.headers().constData(), int(model.headers().size()));
    // No condition here: an empty list still needs one pass to write the byte order mark and
    // headers, then stops as 0 >= 0.
    for (int first = 0;; first += PagedRowsModel::PageRows) {
        if (first < total) {
            std::vector<QString> cells;
            try {
                cells = model.readRows(first, PagedRowsModel::PageRows);
            } catch (const DatabaseError& e) {
                return fail(QStringLiteral("The list could not be read: %1").arg(failureReason(e)));
            } catch (const std::bad_alloc& e) {
                return fail(failureReason(e));
            }
            // The cells lie row after row in one vector, and the last page may be short: 6 cells
            // in 3 columns give rows 0 and 1, and row 2 fails 6 < 6.
            for (size_t row = 0; row * size_t(columns) < cells.size(); ++row)
                appendCsvLine(text, cells.data() + row * size_t(columns), columns);
        }
        const QByteArray bytes = text.toUtf8();
        text.clear();
        if (!writeAll(file, bytes))
            return fail(file.errorString());
        const int done = std::min(total, first + PagedRowsModel::PageRows);
        if (progress && !progress(done, total)) {
            file.cancelWriting();
            return CsvExport::Cancelled;
        }
        // Checked after progress, whose event handling can let a refill in, and before the break,
        // so the last page is covered too.
        if (refilled)
            return fail(QStringLiteral("The list was filled anew while it was being exported."));
        if (done >= total)
            break;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return CsvExport::Failed;
    }
    return CsvExport::Written;
}

bool exportCsv(PagedRowsModel& model, const QString& path, QWidget* parent, int showAfterMs)
{
    // Done before the dialog is built, so its text and range use the full count; writeCsv calls it
    // again and reports a failure.
    model.finishKeys();
    const QLocale locale;
    // The maximum is at least 1, since a range of 0 to 0 shows a busy bar.
    QProgressDialog dialog(QStringLiteral("Exporting %1 rows to %2\u2026")
                               .arg(locale.toString(model.rowCount()), QFileInfo(path).fileName()),
                           QStringLiteral("Cancel"), 0, std::max(1, model.rowCount()), parent);
    dialog.setObjectName(QStringLiteral("exportProgress"));
    dialog.setWindowTitle(ExportTitle);
    // setValue handles events only for a modal dialog; otherwise a click on Cancel would go unseen
    // during the export.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(showAfterMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();

    QString error;
    const CsvExport result = writeCsv(
        model, path,
        [&](int done, int) {
            // A few updates a second: each lets the dialog handle events, which costs more than a page.
            if (sinceUpdate.elapsed() >= 50) {
                dialog.setValue(done);
                sinceUpdate.restart();
            }
            return !dialog.wasCanceled();
        },
        &error);
    dialog.hide();
    if (result == CsvExport::Failed)
        MessageBox::show(QStringLiteral("The list could not be exported to %1.\n\n%2\n\nNothing was written.")
                             .arg(QDir::toNativeSeparators(path), error),
                         ExportTitle, MessageBox::Icon::Critical);
    if (result == CsvExport::Written)
        showStatusNotice(parent, exportedNotice(model.rowCount(), path));
    return result == CsvExport::Written;
}

QString chooseCsvFile(QWidget* parent, const QString& name)
{
    QFileDialog dialog(parent, ExportTitle);
    dialog.setObjectName(QStringLiteral("exportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(lastCsvFolder());
    dialog.selectFile(fileNameFrom(name) + QStringLiteral(".csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    // Remembered as soon as a file is chosen, even if the export then fails; a cancel returns
    // earlier and leaves it.
    lastCsvFolder() = QFileInfo(path).absolutePath();
    return path;
}

#include "app/program.h"

#include "app/loginwindow.h"
#include "app/shellart.h"
#include "data/databaseconnection.h"
#include "data/databaselock.h"
#include "data/schemaupgrade.h"
#include "platform/databaseerrorreport.h"
#include "platform/messagebox.h"

#include <memory>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QIcon>
#include <QProgressDialog>
#include <QThread>

namespace {
// About as long as a restore of a shop's database takes; a program started meanwhile waits for it.
constexpr int RestoreWaitMs = 5000;
// What a start that converts the file says in the lock file, for the starts it keeps waiting.
const QByteArray Converting = QByteArrayLiteral("converting");

QProgressDialog* newProgressWindow(const QString& objectName, const QString& text)
{
    auto* dialog = new QProgressDialog;
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(QStringLiteral("Inventory"));
    dialog->setLabelText(text);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(460);
    return dialog;
}

// Takes the program's shared lock. A restore holding it is waited for a few seconds; a conversion by another start,
// however long it takes, in a window that says so. False when the program is not to go on (reported).
bool lockForTheRun(DatabaseLock& running, const QString& path)
{
    // A folder that takes no lock file still runs the program.
    if (running.tryLock(path, DatabaseLock::Mode::Shared) != DatabaseLock::Result::Busy)
        return true;
    QDeadlineTimer restoreDeadline(RestoreWaitMs);
    std::unique_ptr<QProgressDialog> waiting;
    while (true) {
        // Nothing else runs before the login; only the waiting window is painted and answers its button.
        if (waiting)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        if (running.tryLock(path, DatabaseLock::Mode::Shared) != DatabaseLock::Result::Busy)
            return true;
        if (DatabaseLock::activity(path) == Converting) {
            if (!waiting) {
                waiting.reset(newProgressWindow(
                    QStringLiteral("conversionWait"),
                    QStringLiteral("inventory.mdb is being converted for this version of the program by another "
                                   "start of it.\nThis start goes on when the conversion has finished.")));
                waiting->setRange(0, 0);
                waiting->show();
            }
            if (waiting->wasCanceled())
                return false;
            restoreDeadline.setRemainingTime(RestoreWaitMs); // a restore right after it gets its own wait
        } else if (restoreDeadline.hasExpired()) {
            waiting.reset();
            MessageBox::show(QStringLiteral("inventory.mdb is being restored from a backup. Start the program "
                                            "again when the restore has finished."),
                             QStringLiteral("Database Error"), MessageBox::Icon::Critical);
            return false;
        }
    }
}

// Whether the file still has tables to convert, read without writing anything. A file that cannot be read so
// (missing, busy, an interrupted save) is left to the login's open, which reports or mends it.
bool needsConversion(const QString& path)
{
    try {
        DatabaseConnection db;
        db.OpenReadOnly(path);
        return !tablesWithOldTextCollation(db).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// Converts the file in its one transaction while a window shows how far it has come. Cancelling it, closing it
// or ending the program leaves the file as it was. False when the program is not to go on (reported).
bool convertWithProgress()
{
    const std::unique_ptr<QProgressDialog> window(newProgressWindow(
        QStringLiteral("conversionProgress"),
        QStringLiteral("Converting inventory.mdb for this version of the program. This is done once.")));
    window->setRange(0, 1000);
    window->show();
    QCoreApplication::processEvents();
    const ConversionObserverScope scope([&](const ConversionProgress& progress) {
        window->setLabelText(QStringLiteral("Converting inventory.mdb for this version of the program. This is done "
                                            "once; Cancel leaves the file as it was.\n\nTable %1 of %2, %3: %4")
                                 .arg(progress.tableNumber)
                                 .arg(progress.tableCount)
                                 .arg(progress.table, progress.step));
        window->setValue(progress.total > 0 ? int(progress.done * 1000 / progress.total) : 0);
        QCoreApplication::processEvents();
        return !window->wasCanceled();
    });
    try {
        DatabaseConnection db;
        db.Open();
        return true;
    } catch (const DatabaseError& error) {
        if (error.nativeCode() != ConversionCancelled)
            MessageBox::show(failureReason(error), QStringLiteral("Database Error"), MessageBox::Icon::Critical);
    } catch (const std::bad_alloc& error) {
        MessageBox::show(failureReason(error), QStringLiteral("Database Error"), MessageBox::Icon::Critical);
    } catch (const std::exception& error) {
        MessageBox::show(failureReason(error), QStringLiteral("Database Error"), MessageBox::Icon::Critical);
    }
    return false;
}

} // namespace

int runProgram(QApplication& app)
{
    // The windows say when the program ends: the hidden login must not keep it alive, nor the last visible
    // window's close end it behind their back.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(shelvesPicture(QSize(32, 32), false)));

    // Held for the whole run, so that inventory-db restore refuses while any window may touch the file. Shared:
    // a second program on the same database is allowed.
    const QString path = DatabaseConnection::databasePath();
    DatabaseLock running;
    // A desk of a shop's server has no file to lock or convert: the server keeps several desks apart, and the
    // login's open says what is wrong with the connection or with a file beside it.
    const bool onServer = QFileInfo::exists(DatabaseConnection::serverSettingsPath());
    if (!onServer && !lockForTheRun(running, path))
        return 1;

    if (!onServer && needsConversion(path)) {
        // Converting an older file takes a while on a large one. The lock, held exclusively and saying why, keeps
        // a second start waiting with a word rather than failing on SQLite's lock.
        running.unlock();
        DatabaseLock converting;
        if (converting.tryLock(path, DatabaseLock::Mode::Exclusive) == DatabaseLock::Result::Locked) {
            converting.setActivity(Converting);
            if (!convertWithProgress())
                return 1;
        }
        // Otherwise another start converts it: the shared lock waits for that, and the login's open decides again.
        converting.unlock();
        if (!lockForTheRun(running, path))
            return 1;
    }

    LoginWindow login;
    if (!login.Load())
        return 1;
    QObject::connect(&login, &LoginWindow::programEnd, &app, [] { QCoreApplication::exit(0); });
    login.show();
    return app.exec();
}

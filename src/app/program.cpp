#include "app/program.h"

#include "app/frmsecurity.h"
#include "app/shellart.h"
#include "data/databaseconnection.h"
#include "data/databaselock.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QIcon>

namespace {
// About as long as a restore of a shop's database takes; a program started meanwhile waits for it.
constexpr int RestoreWaitMs = 5000;
} // namespace

int runProgram(QApplication& app)
{
    // The windows say when the program ends: the hidden login must not keep it alive, nor the last visible
    // window's close end it behind their back.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(shelvesPicture(QSize(32, 32), false)));

    // Held for the whole run, so that inventory-db restore refuses while any window may touch the file. Shared:
    // a second program on the same database is allowed. A folder that takes no lock file still runs the program.
    DatabaseLock running;
    if (running.lock(DatabaseConnection::databasePath(), DatabaseLock::Mode::Shared, RestoreWaitMs) ==
        DatabaseLock::Result::Busy) {
        MessageBox::show(QStringLiteral("inventory.mdb is being restored from a backup. Start the program again "
                                        "when the restore has finished."),
                         QStringLiteral("Database Error"), MessageBox::Icon::Critical);
        return 1;
    }

    frmsecurity login;
    if (!login.Load())
        return 1;
    QObject::connect(&login, &frmsecurity::programEnd, &app, [] { QCoreApplication::exit(0); });
    login.show();
    return app.exec();
}

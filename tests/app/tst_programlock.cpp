#include "app/frmsecurity.h"
#include "app/program.h"
#include "data/databaselock.h"
#include "messagerecorder.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QTimer>
#include <thread>

namespace {

frmsecurity* visibleLogin()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* login = qobject_cast<frmsecurity*>(top); login && login->isVisible())
            return login;
    return nullptr;
}

} // namespace

class TestProgramLock : public QObject
{
    Q_OBJECT
private slots:
    void lockFileIsBesideTheDatabase()
    {
        QCOMPARE(DatabaseLock::lockFilePath("/shop/inventory.mdb"), QString("/shop/inventory.mdb.inuse"));
    }

    // The lock says "in use" to a restore for the whole run, and lets a second program share it.
    void theProgramHoldsASharedLockWhileItRuns()
    {
        TestDatabase t;
        DatabaseLock::Result restoreWhileRunning = DatabaseLock::Result::Failed;
        DatabaseLock::Result secondProgram = DatabaseLock::Result::Failed;
        QTimer::singleShot(0, [&] {
            DatabaseLock restore;
            restoreWhileRunning = restore.tryLock(t.path(), DatabaseLock::Mode::Exclusive);
            DatabaseLock second;
            secondProgram = second.tryLock(t.path(), DatabaseLock::Mode::Shared);
            if (frmsecurity* login = visibleLogin())
                click(login, "cmdcancel");
            else
                QCoreApplication::exit(99);
        });
        QCOMPARE(runProgram(*qApp), 0);
        QCOMPARE(restoreWhileRunning, DatabaseLock::Result::Busy);
        QCOMPARE(secondProgram, DatabaseLock::Result::Locked);

        DatabaseLock restoreAfterwards;
        QCOMPARE(restoreAfterwards.tryLock(t.path(), DatabaseLock::Mode::Exclusive), DatabaseLock::Result::Locked);
    }

    // A program started during a restore waits for it; one that would wait too long says why it ends.
    void aStartDuringARestoreWaitsForIt_data()
    {
        QTest::addColumn<int>("restoreMs"); // how long the restore holds its lock; -1: beyond the program's wait
        QTest::newRow("short restore") << 300;
        QTest::newRow("long restore") << -1;
    }
    void aStartDuringARestoreWaitsForIt()
    {
        QFETCH(int, restoreMs);
        TestDatabase t;
        DatabaseLock restore;
        QCOMPARE(restore.tryLock(t.path(), DatabaseLock::Mode::Exclusive), DatabaseLock::Result::Locked);
        std::thread restoreEnds;
        if (restoreMs >= 0)
            restoreEnds = std::thread([&] {
                QThread::msleep(ulong(restoreMs));
                restore.unlock();
            });

        MessageRecorder boxes;
        bool loginShown = false;
        QTimer::singleShot(0, [&] {
            frmsecurity* login = visibleLogin();
            loginShown = login != nullptr;
            if (login)
                click(login, "cmdcancel");
        });
        if (restoreMs < 0)
            boxes.expect();
        const int status = runProgram(*qApp);
        if (restoreEnds.joinable())
            restoreEnds.join();
        QCoreApplication::processEvents(); // runs the check queued for a program that never started its loop

        if (restoreMs >= 0) {
            QCOMPARE(status, 0);
            QVERIFY(loginShown);
            QCOMPARE(boxes.shown().size(), 0);
        } else {
            QVERIFY(status != 0);
            QVERIFY(!loginShown);
            QCOMPARE(boxes.shown().size(), 1);
            QVERIFY2(boxes.shown().first().text.contains("being restored"), qPrintable(boxes.shown().first().text));
            QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
        }
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

INVENTORY_TEST_MAIN(TestProgramLock)
#include "tst_programlock.moc"

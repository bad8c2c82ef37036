/*
 * Starts the program inside the test process with runProgram() and checks how a lock beside the
 * database decides what the start does: share it, wait for it, convert an older file, or end.
 * runProgram() returns when the program has ended, so a test sets up its timer first. The timer's
 * callback runs from the event loops inside that call, finds the window on show through
 * visibleLogin() or visibleProgress(), and closes it. What it saw goes into locals, most of which
 * are checked after runProgram() returns.
 */
#include "app/loginwindow.h"
#include "app/program.h"
#include "data/databaselock.h"
#include "data/programdirectory.h"
#include "data/schemaupgrade.h"
#include "foreignconnection.h"
#include "messagerecorder.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

namespace {

// The program makes its login window itself, so a test has no pointer to it and searches the
// application's top-level widgets. A hidden login does not count; null means none is on show.
LoginWindow* visibleLogin()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* login = qobject_cast<LoginWindow*>(top); login && login->isVisible())
            return login;
    return nullptr;
}

// The object name tells apart the two progress windows used here, "conversionProgress" and
// "conversionWait", which are both QProgressDialogs.
QProgressDialog* visibleProgress(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(top);
            dialog && dialog->isVisible() && dialog->objectName() == objectName)
            return dialog;
    return nullptr;
}

// QProgressDialog has no getter for its cancel button, so the button is found among its children
// by its exact text. A click takes the same path as the user's, unlike a call of cancel().
void pressCancel(QProgressDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Cancel"))
            button->click();
}

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An older file (SQLite's NOCASE) in a folder of its own, large enough for its conversion to take several steps.
class OldDatabase
{
public:
    OldDatabase()
    {
        setProgramDirectoryOverride(m_dir.path());
        createOldStyleDatabase(path());
        ForeignConnection old(path());
        // One transaction around all the inserts: without it SQLite would commit 20000 times, each
        // with its own writes to disk.
        old.run("BEGIN");
        for (int i = 0; i < 20000; ++i)
            old.run("INSERT INTO customer_table (customer_name) VALUES (?)", {QStringLiteral("Customer %1").arg(i)});
        old.run("COMMIT");
    }
    // The body runs before m_dir is destroyed, so the override is gone before the folder it names
    // is deleted.
    ~OldDatabase() { setProgramDirectoryOverride({}); }
    QString path() const { return m_dir.filePath(QStringLiteral("inventory.mdb")); }
    // Opens the file read-only, so that asking the question cannot itself change the file. No
    // table left with the old collation means converted.
    bool converted() const
    {
        DatabaseConnection db;
        db.OpenReadOnly(path());
        return tablesWithOldTextCollation(db).isEmpty();
    }

private:
    QTemporaryDir m_dir;
};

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
        // Queued now, run once the program handles events. The attempts are made there because
        // that is when the program holds its lock.
        QTimer::singleShot(0, [&] {
            // The exclusive attempt comes first: were the shared one held already, Busy could be
            // its doing and would prove nothing about the program.
            DatabaseLock restore;
            restoreWhileRunning = restore.tryLock(t.path(), DatabaseLock::Mode::Exclusive);
            DatabaseLock second;
            secondProgram = second.tryLock(t.path(), DatabaseLock::Mode::Shared);
            if (LoginWindow* login = visibleLogin())
                click(login, "cmdcancel");
            else
                QCoreApplication::exit(99);
        });
        QCOMPARE(runProgram(*qApp), 0);
        QCOMPARE(restoreWhileRunning, DatabaseLock::Result::Busy);
        QCOMPARE(secondProgram, DatabaseLock::Result::Locked);

        // Succeeds only if the program let go of its shared lock at its end, and the second lock
        // above went with its callback.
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
        // The main thread is inside runProgram() while the program waits, so the short restore has
        // to let go from a thread of its own. In the -1 row no thread is started and the lock
        // stays held to the end of the test.
        std::thread restoreEnds;
        if (restoreMs >= 0)
            restoreEnds = std::thread([&] {
                QThread::msleep(ulong(restoreMs));
                restore.unlock();
            });

        MessageRecorder boxes;
        bool loginShown = false;
        // Fires once, so the login must be on show by then. The callback refers to locals of this
        // function and must have run before it returns, which processEvents() below ensures.
        QTimer::singleShot(0, [&] {
            LoginWindow* login = visibleLogin();
            loginShown = login != nullptr;
            if (login)
                click(login, "cmdcancel");
        });
        if (restoreMs < 0)
            boxes.expect();
        const int status = runProgram(*qApp);
        // Joined before the checks: a failing QCOMPARE returns at once, and destroying a thread
        // that is still joinable ends the whole process.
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

    // Converting an older file shows a window that says what is done and how far it has come, before the login.
    // Cancelled, the program ends and the file is byte for byte as it was.
    void theConversionShowsItsProgress_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to the end") << false;
        QTest::newRow("cancelled") << true;
    }
    void theConversionShowsItsProgress()
    {
        QFETCH(bool, cancel);
        OldDatabase old;
        const QByteArray before = contents(old.path());
        QStringList labels;
        QList<int> values;
        bool loginShown = false;
        QTimer poll;
        // An interval of 0 fires each time the event loop has nothing else to do, which samples
        // the window as often as the conversion lets events through.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QProgressDialog* window = visibleProgress("conversionProgress")) {
                QVERIFY(window->isModal());
                labels << window->labelText();
                values << window->value();
                // Waits for a value above 0, so that the cancel meets a conversion already under
                // way and the comparison of bytes below has something to prove.
                if (cancel && window->value() > 0)
                    pressCancel(window);
            } else if (LoginWindow* login = visibleLogin()) {
                loginShown = true;
                click(login, "cmdcancel");
            }
        });
        poll.start();
        MessageRecorder boxes;
        const int status = runProgram(*qApp);
        poll.stop();
        QCoreApplication::processEvents();

        // Also guards the calls of last() below, which need a list that is not empty; labels and
        // values grow together.
        QVERIFY(!labels.isEmpty());
        QVERIFY2(labels.last().startsWith("Converting inventory.mdb"), qPrintable(labels.last()));
        QVERIFY2(!labels.filter(QRegularExpression("Table \\d+ of \\d+, customer_table: copying rows")).isEmpty(),
                 qPrintable(labels.join('\n')));
        // Equal neighbours are allowed, since the poll may see one value several times: 0, 0, 5
        // passes, 5, 3 does not.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(boxes.shown().size(), 0);
        if (cancel) {
            QVERIFY(status != 0);
            QVERIFY(!loginShown);
            QCOMPARE(contents(old.path()), before);
            QVERIFY(!old.converted());
        } else {
            QCOMPARE(status, 0);
            QVERIFY(loginShown);
            QVERIFY(values.last() > values.first());
            QVERIFY(old.converted());
        }
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A second start while the first converts the file says so and waits for it, however long it takes, rather
    // than fail on SQLite's lock; it may be cancelled meanwhile.
    void aStartDuringAConversionWaitsForIt_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("conversion ends") << false;
        QTest::newRow("waiting cancelled") << true;
    }
    void aStartDuringAConversionWaitsForIt()
    {
        QFETCH(bool, cancel);
        TestDatabase t;
        DatabaseLock converting;
        // Held by the test itself, this lock plays the other program that is converting.
        QCOMPARE(converting.tryLock(t.path(), DatabaseLock::Mode::Exclusive), DatabaseLock::Result::Locked);
        // The activity is what tells a conversion from a restore, as both hold the lock
        // exclusively. It is read by path, without a lock object.
        converting.setActivity("converting");
        QCOMPARE(DatabaseLock::activity(t.path()), QByteArray("converting"));

        QString waitText;
        bool loginShown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QProgressDialog* waiting = visibleProgress("conversionWait")) {
                waitText = waiting->labelText();
                // Unlike the restore's, this lock can be released from the main thread: the
                // waiting window lets the timer run while the program waits.
                if (cancel)
                    pressCancel(waiting);
                else
                    converting.unlock();
            } else if (LoginWindow* login = visibleLogin()) {
                loginShown = true;
                click(login, "cmdcancel");
            }
        });
        poll.start();
        MessageRecorder boxes;
        const int status = runProgram(*qApp);
        poll.stop();
        QCoreApplication::processEvents();

        QVERIFY2(waitText.contains("being converted"), qPrintable(waitText));
        QCOMPARE(boxes.shown().size(), 0);
        QCOMPARE(status, cancel ? 1 : 0);
        QCOMPARE(loginShown, !cancel);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());

        // What the conversion said is gone with the next exclusive holder: a restore is a restore again.
        converting.unlock();
        DatabaseLock restore;
        QCOMPARE(restore.tryLock(t.path(), DatabaseLock::Mode::Exclusive), DatabaseLock::Result::Locked);
        QCOMPARE(DatabaseLock::activity(t.path()), QByteArray());
    }
};

INVENTORY_TEST_MAIN(TestProgramLock)
#include "tst_programlock.moc"

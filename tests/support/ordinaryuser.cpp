/*
 * Lets a test process running as root start a program under the "nobody" account by way of
 * setpriv; without root, the program is started directly. rerunAsOrdinaryUser() uses this to run
 * the current test function again in a child process, passing one text in an environment variable
 * that the child reads with handedOverValue(). handToOrdinaryUser() and openToOrdinaryUser()
 * change ownership and permissions so that the child can reach what the test prepared.
 */
#include "ordinaryuser.h"

#include <pwd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

namespace {

const char HandOverVariable[] = "INVENTORY_TEST_ORDINARY_USER_VALUE";

const passwd* nobody()
{
    // Null when there is no such user. The result lies in static storage that a later getpwnam()
    // may overwrite, so use it at once and don't free it.
    return getpwnam("nobody");
}

} // namespace

bool runningAsRoot()
{
    return geteuid() == 0;
}

ProcessRun runAsOrdinaryUser(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment)
{
    ProcessRun run;
    QString command = program;
    QStringList commandArguments = arguments;
    if (runningAsRoot()) {
        const passwd* user = nobody();
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!user || setpriv.isEmpty()) {
            run.notRun = QStringLiteral("the tests run as root, and there is no \"nobody\" user or no setpriv to "
                                        "run this check as an ordinary user");
            return run;
        }
        command = setpriv;
        // Clearing the groups keeps the child from inheriting root's supplementary groups. The
        // "--" ends setpriv's own options, so that the program's arguments reach the program
        // unread.
        commandArguments =
            QStringList{QStringLiteral("--reuid=%1").arg(user->pw_uid), QStringLiteral("--regid=%1").arg(user->pw_gid),
                        QStringLiteral("--clear-groups"), QStringLiteral("--")} +
            QStringList{program} + arguments;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(command, commandArguments);
    if (!process.waitForStarted()) {
        run.notRun = QStringLiteral("cannot start %1 as an ordinary user: %2").arg(command, process.errorString());
        return run;
    }
    // A child that reads its standard input gets end of file instead of waiting for text.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    // A crashed child has no meaningful exit code, so run.exitCode then keeps its initial value.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void handToOrdinaryUser(const QString& path)
{
    if (!runningAsRoot())
        return;
    if (const passwd* user = nobody())
        QVERIFY2(chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0, qPrintable(path));
}

void openToOrdinaryUser(const QString& folder)
{
    // The new bits are added to the present ones; the execute bits are what lets others enter the
    // folder.
    QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
}

ProcessRun rerunAsOrdinaryUser(const QString& value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(HandOverVariable), value);
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    // Qt Test takes "function:tag" as a single data row, so a row "empty" of saves() is rerun
    // alone as "saves:empty".
    if (const char* tag = QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromUtf8(tag);
    ProcessRun run = runAsOrdinaryUser(QCoreApplication::applicationFilePath(), {function}, environment);
    // setpriv itself may be refused the change of user (a container without that right).
    if (run.exitCode != 0 && run.err.startsWith(QLatin1String("setpriv:")))
        run.notRun = QStringLiteral("cannot become an ordinary user: ") + run.err.trimmed();
    return run;
}

QString handedOverValue()
{
    return qEnvironmentVariable(HandOverVariable);
}

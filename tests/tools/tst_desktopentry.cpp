/*
 * Installs the desktop part of a built tree into a temporary folder and checks the result as a
 * menu would use it. Each data row names a data folder and a prefix; the test turns them into real
 * paths, runs the install, then looks at the entry and its icons and launches the entry. One
 * environment serves the child programs, and it gains the record's path just before the launch.
 * The script in the program's place must exist by then, because what it writes is the proof of the
 * start.
 */
#include "testmain.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// exitCode stays -1 when the program did not start, ran too long or crashed, so one comparison
// with 0 catches all three.
struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // With both streams in one, the demand for empty output from the validator covers its stderr
    // too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return result;
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// A missing file reads as empty, so the wait for the record below can poll before the file exists.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The desktop entry that cmake --install (and so scripts/run) puts where the desktop's menu finds it, and that
// starts the installed program in its own folder.
class TestDesktopEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(qEnvironmentVariable("INVENTORY_BUILD_DIR") + "/CMakeCache.txt"),
                 "INVENTORY_BUILD_DIR must name the build folder");
        for (const char* tool : {"desktop-file-validate", "gio"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool); // installed by scripts/setup
    }

    void installedWhereTheMenuFindsItAndStartsTheProgram_data()
    {
        // HOME (T/home), XDG_DATA_HOME and the prefix are in the test's folder T; dataDir is where the desktop
        // entry and icons must land: the applications/ and icons/ folders there.
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("dataDir");
        QTest::newRow("scripts/run's folder") << ""
                                              << "T/home/.local/share/inventory"
                                              << "T/home/.local/share";
        // The space, dollar sign, quotes and umlaut in this prefix must survive the quoting of the
        // command in the entry.
        QTest::newRow("a folder of the user's own, XDG_DATA_HOME set") << "T/home/xdg"
                                                                       << "T/home/Shop $tock \"März\""
                                                                       << "T/home/xdg";
        QTest::newRow("outside the home folder") << ""
                                                 << "T/opt/inventory"
                                                 << "T/opt/inventory/share";
    }
    void installedWhereTheMenuFindsItAndStartsTheProgram()
    {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, prefix);
        QFETCH(QString, dataDir);
        QTemporaryDir dir;
        // An empty xdgDataHome stays empty and means below that the variable is unset.
        for (QString* path : {&xdgDataHome, &prefix, &dataDir})
            path->replace("T/", dir.path() + "/");
        QVERIFY(QDir().mkpath(dir.filePath("home")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("HOME", dir.filePath("home"));
        // A value inherited from the session would lead the install away from the test's home
        // folder.
        env.remove("XDG_DATA_HOME");
        if (!xdgDataHome.isEmpty())
            env.insert("XDG_DATA_HOME", xdgDataHome);
        env.remove("DESTDIR");
        // The desktop part only: the program itself is stood in for below.
        const Run install = run(
            qEnvironmentVariable("INVENTORY_CMAKE"),
            {"--install", qEnvironmentVariable("INVENTORY_BUILD_DIR"), "--component", "desktop", "--prefix", prefix},
            env);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        const QString entry = dataDir + "/applications/inventory.desktop";
        QVERIFY2(QFileInfo::exists(entry), qPrintable(install.output));
        const Run validate = run("desktop-file-validate", {entry}, env);
        // The validator can print warnings and still exit with 0, so its output must be empty as
        // well.
        QVERIFY2(validate.exitCode == 0 && validate.output.isEmpty(), qPrintable(validate.output));
        QVERIFY(contents(entry).contains("\nIcon=inventory\n"));
        for (int size : {16, 32, 48, 256}) {
            // A missing or unreadable picture loads as a null image of size 0 by 0, so the size
            // check also finds absent icons.
            const QImage icon(dataDir + QStringLiteral("/icons/hicolor/%1x%1/apps/inventory.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        // What a menu does with the entry: it starts the program installed in prefix, in that folder.
        const QString record = dir.filePath("started");
        {
            QVERIFY(QDir().mkpath(prefix));
            // The block closes the script before the launch: Linux refuses to execute a file that
            // is still open for writing.
            QFile standIn(prefix + "/inventory");
            QVERIFY(standIn.open(QIODevice::WriteOnly));
            standIn.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$PWD\" \"$#\" > \"$INVENTORY_TEST_RECORD\"\n");
            standIn.setPermissions(standIn.permissions() | QFile::ExeOwner);
        }
        env.insert("INVENTORY_TEST_RECORD", record);
        const Run launch = run("gio", {"launch", entry}, env);
        QVERIFY2(launch.exitCode == 0, qPrintable(launch.output));
        // gio can return before the started program has written anything, so the record is polled.
        QTRY_VERIFY_WITH_TIMEOUT(contents(record).endsWith('\n'), 10000);
        // The text ends in a line end, so split gives a fourth, empty part; "0" shows that the
        // program got no arguments.
        QCOMPARE(QString::fromUtf8(contents(record)).split('\n'),
                 (QStringList{prefix + "/inventory", prefix, "0", ""}));
    }
};

INVENTORY_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"

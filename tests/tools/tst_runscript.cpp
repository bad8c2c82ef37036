// scripts/run with stand-ins for the package setup, the build and the installed programs: what it prints, and in
// which order, around the demo database it makes on the first start.
#include "testmain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString sourceScript(const char* name = "run")
{
    // The compiler names this file relative to the build folder, where the tests run from.
    const QDir build(qEnvironmentVariable("INVENTORY_BUILD_DIR", QDir::currentPath()));
    return QFileInfo(build.absoluteFilePath(QStringLiteral(__FILE__))).absolutePath() +
           QStringLiteral("/../../scripts/") + QLatin1String(name);
}

bool writeExecutable(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A build that prints many lines, and an install that puts two stand-in programs into the prefix: a database tool
// whose demo prints logins, and a program that says it started.
const char FakeCmake[] = R"(#!/bin/sh
case "$1" in
--build)
    i=1
    while [ $i -le 60 ]; do echo "[ $i%] Building CXX object src/file$i.cpp.o"; i=$((i + 1)); done
    ;;
--install)
    prefix="$4"
    mkdir -p "$prefix"
    cat >"$prefix/inventory-db" <<'TOOL'
#!/bin/sh
[ "$1" = demo ] && [ "$2" = --file ] || exit 2
echo "database" >"$3"
echo "Created $3 with 40 stock rows and invented sample data in every table."
echo "Administrator login: admin / Secret123abc"
echo "Staff login: staff / Other456defg"
echo "The passwords are shown only this once."
TOOL
    printf '#!/bin/sh\necho "PROGRAM STARTED"\n' >"$prefix/inventory"
    chmod +x "$prefix/inventory-db" "$prefix/inventory"
    echo "-- Installing: $prefix/inventory"
    echo "-- Up-to-date: the desktop entry" >&2
    ;;
*)
    echo "-- Configuring done"
    ;;
esac
)";

struct Run
{
    int exitCode = -1;
    QStringList lines; // standard output and error together, without empty lines
};

} // namespace

class TestRunScript : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prefix() const { return m_dir.filePath(QStringLiteral("installed")); }

    Run runScript(bool display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("INVENTORY_HOME"), prefix());
        env.insert(QStringLiteral("PATH"),
                   m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(m_dir.filePath(QStringLiteral("repo/scripts/run")), {});
        Run run;
        if (!process.waitForStarted() || !process.waitForFinished(60000))
            return run;
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        run.lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("repo/scripts"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("bin"))));
        QVERIFY2(QFile::copy(sourceScript(), m_dir.filePath(QStringLiteral("repo/scripts/run"))),
                 qPrintable(sourceScript()));
        // The real configuration step, over the stand-in cmake below.
        QVERIFY2(QFile::copy(sourceScript("configure"), m_dir.filePath(QStringLiteral("repo/scripts/configure"))),
                 qPrintable(sourceScript("configure")));
        QVERIFY(writeExecutable(m_dir.filePath(QStringLiteral("repo/scripts/setup")),
                                "#!/bin/sh\necho 'setup: every package is installed'\n"));
        QVERIFY(writeExecutable(m_dir.filePath(QStringLiteral("bin/cmake")), FakeCmake));
    }

    // The logins are printed once: a start that cannot show a window makes no demo database yet, so the next
    // start still prints them, last, after every line of the build and right before the program.
    void theDemoLoginsComeLastRightBeforeTheProgram()
    {
        const Run noDisplay = runScript(false);
        QVERIFY2(noDisplay.exitCode == 1, qPrintable(noDisplay.lines.join('\n')));
        QVERIFY2(noDisplay.lines.last().startsWith("No display found"), qPrintable(noDisplay.lines.join('\n')));
        QVERIFY(!QFile::exists(prefix() + "/inventory.mdb"));
        QVERIFY(noDisplay.lines.filter("login:").isEmpty());

        const Run first = runScript(true);
        QVERIFY2(first.exitCode == 0, qPrintable(first.lines.join('\n')));
        QVERIFY(QFile::exists(prefix() + "/inventory.mdb"));
        const QStringList lastLines = first.lines.mid(first.lines.size() - 5);
        QCOMPARE(lastLines,
                 (QStringList{"Created " + prefix() +
                                  "/inventory.mdb with 40 stock rows and invented "
                                  "sample data in every table.",
                              "Administrator login: admin / Secret123abc", "Staff login: staff / Other456defg",
                              "The passwords are shown only this once.", "PROGRAM STARTED"}));
        QCOMPARE(first.lines.filter("login:").size(), 2);
        QVERIFY(first.lines.indexOf("[ 60%] Building CXX object src/file60.cpp.o") < first.lines.size() - 5);

        // Later starts make no database and print no logins.
        const Run second = runScript(true);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.lines.last(), QStringLiteral("PROGRAM STARTED"));
        QVERIFY(second.lines.filter("login:").isEmpty());
    }
};

INVENTORY_TEST_MAIN(TestRunScript)
#include "tst_runscript.moc"

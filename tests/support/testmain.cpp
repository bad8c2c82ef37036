#include "testmain.h"

#include <cstdio>
#include <map>
#include <QApplication>
#include <QFileInfo>
#include <QLocale>

namespace {

std::map<QString, TestFactory>& registeredTests()
{
    static std::map<QString, TestFactory> tests;
    return tests;
}

constexpr char TestNameVariable[] = "INVENTORY_TEST_NAME";

} // namespace

bool registerTest(const char* sourcePath, TestFactory make)
{
    registeredTests()[QFileInfo(QString::fromLocal8Bit(sourcePath)).completeBaseName()] = make;
    return true;
}

// The main of every test: offscreen, US English regional settings, fixed so results do not vary. A run for the
// server half without a server is reported as skipped (CTest's code 77), never passed. The test is the one the
// program was started as (tst_<name>, a hard link to its folder's program), or the first argument.
int main(int argc, char** argv)
{
    const auto& tests = registeredTests();
    auto test = tests.find(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    // Started by name: the name is kept for the processes the test starts of itself.
    if (test == tests.end() && !qEnvironmentVariableIsEmpty(TestNameVariable))
        test = tests.find(qEnvironmentVariable(TestNameVariable));
    if (test == tests.end() && argc > 1) {
        test = tests.find(QString::fromLocal8Bit(argv[1]));
        if (test != tests.end()) {
            qputenv(TestNameVariable, argv[1]);
            argv[1] = argv[0];
            ++argv;
            --argc;
        }
    }
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [test arguments]\ntests:", argv[0]);
        for (const auto& [name, make] : tests)
            std::fprintf(stderr, " %s", qPrintable(name));
        std::fprintf(stderr, "\n");
        return 2;
    }

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (testServerWanted() && testServerConninfo().isEmpty()) {
        std::fprintf(stderr, "the server half of the tests is skipped: no test server is running\n");
        return 77;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    const std::unique_ptr<QObject> object = test->second();
    return QTest::qExec(object.get(), argc, argv);
}

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Some checks are about what an ordinary user meets (a read-only folder, say); root may write anywhere, and the CI
// runs the tests as root. There such a check runs as "nobody" in a child process started through setpriv; without
// root it runs as the user the tests run as.

struct ProcessRun
{
    int exitCode = -1; // -1 when the program did not end normally
    QString out;
    QString err;
    QString notRun; // why the program could not be run as an ordinary user; empty when it ran
};

// Whether the tests run as root, so that checks of ordinary users' limits need a child process.
bool runningAsRoot();

// Runs a program as an ordinary user; notRun says why when that is not possible.
ProcessRun runAsOrdinaryUser(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Makes a path the ordinary user's own, so its permission bits apply to that user (a no-op without root).
void handToOrdinaryUser(const QString& path);

// Lets the ordinary user enter a folder (temporary folders are made for their owner only).
void openToOrdinaryUser(const QString& folder);

// As root: runs the current test function again in a child process as "nobody", with `value` handed over; the child
// finds it with handedOverValue() and runs the checks.
ProcessRun rerunAsOrdinaryUser(const QString& value);
// In that child: the value handed over; empty in any other process.
QString handedOverValue();

// Runs the current test function's checks as "nobody" (see above): skips when no such run is possible, fails with
// the child's output when its checks failed.
#define RERUN_AS_ORDINARY_USER(value)                                                                                  \
    do {                                                                                                               \
        const ProcessRun rerun_ = rerunAsOrdinaryUser(value);                                                          \
        if (!rerun_.notRun.isEmpty())                                                                                  \
            QSKIP(qPrintable(rerun_.notRun));                                                                          \
        QVERIFY2(rerun_.exitCode == 0,                                                                                 \
                 qPrintable(QStringLiteral("as an ordinary user:\n") + rerun_.out + rerun_.err));                      \
    } while (false)

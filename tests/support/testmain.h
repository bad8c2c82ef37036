#pragma once

#include <QApplication>
#include <cstdio>
#include <QLocale>
#include <QtTest>

#include "testserver.h"

// The main of every widget test: offscreen, US English regional settings, fixed so results do not vary. A run for
// the server half without a server is reported as skipped (CTest's code 77), never passed.
#define INVENTORY_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));   \
        if (testServerWanted() && testServerConninfo().isEmpty()) {                                                    \
            std::fprintf(stderr, "the server half of the tests is skipped: no test server is running\n");             \
            return 77;                                                                                                 \
        }                                                                                                              \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                                         \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

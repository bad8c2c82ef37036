#pragma once

#include <cstdio>
#include <memory>
#include <QApplication>
#include <QLocale>
#include <QObject>
#include <QTest>

#include "testserver.h"

using TestFactory = std::unique_ptr<QObject> (*)();

// Registers the test class of a tst_<name>.cpp under <name>; the source's path names it.
bool registerTest(const char* sourcePath, TestFactory make);

// The tests of a folder share one program: each source registers its class, and the program runs the one it was
// started as (each test's name is a hard link to the program; see testmain.cpp).
#define INVENTORY_TEST_MAIN(TestClass)                                                                                 \
    [[maybe_unused]] static const bool inventoryTestRegistered##TestClass =                                           \
        registerTest(__FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); });

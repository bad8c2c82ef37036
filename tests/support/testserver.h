#pragma once

#include <QString>

// The throwaway server of the tests' server half (tests/support/testserver.sh). A test program runs on it when
// CTest hands it the cluster's folder in INVENTORY_TEST_SERVER_DIR; otherwise everything runs on the file.
bool testServerWanted();
// The connection string of the cluster's "postgres" database; empty when the tests run on the file or the
// cluster is not there.
QString testServerConninfo();

// A database of its own on the test server, dropped with the object.
class TestServerDatabase
{
public:
    enum class Contents
    {
        Empty,
        InventoryTables // every table and index of the program, no rows
    };
    explicit TestServerDatabase(Contents contents = Contents::Empty);
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;

    const QString& name() const { return m_name; }
    // The connection string of this database.
    const QString& conninfo() const { return m_conninfo; }

private:
    QString m_name;
    QString m_conninfo;
};

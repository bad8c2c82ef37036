#pragma once

#include "data/databaseconnection.h"
#include "testserver.h"

#include <memory>
#include <QString>
#include <QTemporaryDir>

// A fresh database with every table, in a temporary directory that programDirectory() points to: inventory.mdb, or
// for the tests' server half a database of its own on the test server that inventory.server there names.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    QString directory() const { return m_dir.path(); }
    QString path() const;
    bool onServer() const { return m_server != nullptr; }
    // The connection string of the server's database; empty on the file.
    QString conninfo() const;
    // A connection of the test's own, for seeding rows and checking what the windows wrote.
    DatabaseConnection& db() { return *m_db; }

    // Inserts one row given as column/value pairs; returns its ID.
    qint64 insert(const QString& table, const QStringList& columns, const QStringList& values);
    // Every row of a query as texts (NULL as "<NULL>"), for comparisons.
    QList<QStringList> rows(const QString& statement, const SqlParams& params = {});
    // A query's rows as one text: each row's cells joined by '|', the rows by ',' (NULL as "<NULL>"), in the query's
    // own order. Compares stored columns on both engines; the server has no group_concat.
    QString joined(const QString& statement, const SqlParams& params = {});
    // One value of the first row of a query, or "<none>" when there is no row.
    QString value(const QString& statement, const SqlParams& params = {});
    int count(const QString& table);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestServerDatabase> m_server;
    std::unique_ptr<DatabaseConnection> m_db;
};

#pragma once

#include <QString>
#include <vector>

class DatabaseConnection;

struct DemoLogin
{
    QString userName;
    QString position;
    QString password; // generated; the database holds only its hash
};

// A random password of an alphabet without look-alike characters (no 0/O, 1/l/I).
QString generatePassword(int length = 12);

// Fills every table of a database that has the schema and no rows with invented sample data: stockRows rows of
// stock, journals in proportion, the choice lists, customers, suppliers, employees and two accounts (an
// "Administrator" and a "Staff" one) whose generated passwords are returned. One transaction. The same seed
// gives the same rows on the same day (dates are placed before today).
std::vector<DemoLogin> writeDemoData(DatabaseConnection& db, int stockRows, quint64 seed = 20170316);

// The same on a database without inventory tables (refused otherwise, where naming it): creates the schema and the
// rows in one transaction, the indexes last.
std::vector<DemoLogin> createDemoDatabase(DatabaseConnection& db, const QString& where, int stockRows,
                                          quint64 seed = 20170316);

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DatabaseConnection;

// Stock status texts, exactly as stored.
inline const QString StatusOnGoing = QStringLiteral("on going");
inline const QString StatusNeedToOrder = QStringLiteral("need to order");

struct TableDefinition
{
    QString name;
    QStringList columns; // in stored order; the first is the record ID
};

// The eighteen tables of inventory.mdb.
const std::vector<TableDefinition>& tableDefinitions();

// CREATE TABLE and CREATE INDEX statements for a new database.
QStringList schemaStatements();

// Creates every table and index on an empty database, in one transaction.
void createSchema(DatabaseConnection& db);

// Differences between the database's tables and the definitions; empty when they agree.
QStringList schemaProblems(DatabaseConnection& db);

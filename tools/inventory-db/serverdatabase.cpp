/*
 * Stands between the tool's commands and a database connection: tells a connection string from a
 * file path, opens a server with its database errors turned into ToolError, and finds which
 * inventory tables exist and which statements create them. The schema helpers choose by the
 * connection's engine, so they serve SQLite as well as PostgreSQL.
 */
#include "serverdatabase.h"

#include "data/databaseconnection.h"
#include "data/schema.h"
#include "toolerror.h"
#include "tooloutput.h"

#include <libpq-fe.h>

bool isConnectionString(const QString& value)
{
    // Any "=" decides it, even one in a file's name: "shop.db" is a file, "dbname=shop" a server.
    return value.contains(QLatin1Char('=')) || value.startsWith(QLatin1String("postgresql://")) ||
           value.startsWith(QLatin1String("postgres://"));
}

// Only the options picked out below reach the text, so a password option is dropped: "host=db1
// port=5433 dbname=shop password=x" becomes "the server's database shop (host db1, port 5433)".
QString describeServer(const QString& conninfo)
{
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &parseError);
    PQfreemem(parseError);
    if (!options)
        return QStringLiteral("the server's database");
    QString database, host, port, user;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        // The parser lists the options libpq knows, with a null value for those the string does
        // not set.
        if (!option->val || !*option->val)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        // host wins over hostaddr in either order: hostaddr is taken only while host is empty, and
        // a later host overwrites it.
        if (keyword == QLatin1String("dbname"))
            database = value;
        else if (keyword == QLatin1String("host") || (keyword == QLatin1String("hostaddr") && host.isEmpty()))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("user"))
            user = value;
    }
    PQconninfoFree(options);
    // A service or the environment may still name any of them; only what the string itself says is shown.
    QStringList where;
    if (!host.isEmpty())
        where << QStringLiteral("host %1").arg(host);
    if (!port.isEmpty())
        where << QStringLiteral("port %1").arg(port);
    if (!user.isEmpty())
        where << QStringLiteral("role %1").arg(user);
    const QString name = database.isEmpty() ? QStringLiteral("the server's database")
                                            : QStringLiteral("the server's database %1").arg(database);
    return where.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, where.join(QStringLiteral(", ")));
}

void openServer(DatabaseConnection& db, const QString& conninfo, bool create)
{
    try {
        db.OpenServer(conninfo, create);
    } catch (const DatabaseError& e) {
        // Names the server through describeServer, since conninfo itself may carry a password.
        throw ToolError{QStringLiteral("cannot open %1: %2").arg(describeServer(conninfo), oneLine(e.driverText()))};
    }
}

QStringList inventoryTablesPresent(DatabaseConnection& db)
{
    QStringList found;
    const bool server = db.engine() == DatabaseConnection::Engine::Server;
    const QString statement = server ? QStringLiteral("select table_name from information_schema.tables "
                                                      "where table_schema = current_schema()")
                                     : QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'");
    db.readRows(statement, {}, [&](const RowReader& row) { found << row.text(0); });
    QStringList present;
    // Walks the definitions rather than the names found, so unrelated tables are left out and the
    // result keeps the definitions' order.
    for (const TableDefinition& table : tableDefinitions())
        if (found.contains(table.name, Qt::CaseInsensitive))
            present << table.name;
    return present;
}

QStringList schemaStatementsFor(DatabaseConnection& db)
{
    // createSchema runs its own transaction; the tool's commands create the tables inside theirs, with their rows.
    return db.engine() == DatabaseConnection::Engine::Server ? serverSchemaStatements() : schemaStatements();
}

// Goes by the opening words alone, so leading blanks or a comment would give false, as "CREATE
// INDEX" does.
bool isMadeBeforeRows(const QString& statement)
{
    return statement.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive) ||
           statement.startsWith(QLatin1String("CREATE OR REPLACE FUNCTION"), Qt::CaseInsensitive) ||
           statement.startsWith(QLatin1String("CREATE OR REPLACE TRIGGER"), Qt::CaseInsensitive);
}

void requireNoInventoryTables(DatabaseConnection& db, const QString& where)
{
    const QStringList present = inventoryTablesPresent(db);
    if (present.isEmpty())
        return;
    // At most three names are listed: five tables give three names and " and 2 more", three tables
    // give no suffix.
    throw ToolError{QStringLiteral("%1 already holds inventory tables (%2%3); nothing was written")
                        .arg(where, present.mid(0, 3).join(QStringLiteral(", ")),
                             present.size() > 3 ? QStringLiteral(" and %1 more").arg(present.size() - 3) : QString())};
}

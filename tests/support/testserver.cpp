#include "testserver.h"

#include "data/databaseconnection.h"
#include "data/schema.h"

#include <libpq-fe.h>
#include <QCryptographicHash>
#include <QFile>
#include <unistd.h>

bool testServerWanted()
{
    return !qEnvironmentVariableIsEmpty("INVENTORY_TEST_SERVER_DIR");
}

QString testServerConninfo()
{
    if (!testServerWanted())
        return QString();
    QFile file(qEnvironmentVariable("INVENTORY_TEST_SERVER_DIR") + QStringLiteral("/conninfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

namespace {
void onMaintenanceDatabase(const QString& statement)
{
    DatabaseConnection admin;
    admin.OpenServer(testServerConninfo(), true);
    admin.Execute(statement);
}

// The server's own SQL on its maintenance database, which the program never writes, straight through libpq.
class Maintenance
{
public:
    Maintenance() : m_conn(PQconnectdb(testServerConninfo().toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            qFatal("cannot connect to the test server: %s", PQerrorMessage(m_conn));
    }
    ~Maintenance() { PQfinish(m_conn); }
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;

    // The first column of the first row, or an empty text.
    QByteArray run(const QString& statement, const QByteArray& parameter = QByteArray())
    {
        const char* values[] = {parameter.constData()};
        PGresult* result = PQexecParams(m_conn, statement.toUtf8().constData(), parameter.isNull() ? 0 : 1,
                                        nullptr, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            qFatal("%s: %s", qPrintable(statement), PQerrorMessage(m_conn));
        QByteArray first;
        if (PQntuples(result) > 0)
            first = QByteArray(PQgetvalue(result, 0, 0));
        PQclear(result);
        return first;
    }

private:
    PGconn* m_conn;
};

// Making the program's tables and indexes costs most of a server test's time: they are made once per cluster and
// schema, in a template that each test's database is copied from.
QString schemaTemplate()
{
    const QString name =
        QStringLiteral("inventory_template_%1")
            .arg(QString::fromLatin1(QCryptographicHash::hash(serverSchemaStatements().join(QLatin1Char(';')).toUtf8(),
                                                              QCryptographicHash::Md5)
                                         .toHex()
                                         .left(12)));
    Maintenance maintenance;
    // One test program makes it while the others that run at once wait; nobody may be connected to a template
    // that is copied.
    maintenance.run(QStringLiteral("select pg_advisory_lock(hashtext($1))"), name.toUtf8());
    if (maintenance.run(QStringLiteral("select count(*) from pg_database where datname = $1"), name.toUtf8()) == "0") {
        const QString building = name + QStringLiteral("_building");
        maintenance.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        maintenance.run(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(building));
        {
            DatabaseConnection db;
            db.OpenServer(testServerConninfo() + QStringLiteral(" dbname=") + building, true);
            createSchema(db);
        }
        // Only a finished template carries the name, so a test program killed midway leaves none half-made.
        maintenance.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
    }
    maintenance.run(QStringLiteral("select pg_advisory_unlock(hashtext($1))"), name.toUtf8());
    return name;
}
} // namespace

TestServerDatabase::TestServerDatabase(Contents contents)
{
    static int made = 0;
    // Unique across the test programs that run at once on the one cluster.
    m_name = QStringLiteral("test_%1_%2").arg(getpid()).arg(++made);
    QString from = QStringLiteral("template0");
    if (contents == Contents::InventoryTables) {
        static const QString inventoryTemplate = schemaTemplate();
        from = inventoryTemplate;
    }
    // Copied file by file: a few times quicker for a database this small than through the write-ahead log, the
    // server's default, and the test cluster does not flush to disk anyway.
    onMaintenanceDatabase(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8' STRATEGY FILE_COPY").arg(m_name, from));
    m_conninfo = testServerConninfo() + QStringLiteral(" dbname=") + m_name;
}

TestServerDatabase::~TestServerDatabase()
{
    try {
        onMaintenanceDatabase(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& error) {
        qWarning("could not drop the test database %s: %s", qPrintable(m_name), error.what());
    }
}

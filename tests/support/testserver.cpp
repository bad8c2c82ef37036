#include "testserver.h"

#include "data/databaseconnection.h"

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
} // namespace

TestServerDatabase::TestServerDatabase()
{
    static int made = 0;
    // Unique across the test programs that run at once on the one cluster.
    m_name = QStringLiteral("test_%1_%2").arg(getpid()).arg(++made);
    onMaintenanceDatabase(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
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

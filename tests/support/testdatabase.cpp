/*
 * Sets up a new database for a test, on a file or on the test server, and gives short ways to seed
 * and read it. The row helpers share the one connection opened in the constructor; joined(),
 * value() and, through value(), count() are built on rows(). The program directory override is
 * state shared by the whole process, set once the database is ready and cleared on destruction.
 */
#include "testdatabase.h"

#include "data/programdirectory.h"
#include "data/schema.h"

#include <QTest>

TestDatabase::TestDatabase() : m_db(std::make_unique<DatabaseConnection>())
{
    if (!m_dir.isValid())
        qFatal("cannot make a temporary directory");
    if (testServerWanted()) {
        m_server = std::make_unique<TestServerDatabase>(TestServerDatabase::Contents::InventoryTables);
        QFile settings(m_dir.path() + QStringLiteral("/inventory.server"));
        if (!settings.open(QIODevice::WriteOnly) || settings.write(m_server->conninfo().toUtf8() + '\n') < 0)
            qFatal("cannot write inventory.server");
        // Closing writes out the buffered connection string before anything reads the file.
        settings.close();
        m_db->OpenServer(m_server->conninfo(), true);
    } else {
        m_db->OpenFile(path(), true);
        // Only the file needs its tables made; the server's database was asked for with them.
        createSchema(*m_db);
    }
    setProgramDirectoryOverride(m_dir.path());
}

TestDatabase::~TestDatabase()
{
    // Closed before the members go, so the server's database is dropped and the folder removed
    // without this connection open.
    m_db->Close();
    setProgramDirectoryOverride(QString());
}

QString TestDatabase::conninfo() const
{
    return m_server ? m_server->conninfo() : QString();
}

QString TestDatabase::path() const
{
    return m_dir.path() + QStringLiteral("/inventory.mdb");
}

qint64 TestDatabase::insert(const QString& table, const QStringList& columns, const QStringList& values)
{
    QStringList marks;
    SqlParams params;
    for (const QString& v : values) {
        marks << QStringLiteral("?");
        // A null QString is stored as NULL; an empty one that is not null goes in as text.
        params.push_back(v.isNull() ? SqlParam::null() : SqlParam(v));
    }
    m_db->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')),
                  params);
    return m_db->lastInsertId();
}

QList<QStringList> TestDatabase::rows(const QString& statement, const SqlParams& params)
{
    QList<QStringList> out;
    m_db->Query(statement, params);
    const ResultSet& r = m_db->result();
    for (int row = 0; row < r.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << (r.isNull(row, c) ? QStringLiteral("<NULL>") : r.text(row, c));
        out << cells;
    }
    // The cells are copied out by now; r refers to the connection's own result.
    m_db->CloseResult();
    return out;
}

QString TestDatabase::joined(const QString& statement, const SqlParams& params)
{
    QStringList out;
    for (const QStringList& row : rows(statement, params))
        out << row.join('|');
    return out.join(',');
}

QString TestDatabase::value(const QString& statement, const SqlParams& params)
{
    const QList<QStringList> all = rows(statement, params);
    return all.isEmpty() ? QStringLiteral("<none>") : all.first().value(0);
}

int TestDatabase::count(const QString& table)
{
    return value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

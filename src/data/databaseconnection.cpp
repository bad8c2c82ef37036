#include "data/databaseconnection.h"

#include "data/programdirectory.h"
#include "data/schemaupgrade.h"

#include "data/schema.h"
#include "data/serverdialect.h"
#include "data/textrules.h"
#include "data/values.h"

#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
constexpr int BusyTimeoutMs = 5000;
int g_oneLockWaitDepth = 0;
bool g_lockWaitSpent = false;

bool isLockFailure(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// The server's SQLSTATEs the program acts on.
const QString LockNotAvailable = QStringLiteral("55P03");
const QString SerializationFailure = QStringLiteral("40001");
const QString DeadlockDetected = QStringLiteral("40P01");
const QString ConnectionFailure = QStringLiteral("08006");
constexpr int ServerAttempts = 4;
constexpr Oid BooleanType = 16; // the server's bool
// The oldest server the program's SQL and the tests have been run on.
constexpr int OldestServerVersion = 150000;

// The server's message without its "ERROR:" prefix and trailing newline.
QString primaryMessage(const PGresult* result, PGconn* conn)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary)
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQerrorMessage(conn)).simplified();
}

// A column of the result named as the schema spells it: the server folds unquoted names to lower case.
QString schemaSpelling(const char* name)
{
    static const QHash<QString, QString> spellings = [] {
        QHash<QString, QString> map;
        for (const TableDefinition& table : tableDefinitions())
            for (const QString& column : table.columns)
                map.insert(column.toLower(), column);
        return map;
    }();
    const QString found = QString::fromUtf8(name);
    return spellings.value(found, found);
}
} // namespace

struct DatabaseConnection::Server
{
    QString conninfo;
    PGconn* conn = nullptr;
    struct Prepared
    {
        QByteArray name;
        int parameters = 0;
    };
    QHash<QString, Prepared> prepared;
    qint64 changes = 0;
    int lockTimeout = 0;
    bool foldedCopies = false; // the database has the folded copies of the text columns (data/schema.h)

    ~Server() { disconnect(); }
    void disconnect()
    {
        prepared.clear();
        if (conn)
            PQfinish(conn);
        conn = nullptr;
    }
    // The failure of a call that returned result (which may be null), as a DatabaseError.
    DatabaseError error(const PGresult* result) const
    {
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            return DatabaseError(QStringLiteral("The database server cannot be reached: %1")
                                     .arg(conn ? QString::fromUtf8(PQerrorMessage(conn)).simplified()
                                               : QStringLiteral("not connected")),
                                 ConnectionFailure);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        // A server shutting down or restarting ends the session with a message of its own: for the desk, the
        // server could not be reached, and the next command connects again.
        if (state && std::strncmp(state, "57P", 3) == 0)
            return DatabaseError(QStringLiteral("The database server cannot be reached: %1")
                                     .arg(primaryMessage(result, conn)),
                                 ConnectionFailure);
        if (state && std::strcmp(state, "54000") == 0)
            if (const char* index = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME))
                if (const IndexedColumns indexed = indexedColumns(QString::fromUtf8(index)); !indexed.table.isEmpty())
                    return textTooLongToIndex(indexed, QString::fromLatin1(state));
        return DatabaseError(primaryMessage(result, conn), QString::fromLatin1(state ? state : "XX000"));
    }
    // The server keeps each index entry within a third of a page, where the file has no limit: a text the
    // program's indexes cannot hold is named for the user, not by the index's name.
    static DatabaseError textTooLongToIndex(const IndexedColumns& indexed, const QString& state)
    {
        const QString what =
            indexed.columns.size() == 1
                ? QStringLiteral("The text of %1 in %2 is").arg(indexed.columns.first(), indexed.table)
                : QStringLiteral("The texts of %1 in %2 are together")
                      .arg(indexed.columns.join(QStringLiteral(", ")), indexed.table);
        return DatabaseError(what + QStringLiteral(" too long for the database server: its index holds at most about "
                                                   "2,700 bytes%1. Nothing was saved.")
                                        .arg(indexed.carried ? QStringLiteral(", the text twice (as written and "
                                                                              "with letter case folded)")
                                                             : QString()),
                             state);
    }
};

OneLockWait::OneLockWait()
{
    ++g_oneLockWaitDepth;
}

OneLockWait::~OneLockWait()
{
    if (--g_oneLockWaitDepth == 0)
        g_lockWaitSpent = false;
}

SqlParam SqlParam::recordId(const QString& idText)
{
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    return ok ? SqlParam(id) : SqlParam::null();
}

SqlParam SqlParam::stored(const StoredValue& value)
{
    if (!value)
        return SqlParam::null();
    SqlParam param(QString::fromUtf8(*value));
    param.m_rawBytes = *value;
    return param;
}

int ResultSet::columnIndex(const QString& name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

QString ResultSet::text(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.length <= 0)
        return QString();
    return QString::fromUtf8(m_bytes.data() + c.offset, c.length);
}

const char* ResultSet::utf8(int row, int column, int* length) const
{
    const Cell& c = cell(row, column);
    *length = c.length < 0 ? 0 : c.length;
    return c.length < 0 ? nullptr : m_bytes.data() + c.offset;
}

void ResultSet::clear()
{
    m_columns.clear();
    m_index.clear();
    // A large result gives its memory back; a small one keeps it for the next query.
    if (m_bytes.capacity() > (1u << 20)) {
        std::vector<Cell>().swap(m_cells);
        std::string().swap(m_bytes);
    } else {
        m_cells.clear();
        m_bytes.clear();
    }
    m_rows = 0;
}

DatabaseConnection::DatabaseConnection() = default;

DatabaseConnection::~DatabaseConnection()
{
    Close();
}

QString DatabaseConnection::databasePath()
{
    return programDirectory() + QStringLiteral("/inventory.mdb");
}

QString DatabaseConnection::serverSettingsPath()
{
    return programDirectory() + QStringLiteral("/inventory.server");
}

bool DatabaseConnection::isOpen() const
{
    return m_engine == Engine::Server ? m_server && m_server->conn : m_db != nullptr;
}

void DatabaseConnection::Open()
{
    const QString settings = serverSettingsPath();
    closeHandle();
    m_reopen = true;
    const auto remember = qScopeGuard([this] { m_openedByOpen = true; });
    if (!QFileInfo::exists(settings)) {
        openPath(databasePath(), Mode::ReadWrite);
        return;
    }
    if (QFileInfo::exists(databasePath()))
        throw DatabaseError(QStringLiteral("Both inventory.mdb and inventory.server are in %1. Keep the one this "
                                           "desk is to use: inventory.mdb for a database on this desk, "
                                           "inventory.server for a shop's server.")
                                .arg(programDirectory()),
                            SQLITE_CANTOPEN);
    QFile file(settings);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("inventory.server cannot be read: %1").arg(file.errorString()),
                            SQLITE_CANTOPEN);
    // One line; blank lines and lines that begin with # are the shop's own notes.
    QString conninfo;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#'))) {
            conninfo = text;
            break;
        }
    }
    if (conninfo.isEmpty())
        throw DatabaseError(QStringLiteral("inventory.server holds no connection string"), SQLITE_CANTOPEN);
    OpenServer(conninfo);
}

void DatabaseConnection::OpenServer(const QString& conninfo, bool create)
{
    m_openedByOpen = false;
    closeHandle();
    m_engine = Engine::Server;
    m_server = std::make_unique<Server>();
    m_server->conninfo = conninfo;
    m_path.clear();
    m_mode = create ? Mode::Create : Mode::ReadWrite;
    m_reopen = true;
    connectServer();
    m_reopen = false;
}

void DatabaseConnection::connectServer()
{
    Server& server = *m_server;
    server.disconnect();
    const QByteArray conninfo = server.conninfo.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &parseError);
    if (!options) {
        const QString reason = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
        PQfreemem(parseError);
        throw DatabaseError(QStringLiteral("The server's connection string is not one: %1").arg(reason),
                            QStringLiteral("08001"));
    }
    PQconninfoFree(options);

    PGconn* conn = PQconnectdb(conninfo.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString reason =
            conn ? QString::fromUtf8(PQerrorMessage(conn)).simplified() : QStringLiteral("out of memory");
        PQfinish(conn);
        throw DatabaseError(QStringLiteral("Cannot connect to the database server: %1").arg(reason),
                            QStringLiteral("08001"));
    }
    server.conn = conn;
    try {
        const int version = PQserverVersion(conn);
        if (version < OldestServerVersion)
            throw DatabaseError(QStringLiteral("The database server runs PostgreSQL %1.%2; the program needs "
                                               "PostgreSQL %3 or later")
                                    .arg(version / 10000)
                                    .arg(version % 10000)
                                    .arg(OldestServerVersion / 10000),
                                QStringLiteral("0A000"));
        if (PQsetClientEncoding(conn, "UTF8") != 0)
            throw server.error(nullptr);
        server.lockTimeout = -1;
        // The program's reads are short reads through indexes. The server compiles a statement whose estimated cost
        // is high (a guess, often far off) to machine code first, which took longer (100-300 ms) than the read.
        readRows(QStringLiteral("select set_config(?, ?, ?)"),
                 {QStringLiteral("jit"), QStringLiteral("off"), QStringLiteral("false")}, [](const RowReader&) {});
        if (m_mode != Mode::Create) {
            // A database that is not an inventory database says so now, not at the first window's read.
            QStringList tables;
            readRows(QStringLiteral("select table_name from information_schema.tables "
                                    "where table_schema = current_schema()"),
                     {}, [&](const RowReader& row) { tables << row.text(0); });
            for (const TableDefinition& table : tableDefinitions())
                if (!tables.contains(table.name.toLower()))
                    throw DatabaseError(QStringLiteral("The server's database is not an inventory database: table "
                                                       "%1 is missing")
                                            .arg(table.name),
                                        QStringLiteral("42P01"));
        }
        // Read once per connection: a database made before the copies is read as it was until the tool's repair.
        server.foldedCopies = false;
        server.foldedCopies = hasFoldedCopies(*this);
    } catch (...) {
        server.disconnect();
        throw;
    }
}

void DatabaseConnection::OpenFile(const QString& path, bool create)
{
    m_openedByOpen = false;
    openPath(path, create ? Mode::Create : Mode::ReadWrite);
}

void DatabaseConnection::OpenReadOnly(const QString& path)
{
    m_openedByOpen = false;
    openPath(path, Mode::ReadOnly);
}

void DatabaseConnection::openPath(const QString& path, Mode mode)
{
    closeHandle();
    m_engine = Engine::File;
    m_server.reset();
    m_path = path;
    m_mode = mode;
    m_reopen = true;
    // SQLite takes an empty file for an empty database; no inventory file is ever empty.
    const QFileInfo info(path);
    if (mode != Mode::Create && info.exists() && info.isFile() && info.size() == 0)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), SQLITE_NOTADB);

    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(text + QStringLiteral(": ") + path, rc);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    m_busyTimeout = BusyTimeoutMs;
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    registerTextRules(m_db);
    try {
        const QString readOnly = QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY));
        if (mode != Mode::ReadOnly) {
            if (sqlite3_db_readonly(m_db, "main") == 1)
                throw DatabaseError(readOnly + QStringLiteral(": ") + path, SQLITE_READONLY);
            // Every save writes its journal beside the file: a folder that takes no new file takes no save either.
            const QString folder = info.absolutePath();
            if (access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
                throw DatabaseError(readOnly + QStringLiteral(": the folder %1 is read-only").arg(folder),
                                    SQLITE_READONLY_DIRECTORY);
        }
        // Reading the schema now makes a file that is not a database, or one locked by another program, fail here.
        Query(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        CloseResult();
        if (mode != Mode::ReadOnly) {
            // Every committed save must be in the one file a shop copies for its backup.
            Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            Execute(QStringLiteral("PRAGMA synchronous=FULL"));
            if (convertOldTextCollation(*this) > 0) {
                // The tables were rebuilt: statements prepared before belong to the old ones.
                for (sqlite3_stmt* stmt : std::as_const(m_statements))
                    sqlite3_finalize(stmt);
                m_statements.clear();
            }
        }
    } catch (...) {
        closeHandle();
        throw;
    }
    m_reopen = false;
}

void DatabaseConnection::Close()
{
    closeHandle();
    m_reopen = false;
}

void DatabaseConnection::closeHandle()
{
    if (m_server)
        m_server->disconnect();
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    m_result.clear();
    m_resultOpen = false;
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

DatabaseError DatabaseConnection::lastError(int code) const
{
    if (g_oneLockWaitDepth > 0 && isLockFailure(code))
        g_lockWaitSpent = true;
    if (code == SQLITE_READONLY_DBMOVED)
        return DatabaseError(
            QStringLiteral("the database file %1 has been moved or deleted since it was opened").arg(m_path), code);
    return DatabaseError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code)),
                         code);
}

void DatabaseConnection::fail(int code) const
{
    throw lastError(code);
}

sqlite3_stmt* DatabaseConnection::prepare(const QString& statement)
{
    if (!m_db) {
        if (!m_reopen)
            throw DatabaseError(QStringLiteral("The database connection is not open"), SQLITE_MISUSE);
        openPath(m_path, m_mode);
    }
    applyBusyTimeout();
    if (sqlite3_stmt* cached = m_statements.value(statement))
        return cached;
    sqlite3_stmt* stmt = nullptr;
    // A read that locks the rows it reads for the transaction: the file's BEGIN IMMEDIATE already holds them all.
    static const QRegularExpression forUpdate(QStringLiteral("\\s+for\\s+update\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QByteArray utf8 = QString(statement).remove(forUpdate).toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt) // a statement of blanks or comments only
        throw DatabaseError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
    m_statements.insert(statement, stmt);
    return stmt;
}

void DatabaseConnection::applyBusyTimeout()
{
    const int wanted = g_lockWaitSpent ? 0 : BusyTimeoutMs;
    if (wanted != m_busyTimeout) {
        sqlite3_busy_timeout(m_db, wanted);
        m_busyTimeout = wanted;
    }
}

void DatabaseConnection::bind(sqlite3_stmt* stmt, const SqlParams& params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != int(params.size()))
        throw DatabaseError(
            QStringLiteral("Statement expects %1 parameters, %2 given").arg(expected).arg(params.size()), SQLITE_RANGE);
    for (int i = 0; i < expected; ++i) {
        const SqlParam& p = params[size_t(i)];
        int rc = SQLITE_OK;
        switch (p.kind()) {
        case SqlParam::Kind::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case SqlParam::Kind::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, p.integer());
            break;
        case SqlParam::Kind::Text: {
            const QByteArray utf8 = p.bytes();
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

void DatabaseConnection::reopenIfNeeded()
{
    // A window whose Open failed (a lock, a missing file or server) tries again at its next command, choosing
    // afresh between the file and the server that inventory.server may name by now.
    if (m_reopen && !isOpen() && m_openedByOpen)
        Open();
}

void DatabaseConnection::Execute(const QString& statement, const SqlParams& params)
{
    reopenIfNeeded();
    if (m_engine == Engine::Server)
        return serverExecute(statement, params, false);
    sqlite3_stmt* stmt = prepare(statement);
    bind(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const DatabaseError error = lastError(rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        throw error;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!sqlite3_stmt_readonly(stmt))
        m_statementText = statement;
}

void DatabaseConnection::Query(const QString& statement, const SqlParams& params)
{
    reopenIfNeeded();
    if (m_engine == Engine::Server)
        return serverExecute(statement, params, true);
    sqlite3_stmt* stmt = prepare(statement);
    bind(stmt, params);

    // Each query replaces the window's result set.
    m_result.clear();
    m_resultOpen = false;
    m_row = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        m_result.m_columns << name;
        const QString key = name.toCaseFolded();
        if (!m_result.m_index.contains(key)) // the first of two equal names wins, as by-name reads expect
            m_result.m_index.insert(key, c);
    }

    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            ResultSet::Cell cell{quint32(m_result.m_bytes.size()), -1};
            if (sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                const int length = sqlite3_column_bytes(stmt, c);
                m_result.m_bytes.append(text, size_t(length));
                cell.length = length;
            }
            m_result.m_cells.push_back(cell);
        }
        ++m_result.m_rows;
    }
    if (rc != SQLITE_DONE) {
        const DatabaseError error = lastError(rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        m_result.clear();
        throw error;
    }
    // Resetting at once releases the read lock: no list keeps another window's save waiting.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_resultOpen = true;
}

int RowReader::columnCount() const
{
    return m_row ? PQnfields(m_row) : sqlite3_column_count(m_stmt);
}

bool RowReader::isNull(int column) const
{
    return m_row ? PQgetisnull(m_row, 0, column) == 1 : sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 RowReader::integer(int column) const
{
    if (m_row)
        return std::strtoll(utf8(column).data(), nullptr, 10);
    return sqlite3_column_int64(m_stmt, column);
}

QByteArrayView RowReader::utf8(int column) const
{
    if (m_row) {
        if (isNull(column))
            return QByteArrayView();
        // A comparison's truth reads as on the file, 1 or 0, not as the server's t or f.
        if (PQftype(m_row, column) == BooleanType)
            return *PQgetvalue(m_row, 0, column) == 't' ? QByteArrayView("1", 1) : QByteArrayView("0", 1);
        return QByteArrayView(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString RowReader::text(int column) const
{
    return QString::fromUtf8(utf8(column));
}

void DatabaseConnection::readRows(const QString& statement, const SqlParams& params,
                                  const std::function<void(const RowReader&)>& onRow)
{
    reopenIfNeeded();
    if (m_engine == Engine::Server)
        return serverReadRows(statement, params, onRow);
    sqlite3_stmt* stmt = prepare(statement);
    struct ResetAtEnd
    {
        sqlite3_stmt* stmt;
        ~ResetAtEnd()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } resetAtEnd{stmt};
    bind(stmt, params);
    const RowReader row(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(row);
    if (rc != SQLITE_DONE)
        fail(rc);
}

QStringList DatabaseConnection::columnNames(const QString& statement)
{
    reopenIfNeeded();
    if (m_engine == Engine::Server) {
        QStringList names;
        // A read of no rows describes the statement's columns; the server needs a value for each mark.
        const int marks = int(statement.count(QLatin1Char('?')));
        SqlParams nulls(size_t(marks), SqlParam::null());
        serverExecute(QStringLiteral("select * from (%1) described limit 0").arg(statement), nulls, true);
        names = m_result.columnNames();
        CloseResult();
        return names;
    }
    sqlite3_stmt* stmt = prepare(statement);
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    return names;
}

bool DatabaseConnection::leadsAnIndex(const QString& table, const QString& column)
{
    // The server's indexes order folded text: they cannot hand back the values themselves in table order.
    if (m_engine == Engine::Server)
        return false;
    bool found = false;
    readRows(QStringLiteral("select 1 from pragma_index_list(?) l, pragma_index_info(l.name) i "
                            "where l.partial = 0 and i.seqno = 0 and i.name = ? collate nocase"),
             {table, column}, [&](const RowReader&) { found = true; });
    return found;
}

bool DatabaseConnection::AtEnd() const
{
    return !m_resultOpen || m_row >= m_result.rowCount();
}

void DatabaseConnection::MoveNext()
{
    requireRow();
    ++m_row;
}

void DatabaseConnection::requireRow() const
{
    if (AtEnd())
        throw DatabaseError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"),
                            SQLITE_MISUSE);
}

int DatabaseConnection::columnOf(const QString& column) const
{
    const int index = m_result.columnIndex(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1").arg(column), SQLITE_MISUSE);
    return index;
}

QString DatabaseConnection::FieldText(const QString& column) const
{
    requireRow();
    return m_result.text(m_row, columnOf(column));
}

QString DatabaseConnection::FieldText(int position) const
{
    requireRow();
    if (position < 0 || position >= m_result.columnCount())
        throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1").arg(position), SQLITE_MISUSE);
    return m_result.text(m_row, position);
}

bool DatabaseConnection::FieldIsNull(const QString& column) const
{
    requireRow();
    return m_result.isNull(m_row, columnOf(column));
}

StoredValue DatabaseConnection::FieldValue(const QString& column) const
{
    requireRow();
    int length = 0;
    const char* bytes = m_result.utf8(m_row, columnOf(column), &length);
    return bytes ? StoredValue(QByteArray(bytes, length)) : std::nullopt;
}

void DatabaseConnection::CloseResult()
{
    m_result.clear();
    m_resultOpen = false;
    m_row = 0;
}

qint64 DatabaseConnection::lastInsertId() const
{
    if (m_engine == Engine::Server) {
        if (!m_server->conn)
            return 0;
        // The key the session's last insert drew from its table's sequence.
        PGresult* result = PQexec(m_server->conn, "select lastval()");
        const qint64 id = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                              ? std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10)
                              : 0;
        PQclear(result);
        return id;
    }
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

qint64 DatabaseConnection::changes() const
{
    if (m_engine == Engine::Server)
        return m_server->changes;
    return m_db ? sqlite3_changes64(m_db) : 0;
}

// Says yes after a pause: run again at once, a transaction would race the one it deadlocked with for the same rows
// and deadlock with it again. The pause grows with each attempt and differs between desks.
bool DatabaseConnection::worthRetrying(const DatabaseError& error, int attempt) const
{
    if (m_engine != Engine::Server || attempt >= ServerAttempts ||
        (error.sqlState() != SerializationFailure && error.sqlState() != DeadlockDetected))
        return false;
    QThread::msleep(ulong(attempt * QRandomGenerator::global()->bounded(30, 120)));
    return true;
}

void DatabaseConnection::begin()
{
    if (m_engine == Engine::Server) {
        Execute(QStringLiteral("BEGIN"));
        return;
    }
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void DatabaseConnection::commit()
{
    Execute(QStringLiteral("COMMIT"));
}

void DatabaseConnection::rollback() noexcept
{
    if (m_engine == Engine::Server) {
        if (m_server->conn && PQtransactionStatus(m_server->conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_server->conn, "ROLLBACK"));
        return;
    }
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

namespace {
// The bound values as the server takes them: text (a number as its digits), NULL as no value at all. The server
// infers each value's type from where it stands.
struct ServerValues
{
    explicit ServerValues(const SqlParams& params)
    {
        bytes.reserve(params.size());
        for (const SqlParam& p : params) {
            switch (p.kind()) {
            case SqlParam::Kind::Null:
                bytes.emplace_back();
                values.push_back(nullptr);
                break;
            case SqlParam::Kind::Integer:
                bytes.push_back(QByteArray::number(p.integer()));
                values.push_back(bytes.back().constData());
                break;
            case SqlParam::Kind::Text:
                bytes.push_back(p.bytes());
                values.push_back(bytes.back().constData());
                break;
            }
            lengths.push_back(int(bytes.back().size()));
        }
    }
    int count() const { return int(values.size()); }
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    std::vector<int> lengths;
};

bool changesRows(const char* commandTag)
{
    return std::strncmp(commandTag, "INSERT", 6) == 0 || std::strncmp(commandTag, "UPDATE", 6) == 0 ||
           std::strncmp(commandTag, "DELETE", 6) == 0;
}

bool onlyReads(const char* commandTag)
{
    for (const char* word : {"SELECT", "BEGIN", "COMMIT", "ROLLBACK", "SET", "SHOW"})
        if (std::strncmp(commandTag, word, std::strlen(word)) == 0)
            return true;
    return false;
}
} // namespace

namespace {
// The server cannot read a date text under this desk's regional setting: a read ordered by datekey(column) first
// runs in the rest of its order with the column's text added, then this desk orders it by date, keeping that order
// among equal dates, as the file does. An order by coalesce(stored, datekey(column)) reads the stored key too and
// parses only where it is NULL (data/textrules.h's stored date keys). False when the statement is not ordered so.
bool readInDateOrder(DatabaseConnection& db, const QString& statement, const SqlParams& params,
                     const std::function<void(const RowReader&)>& onRow)
{
    static const QRegularExpression dateOrder(
        QStringLiteral(R"re(\border\s+by\s+(?:coalesce\s*\(\s*"?(\w+)"?\s*,\s*datekey\s*\(\s*"?(\w+)"?\s*\)\s*\))re"
                       R"re(|datekey\s*\(\s*"?(\w+)"?\s*\))(\s*,)?)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral(R"(\s+from\s)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral(R"(\bselect\b)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch order = dateOrder.match(statement);
    // One SELECT only: the date text is added to its columns, which a statement around it would not see.
    if (!order.hasMatch() || statement.count(select) != 1)
        return false;
    const QString stored = order.captured(1);
    const QString column = stored.isEmpty() ? order.captured(3) : order.captured(2);
    QString plain = statement;
    plain.replace(order.capturedStart(), order.capturedLength(),
                  order.capturedLength(4) > 0 ? QStringLiteral("order by ") : QString());
    const qsizetype fromAt = plain.indexOf(from);
    if (fromAt < 0)
        return false;
    plain.insert(fromAt,
                 (stored.isEmpty() ? QString() : QStringLiteral(", ") + stored) + QStringLiteral(", ") + column);
    const int added = stored.isEmpty() ? 1 : 2;

    struct Row
    {
        std::optional<qint64> key;
        std::unique_ptr<PGresult, decltype(&PQclear)> row{nullptr, PQclear};
    };
    std::vector<Row> rows;
    db.readRows(plain, params, [&](const RowReader& reader) {
        const PGresult* read = reader.serverRow();
        const int columns = PQnfields(read) - added; // without the columns added above
        Row row;
        if (added == 2 && !reader.isNull(columns))
            row.key = reader.integer(columns);
        else if (!reader.isNull(columns + added - 1))
            row.key = dateKey(reader.text(columns + added - 1));
        row.row.reset(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK));
        std::vector<PGresAttDesc> attributes(size_t(std::max(columns, 0)));
        for (int c = 0; c < columns; ++c)
            attributes[size_t(c)] = PGresAttDesc{PQfname(read, c), PQftable(read, c), PQftablecol(read, c), 0,
                                                 PQftype(read, c), PQfsize(read, c), PQfmod(read, c)};
        if (!row.row || !PQsetResultAttrs(row.row.get(), columns, attributes.data()))
            throw std::bad_alloc();
        for (int c = 0; c < columns; ++c) {
            const bool null = PQgetisnull(read, 0, c) == 1;
            if (!PQsetvalue(row.row.get(), 0, c, null ? nullptr : PQgetvalue(read, 0, c),
                            null ? -1 : PQgetlength(read, 0, c)))
                throw std::bad_alloc();
        }
        rows.push_back(std::move(row));
    });
    // No date first, as the file orders NULL.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    for (const Row& row : rows)
        onRow(RowReader(row.row.get()));
    return true;
}
} // namespace

// Runs one statement on the server, row by row: each row goes to onRow while it arrives, so no read holds a whole
// large result; done sees the last result (the columns, the command tag). Connects first when the connection was
// lost (or its Open failed); a failure that loses it leaves the next command to connect again.
void DatabaseConnection::serverReadRows(const QString& statement, const SqlParams& params,
                                        const std::function<void(const RowReader&)>& onRow)
{
    if (!m_server)
        throw DatabaseError(QStringLiteral("The database connection is not open"), SQLITE_MISUSE);
    {
        // The reads inside describe columns the caller does not see; its rows describe its own.
        std::function<void(const pg_result*)> describe = std::exchange(m_serverColumns, nullptr);
        const auto restore = qScopeGuard([&] { m_serverColumns = std::move(describe); });
        if (readInDateOrder(*this, statement, params, onRow))
            return;
    }
    Server& server = *m_server;
    if (!server.conn) {
        if (!m_reopen)
            throw DatabaseError(QStringLiteral("The database connection is not open"), SQLITE_MISUSE);
        connectServer();
        m_reopen = false;
    }
    const auto failed = [&](const PGresult* result) {
        DatabaseError error = server.error(result);
        if (g_oneLockWaitDepth > 0 && error.sqlState() == LockNotAvailable)
            g_lockWaitSpent = true;
        if (error.isConnectionLost()) {
            server.disconnect();
            m_reopen = true;
        }
        return error;
    };

    // How long this statement may wait for another desk's lock: none once the command has waited once.
    const int lockTimeout = g_lockWaitSpent ? 1 : BusyTimeoutMs;
    if (lockTimeout != server.lockTimeout) {
        PGresult* set = PQexec(server.conn, QByteArray("SET lock_timeout = " + QByteArray::number(lockTimeout)));
        const bool ok = PQresultStatus(set) == PGRES_COMMAND_OK;
        if (!ok && PQstatus(server.conn) != CONNECTION_OK) {
            const DatabaseError error = failed(set);
            PQclear(set);
            throw error;
        }
        PQclear(set);
        if (ok)
            server.lockTimeout = lockTimeout;
    }

    auto found = server.prepared.find(statement);
    if (found == server.prepared.end()) {
        Server::Prepared prepared;
        prepared.name = "s" + QByteArray::number(server.prepared.size() + 1);
        PGresult* result = PQprepare(server.conn, prepared.name.constData(),
                                     serverStatement(statement, server.foldedCopies).toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            const DatabaseError error = failed(result);
            PQclear(result);
            throw error;
        }
        PQclear(result);
        result = PQdescribePrepared(server.conn, prepared.name.constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            const DatabaseError error = failed(result);
            PQclear(result);
            throw error;
        }
        prepared.parameters = PQnparams(result);
        PQclear(result);
        found = server.prepared.insert(statement, prepared);
    }
    const Server::Prepared prepared = *found;
    if (prepared.parameters != int(params.size()))
        throw DatabaseError(QStringLiteral("Statement expects %1 parameters, %2 given")
                                .arg(prepared.parameters)
                                .arg(params.size()),
                            SQLITE_RANGE);

    const ServerValues values(params);
    if (!PQsendQueryPrepared(server.conn, prepared.name.constData(), values.count(), values.values.data(),
                             values.lengths.data(), nullptr, 0))
        throw failed(nullptr);
    PQsetSingleRowMode(server.conn);

    // Whatever happens to a row's reader, the connection is left with nothing pending.
    struct Drain
    {
        PGconn* conn;
        bool cancel = true;
        ~Drain()
        {
            if (cancel) {
                if (PGcancel* request = PQgetCancel(conn)) {
                    char reason[256];
                    PQcancel(request, reason, sizeof reason);
                    PQfreeCancel(request);
                }
            }
            while (PGresult* rest = PQgetResult(conn))
                PQclear(rest);
        }
    } drain{server.conn};

    std::optional<DatabaseError> error;
    while (PGresult* result = PQgetResult(server.conn)) {
        switch (PQresultStatus(result)) {
        case PGRES_SINGLE_TUPLE:
            try {
                onRow(RowReader(result));
            } catch (...) {
                PQclear(result);
                throw;
            }
            break;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            if (changesRows(PQcmdStatus(result)))
                server.changes = std::strtoll(PQcmdTuples(result), nullptr, 10);
            if (!onlyReads(PQcmdStatus(result)))
                m_statementText = statement;
            if (m_serverColumns)
                m_serverColumns(result);
            break;
        default:
            if (!error)
                error = failed(result);
            break;
        }
        PQclear(result);
    }
    drain.cancel = false;
    if (error)
        throw *error;
}

void DatabaseConnection::serverExecute(const QString& statement, const SqlParams& params, bool keepRows)
{
    if (!keepRows) {
        serverReadRows(statement, params, [](const RowReader&) {});
        return;
    }
    // Each query replaces the window's result set.
    m_result.clear();
    m_resultOpen = false;
    m_row = 0;
    int columns = -1;
    const auto describe = [&](const pg_result* result) {
        if (columns >= 0)
            return;
        columns = PQnfields(result);
        for (int c = 0; c < columns; ++c) {
            const QString name = schemaSpelling(PQfname(result, c));
            m_result.m_columns << name;
            const QString key = name.toCaseFolded();
            if (!m_result.m_index.contains(key))
                m_result.m_index.insert(key, c);
        }
    };
    m_serverColumns = describe;
    try {
        serverReadRows(statement, params, [&](const RowReader& row) {
            describe(row.m_row);
            for (int c = 0; c < columns; ++c) {
                ResultSet::Cell cell{quint32(m_result.m_bytes.size()), -1};
                if (!row.isNull(c)) {
                    const QByteArrayView text = row.utf8(c);
                    m_result.m_bytes.append(text.data(), size_t(text.size()));
                    cell.length = int(text.size());
                }
                m_result.m_cells.push_back(cell);
            }
            ++m_result.m_rows;
        });
    } catch (...) {
        m_serverColumns = nullptr;
        m_result.clear();
        throw;
    }
    m_serverColumns = nullptr;
    m_resultOpen = true;
}

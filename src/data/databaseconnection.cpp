#include "data/databaseconnection.h"

#include "data/programdirectory.h"
#include "data/schemaupgrade.h"

#include <QFile>
#include <QFileInfo>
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
} // namespace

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

DatabaseConnection::~DatabaseConnection()
{
    Close();
}

QString DatabaseConnection::databasePath()
{
    return programDirectory() + QStringLiteral("/inventory.mdb");
}

void DatabaseConnection::Open()
{
    openPath(databasePath(), Mode::ReadWrite);
}

void DatabaseConnection::OpenFile(const QString& path, bool create)
{
    openPath(path, create ? Mode::Create : Mode::ReadWrite);
}

void DatabaseConnection::OpenReadOnly(const QString& path)
{
    openPath(path, Mode::ReadOnly);
}

void DatabaseConnection::openPath(const QString& path, Mode mode)
{
    closeHandle();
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
        // The window's Open failed (a lock, a missing file): its next command tries again.
        openPath(m_path, m_mode);
    }
    applyBusyTimeout();
    if (sqlite3_stmt* cached = m_statements.value(statement))
        return cached;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = statement.toUtf8();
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

void DatabaseConnection::Execute(const QString& statement, const SqlParams& params)
{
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
    return sqlite3_column_count(m_stmt);
}

bool RowReader::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QByteArrayView RowReader::utf8(int column) const
{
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
    sqlite3_stmt* stmt = prepare(statement);
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    return names;
}

bool DatabaseConnection::leadsAnIndex(const QString& table, const QString& column)
{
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
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

qint64 DatabaseConnection::changes() const
{
    return m_db ? sqlite3_changes64(m_db) : 0;
}

void DatabaseConnection::begin()
{
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void DatabaseConnection::commit()
{
    Execute(QStringLiteral("COMMIT"));
}

void DatabaseConnection::rollback() noexcept
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

#pragma once

#include "data/databaseerror.h"

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_result;

// A cell exactly as the file holds it: its bytes unconverted (another program may have stored text that is not
// UTF-8), and nothing for NULL. Comparing these, not their decoded text, tells whether a value really changed.
using StoredValue = std::optional<QByteArray>;

// One value bound to a statement: text unless it is a record ID.
class SqlParam
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Text
    };

    SqlParam(const QString& text) : m_kind(Kind::Text), m_text(text) {}
    SqlParam(const char* text) : m_kind(Kind::Text), m_text(QString::fromUtf8(text)) {}
    SqlParam(qint64 number) : m_kind(Kind::Integer), m_integer(number) {}
    SqlParam(int number) : m_kind(Kind::Integer), m_integer(number) {}
    static SqlParam null() { return SqlParam(); }
    // The ID shown in a box: a whole number, or NULL (matching no row) when the box holds none.
    static SqlParam recordId(const QString& idText);
    // A value written back exactly as it was read: the same bytes (valid UTF-8 or not), NULL as NULL.
    static SqlParam stored(const StoredValue& value);

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    qint64 integer() const { return m_integer; }
    // The bytes a text binds: its UTF-8, or the stored bytes of a value written back.
    QByteArray bytes() const { return m_rawBytes ? *m_rawBytes : m_text.toUtf8(); }

private:
    SqlParam() = default;
    Kind m_kind = Kind::Null;
    QString m_text;
    std::optional<QByteArray> m_rawBytes;
    qint64 m_integer = 0;
};

using SqlParams = std::vector<SqlParam>;

// While one lives, a statement that fails because another program holds a lock spends the command's one wait: every
// later statement of the command, on any connection, gives up at once instead of waiting out the busy timeout again.
// Scopes nest; the outermost one ends the command.
class OneLockWait
{
public:
    OneLockWait();
    ~OneLockWait();
    OneLockWait(const OneLockWait&) = delete;
    OneLockWait& operator=(const OneLockWait&) = delete;
};

// The rows of one query, held in memory as UTF-8 text with NULL kept apart from the empty text.
class ResultSet
{
public:
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columnNames() const { return m_columns; }
    // Position of a column by name, letter case ignored; -1 when there is none.
    int columnIndex(const QString& name) const;
    bool isNull(int row, int column) const { return cell(row, column).length < 0; }
    QString text(int row, int column) const;
    // The cell's bytes without conversion (nullptr for NULL); for callers that read many rows.
    const char* utf8(int row, int column, int* length) const;

    void clear();

private:
    friend class DatabaseConnection;
    struct Cell
    {
        quint32 offset;
        qint32 length; // -1 for NULL
    };
    const Cell& cell(int row, int column) const { return m_cells[size_t(row) * m_columns.size() + size_t(column)]; }

    QStringList m_columns;
    QHash<QString, int> m_index; // case-folded column name -> position
    std::vector<Cell> m_cells;
    std::string m_bytes;
    int m_rows = 0;
};

// The current row of a read that streams its rows (DatabaseConnection::readRows); valid only inside the callback.
class RowReader
{
public:
    int columnCount() const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The cell's UTF-8 bytes without conversion; empty for NULL.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;
    // The server's row itself (nullptr on the file), and a reader of one, for the data layer's own readers.
    const pg_result* serverRow() const { return m_row; }
    explicit RowReader(const pg_result* row) : m_row(row) {}

private:
    friend class DatabaseConnection;
    explicit RowReader(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    sqlite3_stmt* m_stmt = nullptr;
    const pg_result* m_row = nullptr; // the server's row, in single-row mode
};

// A window's connection to the database, the file inventory.mdb or a PostgreSQL server named by inventory.server:
// its current result set and the text of its last data-changing statement.
class DatabaseConnection
{
public:
    DatabaseConnection();
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Opens the database of the program's directory: the server that inventory.server names, else inventory.mdb
    // (never created; a file whose text columns still use SQLite's NOCASE is converted to the program's own
    // comparison first, once, in one transaction). Both present is refused.
    void Open();
    // Connects to a server by a libpq connection string. Unless creating, the database must hold every table.
    void OpenServer(const QString& conninfo, bool create = false);
    // Opens a given file; with create set, a missing file is made (the database tool only).
    void OpenFile(const QString& path, bool create = false);
    // Opens a given file for reading only: nothing is written, converted or created, not even a journal.
    void OpenReadOnly(const QString& path);
    bool isOpen() const;

    // Where the rows live: the one file beside the program, or a PostgreSQL server several desks share.
    enum class Engine
    {
        File,
        Server
    };
    Engine engine() const { return m_engine; }
    // Whether the column is the first key of an index of the table that covers every row (not a partial one).
    bool leadsAnIndex(const QString& table, const QString& column);
    // Closes the connection; it stays closed. A connection whose Open failed opens again at its next statement.
    void Close();

    void Execute(const QString& statement, const SqlParams& params = {});
    void Query(const QString& statement, const SqlParams& params = {});
    bool AtEnd() const;
    void MoveNext();
    QString FieldText(const QString& column) const;
    QString FieldText(int position) const;
    bool FieldIsNull(const QString& column) const;
    StoredValue FieldValue(const QString& column) const;
    void CloseResult();

    // A read that leaves the current result set alone and keeps no rows: each row goes to onRow while the
    // statement runs, and the statement is reset before this returns (also when onRow throws), so no read
    // lock outlives the call. For large reads and for reads made while a command may be reading its result.
    void readRows(const QString& statement, const SqlParams& params,
                  const std::function<void(const RowReader&)>& onRow);
    // The names of the columns a statement returns, without running it.
    QStringList columnNames(const QString& statement);

    // The whole current result set and the current row, for fills that read every row at once.
    const ResultSet& result() const { return m_result; }
    int currentRow() const { return m_row; }

    // Runs body inside one transaction (on the file BEGIN IMMEDIATE ... COMMIT); any failure rolls back and is
    // thrown on. A server that ends the transaction for a deadlock or a serialization failure has written nothing
    // of it: the body runs again, a few times, before the failure is reported.
    template <class Body> void transaction(Body&& body)
    {
        for (int attempt = 1;; ++attempt) {
            begin();
            try {
                body();
                commit();
                return;
            } catch (const DatabaseError& error) {
                rollback();
                if (!worthRetrying(error, attempt))
                    throw;
            } catch (...) {
                rollback();
                throw;
            }
        }
    }

    qint64 lastInsertId() const;
    // The rows changed by the last insert, update or delete.
    qint64 changes() const;
    const QString& statementText() const { return m_statementText; }
    sqlite3* handle() const { return m_db; }

    static QString databasePath();
    // inventory.server beside the program: one line, the connection string of a shop's server.
    static QString serverSettingsPath();

private:
    enum class Mode
    {
        ReadWrite,
        Create,
        ReadOnly
    };
    void openPath(const QString& path, Mode mode);
    void closeHandle();
    sqlite3_stmt* prepare(const QString& statement);
    void bind(sqlite3_stmt* stmt, const SqlParams& params);
    // The failure of the last call as the driver tells it, or, for a file moved away since it was opened, as such.
    DatabaseError lastError(int code) const;
    [[noreturn]] void fail(int code) const;
    int columnOf(const QString& column) const;
    void requireRow() const;
    void begin();
    void commit();
    void rollback() noexcept;
    bool worthRetrying(const DatabaseError& error, int attempt) const;
    void reopenIfNeeded();

    // The server's side of each call.
    struct Server;
    void connectServer();
    void serverExecute(const QString& statement, const SqlParams& params, bool keepRows);
    void serverReadRows(const QString& statement, const SqlParams& params,
                        const std::function<void(const RowReader&)>& onRow);
    // Sets the busy timeout this statement may wait: none once the current command has waited for a lock.
    void applyBusyTimeout();

    Engine m_engine = Engine::File;
    std::unique_ptr<Server> m_server;
    std::function<void(const pg_result*)> m_serverColumns; // a query's column names, from the server's last result
    sqlite3* m_db = nullptr;
    int m_busyTimeout = 0;
    QString m_path;
    Mode m_mode = Mode::ReadWrite;
    bool m_reopen = false;       // an Open that failed: the next statement tries again
    bool m_openedByOpen = false; // by Open(), which chooses the engine each time
    QHash<QString, sqlite3_stmt*> m_statements;
    ResultSet m_result;
    bool m_resultOpen = false;
    int m_row = 0;
    QString m_statementText;
};

// Registers the text rules every connection uses (data/textrules.h): the program's collation, a LIKE that ignores
// case in every alphabet, and the chronological date key.
void registerTextRules(sqlite3* db);

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// A connection as another SQLite program makes it (the sqlite3 shell, a script, a backup tool): SQLite's own rules
// only, none of the program's collations or functions.
class ForeignConnection
{
public:
    explicit ForeignConnection(const QString& path, bool create = false);
    ~ForeignConnection();
    ForeignConnection(const ForeignConnection&) = delete;
    ForeignConnection& operator=(const ForeignConnection&) = delete;

    // Runs one statement with text parameters; the driver's error text, or an empty text when it succeeded.
    QString run(const QString& sql, const QStringList& texts = {});
    // Every row of a query as texts (NULL as "<NULL>").
    QList<QStringList> rows(const QString& sql, const QStringList& texts = {});
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A database file as the program made it before its text comparison had a name of its own: every text column
// declared with SQLite's NOCASE (which the program then replaced by its own rule on every connection).
void createOldStyleDatabase(const QString& path);

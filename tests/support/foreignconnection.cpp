/*
 * Opens a SQLite file through the plain C API and runs single statements on it, giving results and
 * errors alike as rows of text. run() is built on rows() and picks the error row out of its
 * result, and createOldStyleDatabase() sends the schema through run() one statement at a time.
 */
#include "foreignconnection.h"

#include "data/schema.h"
#include "data/textrules.h"

#include <QTest>
#include <sqlite3.h>

ForeignConnection::ForeignConnection(const QString& path, bool create)
{
    // Without create, a missing file makes the open fail and stops the test program, rather than
    // leaving a new empty database behind.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
        qFatal("cannot open %s: %s", qPrintable(path), sqlite3_errmsg(m_db));
}

ForeignConnection::~ForeignConnection()
{
    sqlite3_close(m_db);
}

QList<QStringList> ForeignConnection::rows(const QString& sql, const QStringList& texts)
{
    QList<QStringList> out;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        out << QStringList{QStringLiteral("<error>"), QString::fromUtf8(sqlite3_errmsg(m_db))};
        return out;
    }
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray value = texts[i].toUtf8();
        // SQLite counts parameters from 1. The bytes in value are gone after each pass, so
        // SQLITE_TRANSIENT is needed to make SQLite keep its own copy.
        sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            cells << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                          ? QStringLiteral("<NULL>")
                          : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
        out << cells;
    }
    // A failure midway keeps the rows read so far and adds the error row last, which is where
    // run() looks for it.
    if (rc != SQLITE_DONE)
        out << QStringList{QStringLiteral("<error>"), QString::fromUtf8(sqlite3_errmsg(m_db))};
    sqlite3_finalize(stmt);
    return out;
}

QString ForeignConnection::run(const QString& sql, const QStringList& texts)
{
    const QList<QStringList> result = rows(sql, texts);
    return !result.isEmpty() && result.last().value(0) == QLatin1String("<error>") ? result.last().value(1) : QString();
}

void createOldStyleDatabase(const QString& path)
{
    ForeignConnection db(path, true);
    for (QString statement : schemaStatements()) {
        statement.replace(QStringLiteral("COLLATE ") + TextCollation, QStringLiteral("COLLATE NOCASE"));
        const QString error = db.run(statement);
        if (!error.isEmpty())
            qFatal("%s: %s", qPrintable(statement), qPrintable(error));
    }
}

// Files made before the program named its text comparison declared SQLite's NOCASE while the program registered its
// own rule under that name. Another SQLite program then ordered or checked those indexes by another rule. SQLite
// cannot change a column's collation in place, so each such table is rebuilt once, keeping everything it holds.
#include "data/schemaupgrade.h"

#include "data/databaseconnection.h"
#include "data/textrules.h"

#include <limits>
#include <QRegularExpression>

namespace {

thread_local ConversionObserver t_observer;

// Rows copied in one statement of a large table's copy: often enough a report for a progress window to move.
constexpr qint64 RowsPerStep = 5000;

// Counts the work done and tells the observer; throws when it abandons the conversion.
class ProgressReport
{
public:
    ProgressReport(int tableCount, qint64 total) : m_observer(t_observer)
    {
        m_progress.tableCount = tableCount;
        m_progress.total = total;
    }
    void startTable(const QString& table)
    {
        m_progress.table = table;
        ++m_progress.tableNumber;
    }
    void report(const QString& step, qint64 moreDone)
    {
        m_progress.step = step;
        m_progress.done = std::min(m_progress.total, m_progress.done + moreDone);
        if (m_observer && !m_observer(m_progress))
            throw DatabaseError(QStringLiteral("the conversion was cancelled; the file is as it was"),
                                ConversionCancelled);
    }

private:
    const ConversionObserver m_observer;
    ConversionProgress m_progress;
};

const QRegularExpression& oldCollation()
{
    // COLLATE NOCASE, with the name bare or quoted in any of SQL's ways, in any letter case.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\bCOLLATE\s+(?:NOCASE\b|"NOCASE"|'NOCASE'|`NOCASE`|\[NOCASE\]))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString withNewCollation(QString statement)
{
    return statement.replace(oldCollation(), QStringLiteral("COLLATE ") + TextCollation);
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The CREATE TABLE statement with the table's name replaced.
QString renamedTable(const QString& statement, const QString& newName)
{
    static const QRegularExpression head(
        QStringLiteral(
            R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:"(?:[^"]|"")+"|\[[^\]]+\]|`[^`]+`|'[^']+'|[^\s(]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(statement);
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("cannot read the definition of a table: %1").arg(statement), -1);
    return QStringLiteral("CREATE TABLE ") + quotedName(newName) + statement.mid(match.capturedEnd());
}

qint64 rowCount(DatabaseConnection& db, const QString& table)
{
    db.Query(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(table)));
    const qint64 rows = db.FieldText(0).toLongLong();
    db.CloseResult();
    return rows;
}

struct SchemaObject
{
    QString type;
    QString name;
    QString sql;
};

std::vector<SchemaObject> objectsOf(DatabaseConnection& db, const QString& table)
{
    std::vector<SchemaObject> objects;
    db.Query(QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = ? AND type IN ('index', "
                            "'trigger') AND sql IS NOT NULL"),
             {table});
    for (; !db.AtEnd(); db.MoveNext())
        objects.push_back({db.FieldText(0), db.FieldText(1), db.FieldText(2)});
    db.CloseResult();
    return objects;
}

// The table's name for its rowid that no column of its own hides; empty for a table without one.
QString rowidName(DatabaseConnection& db, const QString& table, const QString& createStatement)
{
    static const QRegularExpression withoutRowid(QStringLiteral(R"(\bWITHOUT\s+ROWID\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (withoutRowid.match(createStatement).hasMatch())
        return QString();
    QStringList columns;
    db.Query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table});
    for (; !db.AtEnd(); db.MoveNext())
        columns << db.FieldText(0).toLower();
    db.CloseResult();
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (!columns.contains(QLatin1String(name)))
            return QString::fromLatin1(name);
    return QString();
}

// Copies every row in rowid order, in steps of RowsPerStep rows, each reported: the steps are counted in rows, not
// in IDs, however far apart another program set those.
void copyRows(DatabaseConnection& db, const QString& table, const QString& createStatement, qint64 rows,
              const QString& into, ProgressReport& progress)
{
    const QString copyAll = QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quotedName(into), quotedName(table));
    const QString rowid = rowidName(db, table, createStatement);
    if (rowid.isEmpty() || rows <= RowsPerStep) {
        db.Execute(copyAll);
        progress.report(QStringLiteral("copying rows"), db.changes() + 1);
        return;
    }
    db.Query(QStringLiteral("SELECT min(%1) FROM %2").arg(rowid, quotedName(table)));
    qint64 from = db.FieldText(0).toLongLong();
    db.CloseResult();
    const QString stepEnd = QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT 1 OFFSET %3")
                                .arg(rowid, quotedName(table))
                                .arg(RowsPerStep - 1);
    const QString copyStep = copyAll + QStringLiteral(" WHERE %1 BETWEEN ? AND ?").arg(rowid);
    const QString copyRest = copyAll + QStringLiteral(" WHERE %1 >= ?").arg(rowid);
    while (true) {
        db.Query(stepEnd, {SqlParam(from)});
        const bool last = db.AtEnd() || db.FieldText(0).toLongLong() == std::numeric_limits<qint64>::max();
        const qint64 to = db.AtEnd() ? 0 : db.FieldText(0).toLongLong();
        db.CloseResult();
        if (last) {
            db.Execute(copyRest, {SqlParam(from)});
            progress.report(QStringLiteral("copying rows"), db.changes() + 1);
            return;
        }
        db.Execute(copyStep, {SqlParam(from), SqlParam(to)});
        progress.report(QStringLiteral("copying rows"), db.changes());
        from = to + 1;
    }
}

void rebuild(DatabaseConnection& db, const QString& table, const QString& createStatement, ProgressReport& progress)
{
    progress.startTable(table);
    const std::vector<SchemaObject> objects = objectsOf(db, table);
    QString sequence;
    bool hasSequence = false;
    db.Query(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_sequence'"));
    if (db.FieldText(0) != QLatin1String("0")) {
        db.Query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
        hasSequence = !db.AtEnd();
        if (hasSequence)
            sequence = db.FieldText(0);
    }
    db.CloseResult();

    const QString temporary = QStringLiteral("inventory_converting_") + table;
    db.Execute(renamedTable(withNewCollation(createStatement), temporary));
    const qint64 rows = rowCount(db, table);
    progress.report(QStringLiteral("copying rows"), 0);
    copyRows(db, table, createStatement, rows, temporary, progress);
    db.Execute(QStringLiteral("DROP TABLE %1").arg(quotedName(table)));
    db.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedName(temporary), quotedName(table)));
    // The copy set the sequence to the highest ID kept; IDs of rows deleted earlier must not come back.
    if (hasSequence) {
        db.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, CAST(? AS INTEGER)) WHERE name = ?"),
                   {sequence, table});
        if (db.changes() == 0) // an emptied table: the copy made no sequence row
            db.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, CAST(? AS INTEGER))"),
                       {table, sequence});
    }
    for (const SchemaObject& object : objects) {
        db.Execute(withNewCollation(object.sql));
        if (object.type == QLatin1String("index"))
            progress.report(QStringLiteral("building index %1").arg(object.name), rows + 1);
    }
}

} // namespace

ConversionObserverScope::ConversionObserverScope(ConversionObserver observer) : m_previous(std::move(t_observer))
{
    t_observer = std::move(observer);
}

ConversionObserverScope::~ConversionObserverScope()
{
    t_observer = std::move(m_previous);
}

bool declaresOldTextCollation(const QString& createStatement)
{
    return oldCollation().match(createStatement).hasMatch();
}

QStringList tablesWithOldTextCollation(DatabaseConnection& db)
{
    QStringList tables;
    db.Query(QStringLiteral("SELECT tbl_name, sql FROM sqlite_schema WHERE type IN ('table', 'index') AND sql IS NOT "
                            "NULL AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid"));
    for (; !db.AtEnd(); db.MoveNext())
        if (declaresOldTextCollation(db.FieldText(1)) && !tables.contains(db.FieldText(0)))
            tables << db.FieldText(0);
    db.CloseResult();
    return tables;
}

int convertOldTextCollation(DatabaseConnection& db)
{
    if (tablesWithOldTextCollation(db).isEmpty())
        return 0;
    int converted = 0;
    // The renamed copy must not rewrite or re-check views and triggers of other tables while the old one is gone.
    struct LegacyRename
    {
        DatabaseConnection& db;
        explicit LegacyRename(DatabaseConnection& connection) : db(connection)
        {
            db.Execute(QStringLiteral("PRAGMA legacy_alter_table=ON"));
        }
        ~LegacyRename()
        {
            try {
                db.Execute(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
            } catch (...) {
            }
        }
    } legacyRename(db);
    db.transaction([&] {
        // Another program may have converted the file meanwhile: decide again inside the transaction.
        const QStringList tables = tablesWithOldTextCollation(db);
        // The work in rows: each table's once for the copy and once for each of its indexes (and one more each,
        // so that empty tables count too).
        qint64 total = 0;
        for (const QString& table : tables) {
            qint64 indexes = 0;
            for (const SchemaObject& object : objectsOf(db, table))
                indexes += object.type == QLatin1String("index") ? 1 : 0;
            total += (rowCount(db, table) + 1) * (indexes + 1);
        }
        ProgressReport progress(int(tables.size()), total);
        for (const QString& table : tables) {
            db.Query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"), {table});
            const QString createStatement = db.FieldText(0);
            db.CloseResult();
            rebuild(db, table, createStatement, progress);
            ++converted;
        }
        // Committing writes the whole file once more: the window says so rather than stand still at the end.
        progress.report(QStringLiteral("finishing"), 0);
    });
    return converted;
}

// Files made before the program named its text comparison declared SQLite's NOCASE while the program registered its
// own rule under that name. Another SQLite program then ordered or checked those indexes by another rule. SQLite
// cannot change a column's collation in place, so each such table is rebuilt once, keeping everything it holds.
#include "data/schemaupgrade.h"

#include "data/databaseconnection.h"
#include "data/textrules.h"

#include <QRegularExpression>

namespace {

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

QString quoted(const QString& name)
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
    return QStringLiteral("CREATE TABLE ") + quoted(newName) + statement.mid(match.capturedEnd());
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

void rebuild(DatabaseConnection& db, const QString& table, const QString& createStatement)
{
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
    db.Execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoted(temporary), quoted(table)));
    db.Execute(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    db.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temporary), quoted(table)));
    // The copy set the sequence to the highest ID kept; IDs of rows deleted earlier must not come back.
    if (hasSequence) {
        db.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, CAST(? AS INTEGER)) WHERE name = ?"),
                   {sequence, table});
        if (db.changes() == 0) // an emptied table: the copy made no sequence row
            db.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, CAST(? AS INTEGER))"),
                       {table, sequence});
    }
    for (const SchemaObject& object : objects)
        db.Execute(withNewCollation(object.sql));
}

} // namespace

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
        for (const QString& table : tablesWithOldTextCollation(db)) {
            db.Query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"), {table});
            const QString createStatement = db.FieldText(0);
            db.CloseResult();
            rebuild(db, table, createStatement);
            ++converted;
        }
    });
    return converted;
}

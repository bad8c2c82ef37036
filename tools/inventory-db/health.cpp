#include "health.h"

#include "data/databaseconnection.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "tooloutput.h"
#include "toolerror.h"

#include <QFileInfo>

namespace {

void requireFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ToolError{QStringLiteral("%1 does not exist").arg(path)};
    if (!info.isFile())
        throw ToolError{QStringLiteral("%1 is not a file").arg(path)};
}

ToolError cannotOpen(const QString& path, const DatabaseError& e)
{
    QString text = e.driverText();
    const QString pathSuffix = QStringLiteral(": ") + path;
    if (text.endsWith(pathSuffix))
        text.chop(pathSuffix.size());
    return ToolError{QStringLiteral("cannot open %1: %2").arg(path, oneLine(text))};
}

void printProblems(const QString& heading, const QStringList& problems, const QString& whenSound)
{
    if (problems.isEmpty()) {
        printLine(stdout, heading + QStringLiteral(": ") + whenSound);
        return;
    }
    printLine(stdout, QStringLiteral("%1: %2 problem(s)").arg(heading).arg(problems.size()));
    for (const QString& problem : problems)
        printLine(stdout, QStringLiteral("  ") + problem);
}

} // namespace

bool printHealth(DatabaseConnection& db, const QString& path)
{
    printLine(stdout, QStringLiteral("Checking %1").arg(path));
    QStringList integrity;
    try {
        db.Query(QStringLiteral("PRAGMA integrity_check"));
        for (; !db.AtEnd(); db.MoveNext())
            integrity << db.FieldText(0);
        if (integrity == QStringList{QStringLiteral("ok")})
            integrity.clear();
    } catch (const DatabaseError& e) {
        integrity << oneLine(e.driverText());
    }
    QStringList schema;
    try {
        schema = schemaProblems(db);
    } catch (const DatabaseError& e) {
        schema << oneLine(e.driverText());
    }

    printProblems(QStringLiteral("Integrity"), integrity, QStringLiteral("ok"));
    printProblems(QStringLiteral("Tables"), schema,
                  QStringLiteral("ok (all %1 tables with their columns, text comparisons and indexes)")
                      .arg(tableDefinitions().size()));
    const bool sound = integrity.isEmpty() && schema.isEmpty();
    printLine(stdout, sound ? QStringLiteral("Result: the database is sound")
                            : QStringLiteral("Result: the database has problems (inventory-db repair mends "
                                             "text comparisons and indexes)"));
    return sound;
}

int checkDatabase(const QString& path)
{
    requireFile(path);
    DatabaseConnection db;
    try {
        db.OpenReadOnly(path);
    } catch (const DatabaseError& e) {
        throw cannotOpen(path, e);
    }
    return printHealth(db, path) ? 0 : ToolError::Failed;
}

int repairDatabase(const QString& path)
{
    requireFile(path);
    QStringList oldTables;
    try {
        DatabaseConnection reader;
        reader.OpenReadOnly(path);
        oldTables = tablesWithOldTextCollation(reader);
    } catch (const DatabaseError& e) {
        throw cannotOpen(path, e);
    }

    DatabaseConnection db;
    try {
        db.OpenFile(path); // converts the tables still declared with NOCASE
    } catch (const DatabaseError& e) {
        throw cannotOpen(path, e);
    }
    printLine(stdout, QStringLiteral("Repairing %1").arg(path));
    if (!oldTables.isEmpty())
        printLine(
            stdout,
            QStringLiteral("Converted to the program's text comparison: %1").arg(oldTables.join(QStringLiteral(", "))));
    // Indexes another program built or changed are rebuilt in the order the program reads them in.
    db.Execute(QStringLiteral("REINDEX"));
    printLine(stdout, QStringLiteral("Rebuilt every index"));
    const QStringList added = addMissingIndexes(db);
    for (const QString& name : added)
        printLine(stdout, QStringLiteral("Added the missing index %1").arg(name));
    return printHealth(db, path) ? 0 : ToolError::Failed;
}

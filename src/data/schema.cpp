#include "data/schema.h"

#include "data/databaseconnection.h"
#include "data/serverdialect.h"
#include "data/textrules.h"

#include <algorithm>
#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

struct IndexDefinition
{
    QString table;
    QStringList columns;
};

// Indexes for the lookups that run per keystroke or per command, and for the ordered list fills.
const std::vector<IndexDefinition>& indexDefinitions()
{
    static const std::vector<IndexDefinition> indexes = {
        {"security_tbl", {"user_name"}},
        {"customer_table", {"customer_name"}},
        {"Customer_Product", {"Product_Name"}},
        {"product_table", {"Category"}},
        {"product_table", {"Location_store"}},
        {"product_table", {"Location_Alternate"}},
        {"product_table", {"supplier_name"}},
        {"product_table", {"status", "code"}},
        // The critical stock of one category or classification, without visiting every critical row; the rows
        // keep the order by code that the status index gives.
        {"product_table", {"status", "Category", "code"}},
        {"product_table", {"status", "classification", "code"}},
        {"product_table", {"classification"}},
        {"product_table", {"article"}},
        {"product_table", {"code"}},
        // Each step of the product inquiry's cascade: the names of one product, then of one sub-product.
        {"product_table", {"Prod_Name", "Prod_Sub_Name", "Prod_Sub_Asmbly"}},
        {"product_table", {"Category", "DatenTime"}},
        {"classification_table", {"classification"}},
        {"supplier_table", {"supplier_name"}},
        {"productline_tbl", {"product_line"}},
        {"position_table", {"position"}},
        {"department_table", {"department"}},
        {"employees_table", {"employees_name"}},
        {"OutGoing_Delivery", {"Category"}},
        {"OutGoing_Delivery", {"dated_on"}},
        {"supplier_delivery_table", {"dr_number"}},
        {"incoming_delivery_table", {"invoice_no"}},
        {"brand_name_table", {"brand_name"}},
        {"type_table", {"type"}},
        {"color_table", {"color"}},
        {"fabric_table", {"fabric"}},
        {"customer_return_table", {"customer_name"}},
        // The journals: each year's list in its order, the finds by date with the rows found in that order, the
        // finds by number, and the lookups that run per keystroke (a customer's deliveries of the year, a
        // delivered article, the articles in stock).
        {"OutGoing_Delivery", {"dated_on", "dr_number"}},
        {"supplier_delivery_table", {"year_today", "dr_number"}},
        {"supplier_delivery_table", {"dated_on", "dr_number"}},
        {"incoming_delivery_table", {"year_today", "invoice_no"}},
        {"incoming_delivery_table", {"dated_on", "invoice_no"}},
        {"incoming_delivery_table", {"customer_name", "year_today"}},
        {"incoming_delivery_table", {"description"}},
        {"customer_return_table", {"year_today", "sales_ret_no"}},
        {"customer_return_table", {"dated_on", "sales_ret_no"}},
        {"customer_return_table", {"sales_ret_no"}},
        {"product_table", {"article", "qty"}},
    };
    return indexes;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString indexName(const IndexDefinition& index)
{
    return QStringLiteral("idx_%1_%2").arg(index.table, index.columns.join(QLatin1Char('_'))).toLower();
}

QString createIndexStatement(const IndexDefinition& index)
{
    QStringList quotedColumns;
    for (const QString& c : index.columns)
        quotedColumns << quoted(c);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(quoted(indexName(index)), quoted(index.table), quotedColumns.join(QStringLiteral(", ")));
}

struct FileIndex
{
    QString name;
    QStringList columns;    // key columns in order
    QStringList collations; // of each key column
};

std::vector<FileIndex> fileIndexes(DatabaseConnection& db, const QString& table)
{
    std::vector<FileIndex> indexes;
    db.Query(QStringLiteral("SELECT name FROM pragma_index_list(?)"), {table});
    for (; !db.AtEnd(); db.MoveNext())
        indexes.push_back({db.FieldText(0), {}, {}});
    for (FileIndex& index : indexes) {
        db.Query(QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                 {index.name});
        for (; !db.AtEnd(); db.MoveNext()) {
            index.columns << db.FieldText(0);
            index.collations << db.FieldText(1);
        }
    }
    db.CloseResult();
    return indexes;
}

bool sameColumns(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The collation a column declares, as SQLite reads the table's definition.
QString declaredCollation(DatabaseConnection& db, const QString& table, const QString& column)
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    const int rc =
        sqlite3_table_column_metadata(db.handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      &type, &collation, &notNull, &primaryKey, &autoIncrement);
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
    return QString::fromUtf8(collation ? collation : "BINARY");
}

// ---- the server

bool onServer(const DatabaseConnection& db)
{
    return db.engine() == DatabaseConnection::Engine::Server;
}

// An index's keys as the server prints them in pg_get_indexdef: each text column's folded copy ordered by code
// point, NULLs first, then the key column, which orders equal texts as they were stored.
QStringList serverIndexKeys(const IndexDefinition& index)
{
    QStringList keys;
    for (const QString& c : index.columns)
        keys << QStringLiteral("%1 COLLATE \"C\" NULLS FIRST").arg(foldedCopyName(c));
    keys << keyColumnOf(index.table).toLower();
    return keys;
}

// The definition of a folded copy, as the server prints its generation expression.
QString foldedCopyExpression(const QString& column)
{
    return QStringLiteral("%1(%2)").arg(ServerFoldFunction, column.toLower());
}

QString foldedCopyDefinition(const QString& column)
{
    return QStringLiteral("%1 text generated always as (%2) stored")
        .arg(foldedCopyName(column), foldedCopyExpression(column));
}

// The server quotes a column named by one of its keywords ("position"); the definitions name it plainly.
QString unquotedNames(QString text)
{
    static const QRegularExpression quotedName(QStringLiteral("\"([a-z_][a-z0-9_]*)\""));
    return text.replace(quotedName, QStringLiteral("\\1"));
}

// The stored generated columns of the program's schema on the server: table -> column -> generation expression.
QHash<QString, QHash<QString, QString>> serverGeneratedColumns(DatabaseConnection& db)
{
    QHash<QString, QHash<QString, QString>> found;
    db.readRows(QStringLiteral("select c.relname, a.attname, pg_get_expr(d.adbin, d.adrelid) "
                               "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                               "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                               "where c.relkind = 'r' and pg_table_is_visible(c.oid) and a.attnum > 0 "
                               "and not a.attisdropped and a.attgenerated = 's'"),
                {}, [&](const RowReader& row) { found[row.text(0)][row.text(1)] = unquotedNames(row.text(2)); });
    return found;
}

// The copies a table lacks or holds other than as the program generates them (column names as defined).
QStringList missingFoldedCopies(const QHash<QString, QString>& generated, const QString& table)
{
    QStringList missing;
    for (const QString& column : foldedCopyColumns(table))
        if (generated.value(foldedCopyName(column)) != foldedCopyExpression(column))
            missing << column;
    return missing;
}

// The text an index carries beside its keys: the column itself, whose folded copy orders it, for an index over one
// column of the stock table, which reaches a million rows and whose columns fill entry boxes in their own order. Such
// a read is then answered from the index alone, where it would otherwise fetch each row from the table, in no order
// (at a million rows, seconds). The entry holds the text twice, which halves the longest text the index can hold;
// other indexes, and other tables', do without.
QStringList serverIndexCarries(const IndexDefinition& index)
{
    if (index.table != QLatin1String("product_table") || index.columns.size() != 1)
        return {};
    return {index.columns.first().toLower()};
}

QString createServerIndexStatement(const IndexDefinition& index)
{
    const QStringList carries = serverIndexCarries(index);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)%4")
        .arg(indexName(index), index.table.toLower(), serverIndexKeys(index).join(QStringLiteral(", ")),
             carries.isEmpty() ? QString()
                               : QStringLiteral(" INCLUDE (%1)").arg(carries.join(QStringLiteral(", "))));
}

struct ServerIndex
{
    QString name;
    QStringList keys;    // as pg_get_indexdef prints them
    QStringList carries; // its INCLUDE columns
    bool partial = false;
};

// The key list of "CREATE INDEX ... USING btree (k1, k2) [WHERE ...]", split at its top-level commas.
QStringList indexKeysOf(const QString& definition)
{
    const qsizetype usingAt = definition.indexOf(QLatin1String(" USING "));
    const qsizetype open = definition.indexOf(QLatin1Char('('), usingAt < 0 ? 0 : usingAt);
    QStringList keys;
    if (open < 0)
        return keys;
    int depth = 0;
    bool quoted = false;
    QString key;
    for (qsizetype i = open + 1; i < definition.size(); ++i) {
        const QChar c = definition[i];
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'(')
            ++depth;
        if (!quoted && c == u')' && depth-- == 0)
            break;
        if (!quoted && depth == 0 && c == u',') {
            keys << key.trimmed();
            key.clear();
            continue;
        }
        key += c;
    }
    keys << key.trimmed();
    for (QString& k : keys)
        k = unquotedNames(k);
    return keys;
}

// The INCLUDE columns of "CREATE INDEX ... USING btree (...) INCLUDE (c1, c2) [WHERE ...]".
QStringList indexCarriesOf(const QString& definition)
{
    static const QRegularExpression include(QStringLiteral(R"(\)\s+INCLUDE\s+\(([^)]*)\))"));
    const QRegularExpressionMatch match = include.match(definition);
    QStringList columns;
    if (!match.hasMatch())
        return columns;
    for (const QString& column : match.captured(1).split(QLatin1Char(',')))
        columns << unquotedNames(column.trimmed());
    return columns;
}

std::vector<ServerIndex> serverIndexes(DatabaseConnection& db, const QString& table)
{
    std::vector<ServerIndex> indexes;
    db.Query(QStringLiteral("select c.relname, pg_get_indexdef(i.indexrelid), i.indpred is not null "
                            "from pg_index i, pg_class c, pg_class t "
                            "where c.oid = i.indexrelid and t.oid = i.indrelid and t.relname = ? "
                            "and pg_table_is_visible(t.oid) order by c.relname"),
             {table.toLower()});
    for (; !db.AtEnd(); db.MoveNext())
        indexes.push_back({db.FieldText(0), indexKeysOf(db.FieldText(1)), indexCarriesOf(db.FieldText(1)),
                           db.FieldText(2) == QLatin1String("1")});
    db.CloseResult();
    return indexes;
}

bool serverIndexPresent(const std::vector<ServerIndex>& indexes, const IndexDefinition& wanted)
{
    const QStringList keys = serverIndexKeys(wanted);
    const QStringList carries = serverIndexCarries(wanted);
    return std::any_of(indexes.begin(), indexes.end(), [&](const ServerIndex& index) {
        return !index.partial && sameColumns(index.keys, keys) && sameColumns(index.carries, carries);
    });
}

// An index of the definitions' name over the right keys that carries other texts (one made before it did).
bool serverIndexCarriesOtherTexts(const std::vector<ServerIndex>& indexes, const IndexDefinition& wanted)
{
    const QStringList keys = serverIndexKeys(wanted);
    return std::any_of(indexes.begin(), indexes.end(), [&](const ServerIndex& index) {
        return !index.partial && index.name == indexName(wanted) && sameColumns(index.keys, keys);
    });
}

struct ServerColumn
{
    QString name;
    QString type;
};

std::vector<ServerColumn> serverColumns(DatabaseConnection& db, const QString& table)
{
    std::vector<ServerColumn> columns;
    db.Query(QStringLiteral("select column_name, data_type from information_schema.columns "
                            "where table_schema = current_schema() and table_name = ? order by ordinal_position"),
             {table.toLower()});
    for (; !db.AtEnd(); db.MoveNext())
        columns.push_back({db.FieldText(0), db.FieldText(1)});
    db.CloseResult();
    return columns;
}

QStringList serverFunctionProblems(DatabaseConnection& db)
{
    db.Query(QStringLiteral("select p.prosrc, p.provolatile = 'i' and p.proisstrict and p.proparallel = 's' "
                            "from pg_proc p where p.proname = ? and pg_function_is_visible(p.oid) "
                            "and pg_get_function_identity_arguments(p.oid) = 'text'"),
             {ServerFoldFunction});
    QStringList problems;
    if (db.AtEnd())
        problems << QStringLiteral("function %1 is missing").arg(ServerFoldFunction);
    else if (db.FieldText(0) != serverFoldFunctionBody())
        problems << QStringLiteral("function %1 does not fold letter case as the program does").arg(ServerFoldFunction);
    else if (db.FieldText(1) != QLatin1String("1"))
        problems << QStringLiteral("function %1 is not IMMUTABLE STRICT PARALLEL SAFE").arg(ServerFoldFunction);
    db.CloseResult();
    return problems;
}

QStringList serverSchemaProblems(DatabaseConnection& db)
{
    QStringList problems = serverFunctionProblems(db);
    const QHash<QString, QHash<QString, QString>> generated = serverGeneratedColumns(db);
    for (const TableDefinition& table : tableDefinitions()) {
        const std::vector<ServerColumn> found = serverColumns(db, table.name);
        if (found.empty()) {
            problems << QStringLiteral("table %1 is missing").arg(table.name);
            continue;
        }
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (size_t(i) >= found.size()) {
                problems << QStringLiteral("table %1 lacks column %2").arg(table.name, table.columns[i]);
                continue;
            }
            const ServerColumn& column = found[size_t(i)];
            if (column.name.compare(table.columns[i], Qt::CaseInsensitive) != 0) {
                problems << QStringLiteral("table %1 has %2 at position %3 where %4 belongs")
                                .arg(table.name, column.name)
                                .arg(i)
                                .arg(table.columns[i]);
                continue;
            }
            const QString wantedType = i == 0 ? QStringLiteral("bigint") : QStringLiteral("text");
            if (column.type != wantedType)
                problems << QStringLiteral("column %1.%2 is of type %3, not %4")
                                .arg(table.name, table.columns[i], column.type, wantedType);
        }
        const QHash<QString, QString> tableGenerated = generated.value(table.name.toLower());
        for (const QString& column : missingFoldedCopies(tableGenerated, table.name))
            problems << (tableGenerated.contains(foldedCopyName(column))
                             ? QStringLiteral("column %1.%2 is not generated as %3")
                                   .arg(table.name, foldedCopyName(column), foldedCopyExpression(column))
                             : QStringLiteral("column %1.%2 has no stored folded copy %3")
                                   .arg(table.name, column, foldedCopyName(column)));

        // Every index must order its text columns folded, by code point; the schema's indexes must exist.
        const std::vector<ServerIndex> indexes = serverIndexes(db, table.name);
        for (const ServerIndex& index : indexes) {
            for (const QString& key : index.keys) {
                const QString head = key.section(QLatin1Char(' '), 0, 0);
                const bool textColumn = std::any_of(table.columns.begin() + 1, table.columns.end(),
                                                    [&](const QString& c) { return c.toLower() == head; });
                const bool folded = key.startsWith(ServerFoldFunction + QLatin1Char('(')) ||
                                    std::any_of(table.columns.begin() + 1, table.columns.end(),
                                                [&](const QString& c) { return foldedCopyName(c) == head; });
                if (textColumn || (folded && !key.contains(QLatin1String("COLLATE \"C\""))))
                    problems << QStringLiteral("index %1 orders %2 by the server's collation, not by the program's "
                                               "%3 by code point")
                                    .arg(index.name, key, ServerFoldFunction);
            }
        }
        for (const IndexDefinition& wanted : indexDefinitions()) {
            if (wanted.table != table.name)
                continue;
            if (serverIndexPresent(indexes, wanted))
                continue;
            if (serverIndexCarriesOtherTexts(indexes, wanted))
                problems << QStringLiteral("index %1 on %2 (%3) %4")
                                .arg(indexName(wanted), table.name, wanted.columns.join(QStringLiteral(", ")),
                                     serverIndexCarries(wanted).isEmpty()
                                         ? QStringLiteral("carries texts beside its keys")
                                         : QStringLiteral("does not carry the text of its column"));
            else
                problems << QStringLiteral("index %1 on %2 (%3) is missing")
                                .arg(indexName(wanted), table.name, wanted.columns.join(QStringLiteral(", ")));
        }
    }
    return problems;
}

QStringList addMissingServerIndexes(DatabaseConnection& db)
{
    QStringList added;
    db.transaction([&] {
        for (const IndexDefinition& wanted : indexDefinitions()) {
            // A table or column that is missing is for schemaProblems to report, not for an index to fail on.
            const std::vector<ServerColumn> columns = serverColumns(db, wanted.table);
            // The folded copies are addFoldedCopies' to add.
            const bool columnsPresent =
                std::all_of(wanted.columns.begin(), wanted.columns.end(), [&](const QString& c) {
                    return std::any_of(columns.begin(), columns.end(), [&](const ServerColumn& found) {
                        return found.name == foldedCopyName(c);
                    });
                });
            if (columns.empty() || !columnsPresent)
                continue;
            const std::vector<ServerIndex> indexes = serverIndexes(db, wanted.table);
            if (!serverIndexPresent(indexes, wanted)) {
                // One of the same name over other keys (the index over the texts folded as read, before the copies), or
                // without the texts it carries.
                if (std::any_of(indexes.begin(), indexes.end(),
                                [&](const ServerIndex& index) { return index.name == indexName(wanted); }))
                    db.Execute(QStringLiteral("DROP INDEX %1").arg(indexName(wanted)));
                db.Execute(createServerIndexStatement(wanted));
                added << indexName(wanted);
            }
        }
    });
    return added;
}

} // namespace

const std::vector<TableDefinition>& tableDefinitions()
{
    static const std::vector<TableDefinition> tables = {
        {"security_tbl", {"user_id", "user_name", "password", "position"}},
        {"customer_table",
         {"ID", "customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"}},
        {"Customer_Product", {"ID", "Product_Name"}},
        {"product_table",
         {"ID",
          "supplier_name",
          "classification",
          "code",
          "article",
          "mktg_price",
          "cost_price",
          "selling_price",
          "qty",
          "critical_level",
          "status",
          "Name",
          "Description",
          "Category",
          "Location_store",
          "Location_Alternate",
          "DatenTime",
          "InvoiceNo",
          "Prod_Name",
          "Prod_Sub_Name",
          "Prod_Sub_Asmbly"}},
        {"classification_table", {"ID", "classification"}},
        {"supplier_table", {"ID", "supplier_name", "product_line", "address", "contact_person", "contact_number"}},
        {"productline_tbl", {"ID", "product_line"}},
        {"position_table", {"ID", "position"}},
        {"department_table", {"ID", "department"}},
        {"employees_table", {"ID", "employees_name", "position", "department", "date_started"}},
        {"OutGoing_Delivery",
         {"ID", "year_today", "dated_on", "supplier_name", "Category", "Product", "qty", "checked_by", "dr_number",
          "unit", "article"}},
        {"supplier_delivery_table",
         {"ID", "year_today", "dated_on", "supplier_name", "dr_number", "qty", "unit", "article", "cost_price",
          "total_amount", "checked_by"}},
        {"incoming_delivery_table",
         {"ID", "invoice_no", "year_today", "dated_on", "customer_name", "serial_no", "quantity", "brand_name", "type",
          "color", "fabric", "description", "unit_price", "total_price"}},
        {"brand_name_table", {"ID", "brand_name"}},
        {"type_table", {"ID", "type"}},
        {"color_table", {"ID", "color"}},
        {"fabric_table", {"ID", "fabric"}},
        {"customer_return_table",
         {"ID", "year_today", "dated_on", "customer_name", "sales_ret_no", "qty", "article", "amount", "total_amount",
          "reference_dr_ps"}},
    };
    return tables;
}

QString keyColumnOf(const QString& table)
{
    for (const TableDefinition& definition : tableDefinitions())
        if (definition.name.compare(table, Qt::CaseInsensitive) == 0)
            return definition.columns.first();
    return QString();
}

const QStringList& foldedCopyColumns(const QString& table)
{
    static const QHash<QString, QStringList> copies = [] {
        QHash<QString, QStringList> byTable;
        for (const TableDefinition& definition : tableDefinitions()) {
            QStringList columns;
            for (const QString& column : definition.columns.mid(1))
                for (const IndexDefinition& index : indexDefinitions())
                    if (index.table == definition.name && index.columns.contains(column) && !columns.contains(column))
                        columns << column;
            if (!columns.isEmpty())
                byTable.insert(definition.name.toLower(), columns);
        }
        return byTable;
    }();
    static const QStringList none;
    const auto found = copies.find(table.toLower());
    return found == copies.end() ? none : *found;
}

QString foldedCopyName(const QString& column)
{
    return column.toLower() + QStringLiteral("_fold");
}

bool hasFoldedCopies(DatabaseConnection& db)
{
    if (!onServer(db))
        return false;
    const QHash<QString, QHash<QString, QString>> generated = serverGeneratedColumns(db);
    return std::all_of(tableDefinitions().begin(), tableDefinitions().end(), [&](const TableDefinition& table) {
        return missingFoldedCopies(generated.value(table.name.toLower()), table.name).isEmpty();
    });
}

QStringList addFoldedCopies(DatabaseConnection& db)
{
    QStringList added;
    if (!onServer(db))
        return added;
    db.transaction([&] {
        added.clear();
        const QHash<QString, QHash<QString, QString>> generated = serverGeneratedColumns(db);
        for (const TableDefinition& table : tableDefinitions()) {
            // A missing table or column is for schemaProblems to report, not for a copy to fail on.
            const std::vector<ServerColumn> columns = serverColumns(db, table.name);
            const QHash<QString, QString> tableGenerated = generated.value(table.name.toLower());
            QStringList changes;
            for (const QString& column : missingFoldedCopies(tableGenerated, table.name)) {
                const bool present = std::any_of(columns.begin(), columns.end(), [&](const ServerColumn& found) {
                    return found.name == column.toLower();
                });
                if (!present)
                    continue;
                // Another column under the copy's name would hold texts the program did not fold.
                if (std::any_of(columns.begin(), columns.end(),
                                [&](const ServerColumn& found) { return found.name == foldedCopyName(column); }))
                    changes << QStringLiteral("drop column %1").arg(foldedCopyName(column));
                changes << QStringLiteral("add column ") + foldedCopyDefinition(column);
                added << table.name + QLatin1Char('.') + column;
            }
            if (!changes.isEmpty())
                db.Execute(QStringLiteral("ALTER TABLE %1 %2").arg(table.name.toLower(), changes.join(QStringLiteral(", "))));
        }
    });
    return added;
}

QStringList schemaStatements()
{
    QStringList statements;
    for (const TableDefinition& table : tableDefinitions()) {
        QStringList columns;
        columns << quoted(table.columns.first()) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        for (qsizetype i = 1; i < table.columns.size(); ++i)
            columns << quoted(table.columns[i]) + QStringLiteral(" TEXT COLLATE ") + TextCollation;
        statements
            << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
    }
    statements << dateKeyTableStatement(false) << dateKeyIndexStatement(false);
    for (const IndexDefinition& index : indexDefinitions())
        statements << createIndexStatement(index);
    return statements;
}

IndexedColumns indexedColumns(const QString& name)
{
    for (const IndexDefinition& index : indexDefinitions())
        if (indexName(index).compare(name, Qt::CaseInsensitive) == 0)
            return {index.table, index.columns, !serverIndexCarries(index).isEmpty()};
    return {};
}

QStringList serverSchemaStatements()
{
    QStringList statements{serverFoldFunctionStatement()};
    for (const TableDefinition& table : tableDefinitions()) {
        QStringList columns;
        columns << table.columns.first().toLower() +
                       QStringLiteral(" bigint generated by default as identity primary key");
        for (qsizetype i = 1; i < table.columns.size(); ++i)
            columns << table.columns[i].toLower() + QStringLiteral(" text");
        for (const QString& column : foldedCopyColumns(table.name))
            columns << foldedCopyDefinition(column);
        statements
            << QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name.toLower(), columns.join(QStringLiteral(", ")));
    }
    statements << dateKeyTableStatement(true) << dateKeyIndexStatement(true) << dateKeyCategoryStatements();
    for (const IndexDefinition& index : indexDefinitions())
        statements << createServerIndexStatement(index);
    return statements;
}

void createSchema(DatabaseConnection& db)
{
    db.transaction([&] {
        for (const QString& statement : onServer(db) ? serverSchemaStatements() : schemaStatements())
            db.Execute(statement);
    });
}

QStringList schemaProblems(DatabaseConnection& db)
{
    if (onServer(db))
        return serverSchemaProblems(db);
    QStringList problems;
    for (const TableDefinition& table : tableDefinitions()) {
        db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.name});
        QStringList found;
        for (; !db.AtEnd(); db.MoveNext())
            found << db.FieldText(0);
        if (found.isEmpty()) {
            problems << QStringLiteral("table %1 is missing").arg(table.name);
            continue;
        }
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (i >= found.size()) {
                problems << QStringLiteral("table %1 lacks column %2").arg(table.name, table.columns[i]);
            } else if (found[i].compare(table.columns[i], Qt::CaseInsensitive) != 0) {
                problems << QStringLiteral("table %1 has %2 at position %3 where %4 belongs")
                                .arg(table.name, found[i])
                                .arg(i)
                                .arg(table.columns[i]);
            } else if (i > 0) {
                const QString collation = declaredCollation(db, table.name, found[i]);
                if (collation.compare(TextCollation, Qt::CaseInsensitive) != 0)
                    problems << QStringLiteral("column %1.%2 compares text by %3, not by the program's %4")
                                    .arg(table.name, found[i], collation, TextCollation);
            }
        }

        // Every index must order its text columns by the program's comparison, and the schema's indexes must exist.
        const std::vector<FileIndex> indexes = fileIndexes(db, table.name);
        for (const FileIndex& index : indexes) {
            for (qsizetype k = 0; k < index.columns.size(); ++k) {
                const bool textColumn =
                    std::any_of(table.columns.begin() + 1, table.columns.end(), [&](const QString& c) {
                        return c.compare(index.columns[k], Qt::CaseInsensitive) == 0;
                    });
                if (textColumn && index.collations[k].compare(TextCollation, Qt::CaseInsensitive) != 0)
                    problems << QStringLiteral("index %1 orders %2 by %3, not by the program's %4")
                                    .arg(index.name, index.columns[k], index.collations[k], TextCollation);
            }
        }
        for (const IndexDefinition& wanted : indexDefinitions()) {
            if (wanted.table != table.name)
                continue;
            const bool present = std::any_of(indexes.begin(), indexes.end(), [&](const FileIndex& index) {
                return sameColumns(index.columns, wanted.columns);
            });
            if (!present)
                problems << QStringLiteral("index %1 on %2 (%3) is missing")
                                .arg(indexName(wanted), table.name, wanted.columns.join(QStringLiteral(", ")));
        }
    }
    db.CloseResult();
    return problems;
}

QStringList addMissingIndexes(DatabaseConnection& db)
{
    if (onServer(db))
        return addMissingServerIndexes(db);
    QStringList added;
    db.transaction([&] {
        for (const IndexDefinition& wanted : indexDefinitions()) {
            db.Query(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"), {wanted.table});
            const bool tableExists = db.FieldText(0) != QLatin1String("0");
            db.CloseResult();
            if (!tableExists)
                continue;
            const std::vector<FileIndex> indexes = fileIndexes(db, wanted.table);
            const bool present = std::any_of(indexes.begin(), indexes.end(), [&](const FileIndex& index) {
                return sameColumns(index.columns, wanted.columns);
            });
            if (!present) {
                db.Execute(createIndexStatement(wanted));
                added << indexName(wanted);
            }
        }
    });
    return added;
}

QString dateKeyTableStatement(bool server)
{
    // The date text compares byte for byte: no INVNOCASE here, and the key is a number.
    return server ? QStringLiteral("CREATE TABLE %1 (product_id bigint primary key, date_text text, date_format text, "
                                   "date_key bigint, category_fold text)")
                        .arg(DateKeyTable)
                  : QStringLiteral("CREATE TABLE \"%1\" (\"product_id\" INTEGER PRIMARY KEY, \"date_text\" TEXT, "
                                   "\"date_format\" TEXT, \"date_key\" INTEGER)")
                        .arg(DateKeyTable);
}

bool hasDateKeyTable(DatabaseConnection& db)
{
    bool found = false;
    db.readRows(onServer(db) ? QStringLiteral("select 1 from information_schema.tables where table_schema = "
                                              "current_schema() and table_name = ?")
                             : QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                {DateKeyTable}, [&](const RowReader&) { found = true; });
    return found;
}

bool addDateKeyTable(DatabaseConnection& db)
{
    // A read first: a database that has the table takes no write lock for it.
    if (hasDateKeyTable(db))
        return false;
    // Inside the caller's transaction or on their own; another desk may just have made them. The indexes of an empty
    // table cost nothing to make; one made later must read every key, which is the tool's repair's to do.
    QStringList statements{dateKeyTableStatement(onServer(db)), dateKeyIndexStatement(onServer(db))};
    if (onServer(db))
        statements << dateKeyCategoryStatements();
    for (QString& statement : statements)
        db.Execute(statement.replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TABLE IF NOT EXISTS "))
                       .replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
    return true;
}

namespace {

// The index's key columns as the engine describes them: on the file each column's name and collation, on the server
// each key as pg_get_indexdef prints it. Empty when there is no index of that name on the table.
QStringList dateKeyIndexKeys(DatabaseConnection& db)
{
    QStringList keys;
    if (onServer(db)) {
        db.readRows(QStringLiteral("select pg_get_indexdef(i.indexrelid) from pg_index i, pg_class c, pg_class t "
                                   "where c.oid = i.indexrelid and t.oid = i.indrelid and c.relname = ? "
                                   "and t.relname = ? and pg_table_is_visible(t.oid) and i.indpred is null"),
                    {DateKeyIndex, DateKeyTable}, [&](const RowReader& row) { keys = indexKeysOf(row.text(0)); });
        return keys;
    }
    db.readRows(QStringLiteral("SELECT x.name, x.coll FROM sqlite_schema s, pragma_index_xinfo(s.name) x "
                               "WHERE s.type = 'index' AND s.name = ? AND s.tbl_name = ? AND x.key = 1 "
                               "ORDER BY x.seqno"),
                {DateKeyIndex, DateKeyTable},
                [&](const RowReader& row) { keys << row.text(0) + QLatin1Char(' ') + row.text(1); });
    return keys;
}

QStringList wantedDateKeyIndexKeys(bool server)
{
    if (server)
        return {QStringLiteral("date_text COLLATE \"C\""), QStringLiteral("date_format COLLATE \"C\""),
                QStringLiteral("product_id"), QStringLiteral("date_key")};
    return {QStringLiteral("date_text BINARY"), QStringLiteral("date_format BINARY"),
            QStringLiteral("product_id BINARY"), QStringLiteral("date_key BINARY")};
}

} // namespace

QString dateKeyIndexStatement(bool server)
{
    // The date text and the setting byte for byte, as the join compares them; the row's ID next, so that rows of one
    // date text are told apart in the index, and the key last, read from the index without visiting the table.
    return server ? QStringLiteral("CREATE INDEX %1 ON %2 (date_text COLLATE \"C\", date_format COLLATE \"C\", "
                                   "product_id, date_key)")
                        .arg(DateKeyIndex, DateKeyTable)
                  : QStringLiteral("CREATE INDEX \"%1\" ON \"%2\" (\"date_text\", \"date_format\", \"product_id\", "
                                   "\"date_key\")")
                        .arg(DateKeyIndex, DateKeyTable);
}

bool hasDateKeyIndex(DatabaseConnection& db)
{
    return dateKeyIndexKeys(db) == wantedDateKeyIndexKeys(onServer(db));
}

QString dateKeyIndexProblem(DatabaseConnection& db)
{
    if (!hasDateKeyTable(db))
        return QString();
    const QStringList keys = dateKeyIndexKeys(db);
    if (keys.isEmpty())
        return QStringLiteral("index %1 on %2 is missing").arg(DateKeyIndex, DateKeyTable);
    if (keys != wantedDateKeyIndexKeys(onServer(db)))
        return QStringLiteral("index %1 on %2 is over (%3), not over (date_text, date_format, product_id, date_key) "
                              "byte for byte")
            .arg(DateKeyIndex, DateKeyTable, keys.join(QStringLiteral(", ")));
    return QString();
}

bool addDateKeyIndex(DatabaseConnection& db)
{
    if (dateKeyIndexProblem(db).isEmpty())
        return false;
    db.transaction([&] {
        // One of the name over other columns, or a partial one, gives way.
        db.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(DateKeyIndex));
        db.Execute(dateKeyIndexStatement(onServer(db)));
    });
    return true;
}

// ---- the categories of the date keys, on the server

namespace {

const QString DateKeyCategoryIndex = QStringLiteral("idx_product_datekey_category");

struct ServerTrigger
{
    const char* name;
    const char* table;
    const char* function;
    int type; // pg_trigger.tgtype: 1 for each row, 2 before, 4 insert, 8 delete, 16 update, 32 truncate
    const char* definition;
};

// A key is stored only for its row's present date text, with the row's category; a new category follows to the key,
// a new date text or ID, or the row's end, deletes it. The row is locked while its key is written, so that a change
// another desk has not yet committed is waited for and then seen, not missed.
const std::vector<std::pair<QString, QString>>& serverDateKeyFunctions()
{
    static const std::vector<std::pair<QString, QString>> functions = {
        {QStringLiteral("inv_datekey_category"),
         QStringLiteral("begin select inv_fold(category) into new.category_fold from product_table where id = "
                        "new.product_id and datentime = new.date_text for share; if not found then return null; "
                        "end if; return new; end")},
        {QStringLiteral("inv_forget_datekey"),
         QStringLiteral("begin delete from product_datekey where product_id = old.id; return null; end")},
        {QStringLiteral("inv_follow_datekey"),
         QStringLiteral("begin if old.id <> new.id or old.datentime is distinct from new.datentime then delete from "
                        "product_datekey where product_id = old.id; else update product_datekey set category_fold = "
                        "inv_fold(new.category) where product_id = new.id; end if; return null; end")},
        {QStringLiteral("inv_forget_datekeys"), QStringLiteral("begin delete from product_datekey; return null; end")},
    };
    return functions;
}

const std::vector<ServerTrigger>& serverDateKeyTriggers()
{
    static const std::vector<ServerTrigger> triggers = {
        {"inv_datekey_category", "product_datekey", "inv_datekey_category", 1 | 2 | 4 | 16,
         "BEFORE INSERT OR UPDATE ON product_datekey FOR EACH ROW"},
        {"inv_forget_deleted_datekey", "product_table", "inv_forget_datekey", 1 | 8,
         "AFTER DELETE ON product_table FOR EACH ROW"},
        {"inv_follow_changed_datekey", "product_table", "inv_follow_datekey", 1 | 16,
         "AFTER UPDATE OF id, category, datentime ON product_table FOR EACH ROW WHEN (old.id <> new.id OR "
         "old.category IS DISTINCT FROM new.category OR old.datentime IS DISTINCT FROM new.datentime)"},
        {"inv_forget_datekeys", "product_table", "inv_forget_datekeys", 32,
         "AFTER TRUNCATE ON product_table FOR EACH STATEMENT"},
    };
    return triggers;
}

QString serverDateKeyFunctionStatement(const std::pair<QString, QString>& function)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS '%2'")
        .arg(function.first, QString(function.second).replace(u'\'', QStringLiteral("''")));
}

QString serverDateKeyTriggerStatement(const ServerTrigger& trigger)
{
    return QStringLiteral("CREATE OR REPLACE TRIGGER %1 %2 EXECUTE FUNCTION %3()")
        .arg(QLatin1String(trigger.name), QLatin1String(trigger.definition), QLatin1String(trigger.function));
}

// The category's keys in the order of their rows' IDs, as the category's index of the stock rows gives those: the two
// meet in one pass, and a key is found by its ID within the category even where the server's statistics lag (the
// planner may then look each up in turn). The key itself is carried, so the table is not read.
const QStringList& wantedDateKeyCategoryIndexKeys()
{
    static const QStringList keys = {QStringLiteral("category_fold COLLATE \"C\""),
                                     QStringLiteral("date_format COLLATE \"C\""), QStringLiteral("product_id")};
    return keys;
}
const QString DateKeyCategoryIndexCarries = QStringLiteral(" INCLUDE (date_key)");

QString dateKeyCategoryIndexStatement()
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)%4")
        .arg(DateKeyCategoryIndex, DateKeyTable, wantedDateKeyCategoryIndexKeys().join(QStringLiteral(", ")),
             DateKeyCategoryIndexCarries);
}

} // namespace

QStringList dateKeyCategoryStatements()
{
    QStringList statements;
    for (const auto& function : serverDateKeyFunctions())
        statements << serverDateKeyFunctionStatement(function);
    for (const ServerTrigger& trigger : serverDateKeyTriggers())
        statements << serverDateKeyTriggerStatement(trigger);
    statements << dateKeyCategoryIndexStatement();
    return statements;
}

QString dateKeyCategoryProblem(DatabaseConnection& db)
{
    if (!onServer(db) || !hasDateKeyTable(db))
        return QString();
    bool column = false;
    db.readRows(QStringLiteral("select 1 from information_schema.columns where table_schema = current_schema() and "
                               "table_name = ? and column_name = 'category_fold'"),
                {DateKeyTable}, [&](const RowReader&) { column = true; });
    if (!column)
        return QStringLiteral("table %1 lacks the column category_fold").arg(DateKeyTable);
    for (const auto& [name, body] : serverDateKeyFunctions()) {
        QString found;
        db.readRows(QStringLiteral("select prosrc from pg_proc where proname = ? and pg_function_is_visible(oid)"),
                    {name}, [&](const RowReader& row) { found = row.text(0); });
        if (found != body)
            return QStringLiteral("function %1 is %2").arg(name, found.isEmpty() ? QStringLiteral("missing")
                                                                                 : QStringLiteral("not the program's"));
    }
    for (const ServerTrigger& trigger : serverDateKeyTriggers()) {
        bool ok = false;
        db.readRows(QStringLiteral("select 1 from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_proc p on "
                                   "p.oid = t.tgfoid where t.tgname = ? and c.relname = ? and "
                                   "pg_table_is_visible(c.oid) and p.proname = ? and t.tgtype = ? and "
                                   "t.tgenabled = 'O'"),
                    {QString::fromLatin1(trigger.name), QString::fromLatin1(trigger.table),
                     QString::fromLatin1(trigger.function), qint64(trigger.type)},
                    [&](const RowReader&) { ok = true; });
        if (!ok)
            return QStringLiteral("trigger %1 on %2 is missing or not the program's")
                .arg(QLatin1String(trigger.name), QLatin1String(trigger.table));
    }
    QString definition;
    db.readRows(QStringLiteral("select pg_get_indexdef(i.indexrelid) from pg_index i, pg_class c, pg_class t "
                               "where c.oid = i.indexrelid and t.oid = i.indrelid and c.relname = ? "
                               "and t.relname = ? and pg_table_is_visible(t.oid) and i.indpred is null"),
                {DateKeyCategoryIndex, DateKeyTable}, [&](const RowReader& row) { definition = row.text(0); });
    if (definition.isEmpty())
        return QStringLiteral("index %1 on %2 is missing").arg(DateKeyCategoryIndex, DateKeyTable);
    if (indexKeysOf(definition) != wantedDateKeyCategoryIndexKeys() ||
        !definition.endsWith(DateKeyCategoryIndexCarries))
        return QStringLiteral("index %1 on %2 is not the program's: %3").arg(DateKeyCategoryIndex, DateKeyTable,
                                                                             definition);
    return QString();
}

bool hasDateKeyCategories(DatabaseConnection& db)
{
    return onServer(db) && hasDateKeyTable(db) && dateKeyCategoryProblem(db).isEmpty();
}

bool addDateKeyCategories(DatabaseConnection& db)
{
    if (!onServer(db) || !hasDateKeyTable(db) || dateKeyCategoryProblem(db).isEmpty())
        return false;
    db.transaction([&] {
        // What is there already is kept without the server's notices saying so.
        db.readRows(QStringLiteral("select set_config(?, ?, ?)"),
                    {QStringLiteral("client_min_messages"), QStringLiteral("warning"), QStringLiteral("true")},
                    [](const RowReader&) {});
        db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS category_fold text").arg(DateKeyTable));
        for (const auto& function : serverDateKeyFunctions())
            db.Execute(serverDateKeyFunctionStatement(function));
        // The stock rows' triggers first: they hold off every change to the rows until this commits.
        for (const ServerTrigger& trigger : serverDateKeyTriggers())
            if (QLatin1String(trigger.table) != DateKeyTable)
                db.Execute(serverDateKeyTriggerStatement(trigger));
        // Keys stored before the triggers may be of a text since changed, or of a row gone.
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM product_table WHERE ID = "
                                  "product_id AND DatenTime = date_text COLLATE BINARY)")
                       .arg(DateKeyTable));
        for (const ServerTrigger& trigger : serverDateKeyTriggers())
            if (QLatin1String(trigger.table) == DateKeyTable)
                db.Execute(serverDateKeyTriggerStatement(trigger));
        // Through the trigger just made: each key takes its row's category.
        db.Execute(QStringLiteral("UPDATE %1 SET date_text = date_text").arg(DateKeyTable));
        db.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(DateKeyCategoryIndex));
        db.Execute(dateKeyCategoryIndexStatement());
    });
    return true;
}

/*
 * Checks that SQL written for the SQLite file gives the same meaning on a PostgreSQL server after
 * serverStatement() has translated it. The table-driven tests compare translated text or expect a
 * refusal and need no server. The remaining tests open a ServerSession through
 * serverOrSkipReason() and skip when that returns null. Each of them builds what it needs in the
 * session's own schema, which goes when the session is destroyed. The find and sort test takes the
 * SQLite answers first as its baseline and then demands the same ids in the same order from the
 * server.
 */
#include "data/schema.h"
#include "data/serverdialect.h"
#include "data/textrules.h"
#include "testdatabase.h"
#include "testmain.h"
#include "testserver.h"

#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace {

// A libpq session of the test's own against the tests' server, inside a schema of its own
// that it drops again.
class ServerSession
{
public:
    // PQconnectdb() hands back a connection object even when connecting failed, so the failure
    // shows in PQstatus() and is kept as text. A caller must look at error() before using the
    // session.
    explicit ServerSession(const QByteArray& conninfo) : m_conn(PQconnectdb(conninfo.constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            m_error = QString::fromUtf8(PQerrorMessage(m_conn));
    }
    ~ServerSession()
    {
        // m_schema is set only once the schema exists, so a session that never got that far drops
        // nothing. CASCADE takes the tables, indexes and functions inside along.
        if (!m_schema.isEmpty())
            run(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        // PQfinish() is due after a failed connection too, as it also frees the object.
        PQfinish(m_conn);
    }
    // The session owns its connection and its schema; a copy would drop and close both a second
    // time.
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    const QString& error() const { return m_error; }
    const QString& schema() const { return m_schema; }

    // Creates the schema and makes it the place where unqualified names are looked up and created.
    // The name holds the process id, so test programs running side by side keep apart. Two
    // sessions of one process would share the name, and the second would drop the first one's
    // schema, so one must end before the next begins.
    bool useOwnSchema()
    {
        const QString schema = QStringLiteral("inv_dialect_test_%1").arg(QCoreApplication::applicationPid());
        // The first DROP removes what an earlier process with the same id may have left. Raising
        // the message level first keeps its "does not exist" notice out of the test output.
        if (!run(QStringLiteral("SET client_min_messages TO warning")) ||
            !run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)) ||
            !run(QStringLiteral("CREATE SCHEMA %1").arg(schema)))
            return false;
        // Noted before search_path is set, so the destructor drops the schema even if that last
        // statement fails.
        m_schema = schema;
        return run(QStringLiteral("SET search_path TO %1").arg(schema));
    }

    // Runs a statement already in the server's dialect; its rows, NULL as nullopt.
    bool run(const QString& sql, const QStringList& params = {}, QList<QList<std::optional<QString>>>* rows = nullptr)
    {
        // bytes keeps the UTF-8 buffers alive until the call is over; values holds bare pointers
        // into them.
        std::vector<QByteArray> bytes;
        std::vector<const char*> values;
        for (const QString& p : params)
            bytes.push_back(p.isNull() ? QByteArray() : p.toUtf8());
        // A null QString becomes a null pointer, which libpq sends as SQL NULL. An empty but not
        // null QString points at an empty text, so the two stay apart on the server.
        for (qsizetype i = 0; i < params.size(); ++i)
            values.push_back(params[i].isNull() ? nullptr : bytes[size_t(i)].constData());
        // No parameter types are given, so the server infers them from the statement. The final 0
        // asks for results as text, which is why a boolean comes back as "t" and a key as its
        // digits. PQexecParams() accepts one statement per call.
        PGresult* result = PQexecParams(m_conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        // A statement without a result set reports COMMAND_OK; a query reports TUPLES_OK even when
        // it finds no row.
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        // The start of the statement is added because many callers run a whole list of statements
        // in a loop; 300 characters keep a long function body from filling the message.
        if (!ok)
            m_error = QString::fromUtf8(PQresultErrorMessage(result)) + QStringLiteral(" in: ") + sql.left(300);
        // The caller's list is replaced on success only; after a failure it still holds what it
        // held before.
        if (ok && rows) {
            rows->clear();
            for (int r = 0; r < PQntuples(result); ++r) {
                QList<std::optional<QString>> row;
                for (int c = 0; c < PQnfields(result); ++c)
                    row << (PQgetisnull(result, r, c)
                                ? std::nullopt
                                : std::optional<QString>(QString::fromUtf8(PQgetvalue(result, r, c))));
                *rows << row;
            }
        }
        // A failed result must be freed as well. The values were copied into QStrings above, so
        // nothing points into it any more.
        PQclear(result);
        return ok;
    }

private:
    // Owned from construction to destruction, also when the connection failed.
    PGconn* m_conn;
    // Text of the failed connection or of the latest failed statement. A later success does not
    // clear it, so it is meaningful right after run() returned false.
    QString m_error;
    // Stays empty until the schema has been created, and tells the destructor whether there is one
    // to drop.
    QString m_schema;
};

// Gives a connected session with its schema in place, or null with the reason filled in for QSKIP.
// On success the reason is left as it was.
std::unique_ptr<ServerSession> serverOrSkipReason(QString& reason)
{
    const QByteArray conninfo = testServerConninfo().toUtf8();
    if (conninfo.isEmpty()) {
        reason = QStringLiteral("runs in the server half of the tests");
        return nullptr;
    }
    auto session = std::make_unique<ServerSession>(conninfo);
    // The order matters: useOwnSchema() is tried only on a working connection. The error text is
    // copied into the reason before the session is destroyed on return.
    if (!session->error().isEmpty() || !session->useOwnSchema()) {
        reason = QStringLiteral("cannot use the test server: ") + session->error();
        return nullptr;
    }
    return session;
}

// Names that differ only in letter case in some alphabet, or in something other than letter case.
const QStringList& awkwardNames()
{
    // The order is part of the tests: position i here pairs with the i-th inserted id, and the
    // expected finds list names in this order. The list has both an empty text and a null one,
    // which is stored as NULL. The per cent sign, underscore and backslash are there because LIKE
    // patterns give them a meaning.
    static const QStringList names = {
        QStringLiteral("Émile"),
        QStringLiteral("émile"),
        QStringLiteral("EMILE"),
        QStringLiteral("Emile"),
        QStringLiteral("ΣΟΦΟΣ"),
        QStringLiteral("σοφος"),
        QStringLiteral("σοφοσ"),
        QStringLiteral("Σοφος"),
        QStringLiteral("Straße"),
        QStringLiteral("STRASSE"),
        QStringLiteral("straße"),
        QStringLiteral("STRAẞE"),
        QStringLiteral("İstanbul"),
        QStringLiteral("istanbul"),
        QStringLiteral("ISTANBUL"),
        QStringLiteral("ıstanbul"),
        QStringLiteral("Москва"),
        QStringLiteral("МОСКВА"),
        QStringLiteral("📦 box"),
        QStringLiteral("📦 BOX"),
        QStringLiteral("שלום"),
        QStringLiteral("مرحبا Ali"),
        QStringLiteral(" padded "),
        QStringLiteral("padded"),
        QStringLiteral(""),
        QString(),
        QStringLiteral("\u212Aelvin"),
        QStringLiteral("kelvin"),
        QStringLiteral("ǅemal"),
        QStringLiteral("ǆemal"),
        QStringLiteral("Ǆemal"),
        QStringLiteral("50% off"),
        QStringLiteral("50_ off"),
        QStringLiteral("a\\b"),
        QStringLiteral("zzz"),
        QStringLiteral("ZZZ"),
    };
    return names;
}

// The texts the finds look for: equality and "begins with".
const QStringList& probes()
{
    // Most probes are spelled in another case than the stored name they should or should not find.
    // "50%", "50_" and "A\" must be taken literally in a prefix search. U+10FFFF is the highest
    // code point, so no character lies above it to end a range with, and the box sign takes two
    // UTF-16 units in a QString.
    static const QStringList texts = {
        QStringLiteral("émile"),    QStringLiteral("EMILE"),  QStringLiteral("σοφοσ"),      QStringLiteral("ΣΟΦΟς"),
        QStringLiteral("STRASSE"),  QStringLiteral("straße"), QStringLiteral("istanbul"),   QStringLiteral("İSTANBUL"),
        QStringLiteral("ıSTANBUL"), QStringLiteral("москва"), QStringLiteral("📦 Box"),      QStringLiteral(" PADDED "),
        QStringLiteral(""),         QStringLiteral("KELVIN"), QStringLiteral("ǄEMAL"),      QStringLiteral("50%"),
        QStringLiteral("50_"),      QStringLiteral("A\\"),    QStringLiteral("é"),          QStringLiteral("E"),
        QStringLiteral("Σο"),       QStringLiteral("stra"),   QStringLiteral("STRAß"),      QStringLiteral("i"),
        QStringLiteral("İ"),        QStringLiteral("ı"),      QStringLiteral("мос"),        QStringLiteral("📦"),
        QStringLiteral(" "),        QStringLiteral("z"),      QStringLiteral("\U0010FFFF"), QStringLiteral("ש"),
    };
    return texts;
}

// The program's columns of a table as a star over it reads on the server, qualified by the table or its alias.
QString programColumns(const QString& table, const QString& qualifier = {})
{
    // Taken from tableDefinitions(), so the expected texts follow the schema when a column is
    // added, in the order of the definition. With color_table the result is "color_table.id,
    // color_table.color"; with a qualifier p it would be "p.id, p.color". The table name is used
    // as passed, so callers give it in lower case. An unknown table yields an empty text. The
    // folded copies are not among the columns.
    QStringList columns;
    for (const TableDefinition& definition : tableDefinitions())
        if (definition.name.compare(table, Qt::CaseInsensitive) == 0)
            for (const QString& column : definition.columns)
                columns << (qualifier.isEmpty() ? table : qualifier) + QLatin1Char('.') + column.toLower();
    return columns.join(QStringLiteral(", "));
}

QStringList ids(const QList<QStringList>& rows)
{
    // Takes the first column of the file's rows, whatever it is; one caller below selects names
    // instead of ids.
    QStringList out;
    for (const QStringList& row : rows)
        out << row.value(0);
    return out;
}

QStringList ids(const QList<QList<std::optional<QString>>>& rows)
{
    // The server's counterpart, so both sides can be compared as plain lists. NULL is spelled out
    // so that it cannot pass for an empty text.
    QStringList out;
    for (const auto& row : rows)
        out << row.value(0).value_or(QStringLiteral("<NULL>"));
    return out;
}

} // namespace

// Qt Test runs a test once for each row its _data function adds. A server test with rows therefore
// opens a new session and builds the schema again for each of them.
class TestServerDialect : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a statement with the exact text expected, so spacing and letter case count.
    // Runs of blanks shrink to one, names come out in lower case, and words the translation has no
    // reason to touch keep their spelling. Placeholders are numbered from $1 in reading order, so
    // the caller's parameter list can stay as it is.
    void translates_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        const QString stock = programColumns("product_table");
        // The basic pattern for text: the stored copy is compared with the folded parameter under
        // COLLATE "C", which compares by bytes and not by the database's locale. The key is a
        // number and needs none of this.
        QTest::newRow("equality find, key order")
            << "select * from product_table where category = ? order by ID"
            << "select " + stock +
                   " from product_table where product_table.category_fold COLLATE \"C\" = inv_fold($1) order by id";
        // A key is never NULL and never tied, so neither a NULLS clause nor a second sort term is
        // added.
        QTest::newRow("key descending keeps its plain order") << "SELECT * from product_table  ORDER BY ID Desc"
                                                              << "SELECT " + stock + " from product_table order by id Desc";
        // SQLite puts NULL first in ascending order while PostgreSQL puts it last, hence NULLS
        // FIRST. The key is added because names equal after folding would otherwise come in no
        // fixed order.
        QTest::newRow("upper-case names, text order with SQLite's NULLs")
            << "SELECT * from SUPPLIER_TABLE ORDER BY SUPPLIER_NAME"
            << "SELECT " + programColumns("supplier_table") +
                   " from supplier_table order by supplier_table.supplier_name_fold COLLATE \"C\" NULLS FIRST, "
                   "supplier_table.id";
        // Descending order turns the rule round to NULLS LAST. The statement already ends with the
        // key, so no tie-breaker is added.
        QTest::newRow("quoted names, descending text order")
            << "select * from \"OutGoing_Delivery\" where \"Category\" = ? order by dated_on desc, ID"
            << "select " + programColumns("outgoing_delivery") +
                   " from outgoing_delivery where outgoing_delivery.category_fold COLLATE \"C\" = inv_fold($1) order by "
                   "outgoing_delivery.dated_on_fold COLLATE \"C\" desc NULLS LAST, id";
        // NOT INDEXED is a hint to SQLite's planner that PostgreSQL does not know; leaving it out
        // changes no result.
        QTest::newRow("NOT INDEXED dropped") << "select * from CLASSIFICATION_TABLE not indexed"
                                             << "select " + programColumns("classification_table") +
                                                    " from classification_table";
        // rowid is SQLite's built-in row number, for which PostgreSQL has no counterpart; the
        // table's declared key stands in for it.
        QTest::newRow("rowid is the key, IN of keys") << "select rowid, * from \"product_table\" where rowid in (?,?,?)"
                                                      << "select id, " + stock +
                                                             " from product_table where id IN ($1, $2, $3)";
        // This table's key is named user_id, so the replacement for rowid must be looked up by
        // table.
        QTest::newRow("security_tbl's rowid") << "select 1 from security_tbl where rowid = ?"
                                              << "select 1 from security_tbl where user_id = $1";
        QTest::newRow("min and max of the key") << "select min(rowid), max(rowid) from \"product_table\""
                                                << "select min(id), max(id) from product_table";
        // SQLite gives a comparison the value 1 or 0, PostgreSQL a boolean that arrives as "t" or
        // "f". The cast keeps code that reads the column as a number working.
        QTest::newRow("comparisons as result columns are 1 or 0")
            << "select qty, critical_level, article = ?, article = ? from product_table where ID = ?"
            << "select qty, critical_level, (product_table.article_fold COLLATE \"C\" = inv_fold($1))::integer, "
               "(product_table.article_fold COLLATE \"C\" = inv_fold($2))::integer from product_table where id = $3";
        // qty is stored as text in this schema, so it is compared folded like a name.
        QTest::newRow("two text conditions") << "select * from product_table where article = ? and qty <> ?"
                                             << "select " + stock +
                                                    " from product_table where product_table.article_fold COLLATE "
                                                    "\"C\" = inv_fold($1) and product_table.qty_fold COLLATE \"C\" <> "
                                                    "inv_fold($2)";
        // PostgreSQL has no == operator but accepts !=, so only the first is respelled.
        QTest::newRow("!= and == spelled the server's way")
            << "select * from color_table where color != ? or ID == ?"
            << "select color_table.id, color_table.color from color_table where color_table.color_fold COLLATE \"C\" "
               "!= inv_fold($1) or id = $2";
        QTest::newRow("limit") << "select ID from classification_table where classification = ? limit 1"
                               << "select id from classification_table where "
                                  "classification_table.classification_fold COLLATE \"C\" = inv_fold($1) limit 1";
        // Grouping by the copy puts names that differ in case into one group, as the file does. It
        // works because the select list has nothing but an aggregate; the same grouping under a
        // star is refused further down.
        QTest::newRow("grouping a text column beside aggregates only")
            << "select * from product_table where ID in (select min(ID) from product_table where Prod_Name is not "
               "null group by Prod_Name) order by Prod_Name"
            << "select " + stock +
                   " from product_table where id IN (select min(id) from product_table where prod_name IS NOT NULL "
                   "group by product_table.prod_name_fold COLLATE \"C\") order by product_table.prod_name_fold "
                   "COLLATE \"C\" NULLS FIRST, product_table.id";
        // SQLite has no FOR UPDATE, so the clause is meant for the server and has to come through
        // intact.
        QTest::newRow("a save's locking read")
            << "select qty, critical_level from product_table where ID = ? for update"
            << "select qty, critical_level from product_table where id = $1 for update";
        // SQLite reads "limit a, b" as offset a and count b, the reverse of how PostgreSQL words
        // it. The placeholders swap places but keep their numbers: with 20 and 10 bound, $2 limits
        // to 10 rows and $1 skips 20.
        QTest::newRow("SQLite's LIMIT offset, count") << "select * from product_table limit ?, ?"
                                                      << "select " + stock + " from product_table limit $2 offset $1";
        // Values are written as given. The copies are not named here because the server generates
        // them.
        QTest::newRow("insert") << "insert into OutGoing_Delivery (year_today, dated_on, Category) values (?, ?, ?)"
                                << "insert into outgoing_delivery (year_today, dated_on, category) values ($1, $2, $3)";
        // The equals signs after SET are assignments. Folding them like comparisons would store
        // changed text.
        QTest::newRow("update") << "update product_table set qty = ?, status = ? where ID = ?"
                                << "update product_table set qty = $1, status = $2 where id = $3";
        // Both forms in one statement: Category has a stored copy, while Name has none and is
        // folded row by row.
        QTest::newRow("update found by a text column")
            << "update product_table set qty = ? where Category = ? and Name = ?"
            << "update product_table set qty = $1 where product_table.category_fold COLLATE \"C\" = inv_fold($2) and "
               "inv_fold(name) COLLATE \"C\" = inv_fold($3)";
        QTest::newRow("delete") << "delete from color_table where ID = ? and color = ?"
                                << "delete from color_table where id = $1 and color_table.color_fold COLLATE \"C\" = "
                                   "inv_fold($2)";
        // Table p is not one of the program's, so its range comparisons stay plain. SQLite's LIKE
        // ignores case on any column, though, so that part is folded on both sides.
        QTest::newRow("LIKE ignores case even outside the program's tables")
            << beginsWith(QStringLiteral("Category"), QStringLiteral("ab")).sql.prepend("select * from p where ")
            << "select * from p where (category >= $1 AND category < $2 AND inv_fold(category) COLLATE \"C\" LIKE "
               "inv_fold($3) ESCAPE '\\')";
        // The two range comparisons give an index its bounds, and LIKE decides about the prefix
        // itself. All three must use the same folded copy to agree with each other.
        QTest::newRow("begins with on a program table")
            << "select * from OutGoing_Delivery where (Category >= ? AND Category < ? AND Category LIKE ? ESCAPE '\\')"
            << "select " + programColumns("outgoing_delivery") +
                   " from outgoing_delivery where (outgoing_delivery.category_fold COLLATE \"C\" >= inv_fold($1) AND "
                   "outgoing_delivery.category_fold COLLATE \"C\" < inv_fold($2) AND outgoing_delivery.category_fold "
                   "COLLATE \"C\" LIKE inv_fold($3) ESCAPE '\\')";
        // PostgreSQL treats a backslash in a pattern as an escape unless told otherwise; SQLite
        // has no escape by default. ESCAPE '' turns it off, so a backslash in a pattern matches a
        // backslash. The question mark inside the literal is no parameter.
        QTest::newRow("LIKE without ESCAPE has no escape character")
            << "select ID from product_table where code not like 'a?b''c%'"
            << "select id from product_table where product_table.code_fold COLLATE \"C\" NOT LIKE inv_fold('a?b''c%') "
               "ESCAPE ''";
        // Folding the pattern turns each X in it into x, so an escape character left as X would no
        // longer be recognised.
        QTest::newRow("a letter as ESCAPE is folded like the pattern")
            << "select ID from product_table where code like ? escape 'X'"
            << "select id from product_table where product_table.code_fold COLLATE \"C\" LIKE inv_fold($1) ESCAPE 'x'";
        // PostgreSQL does not compare text with an integer by itself, whereas SQLite converts the
        // number for a text column. 5 has one obvious spelling, so it becomes '5'; a fraction is
        // refused instead.
        QTest::newRow("IN of texts, a whole number turned into text")
            << "select ID from product_table where status in (?, 'need to order', 5)"
            << "select id from product_table where product_table.status_fold COLLATE \"C\" IN (inv_fold($1), "
               "inv_fold('need to order'), inv_fold('5'))";
        QTest::newRow("NOT IN") << "select ID from product_table where status not in (?)"
                                << "select id from product_table where product_table.status_fold COLLATE \"C\" NOT IN "
                                   "(inv_fold($1))";
        // The bounds are compared as text. Between '1' and '2' a qty of '10' is found, because '1'
        // sorts before '10' and '10' before '2'.
        QTest::newRow("BETWEEN") << "select ID from product_table where qty between ? and ?"
                                 << "select id from product_table where product_table.qty_fold COLLATE \"C\" BETWEEN "
                                    "inv_fold($1) AND inv_fold($2)";
        // Sides are not swapped, so the comparison sign can stay. One COLLATE on either side rules
        // the whole comparison.
        QTest::newRow("the text column on the right")
            << "select ID from product_table where ? < code"
            << "select id from product_table where inv_fold($1) < product_table.code_fold COLLATE \"C\"";
        // Each side uses its own copy; folding one side alone would miss equal names in different
        // case.
        QTest::newRow("two text columns") << "select ID from product_table where code = article"
                                          << "select id from product_table where product_table.code_fold COLLATE "
                                             "\"C\" = product_table.article_fold";
        // Neither column has a stored copy, so inv_fold() runs for each row read. The result is
        // the same, only without help from an index on a copy.
        QTest::newRow("a text column without a copy is folded as read")
            << "select ID from product_table where Description = ? order by Name"
            << "select id from product_table where inv_fold(description) COLLATE \"C\" = inv_fold($1) order by "
               "inv_fold(name) COLLATE \"C\" NULLS FIRST, product_table.id";
        // Whether a value is NULL does not depend on its case, so password is tested directly and
        // not through a fold.
        QTest::newRow("key column and NULL tests unchanged")
            << "select count(*) from security_tbl where user_id <> ? and password is not null"
            << "select count(*) from security_tbl where user_id <> $1 and password IS NOT NULL";
        // Of the five question marks two are parameters. The one in the literal stays, and the two
        // in comments vanish with the comments, so Name gets $1 and ID gets $2. Miscounting here
        // would bind values to the wrong columns.
        QTest::newRow("? and quotes inside literals and comments")
            << "select ID from product_table where code = 'it''s ?' and \"Name\" = ? -- a ? here\n and /* ? */ ID = ?"
            << "select id from product_table where product_table.code_fold COLLATE \"C\" = inv_fold('it''s ?') and "
               "inv_fold(name) COLLATE \"C\" = inv_fold($1) and id = $2";
        QTest::newRow("a double quote inside a literal stays")
            << "select ID from color_table where color = '\"Red\" ?'"
            << "select id from color_table where color_table.color_fold COLLATE \"C\" = inv_fold('\"Red\" ?')";
        // The added key takes the direction of the text column. An index on the copy and the key,
        // NULLS FIRST, read backwards then gives exactly this order.
        QTest::newRow("alias-qualified columns")
            << "select * from product_table p where p.code = ? order by p.article desc"
            << "select " + programColumns("product_table", "p") +
                   " from product_table p where p.code_fold COLLATE \"C\" = inv_fold($1) order by p.article_fold "
                   "COLLATE \"C\" desc NULLS LAST, p.id desc";
        QTest::newRow("table-qualified columns")
            << "select product_table.ID from product_table where product_table.Category = ?"
            << "select product_table.id from product_table where product_table.category_fold COLLATE \"C\" = "
               "inv_fold($1)";
        // The two spellings look reversed but are not: IS NOT DISTINCT FROM means equal, with NULL
        // equal to NULL. A plain = would give NULL for a null parameter and find nothing.
        QTest::newRow("IS and IS NOT compare as = and <> that see NULL")
            << "select ID from product_table where code is ? and article is not ?"
            << "select id from product_table where product_table.code_fold COLLATE \"C\" IS NOT DISTINCT FROM "
               "inv_fold($1) and product_table.article_fold COLLATE \"C\" IS DISTINCT FROM inv_fold($2)";
        QTest::newRow("ISNULL and NOTNULL") << "select ID from product_table where code isnull or article notnull"
                                            << "select id from product_table where code IS NULL or article IS NOT NULL";
        // Keys are plain numbers, so the subquery needs no folding of its result; the condition
        // inside it is translated as usual.
        QTest::newRow("subquery of keys")
            << "select ID from product_table where ID in (select ID from product_table where code = ?)"
            << "select id from product_table where id IN (select id from product_table where product_table.code_fold "
               "COLLATE \"C\" = inv_fold($1))";
        // In SQLite the result of ifnull() no longer carries the column's collation, so it is
        // compared byte for byte and not folded. SQLite's own lower() and upper() change ASCII
        // letters only, which COLLATE "C" reproduces; the database's locale might change more.
        QTest::newRow("ifnull, and ASCII-only lower and upper")
            << "select ID from product_table where ifnull(code, '') = ? and lower(article) = upper(?)"
            << "select id from product_table where coalesce(code, '') = $1 and lower(article COLLATE \"C\") = "
               "upper($2 COLLATE \"C\")";
        // No copy exists for a joined text, so the whole expression is folded as it is read.
        QTest::newRow("COLLATE INVNOCASE folds an expression")
            << "select ID from product_table order by code || article collate INVNOCASE"
            << "select id from product_table order by inv_fold(code || article) COLLATE \"C\" NULLS FIRST, "
               "product_table.id";
        // Naming the collation that the column has anyway must not cost the stored copy, and with
        // it the index.
        QTest::newRow("COLLATE INVNOCASE on a column with a copy")
            << "select ID from product_table order by code collate INVNOCASE"
            << "select id from product_table order by product_table.code_fold COLLATE \"C\" NULLS FIRST, "
               "product_table.id";
        // PostgreSQL accepts a result column's alias in ORDER BY only standing alone, not inside
        // an expression with COLLATE. The alias is therefore traced back to its column.
        QTest::newRow("ordered by a result column's alias")
            << "select ID, Category as c from product_table order by c"
            << "select id, category as c from product_table order by product_table.category_fold COLLATE \"C\" "
               "NULLS FIRST, product_table.id";
        QTest::newRow("count of rows, grouped by key")
            << "select ID, count(*) from product_table group by ID having count(*) > ?"
            << "select id, count(*) from product_table group by id having count(*) > $1";
        // position is a text column in two of the program's tables, but here it belongs to the
        // server's catalogue, where no copy exists.
        QTest::newRow("other tables' columns are not the program's")
            << "select column_name from information_schema.columns where table_name = ? and position = 'x'"
            << "select column_name from information_schema.columns where table_name = $1 and position = 'x'";
        // oid is another SQLite name for rowid. On a table of the server it is a real column and
        // must not turn into a key.
        QTest::newRow("the server's own oid") << "select c.relname from pg_class c where c.oid = ? and oid > 0"
                                              << "select c.relname from pg_class c where c.oid = $1 and oid > 0";
        // Ö and Ä are the test: the capital G and T become small, the capital Ä stays. Lowering it
        // would name a different table.
        QTest::newRow("unquoted names fold ASCII letters only")
            << "select Größe from T_Ä" << "select größe from t_Ä";
        // IMMEDIATE asks SQLite for its write lock at once; PostgreSQL's BEGIN has no such word.
        QTest::newRow("BEGIN IMMEDIATE") << "BEGIN IMMEDIATE"
                                         << "BEGIN";
        QTest::newRow("COMMIT") << "commit transaction"
                                << "COMMIT";
        QTest::newRow("trailing semicolon") << "select 1;"
                                            << "select 1";
        // The stored text itself is compared, although code has a folded copy; with the copy, "A1"
        // would also find "a1".
        QTest::newRow("COLLATE BINARY compares byte for byte")
            << "select ID from product_table where code = ? collate binary"
            << "select id from product_table where code = $1 COLLATE \"C\"";
        // The Out-Going list's read of stored date keys, as readInDateOrder passes it on (data/textrules.h).
        QTest::newRow("stored date keys joined")
            << "select * from product_table left join product_datekey on product_id = ID and "
               "date_text = DatenTime COLLATE BINARY and date_format = ? where category = ? order by ID"
            << "select " + stock +
                   ", product_datekey.product_id, product_datekey.date_text, product_datekey.date_format, "
                   "product_datekey.date_key from product_table left join product_datekey on product_id = id and "
                   "date_text = datentime COLLATE \"C\" and date_format = $1 where product_table.category_fold "
                   "COLLATE \"C\" = inv_fold($2) order by id";
        // A copy only where the column surely is that table's: another source might have a column of that name.
        QTest::newRow("join of two tables with the column")
            << "select o.ID from OutGoing_Delivery o, product_table p where o.Category = p.Category and "
               "Category = ?"
            << "select o.id from outgoing_delivery o, product_table p where o.category_fold COLLATE \"C\" = "
               "p.category_fold and inv_fold(category) COLLATE \"C\" = inv_fold($1)";
        // The subquery has a column of the same name, so the bare name may not be tied to the
        // stock table's copy. Its columns are unknown to the schema, hence x.* beside the
        // spelled-out list.
        QTest::newRow("beside a subquery's rows")
            << "select * from product_table, (select 1 as Category) x where Category = ?"
            << "select " + stock +
                   ", x.* from product_table, (select 1 as category) x where inv_fold(category) COLLATE \"C\" = "
                   "inv_fold($1)";
        // The columns of their_table are not known here, so it might have a code of its own;
        // folding the bare name makes no assumption about a copy.
        QTest::newRow("beside another program's table")
            << "select code from product_table, their_table where code = ?"
            << "select code from product_table, their_table where inv_fold(code) COLLATE \"C\" = inv_fold($1)";
        // color_table has no column code, so the bare name reaches out to p. The lookup has to go
        // through the enclosing query as SQL does, and then both conditions can use copies.
        QTest::newRow("an outer table's column in a subquery")
            << "select ID from product_table p where exists (select 1 from color_table where color = p.code and "
               "code = ?)"
            << "select id from product_table p where exists (select 1 from color_table where color_table.color_fold "
               "COLLATE \"C\" = p.code_fold and p.code_fold COLLATE \"C\" = inv_fold($1))";
        // A star behind a qualifier covers that source alone. Left as o.* it would also return the
        // folded copies, which the callers do not expect.
        QTest::newRow("one table's own columns by its qualifier")
            << "select o.*, p.ID from OutGoing_Delivery o join product_table p on p.ID = o.ID"
            << "select " + programColumns("outgoing_delivery", "o") +
                   ", p.id from outgoing_delivery o join product_table p on p.id = o.id";
        // Written out by hand and not through programColumns(), so this row also pins the names
        // and order that tableDefinitions() gives.
        QTest::newRow("each program table of a star by its own columns")
            << "select * from customer_return_table, product_datekey"
            << "select customer_return_table.id, customer_return_table.year_today, customer_return_table.dated_on, "
               "customer_return_table.customer_name, customer_return_table.sales_ret_no, customer_return_table.qty, "
               "customer_return_table.article, customer_return_table.amount, customer_return_table.total_amount, "
               "customer_return_table.reference_dr_ps, product_datekey.product_id, product_datekey.date_text, "
               "product_datekey.date_format, product_datekey.date_key from customer_return_table, product_datekey";
    }

    void translates()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(serverStatement(statement), expected);
    }

    // A database made before the folded copies: every text is folded as it is read, and a star still names the
    // program's columns.
    void translatesWithoutCopies_data()
    {
        // The expected texts have no _fold column anywhere, since naming one would fail on tables
        // that lack them. Order, NULLS and tie-breaker rules are the same as with copies.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("find and order")
            << "select * from product_table where category = ? order by code"
            << "select " + programColumns("product_table") +
                   " from product_table where inv_fold(category) COLLATE \"C\" = inv_fold($1) order by inv_fold(code) "
                   "COLLATE \"C\" NULLS FIRST, product_table.id";
        // The alias belongs inside the fold, while the added key p.id stays outside it.
        QTest::newRow("alias, begins with, keyset")
            << "select p.ID from product_table p where p.code like ? and p.article > ? order by p.article"
            << "select p.id from product_table p where inv_fold(p.code) COLLATE \"C\" LIKE inv_fold($1) ESCAPE '' and "
               "inv_fold(p.article) COLLATE \"C\" > inv_fold($2) order by inv_fold(p.article) COLLATE \"C\" NULLS "
               "FIRST, p.id";
        QTest::newRow("grouped") << "select count(*) from color_table group by color"
                                 << "select count(*) from color_table group by inv_fold(color) COLLATE \"C\"";
    }
    void translatesWithoutCopies()
    {
        // The second argument false tells the translation that the tables have no stored copies.
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(serverStatement(statement, false), expected);
    }

    // Statements whose meaning the translation cannot keep. Refusing is the safeguard: passed on
    // unchanged, some of them would run on the server and quietly give other rows.
    void refusesWhatItCannotTranslate_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("datekey") << "select * from product_table where category = ? order by datekey(DatenTime), ID";
        // SQLite fills the columns outside the grouping from some row of the group; PostgreSQL
        // rejects such a select.
        QTest::newRow("select * grouped by a text column")
            << "select * from product_table where Prod_Name is not null group by Prod_Name order by Prod_Name";
        QTest::newRow("pragma table function") << "SELECT name FROM pragma_table_info(?)";
        QTest::newRow("sqlite_schema") << "SELECT count(*) FROM sqlite_schema";
        QTest::newRow("sqlite_sequence") << "UPDATE sqlite_sequence SET seq = ? WHERE name = ?";
        QTest::newRow("PRAGMA") << "PRAGMA integrity_check";
        // Position 2 may be a text column, which has to be ordered by its fold, and a bare number
        // names no column to fold.
        QTest::newRow("ORDER BY position") << "select * from product_table order by 2";
        // The largest text would have to be chosen in folded order but returned as stored, which
        // max() over one expression cannot do. Over the key it is translated.
        QTest::newRow("max of text") << "select max(code) from product_table";
        // With two arguments SQLite's max() compares values within a row, while PostgreSQL's max()
        // is an aggregate only.
        QTest::newRow("scalar max") << "select max(ID, ?) from product_table";
        // In the file, names differing in case count as one value here; a plain DISTINCT on the
        // server would keep both.
        QTest::newRow("DISTINCT text") << "select distinct category from product_table";
        // SQLite's NOCASE ignores case for ASCII letters only, so it is neither the program's fold
        // nor a byte comparison.
        QTest::newRow("COLLATE NOCASE") << "select * from product_table where code = ? collate nocase";
        QTest::newRow("numbered parameter") << "select * from product_table where code = ?1";
        QTest::newRow("named parameter") << "select * from product_table where code = :code";
        QTest::newRow("INSERT OR REPLACE") << "insert or replace into color_table (color) values (?)";
        // The rows of the subquery would need folding as well, unlike a subquery of keys.
        QTest::newRow("text IN subquery")
            << "select * from product_table where code in (select code from product_table)";
        // A fraction has several spellings as text, such as 1.5 and 1.50, unlike the whole number
        // accepted above.
        QTest::newRow("fraction against text") << "select * from product_table where code = 1.5";
        QTest::newRow("text against key") << "select * from product_table where code = ID";
        QTest::newRow("GLOB") << "select * from product_table where code glob ?";
        // Both tables have a key, so rowid does not say which one is meant.
        QTest::newRow("rowid of two tables") << "select rowid from product_table, color_table";
        // Names lose their quotes in the translation, which a name with a blank would not survive.
        QTest::newRow("quoted name with a blank") << "select * from \"Weird Table\"";
        QTest::newRow("unterminated literal") << "select * from product_table where code = 'abc";
        // A semicolon is dropped at the end of a statement, but anything after it is refused.
        QTest::newRow("two statements") << "select 1; select 2";
        QTest::newRow("the file's own schema") << schemaStatements().first();
        QTest::newRow("compound select") << "select ID from color_table union select ID from type_table";
        QTest::newRow("empty") << "  ";
    }
    void refusesWhatItCannotTranslate()
    {
        QFETCH(QString, statement);
        try {
            // Reaching the next line is the failure, and the message shows what came out. An
            // exception of another type is not caught here and fails the test too.
            const QString translated = serverStatement(statement);
            QFAIL(qPrintable(QStringLiteral("translated to: ") + translated));
        } catch (const DatabaseError& e) {
            // A refusal carries -1 as its code and quotes the statement, so a log shows which one
            // was meant.
            QCOMPARE(e.nativeCode(), -1);
            QVERIFY2(e.driverText().contains(statement.trimmed().left(20)), qPrintable(e.driverText()));
        }
    }

    void serverSchemaIsInTheServersDialectAlready()
    {
        // The connection may pass every statement through the translation; the schema's must come out unchanged.
        for (const QString& statement : serverSchemaStatements())
            QCOMPARE(serverStatement(statement), statement);
    }

    void serverSchemaShape()
    {
        // Pins chosen statements word for word, since the translation and the schema checks rely
        // on the names and definitions in them.
        const QStringList statements = serverSchemaStatements();
        // The function comes first because the generated columns call it. PostgreSQL demands
        // IMMUTABLE for a function used there, and STRICT makes NULL fold to NULL.
        QVERIFY(statements.first().startsWith(
            "CREATE OR REPLACE FUNCTION inv_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS '"));
        // "generated always ... stored" lets the server itself keep the copy in step, also for
        // rows written by a program that does not know of it.
        QVERIFY(statements.contains("CREATE TABLE security_tbl (user_id bigint generated by default as identity "
                                    "primary key, user_name text, password text, position text, user_name_fold text "
                                    "generated always as (inv_fold(user_name)) stored)"));
        QVERIFY(statements.contains("CREATE TABLE customer_product (id bigint generated by default as identity "
                                    "primary key, product_name text, product_name_fold text generated always as "
                                    "(inv_fold(product_name)) stored)"));
        QVERIFY(statements.contains("CREATE TABLE position_table (id bigint generated by default as identity "
                                    "primary key, position text, position_fold text generated always as "
                                    "(inv_fold(position)) stored)"));
        // Collation and NULLS FIRST repeat what the translated ORDER BY says; with a difference in
        // either, the index could not give that order. The key at the end matches the added
        // tie-breaker.
        QVERIFY(statements.contains("CREATE INDEX idx_product_table_status_code ON product_table (status_fold "
                                    "COLLATE \"C\" NULLS FIRST, code_fold COLLATE \"C\" NULLS FIRST, id)"));
        QVERIFY(statements.contains("CREATE INDEX idx_security_tbl_user_name ON security_tbl (user_name_fold "
                                    "COLLATE \"C\" NULLS FIRST, user_id)"));
        // An index over one column of the stock table carries the column's text, for reads in its order.
        QVERIFY(statements.contains("CREATE INDEX idx_product_table_category ON product_table (category_fold "
                                    "COLLATE \"C\" NULLS FIRST, id) INCLUDE (category)"));
        // Every text column an index orders has its copy, and only those.
        QCOMPARE(foldedCopyColumns("product_table"),
                 QStringList({"supplier_name", "classification", "code", "article", "qty", "status", "Category",
                              "Location_store", "Location_Alternate", "DatenTime", "Prod_Name", "Prod_Sub_Name",
                              "Prod_Sub_Asmbly"}));
        // The table is found whatever the case of its name, and columns come back in the spelling
        // of the definition.
        QCOMPARE(foldedCopyColumns("Customer_Product"), QStringList{"Product_Name"});
        // The stored date texts are matched with COLLATE BINARY, so they need no copy.
        QCOMPARE(foldedCopyColumns(DateKeyTable), QStringList());
        for (const TableDefinition& table : tableDefinitions())
            QVERIFY2(std::any_of(
                         statements.begin(), statements.end(),
                         [&](const QString& s) { return s.startsWith("CREATE TABLE " + table.name.toLower() + " ("); }),
                     qPrintable(table.name));
    }

    // The same rows for each find and the same order on the server as in the file, for names that differ in letter
    // case in several alphabets or in something else.
    void awkwardNamesFindAndSortAlike()
    {
        // The position in insertedIds equals the position in awkwardNames(), and the server rows
        // later get these same ids. That makes the id lists of both sides directly comparable.
        TestDatabase file;
        QStringList insertedIds;
        for (const QString& name : awkwardNames())
            insertedIds << QString::number(
                file.insert(QStringLiteral("product_table"), {QStringLiteral("Category")}, {name}));

        // One query with its parameters in the form each side takes, in the same order, and the
        // file's answer. That answer is filled in after all finds are collected.
        struct Find
        {
            QString statement;
            SqlParams params;
            QStringList serverParams;
            QStringList fileIds;
        };
        std::vector<Find> finds;
        // Four finds per probe: equal, begins with, everything after it, and one of two texts.
        // With 32 probes and the two full lists below that makes 130 finds, each run twice on the
        // server.
        for (const QString& probe : probes()) {
            Find equal{
                QStringLiteral("select ID from product_table where Category = ? order by ID"), {probe}, {probe}, {}};
            finds.push_back(equal);
            const PrefixCondition prefix = beginsWith(QStringLiteral("Category"), probe);
            Find begins{QStringLiteral("select ID from product_table where %1 order by ID").arg(prefix.sql),
                        prefix.params,
                        {},
                        {}};
            // The prefix parameters are taken over as beginsWith() made them, so the server is
            // tested with the same bounds and pattern as the file.
            for (const SqlParam& p : prefix.params)
                begins.serverParams << p.text();
            finds.push_back(begins);
            // The next page of a list read in folded order, and a choice among texts.
            finds.push_back({QStringLiteral("select ID from product_table where Category > ? order by Category, ID"),
                             {probe},
                             {probe},
                             {}});
            finds.push_back({QStringLiteral("select ID from product_table where Category in (?, ?) order by ID"),
                             {probe, QStringLiteral("zzz")},
                             {probe, QStringLiteral("zzz")},
                             {}});
        }
        // These two must stay last, ascending before descending: the NULL checks below pick them
        // by their place at the end.
        finds.push_back({QStringLiteral("select ID from product_table order by Category, ID"), {}, {}, {}});
        finds.push_back({QStringLiteral("select ID from product_table order by Category desc, ID"), {}, {}, {}});
        // Taken before any server is involved, so this half of the test also runs without one.
        for (Find& find : finds)
            find.fileIds = ids(file.rows(find.statement, find.params));

        // The file's own answers, for the cases that show what the comparison is.
        auto fileFind = [&](const QString& probe) {
            // The select list holds the name, so ids() returns the matching names here, in the
            // order of insertion.
            return ids(file.rows(QStringLiteral("select Category from product_table where Category = ? order by ID"),
                                 {probe}));
        };
        // The final sigma folds together with the ordinary one, so four spellings are one name.
        QCOMPARE(fileFind(QStringLiteral("σοφοσ")), QStringList({QStringLiteral("ΣΟΦΟΣ"), QStringLiteral("σοφος"),
                                                                 QStringLiteral("σοφοσ"), QStringLiteral("Σοφος")}));
        // Folding maps one letter to one letter: ß does not become ss, so STRASSE finds neither of
        // the ß spellings. The capital ẞ does fold to ß, as the next check shows.
        QCOMPARE(fileFind(QStringLiteral("STRASSE")), QStringList{QStringLiteral("STRASSE")});
        QCOMPARE(fileFind(QStringLiteral("straße")),
                 QStringList({QStringLiteral("Straße"), QStringLiteral("straße"), QStringLiteral("STRAẞE")}));
        // The dotted capital İ is kept apart from i, so the plain istanbul is not found.
        QCOMPARE(fileFind(QStringLiteral("İSTANBUL")), QStringList{QStringLiteral("İstanbul")});
        // The first name starts with the Kelvin sign U+212A, which looks like K and folds to the
        // same k.
        QCOMPARE(fileFind(QStringLiteral("KELVIN")),
                 QStringList({QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin")}));
        // The row with NULL must not turn up: an empty text and no text are different values.
        QCOMPARE(fileFind(QStringLiteral("")), QStringList{QStringLiteral("")});
        // NULL first going up, last going down.
        const qsizetype nullAt = std::find_if(awkwardNames().begin(), awkwardNames().end(),
                                              [](const QString& name) { return name.isNull(); }) -
                                 awkwardNames().begin();
        // isNull() above finds the null name and not the empty one. There is a single NULL, so its
        // place is certain without a tie-breaker.
        QCOMPARE(finds[finds.size() - 2].fileIds.first(), insertedIds[nullAt]);
        QCOMPARE(finds.back().fileIds.last(), insertedIds[nullAt]);

        QString reason;
        const std::unique_ptr<ServerSession> server = serverOrSkipReason(reason);
        if (!server)
            QSKIP(qPrintable(reason));
        // Sent directly, since these statements are in the server's dialect and need no
        // translation.
        for (const QString& statement : serverSchemaStatements())
            QVERIFY2(server->run(statement), qPrintable(server->error()));
        // Written as another program writes them: plain SQL that knows nothing of the folded copies.
        for (qsizetype i = 0; i < awkwardNames().size(); ++i)
            QVERIFY2(server->run(QStringLiteral("insert into product_table (id, category) values ($1, $2)"),
                                 {insertedIds[i], awkwardNames()[i]}),
                     qPrintable(server->error()));
        // By the stored copies, and folded as read, as a database made before the copies is read.
        for (const bool copies : {true, false})
            for (const Find& find : finds) {
                // Both passes read the same tables, which do have copies; the flag changes only
                // how the statement is translated.
                QList<QList<std::optional<QString>>> rows;
                QVERIFY2(server->run(serverStatement(find.statement, copies), find.serverParams, &rows),
                         qPrintable(server->error()));
                // Compared as lists, so a right set of rows in the wrong order fails as well.
                QVERIFY2(ids(rows) == find.fileIds,
                         qPrintable(QStringLiteral("%1 with %2 (copies: %3): server %4, file %5")
                                        .arg(find.statement, find.serverParams.join(" | "))
                                        .arg(copies)
                                        .arg(ids(rows).join(','), find.fileIds.join(','))));
            }
    }

    // The program's ordered reads and finds, as translated, are served by an index over the stored folded copies:
    // the plan folds no text, and no read sorts what the index already orders.
    void readsFoldNothingAndIndexesGiveTheOrder_data()
    {
        // The parameters need not match a row: the statements are explained and not run, so only
        // the shape of the plan counts.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("ordered"); // the plan must not sort
        QTest::newRow("list in folded order") << "select ID, Category from product_table order by Category"
                                              << QStringList() << true;
        // Sorting is allowed here. The OR may be answered by several index scans whose results are
        // merged, which loses the index order.
        QTest::newRow("next page of the list")
            << "select ID, Category from product_table where Category > ? or (Category = ? and ID > ?) order by "
               "Category, ID limit 50"
            << QStringList{"m", "m", "7"} << false;
        // One lower bound on the text is a single starting point in the index, from which the rows
        // follow in the wanted order.
        QTest::newRow("keyset by the text alone") << "select ID from product_table where Category > ? order by Category, ID"
                                                  << QStringList{"m"} << true;
        // Within one category_fold value the index on category_fold and id runs by id, so no sort
        // is needed.
        QTest::newRow("equality find in key order") << "select * from product_table where Category = ? order by ID"
                                                    << QStringList{"Hinges"} << true;
        // An index that leads with status and continues with code is in code order once the status
        // is fixed; the category may then be checked as a filter.
        QTest::newRow("critical stock of a category")
            << "select ID from product_table where status = ? and Category = ? order by code"
            << QStringList{"need to order", "Hinges"} << true;
        QTest::newRow("product cascade")
            << "select ID from product_table where Prod_Name = ? and Prod_Sub_Name = ? order by Prod_Sub_Asmbly"
            << QStringList{"a", "b"} << true;
        // Built with the program's own function, so a change in its condition is tested for index
        // use too.
        const PrefixCondition prefix = beginsWith(QStringLiteral("Category"), QStringLiteral("hin"));
        QStringList prefixParams;
        for (const SqlParam& p : prefix.params)
            prefixParams << p.text();
        QTest::newRow("begins with")
            << "select ID from product_table where " + prefix.sql + " order by Category, ID" << prefixParams << true;
        QTest::newRow("a maintenance list") << "select * from customer_table order by customer_name, ID"
                                            << QStringList() << true;
        // The join may call for a sort, so this row asks only for an index and for no folding.
        QTest::newRow("stock beside its date keys")
            << "select * from product_table left join product_datekey on product_id = ID and date_format = ? where "
               "Category = ? order by ID"
            << QStringList{"x", "Hinges"} << false;
    }
    void readsFoldNothingAndIndexesGiveTheOrder()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, params);
        QFETCH(bool, ordered);
        QString reason;
        const std::unique_ptr<ServerSession> server = serverOrSkipReason(reason);
        if (!server)
            QSKIP(qPrintable(reason));
        for (const QString& s : serverSchemaStatements())
            QVERIFY2(server->run(s), qPrintable(server->error()));
        // The 3000 rows give 97 categories of about 31 rows each, 50 product names, and a status
        // in every third row with NULL in the rest.
        QVERIFY2(server->run("insert into product_table (category, status, code, prod_name) select 'c' || (i % 97), "
                             "case when i % 3 = 0 then 'need to order' end, 'k' || i, 'p' || (i % 50) from "
                             "generate_series(1, 3000) i"),
                 qPrintable(server->error()));
        QVERIFY2(server->run("insert into customer_table (customer_name) select 'n' || i from generate_series(1, 500) i"),
                 qPrintable(server->error()));
        // Gives the planner figures about the new rows instead of its default guesses.
        QVERIFY(server->run("ANALYZE"));
        // Only whether an index can serve the read is in question here, not what the planner prefers.
        QVERIFY(server->run("SET enable_seqscan = off"));
        // Switching sorts off makes them costly but not impossible. A Sort in the plan therefore
        // means that no available path had the order already.
        QVERIFY(server->run("SET enable_sort = off"));
        QList<QList<std::optional<QString>>> rows;
        const QString translated = serverStatement(statement);
        // VERBOSE prints the expressions each step computes, which is where a fold would show.
        // EXPLAIN returns the plan as one row per line.
        QVERIFY2(server->run("EXPLAIN (VERBOSE, COSTS OFF) " + translated, params, &rows), qPrintable(server->error()));
        QString plan;
        for (const auto& row : rows)
            plan += row.value(0).value_or(QString()) + QLatin1Char('\n');
        // A parameter's fold can be worked out while planning, as the function is immutable. A
        // call still in the plan would run for the rows read.
        QVERIFY2(!plan.contains(ServerFoldFunction + QLatin1Char('(')), qPrintable(translated + "\n" + plan));
        QVERIFY2(plan.contains("Index"), qPrintable(translated + "\n" + plan));
        // The word also occurs in "Incremental Sort", so a partly sorted plan fails too.
        if (ordered)
            QVERIFY2(!plan.contains("Sort"), qPrintable(translated + "\n" + plan));
    }

    // The schema checks on the server name what is missing or different as the file's checks do, and add what they
    // can.
    void serverSchemaChecks()
    {
        // Two connections work on one schema: the session does the damage, and db runs the checks
        // the way the program would.
        QString reason;
        const std::unique_ptr<ServerSession> server = serverOrSkipReason(reason);
        if (!server)
            QSKIP(qPrintable(reason));
        // Declared after the session, so it is destroyed first and the schema is dropped
        // afterwards.
        DatabaseConnection db;
        // The search_path travels in the connection string, so db finds the session's schema
        // without a statement of its own.
        const QString conninfo = QString::fromUtf8(testServerConninfo().toUtf8()) +
                                 QStringLiteral(" options='-c search_path=%1'").arg(server->schema());
        db.OpenServer(conninfo, true);
        QVERIFY(db.engine() == DatabaseConnection::Engine::Server);
        // A fresh schema must show no problem and need no index; otherwise the findings below
        // would prove nothing.
        createSchema(db);
        QCOMPARE(schemaProblems(db), QStringList());
        QCOMPARE(addMissingIndexes(db), QStringList());

        // Five kinds of damage: an index gone, an index over the raw text, a column gone, a table
        // gone and a changed type. Dropping color needs CASCADE because its generated copy depends
        // on it.
        for (const char* damage :
             {"DROP INDEX idx_product_table_code", "CREATE INDEX plain_code ON product_table (code)",
              "ALTER TABLE color_table DROP COLUMN color CASCADE", "DROP TABLE fabric_table",
              "ALTER TABLE customer_table ALTER COLUMN address TYPE varchar(20)"})
            QVERIFY2(server->run(QString::fromLatin1(damage)), qPrintable(server->error()));
        QStringList problems = schemaProblems(db);
        // Looked up one by one, since the damage has further consequences that are reported too.
        for (const char* expected : {"table fabric_table is missing", "table color_table lacks column color",
                                     "column customer_table.address is of type character varying, not text",
                                     "index idx_product_table_code on product_table (code) is missing"})
            QVERIFY2(problems.contains(QString::fromLatin1(expected)), qPrintable(problems.join('\n')));
        QVERIFY2(std::any_of(problems.begin(), problems.end(),
                             [](const QString& p) { return p.startsWith("index plain_code orders code by"); }),
                 qPrintable(problems.join('\n')));
        // One index is rebuilt. Those of the missing table and column are not listed, as there is
        // nothing to build them on, and plain_code is not replaced.
        QCOMPARE(addMissingIndexes(db), QStringList{QStringLiteral("idx_product_table_code")});

        // A copy gone, and one that another hand redefined: named, then replaced with the program's, and their
        // indexes built again.
        QVERIFY(hasFoldedCopies(db) == false); // the tables damaged above lack some
        // Dropping a column takes its index along, so the redefined type_fold also leaves
        // type_table without one. lower() gives similar values for many names, which is why the
        // definition is checked and not just the presence of the column.
        for (const char* damage : {"ALTER TABLE type_table DROP COLUMN type_fold",
                                   "ALTER TABLE type_table ADD COLUMN type_fold text generated always as (lower(type)) "
                                   "stored",
                                   "ALTER TABLE brand_name_table DROP COLUMN brand_name_fold"})
            QVERIFY2(server->run(QString::fromLatin1(damage)), qPrintable(server->error()));
        problems = schemaProblems(db);
        for (const char* expected : {"column type_table.type_fold is not generated as inv_fold(type)",
                                     "column brand_name_table.brand_name has no stored folded copy brand_name_fold",
                                     "index idx_type_table_type on type_table (type) is missing"})
            QVERIFY2(problems.contains(QString::fromLatin1(expected)), qPrintable(problems.join('\n')));
        // This has to come before addMissingIndexes(), because the indexes are built over the
        // copies.
        QCOMPARE(addFoldedCopies(db), QStringList({"brand_name_table.brand_name", "type_table.type"}));
        QCOMPARE(addMissingIndexes(db), QStringList({"idx_brand_name_table_brand_name", "idx_type_table_type"}));
        problems = schemaProblems(db);
        // Problems from the earlier damage are still there; the two repaired tables must be free
        // of them.
        for (const QString& problem : problems)
            QVERIFY2(!problem.contains("type_table") && !problem.contains("brand_name"), qPrintable(problem));
        // The insert names only type. Reading back "ünit" shows that the new copy is generated and
        // folds a letter outside ASCII.
        QVERIFY(server->run("insert into type_table (type) values ('Ünit')"));
        QList<QList<std::optional<QString>>> rows;
        QVERIFY(server->run("select type_fold from type_table", {}, &rows));
        QCOMPARE(rows.value(0).value(0), std::optional<QString>(QStringLiteral("ünit")));

        // Name and signature stay the same, so the columns generated with the function remain.
        // Finding the function present is therefore not enough.
        QVERIFY(server->run(QStringLiteral("CREATE OR REPLACE FUNCTION inv_fold(text) RETURNS text LANGUAGE sql "
                                           "IMMUTABLE STRICT PARALLEL SAFE AS 'select lower($1)'")));
        problems = schemaProblems(db);
        QVERIFY2(problems.contains("function inv_fold does not fold letter case as the program does"),
                 qPrintable(problems.join('\n')));
        // CASCADE removes the generated copies with the function, and their indexes with the
        // copies. One missing function is thus reported together with its consequences.
        QVERIFY(server->run(QStringLiteral("DROP FUNCTION inv_fold(text) CASCADE")));
        problems = schemaProblems(db);
        QVERIFY2(problems.contains("function inv_fold is missing"), qPrintable(problems.join('\n')));
        QVERIFY2(problems.contains("index idx_product_table_status_code on product_table (status, code) is missing"),
                 qPrintable(problems.join('\n')));
        QVERIFY2(std::any_of(problems.begin(), problems.end(),
                             [](const QString& p) { return p.startsWith("column product_table.") && p.contains("category_fold"); }),
                 qPrintable(problems.join('\n')));
    }

    // The server's inv_fold gives foldedText() for every code point, and for ASCII texts on their own path.
    void serverFoldsEveryCodePointAsTheFileDoes()
    {
        QString reason;
        const std::unique_ptr<ServerSession> server = serverOrSkipReason(reason);
        if (!server)
            QSKIP(qPrintable(reason));
        // The function alone is enough here; no table is needed.
        QVERIFY2(server->run(serverFoldFunctionStatement()), qPrintable(server->error()));
        QStringList texts{QStringLiteral("ASCII Only, 123 [A-Z] ~"), QStringLiteral("")};
        // Seventeen blocks of 65536 code points cover the whole range, so there are seventeen long
        // parameters instead of over a million calls.
        for (char32_t block = 0; block <= 0x10FFFF; block += 0x10000) {
            QString text;
            // Code point 0 is left out because PostgreSQL text cannot hold it, and it would also
            // end the parameter early. The surrogates D800 to DFFF are no characters and have no
            // UTF-8 form. The first block thus has 65535 - 2048 = 63487 characters.
            for (char32_t cp = std::max<char32_t>(block, 1); cp < block + 0x10000; ++cp)
                if (cp < 0xD800 || cp > 0xDFFF)
                    text += QString::fromUcs4(&cp, 1);
            texts << text;
        }
        for (const QString& text : texts) {
            QList<QList<std::optional<QString>>> rows;
            QVERIFY2(server->run(QStringLiteral("select inv_fold($1)"), {text}, &rows), qPrintable(server->error()));
            // A NULL result is made visible as a word, so it does not pass for an empty fold of
            // the empty text.
            const QString folded = rows.value(0).value(0).value_or(QStringLiteral("<NULL>"));
            const QString expected = foldedText(text);
            if (folded != expected) {
                // Walks to the first place where the two results part and reports the character of
                // the input there. This fits as long as folding keeps the length of the characters
                // before it.
                qsizetype i = 0;
                while (i < folded.size() && i < expected.size() && folded[i] == expected[i])
                    ++i;
                QFAIL(qPrintable(
                    QStringLiteral("differs at U+%1").arg(text.mid(i).toUcs4().value(0), 4, 16, QChar('0'))));
            }
        }
        QList<QList<std::optional<QString>>> rows;
        // The function is STRICT, so NULL must stay NULL. The boolean arrives as the text "t".
        QVERIFY(server->run(QStringLiteral("select inv_fold(NULL) is null"), {}, &rows));
        QCOMPARE(rows.value(0).value(0), std::optional<QString>(QStringLiteral("t")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included at the end, after the class.
INVENTORY_TEST_MAIN(TestServerDialect)
#include "tst_serverdialect.moc"

/*
 * Translates a statement written for the SQLite file into the PostgreSQL server's dialect, and
 * throws a DatabaseError for one it will not carry over. The text is first cut into tokens;
 * Translator then reads them by recursive descent and builds the output as it goes, with no syntax
 * tree between. Statement methods push a scope of tables before reading expressions and pop it at
 * their end, so that a column name can be looked up as record ID, text column or neither. That
 * type decides where comparisons, groups and orderings get case-folded text. The functions at the
 * end build the SQL of the fold function that translated statements call.
 */
#include "data/serverdialect.h"

#include "data/databaseerror.h"
#include "data/schema.h"
#include "data/textrules.h"

#include <algorithm>
#include <optional>
#include <QChar>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

// Declared noreturn, so callers need no return or else after it. Translator's member of the same
// name adds the statement and comes here.
[[noreturn]] void refuse(const QString& why, const QString& statement)
{
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside the statement, as
    // in a LIKE pattern, is not taken for a place to fill.
    throw DatabaseError(QStringLiteral("The server cannot run this statement (%1): %2").arg(why, statement), -1);
}

// One lexical piece of a statement. The text may differ from what was written ("ID" loses its
// quotes, ? becomes $1), while start and length point at the written form, which definition()
// needs to copy the stretches between replaced tokens.
struct Token
{
    enum class Kind
    {
        Word,       // a name or keyword, unquoted
        QuotedName, // "..." with "" unescaped
        String,     // '...', text kept as written, quotes included
        Number,
        Parameter,
        Symbol, // operators and punctuation
        End
    };
    // The default kind makes Token{} the end marker that tokenize() appends.
    Kind kind = Kind::End;
    QString text;
    int parameter = 0; // the number of a `?`, in order of appearance
    qsizetype start = 0;
    qsizetype length = 0; // in the statement as written

    // Matches unquoted words alone, so a column written as "order" in double quotes is not read as
    // the keyword.
    bool is(const char* word) const
    {
        return kind == Kind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const { return kind == Kind::Symbol && text == QLatin1String(symbol); }
};

// Goes through the text once from left to right. Each branch moves i past its token, and the
// common tail records the position. White space and comments leave no token. The list always ends
// in an End token, so it is not empty even for an empty statement; peek() and next() rely on that.
// For example, a<=? gives the word a, the symbol <=, the parameter $1 and End.
std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    int parameters = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The loop stops at the line break, which the next round skips as white space; a comment
        // on the last line simply runs to the end of the text.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                refuse(QStringLiteral("an unterminated comment"), sql);
            i = end + 2;
            continue;
        }
        Token token;
        const qsizetype start = i;
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            QString inner;
            // A doubled quote stands for one quote inside the text: in 'it''s' the second and
            // third quotes add one character to inner and the loop goes on; the single one at the
            // end breaks it.
            for (;;) {
                if (j >= n)
                    refuse(QStringLiteral("an unterminated quote"), sql);
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        inner += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                inner += sql[j++];
            }
            // A string keeps its written form because it goes into the output as it is. A quoted
            // name needs its unescaped form, to be looked up and respelled by name().
            if (c == u'\'') {
                token.kind = Token::Kind::String;
                token.text = sql.mid(i, j + 1 - i);
            } else {
                token.kind = Token::Kind::QuotedName;
                token.text = inner;
            }
            i = j + 1;
        } else if ((c == u'x' || c == u'X') && i + 1 < n && sql[i + 1] == u'\'') {
            // This branch has to come before the one for names: x is a letter, so x'41' would
            // otherwise be read as a name x followed by a string.
            refuse(QStringLiteral("a blob literal"), sql);
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(sql[j]))
                ++j;
            token.kind = Token::Kind::Word;
            token.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            if (c == u'0' && i + 1 < n && (sql[i + 1] == u'x' || sql[i + 1] == u'X'))
                refuse(QStringLiteral("a hexadecimal number"), sql);
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == u'.') {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                // The e belongs to the number only if a digit follows it, with or without a sign:
                // 2e-3 is read whole. With 2e alone j stays in front of the e, and the check below
                // refuses it.
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit())
                        ++j;
                }
            }
            // Without this 12abc would become the number 12 with the alias abc.
            if (j < n && isNameStart(sql[j]))
                refuse(QStringLiteral("a number run into a name"), sql);
            token.kind = Token::Kind::Number;
            token.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u'?') {
            if (i + 1 < n && sql[i + 1].isDigit())
                refuse(QStringLiteral("a numbered parameter"), sql);
            token.kind = Token::Kind::Parameter;
            // Numbered here, in the order written, because the translation neither reads nor
            // writes in that order: LIMIT ?, ? comes out as limit $2 offset $1, and a FROM list is
            // translated before the result columns. The values bound to the statement thus keep
            // their places.
            token.parameter = ++parameters;
            token.text = QStringLiteral("$%1").arg(parameters);
            ++i;
        } else if (c == u':' || c == u'@' || c == u'$') {
            // The double colon is the server's own cast, which postfix() reads; a single colon can
            // only begin a named parameter.
            if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
                token.kind = Token::Kind::Symbol;
                token.text = QStringLiteral("::");
                i += 2;
            } else {
                refuse(QStringLiteral("a named parameter"), sql);
            }
        } else if (c == u'[' || c == u'`') {
            refuse(QStringLiteral("a name quoted the SQLite way"), sql);
        } else {
            static const char* const twoCharacter[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
            token.kind = Token::Kind::Symbol;
            // Pairs are tried before single characters, or <= would fall apart into < and =. As
            // all of them have two characters, at most one can match.
            for (const char* symbol : twoCharacter)
                if (sql.mid(i, 2) == QLatin1String(symbol))
                    token.text = QLatin1String(symbol);
            if (token.text.isEmpty()) {
                if (!QStringLiteral("=<>+-*/%&|~.,;()").contains(c))
                    refuse(QStringLiteral("the character %1").arg(c), sql);
                token.text = c;
            }
            i += token.text.size();
        }
        token.start = start;
        token.length = i - start;
        tokens.push_back(token);
    }
    // Only semicolons at the end go. One between two statements stays a token, so a SELECT ends in
    // front of it and run() refuses the rest.
    while (!tokens.empty() && tokens.back().isSymbol(";"))
        tokens.pop_back();
    tokens.push_back(Token{});
    return tokens;
}

// What an expression is, as far as the translation cares.
struct Expr
{
    enum class Type
    {
        // Function results, casts, subqueries, calculations and names that no definition knows:
        // compared as they stand unless a COLLATE says otherwise.
        Other,
        TextColumn, // a text column of the program's tables: compared and ordered case-folded
        KeyColumn,
        Parameter,
        String,
        Number,
        Null
    };
    // The finished text for the server. The fields below describe that text to whoever puts it
    // into a larger expression.
    QString sql;
    Type type = Type::Other;
    bool boolean = false;  // a comparison or logical value: SQLite gives it as 1 or 0
    bool compound = false; // an operator at its top: parenthesised when it becomes an operand
    bool folded = false;   // COLLATE INVNOCASE written on it
    bool exact = false;    // COLLATE BINARY written on it: compared byte for byte, whatever the other side
    QString copy;          // a text column's stored folded copy, where it surely has one
};

// Returns a pointer into the list of definitions, not a copy, or null for a name outside it, such
// as a server catalogue.
const TableDefinition* programTable(const QString& name)
{
    for (const TableDefinition& table : tableDefinitions())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// Words that cannot be an alias written without AS. In "select a from t where b = 1" they keep
// FROM from becoming the alias of a, and WHERE that of t. As is() ignores quoted names, a quoted
// "left" can still be an alias.
bool isClauseWord(const Token& t)
{
    static const char* const words[] = {"from",  "where",  "group",     "having", "order",     "limit", "offset",
                                        "union", "except", "intersect", "on",     "using",     "join",  "inner",
                                        "left",  "right",  "full",      "cross",  "natural",   "set",   "values",
                                        "asc",   "desc",   "nulls",     "window", "returning", "not",   "indexed"};
    for (const char* w : words)
        if (t.is(w))
            return true;
    return false;
}

// Functions of SQLite the server lacks or runs differently; a statement using one is refused.
bool isSqliteOnlyFunction(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("datekey"),
        QStringLiteral("like"),
        QStringLiteral("glob"),
        QStringLiteral("typeof"),
        QStringLiteral("last_insert_rowid"),
        QStringLiteral("changes"),
        QStringLiteral("total_changes"),
        QStringLiteral("randomblob"),
        QStringLiteral("zeroblob"),
        QStringLiteral("printf"),
        QStringLiteral("format"),
        QStringLiteral("instr"),
        QStringLiteral("strftime"),
        QStringLiteral("julianday"),
        QStringLiteral("date"),
        QStringLiteral("time"),
        QStringLiteral("datetime"),
        QStringLiteral("unixepoch"),
        QStringLiteral("group_concat"),
        QStringLiteral("total"),
        QStringLiteral("hex"),
        QStringLiteral("quote"),
        QStringLiteral("unicode"),
        QStringLiteral("char"),
        QStringLiteral("iif"),
        QStringLiteral("likelihood"),
        QStringLiteral("likely"),
        QStringLiteral("unlikely"),
        QStringLiteral("soundex"),
        QStringLiteral("nullif"),
    };
    return names.contains(name, Qt::CaseInsensitive) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// An unquoted name as both engines read it: only ASCII letters fold.
QString asciiLower(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// A name the server knows unquoted: its own lower-case spelling.
bool isPlainName(const QString& name)
{
    // The first character is tested separately because a digit may follow but not begin a name:
    // stock_2 passes, while 2stock and a name with a space do not.
    if (name.isEmpty() || !(name[0].isLower() || name[0] == u'_') || name[0].unicode() > 0x7f)
        return false;
    for (const QChar c : name)
        if (c.unicode() > 0x7f || !(c.isLower() || c.isDigit() || c == u'_'))
            return false;
    return true;
}

// Serves for one statement: position, scopes and aliases are not reset, so run() is meant to be
// called once on each object. When a method refuses, the exception leaves them half used and the
// object goes with it.
class Translator
{
public:
    // Cutting the statement into tokens happens here already, so the constructor itself may throw.
    // With foldedCopies set, a text column that has a stored folded copy is compared through that
    // copy; without it each one goes through the fold function.
    Translator(const QString& statement, bool foldedCopies)
        : m_statement(statement), m_tokens(tokenize(statement)), m_foldedCopies(foldedCopies)
    {
    }

    // The first word chooses the method, which leaves m_pos at the first token it did not
    // understand.
    QString run()
    {
        QString out;
        const Token& first = peek();
        if (first.is("select"))
            out = select();
        else if (first.is("insert"))
            out = insert();
        else if (first.is("update"))
            out = update();
        else if (first.is("delete"))
            out = deleteFrom();
        else if (first.is("begin") || first.is("commit") || first.is("end") || first.is("rollback") ||
                 first.is("savepoint") || first.is("release"))
            out = transactionControl();
        else if (first.is("create") || first.is("drop") || first.is("alter") || first.is("comment"))
            out = definition();
        else if (first.kind == Token::Kind::End)
            refuse(QStringLiteral("no statement"));
        else
            refuse(QStringLiteral("%1 statements are not translated for the server").arg(first.text.toUpper()));
        // A leftover token would be missing from the output and change what the statement does. In
        // "delete from t limit 5" the method stops at LIMIT, and dropping it would delete every
        // row.
        if (peek().kind != Token::Kind::End)
            refuse(QStringLiteral("unexpected %1").arg(peek().text));
        return out;
    }

private:
    // One entry of a FROM list, or the table an INSERT, UPDATE or DELETE works on. A subquery has
    // neither table nor tableName, and its name stays empty unless it has an alias.
    struct Source
    {
        const TableDefinition* table; // null for a table that is not the program's
        QString name;                 // its name or alias, lower case
        QString tableName;            // lower case
    };
    using Scope = std::vector<Source>;

    [[noreturn]] void refuse(const QString& why) const { ::refuse(why, m_statement); }

    // Looking beyond the end gives the End token again, so callers can look two tokens ahead
    // without a check of their own.
    const Token& peek(size_t ahead = 0) const { return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)]; }
    // Stays on End however often it is called. The reference remains good after later calls,
    // because the token list does not change once the object is built.
    const Token& next()
    {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    // The word itself is dropped: a caller that needs it in the output writes it there.
    bool accept(const char* word)
    {
        if (peek().is(word)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char* symbol)
    {
        if (peek().isSymbol(symbol)) {
            next();
            return true;
        }
        return false;
    }
    // Returns the word in the letter case of the statement, which the output keeps.
    QString expect(const char* word)
    {
        if (!peek().is(word))
            refuse(QStringLiteral("%1 expected where %2 stands")
                       .arg(QString::fromLatin1(word).toUpper(), describe(peek())));
        return next().text;
    }
    void expectSymbol(const char* symbol)
    {
        if (!peek().isSymbol(symbol))
            refuse(QStringLiteral("%1 expected where %2 stands").arg(QLatin1String(symbol), describe(peek())));
        next();
    }
    static QString describe(const Token& t) { return t.kind == Token::Kind::End ? QStringLiteral("the end") : t.text; }

    // A table, column or alias name as the server spells it.
    QString name()
    {
        const Token& t = next();
        if (t.kind == Token::Kind::Word)
            return asciiLower(t.text);
        if (t.kind == Token::Kind::QuotedName) {
            // The server's tables have lower-case names, so a quoted "ID" has to become id: in
            // quotes the server would look for exactly ID. A name that needs its quotes even in
            // lower case, such as one with a space, is refused.
            const QString lower = t.text.toLower();
            if (!isPlainName(lower))
                refuse(QStringLiteral("the quoted name \"%1\" has no unquoted spelling").arg(t.text));
            return lower;
        }
        refuse(QStringLiteral("a name expected where %1 stands").arg(describe(t)));
    }
    // Tells whether an alias without AS follows. Every quoted name counts; an unquoted word counts
    // unless it begins or continues a clause.
    bool atName() const
    {
        return peek().kind == Token::Kind::QuotedName || (peek().kind == Token::Kind::Word && !isClauseWord(peek()));
    }

    // ---- statements

    QString select()
    {
        QStringList out;
        out << expect("select");
        if (peek().is("distinct") || peek().is("all"))
            out << next().text;
        // The second entry exists only when DISTINCT or ALL was written, hence the size test
        // before it is read.
        const bool distinct = out.size() > 1 && out[1].compare(QLatin1String("distinct"), Qt::CaseInsensitive) == 0;

        // The sources first, so that the result columns know their tables.
        m_scopes.emplace_back();
        // The reading order differs from the written one: m_pos jumps behind FROM, returns here
        // for the result columns, and then jumps to afterSources, where WHERE or a later clause
        // stands.
        const size_t itemsAt = m_pos;
        QString sources;
        size_t afterSources = m_pos;
        const size_t fromAt = findAtThisLevel("from");
        if (fromAt != size_t(-1)) {
            m_pos = fromAt + 1;
            sources = fromList();
            afterSources = m_pos;
            m_pos = itemsAt;
        }

        QStringList items;
        // A subquery in the FROM list has been read by now and may have left its aliases here; the
        // ORDER BY of this SELECT must not find them.
        m_aliases.clear();
        do {
            items << resultColumn(distinct);
        } while (acceptSymbol(","));
        out << items.join(QStringLiteral(", "));
        if (fromAt != size_t(-1)) {
            // The columns have to end exactly at the FROM found earlier. Otherwise the jump to
            // afterSources would silently skip the tokens between.
            if (m_pos != fromAt)
                refuse(QStringLiteral("unexpected %1").arg(describe(peek())));
            out << m_tokens[fromAt].text << sources;
            m_pos = afterSources;
        }
        if (accept("where"))
            out << QStringLiteral("where") << condition();
        // Kept for the ORDER BY below, by which time the GROUP BY tokens have been read.
        const bool grouped = peek().is("group");
        if (peek().is("group")) {
            next();
            expect("by");
            // Groups of a text column are its folded texts, as on the file. Which spelling a bare column of such a
            // group shows the two engines answer differently: only aggregates may stand beside it.
            static const QRegularExpression aggregate(QStringLiteral(R"(^(min|max|count|sum|avg)\s*\()"),
                                                      QRegularExpression::CaseInsensitiveOption);
            // Tests the translated text of each column: count(*) as n passes, a bare column does
            // not.
            const bool onlyAggregates = std::all_of(items.begin(), items.end(),
                                                    [](const QString& item) { return aggregate.match(item).hasMatch(); });
            QStringList keys;
            do {
                const Expr key = expression();
                if ((key.type == Expr::Type::TextColumn || key.folded) && !onlyAggregates)
                    refuse(QStringLiteral("grouping by a text column groups by letter case on the server"));
                // Stone and STONE fold to the same text and so share a group, as they do under the
                // file's comparison.
                keys << (key.type == Expr::Type::TextColumn || key.folded ? foldedColumn(key) : key.sql);
            } while (acceptSymbol(","));
            out << QStringLiteral("group by") << keys.join(QStringLiteral(", "));
            if (accept("having"))
                out << QStringLiteral("having") << condition();
        }
        if (peek().is("union") || peek().is("except") || peek().is("intersect"))
            refuse(QStringLiteral("a compound SELECT"));
        if (peek().is("order")) {
            next();
            expect("by");
            QStringList terms;
            // orderingTerm() only ever sets this, so it has to be cleared before each ORDER BY, as
            // a subquery may have set it.
            m_orderedByKey = false;
            do
                terms << orderingTerm();
            while (acceptSymbol(","));
            // Rows equal in the order come in the order they were stored on the file, which every index there
            // ends in; the server keeps no such order, so it is written out: the key column last.
            const Scope& scope = m_scopes.back();
            // The key is added only for a single table of the program. After GROUP BY or DISTINCT
            // the server does not accept a column outside the result, and with several sources no
            // one key fixes the order. An ORDER BY on security_tbl whose last term is descending
            // ends in security_tbl.user_id desc.
            if (!m_orderedByKey && !grouped && !distinct && scope.size() == 1 && scope.front().table)
                terms << scope.front().name + QLatin1Char('.') + scope.front().table->columns.first().toLower() +
                             (m_lastDescending ? QStringLiteral(" desc") : QString()); // an index walked backwards
            out << QStringLiteral("order by") << terms.join(QStringLiteral(", "));
        }
        if (accept("limit")) {
            const Expr first = expression();
            // SQLite takes a negative limit as no limit, the server as an error. unary() joins the
            // sign to the number, so -1 is seen here as one Number whose text starts with a minus.
            if (first.type == Expr::Type::Number && first.sql.startsWith(u'-'))
                refuse(QStringLiteral("a negative LIMIT"));
            if (acceptSymbol(",")) {
                // SQLite's LIMIT offset, count.
                const Expr count = expression();
                // The two values change places: LIMIT 20, 10 skips 20 rows and returns 10, which
                // is limit 10 offset 20 here.
                out << QStringLiteral("limit") << count.sql << QStringLiteral("offset") << first.sql;
            } else {
                out << QStringLiteral("limit") << first.sql;
                if (accept("offset"))
                    out << QStringLiteral("offset") << expression().sql;
            }
        }
        // A save's read of the rows it is about to change: locked on the server until the commit.
        if (accept("for")) {
            expect("update");
            out << QStringLiteral("for update");
        }
        // The scope has to last until here, as WHERE, GROUP BY, ORDER BY and subqueries within
        // them all look up columns in it.
        m_scopes.pop_back();
        return out.join(u' ');
    }

    // The position of a word at this statement's own level (outside parentheses) before its end.
    size_t findAtThisLevel(const char* word) const
    {
        int depth = 0;
        for (size_t k = m_pos; k < m_tokens.size(); ++k) {
            const Token& t = m_tokens[k];
            if (t.kind == Token::Kind::End)
                break;
            if (t.isSymbol("("))
                ++depth;
            else if (t.isSymbol(")")) {
                // This parenthesis closes the subquery that the SELECT stands in. A word behind it
                // belongs to the enclosing statement: in "(select 1) from t" the inner SELECT must
                // not find that FROM.
                if (--depth < 0)
                    break;
            } else if (depth == 0 && t.is(word))
                return k;
        }
        return size_t(-1);
    }

    // Reads the sources from left to right. Each tableSource() adds its table to the scope before
    // the ON behind it is read, so a join condition can name both sides.
    QString fromList()
    {
        QStringList out;
        out << tableSource(true);
        for (;;) {
            if (acceptSymbol(",")) {
                out.last() += QLatin1Char(',');
                out << tableSource(true);
                continue;
            }
            // Collects the words in front of JOIN, such as LEFT OUTER, and passes them on as
            // written. If no JOIN follows them the list is malformed; if there were none, the list
            // has ended.
            QStringList join;
            while (peek().is("natural") || peek().is("left") || peek().is("right") || peek().is("full") ||
                   peek().is("inner") || peek().is("cross") || peek().is("outer"))
                join << next().text;
            if (!peek().is("join")) {
                if (!join.isEmpty())
                    refuse(QStringLiteral("JOIN expected"));
                break;
            }
            join << next().text;
            out << join.join(u' ') << tableSource(true);
            if (accept("on"))
                out << QStringLiteral("on") << condition();
            else if (peek().is("using"))
                refuse(QStringLiteral("a join USING columns"));
        }
        return out.join(u' ');
    }

    // A table (or, in a FROM clause, a subquery or a function's rows) with its alias.
    QString tableSource(bool inFrom = false)
    {
        // Without inFrom, for INSERT, UPDATE and DELETE, only a table name is taken, with an alias
        // only after AS. Subqueries, functions and bare aliases belong to FROM lists.
        QString out;
        Source source{nullptr, {}, {}};
        if (inFrom && peek().isSymbol("(")) {
            next();
            if (!peek().is("select"))
                refuse(QStringLiteral("a parenthesised join"));
            // select() opens and closes a scope of its own, so the subquery's tables are unknown
            // outside it. To the enclosing SELECT it is one source whose columns have no known
            // type.
            out = QLatin1Char('(') + select() + QLatin1Char(')');
            expectSymbol(")");
        } else {
            QString table = name();
            if (acceptSymbol(".")) {
                // SQLite calls its main database main. The server has no such schema, so that
                // qualifier is dropped; any other one stays in front of the table's name.
                if (table != QLatin1String("main"))
                    table += QLatin1Char('.') + name();
                else
                    table = name();
            }
            if (table.startsWith(QLatin1String("sqlite_")) || table.startsWith(QLatin1String("pragma_")))
                refuse(QStringLiteral("%1 is SQLite's own").arg(table));
            if (inFrom && peek().isSymbol("(")) {
                // A set-returning function.
                next();
                QStringList args;
                if (!peek().isSymbol(")"))
                    do
                        args << expression().sql;
                    while (acceptSymbol(","));
                expectSymbol(")");
                out = table + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else {
                out = table;
                // Looked up under the real name, before an alias replaces source.name. A table
                // renamed in the statement thus keeps its definition, and with it the types of its
                // columns.
                source.table = programTable(table);
                source.tableName = table;
                source.name = table;
            }
            // SQLite's index hints: the server's planner chooses for itself.
            if (peek().is("not") && peek(1).is("indexed")) {
                next();
                next();
            } else if (peek().is("indexed")) {
                next();
                expect("by");
                name();
            }
        }
        if (accept("as")) {
            source.name = name();
            out += QStringLiteral(" as ") + source.name;
        } else if (inFrom && atName()) {
            source.name = name();
            out += QLatin1Char(' ') + source.name;
        }
        // The hint may also stand behind the alias.
        if (peek().is("not") && peek(1).is("indexed")) {
            next();
            next();
        }
        // Added last, when the alias is known. The arguments of a function in FROM are therefore
        // read without the function itself in scope. The order of the entries is the order in
        // which allColumns() writes the columns of a star.
        m_scopes.back().push_back(source);
        return out;
    }

    QString resultColumn(bool distinct)
    {
        if (peek().isSymbol("*")) {
            next();
            if (distinct && anyProgramTable())
                refuse(QStringLiteral("DISTINCT over text columns tells letter case apart on the server"));
            // A plain star can stay as long as no table in scope has folded copies. Where one has,
            // the star would return the stored copies as extra columns, so the program's own
            // columns are named one by one.
            const Scope& scope = m_scopes.back();
            if (std::none_of(scope.begin(), scope.end(), [](const Source& s) {
                    return s.table && !foldedCopyColumns(s.table->name).isEmpty();
                }))
                return QStringLiteral("*");
            std::vector<const Source*> sources;
            for (const Source& s : scope)
                sources.push_back(&s);
            return allColumns(sources);
        }
        if ((peek().kind == Token::Kind::Word || peek().kind == Token::Kind::QuotedName) && peek(1).isSymbol(".") &&
            peek(2).isSymbol("*")) {
            const QString qualifier = name();
            next();
            next();
            // A qualifier that names no source here passes unchanged, and the server judges it.
            for (const Source& s : m_scopes.back())
                if (s.name == qualifier)
                    return allColumns({&s});
            return qualifier + QStringLiteral(".*");
        }
        Expr e = expression();
        if (distinct && (e.type == Expr::Type::TextColumn || e.folded))
            refuse(QStringLiteral("DISTINCT over text columns tells letter case apart on the server"));
        // The server's boolean has to become a number to read as on the file: count(*) > 3 is sent
        // as (count(*) > 3)::integer and comes back as 1 or 0.
        QString out = e.boolean ? QStringLiteral("(%1)::integer").arg(e.sql) : e.sql;
        QString alias;
        if (accept("as"))
            alias = name();
        else if (atName())
            alias = name();
        if (!alias.isEmpty()) {
            out += QStringLiteral(" as ") + alias;
            // The whole expression is kept with its alias, not just the name, so that an ORDER BY
            // on the alias still knows whether a text column stands behind it.
            m_aliases.push_back({alias, e});
        }
        return out;
    }

    // Searches the enclosing statements too, since a subquery can use their columns.
    // anyProgramTable() looks at the innermost one alone.
    bool anyProgramTableInScope() const
    {
        for (const Scope& scope : m_scopes)
            for (const Source& s : scope)
                if (s.table)
                    return true;
        return false;
    }

    bool anyProgramTable() const
    {
        for (const Source& s : m_scopes.back())
            if (s.table)
                return true;
        return false;
    }

    // Translates one term and leaves two facts for select(): whether the record ID is among the
    // terms, and the direction of the term read last.
    QString orderingTerm()
    {
        Expr e;
        // A position such as ORDER BY 2 carries no expression, so there would be nothing to fold
        // if the second column were text.
        if (peek().kind == Token::Kind::Number && !peek(1).isSymbol(".")) {
            refuse(QStringLiteral("ORDER BY a result column's position"));
        } else if (peek().kind == Token::Kind::Word && !peek(1).isSymbol(".") && !peek(1).isSymbol("(") &&
                   resolve({}, peek().text) == Expr::Type::Other && aliasOf(peek().text)) {
            // Reached only by a bare word that is no known column but is an alias of this SELECT.
            // The server accepts an alias in ORDER BY only when it stands alone, not inside a
            // function call or with a collation. A folded term therefore uses the expression
            // behind the alias; any other uses the alias itself.
            const QString alias = name();
            e = *aliasOf(alias);
            if (e.type != Expr::Type::TextColumn && !e.folded)
                e.sql = alias;
        } else {
            e = expression();
        }
        QString out = e.type == Expr::Type::TextColumn || e.folded ? foldedColumn(e) : e.sql;
        bool descending = false;
        if (peek().is("asc") || peek().is("desc")) {
            descending = peek().is("desc");
            out += QLatin1Char(' ') + next().text;
        }
        m_lastDescending = descending;
        if (peek().is("nulls")) {
            out += QLatin1Char(' ') + next().text;
            if (!peek().is("first") && !peek().is("last"))
                refuse(QStringLiteral("FIRST or LAST expected after NULLS"));
            out += QLatin1Char(' ') + next().text;
        } else if (e.type == Expr::Type::KeyColumn) {
            m_orderedByKey = true;
        } else {
            // SQLite puts NULL first going up and last going down; the server the other way round. A key column
            // holds no NULL and keeps the plain form, which an index walked backwards still serves.
            out += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        }
        return out;
    }

    // The pointer leads into m_aliases and is good only until the next alias is added or the list
    // is cleared.
    const Expr* aliasOf(const QString& alias) const
    {
        for (const auto& [name, e] : m_aliases)
            if (name.compare(alias, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }

    // Column names are only respelled and values are translated as expressions, so the text goes
    // into the table as given; folding concerns comparisons and orderings.
    QString insert()
    {
        QStringList out;
        out << expect("insert");
        // The server's INSERT has no OR clause, and what it does on a conflict cannot be dropped
        // without changing the result.
        if (peek().is("or"))
            refuse(QStringLiteral("INSERT OR %1").arg(peek(1).text.toUpper()));
        out << expect("into");
        m_scopes.emplace_back();
        out << tableSource();
        if (acceptSymbol("(")) {
            QStringList columns;
            do
                columns << name();
            while (acceptSymbol(","));
            expectSymbol(")");
            out.last() += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (peek().is("values")) {
            out << next().text;
            QStringList rows;
            do {
                expectSymbol("(");
                QStringList values;
                do
                    values << expression().sql;
                while (acceptSymbol(","));
                expectSymbol(")");
                rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
            } while (acceptSymbol(","));
            out << rows.join(QStringLiteral(", "));
        } else if (peek().is("select")) {
            out << select();
        } else if (peek().is("default")) {
            out << next().text << expect("values");
        } else {
            refuse(QStringLiteral("VALUES or SELECT expected"));
        }
        m_scopes.pop_back();
        return out.join(u' ');
    }

    QString update()
    {
        QStringList out;
        out << expect("update");
        if (peek().is("or"))
            refuse(QStringLiteral("UPDATE OR %1").arg(peek(1).text.toUpper()));
        m_scopes.emplace_back();
        out << tableSource();
        out << expect("set");
        QStringList assignments;
        do {
            // The column and its equals sign are read here rather than by expression(), which
            // would take the assignment for a comparison and fold both sides of it.
            const QString column = name();
            if (!acceptSymbol("="))
                refuse(QStringLiteral("= expected after %1").arg(column));
            assignments << column + QStringLiteral(" = ") + expression().sql;
        } while (acceptSymbol(","));
        out << assignments.join(QStringLiteral(", "));
        if (accept("where"))
            out << QStringLiteral("where") << condition();
        // WHERE is read before this, as its columns are looked up in the table's scope.
        m_scopes.pop_back();
        return out.join(u' ');
    }

    QString deleteFrom()
    {
        QStringList out;
        out << expect("delete") << expect("from");
        m_scopes.emplace_back();
        out << tableSource();
        if (accept("where"))
            out << QStringLiteral("where") << condition();
        m_scopes.pop_back();
        return out.join(u' ');
    }

    // BEGIN, COMMIT and END are written anew, without SQLite's lock modes; END is another word for
    // COMMIT. ROLLBACK, SAVEPOINT and RELEASE go on to the loop below, which passes their words
    // on.
    QString transactionControl()
    {
        if (peek().is("begin")) {
            next();
            // SQLite's lock modes: the server locks rows as a transaction writes them.
            if (peek().is("deferred") || peek().is("immediate") || peek().is("exclusive"))
                next();
            accept("transaction");
            return QStringLiteral("BEGIN");
        }
        if (peek().is("commit") || peek().is("end")) {
            next();
            accept("transaction");
            return QStringLiteral("COMMIT");
        }
        QStringList out;
        while (peek().kind != Token::Kind::End) {
            if (peek().kind != Token::Kind::Word && peek().kind != Token::Kind::QuotedName)
                refuse(QStringLiteral("unexpected %1").arg(peek().text));
            // An unquoted savepoint name can stay as written, because the server puts it into
            // lower case itself. A quoted one is respelled by name(), so that both ways of writing
            // it mean the same savepoint.
            out << (peek().kind == Token::Kind::QuotedName ? name() : next().text);
        }
        return out.join(u' ');
    }

    // Definitions pass as written: they are the server's own (serverSchemaStatements); only the file's definitions
    // carry words the server lacks.
    QString definition()
    {
        QString out;
        // How far the written statement has reached the output. Each replaced token first copies
        // the stretch in front of it: for CREATE TABLE "Stock" (...) that is everything up to the
        // quote, then stock is added and copying resumes behind the closing quote.
        qsizetype copied = 0;
        // A quoted name right after COLLATE is a collation such as "C". It needs its quotes and
        // its capital letter, so it is left alone.
        bool afterCollate = false;
        while (peek().kind != Token::Kind::End) {
            const Token& t = next();
            if (t.is("autoincrement") || t.is("invnocase") || t.is("nocase") || t.is("without"))
                refuse(QStringLiteral("%1 is SQLite's own").arg(t.text.toUpper()));
            QString replacement;
            if (t.kind == Token::Kind::Parameter) {
                replacement = t.text;
            } else if (t.kind == Token::Kind::QuotedName && !afterCollate) {
                replacement = t.text.toLower();
                if (!isPlainName(replacement))
                    refuse(QStringLiteral("the quoted name \"%1\" has no unquoted spelling").arg(t.text));
            }
            if (!replacement.isNull()) {
                out += QStringView(m_statement).mid(copied, t.start - copied);
                out += replacement;
                copied = t.start + t.length;
            }
            afterCollate = t.is("collate");
        }
        // The last real token stands in front of End, whose own start is 0 and marks nothing.
        // Copying up to it leaves out trailing semicolons and comments. There are always two
        // tokens here, as run() has seen a first word.
        const Token& last = m_tokens[m_tokens.size() - 2];
        out += QStringView(m_statement).mid(copied, last.start + last.length - copied);
        return out.trimmed();
    }

    // ---- expressions

    QString condition() { return expression().sql; }

    // Starts the chain of precedence levels, from OR down to names and literals. Each level reads
    // its operands with the next tighter one and returns what it got unchanged when its own
    // operator does not follow.
    Expr expression() { return disjunction(); }

    Expr disjunction()
    {
        Expr left = conjunction();
        while (peek().is("or")) {
            const QString op = next().text;
            const Expr right = conjunction();
            // No parentheses are added: AND binds tighter than OR on the server too, and those
            // written in the statement are already part of the operand's text.
            left = logical(left.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right.sql);
        }
        return left;
    }

    Expr conjunction()
    {
        Expr left = negation();
        while (peek().is("and")) {
            const QString op = next().text;
            const Expr right = negation();
            left = logical(left.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right.sql);
        }
        return left;
    }

    Expr negation()
    {
        // NOT EXISTS is left for primary(), which reads both words together.
        if (peek().is("not") && !peek(1).is("exists")) {
            const QString op = next().text;
            const Expr inner = negation();
            // The operand gets parentheses: not a = b becomes not (a = b).
            return logical(op + QLatin1Char(' ') + operand(inner));
        }
        return comparison();
    }

    // Wraps finished text as a truth value, which resultColumn() turns into a number and operand()
    // puts in parentheses.
    static Expr logical(const QString& sql)
    {
        Expr e;
        e.sql = sql;
        e.boolean = true;
        e.compound = true;
        return e;
    }
    // Keeps the grouping read here, whatever precedence the server gives its operators: a - b - c
    // is sent as (a - b) - c.
    static QString operand(const Expr& e) { return e.compound ? QLatin1Char('(') + e.sql + QLatin1Char(')') : e.sql; }

    // True for what has to be compared through foldedColumn(): a text column, or any expression
    // with COLLATE INVNOCASE written on it.
    static bool isText(const Expr& e) { return e.type == Expr::Type::TextColumn || e.folded; }

    // The folded form of the text column side of a comparison or ordering: its stored copy where it has one, which
    // the indexes hold and a read returns without folding anything.
    static QString foldedColumn(const Expr& e)
    {
        // The "C" collation compares by code point. Without it the server would order the folded
        // texts by the rules of the database's language.
        if (!e.copy.isEmpty())
            return e.copy + QStringLiteral(" COLLATE \"C\"");
        return QStringLiteral("%1(%2) COLLATE \"C\"").arg(ServerFoldFunction, e.sql);
    }
    // The folded form of the side compared with a text column.
    QString foldedOther(const Expr& e) const
    {
        // No collation is written on this side, as the explicit one that foldedColumn() puts on
        // the other side governs the whole comparison. NULL passes bare, since folding it would
        // still give NULL.
        switch (e.type) {
        case Expr::Type::Null:
            return e.sql;
        case Expr::Type::KeyColumn:
            refuse(QStringLiteral("a text column compared with a record ID"));
        case Expr::Type::Number: {
            // SQLite turns a number compared with a text column into text; only a whole number reads the same.
            bool whole = false;
            // The number 7 becomes the fold of '7', the text SQLite would compare with. For 1.50
            // the two engines need not agree on the text, so it is refused.
            e.sql.toLongLong(&whole);
            if (!whole)
                refuse(QStringLiteral("the number %1 compared with a text column").arg(e.sql));
            return QStringLiteral("%1('%2')").arg(ServerFoldFunction, e.sql);
        }
        default:
            if (!e.copy.isEmpty())
                return e.copy;
            return QStringLiteral("%1(%2)").arg(ServerFoldFunction, e.sql);
        }
    }

    // Reads the left operand and then the one comparison that may follow, in any of SQL's forms;
    // with none it returns the operand as it is. A text column makes both sides folded: title = ?
    // becomes the fold of title under "C" = the fold of $1. Leaving out either side would compare
    // folded with unfolded text.
    Expr comparison()
    {
        Expr left = additive();
        static const char* const operators[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
        for (const char* op : operators) {
            if (!peek().isSymbol(op))
                continue;
            next();
            const Expr right = additive();
            const QString sqlOp = QLatin1String(op) == QLatin1String("==") ? QStringLiteral("=") : QLatin1String(op);
            Expr result;
            if (left.exact || right.exact) // SQLite takes an explicit collation over a column's own
                result = logical(operand(left) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + operand(right));
            else if (isText(left))
                result = logical(foldedColumn(left) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + foldedOther(right));
            else if (isText(right))
                result = logical(foldedOther(left) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + foldedColumn(right));
            else
                result = logical(operand(left) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + operand(right));
            refuseChain();
            return result;
        }
        if (peek().is("isnull") || peek().is("notnull")) {
            const bool isNull = next().is("isnull");
            // A test for NULL needs no folding, so the plain column is used.
            return logical(operand(left) + (isNull ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")));
        }
        if (peek().is("is")) {
            next();
            const bool negated = accept("not");
            if (peek().is("null")) {
                next();
                return logical(operand(left) + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")));
            }
            if (peek().is("distinct"))
                refuse(QStringLiteral("IS DISTINCT FROM"));
            const Expr right = additive();
            // SQLite's IS is an equality that also holds between two NULLs. The server's plain =
            // would give NULL there; IS NOT DISTINCT FROM answers true.
            const QString op =
                negated ? QStringLiteral(" IS DISTINCT FROM ") : QStringLiteral(" IS NOT DISTINCT FROM ");
            if (isText(left))
                return logical(foldedColumn(left) + op + foldedOther(right));
            if (isText(right))
                return logical(foldedOther(left) + op + foldedColumn(right));
            return logical(operand(left) + op + operand(right));
        }
        // NOT is taken only together with the word behind it. Any other NOT stays unread, for a
        // caller that knows it or for run() to refuse.
        const bool negated = peek().is("not") && (peek(1).is("in") || peek(1).is("like") || peek(1).is("between") ||
                                                  peek(1).is("glob") || peek(1).is("regexp") || peek(1).is("match"));
        if (negated)
            next();
        const QString notWord = negated ? QStringLiteral(" NOT") : QString();
        if (peek().is("glob") || peek().is("regexp") || peek().is("match"))
            refuse(QStringLiteral("%1 is SQLite's own").arg(peek().text.toUpper()));
        if (peek().is("in")) {
            next();
            expectSymbol("(");
            if (peek().is("select")) {
                // select() returns the subquery's values unfolded, and they cannot be folded from
                // outside, so a folded left side would miss those with capital letters.
                if (isText(left))
                    refuse(QStringLiteral("a text column IN a subquery"));
                const QString inner = select();
                expectSymbol(")");
                return logical(operand(left) + notWord + QStringLiteral(" IN (") + inner + QLatin1Char(')'));
            }
            QStringList items;
            if (!peek().isSymbol(")"))
                do {
                    const Expr item = expression();
                    if (isText(left))
                        items << foldedOther(item);
                    else if (isText(item))
                        refuse(QStringLiteral("a text column in the list of IN"));
                    else
                        items << item.sql;
                } while (acceptSymbol(","));
            expectSymbol(")");
            // SQLite accepts IN () as false for every value; to the server it is a syntax error.
            if (items.isEmpty())
                refuse(QStringLiteral("IN an empty list"));
            // With a text column on the left each item is already folded by now: title IN ('A', ?)
            // compares the fold of title with the folds of 'A' and $1.
            const QString lhs = isText(left) ? foldedColumn(left) : operand(left);
            return logical(lhs + notWord + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) +
                           QLatin1Char(')'));
        }
        if (peek().is("like")) {
            // The program's LIKE ignores letter case whatever its operands are; without ESCAPE it has no escape
            // character, where the server's LIKE escapes with a backslash.
            next();
            const Expr pattern = additive();
            QString escape = QStringLiteral("''");
            if (accept("escape")) {
                const Expr e = additive();
                if (e.type == Expr::Type::String) {
                    // Takes the outer quotes off and undoes the doubling, to count the characters
                    // the literal really stands for.
                    const QString inner =
                        e.sql.mid(1, e.sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                    if (inner.size() != 1)
                        refuse(QStringLiteral("an ESCAPE of other than one character"));
                    // The pattern is folded as a whole, its escape characters included, so the
                    // escape has to be folded alike: with ESCAPE 'E' the folded pattern holds e.
                    escape = QLatin1Char('\'') + foldedChar(inner) + QLatin1Char('\'');
                } else {
                    escape = QStringLiteral("%1(%2)").arg(ServerFoldFunction, e.sql);
                }
            }
            const QString lhs = left.type == Expr::Type::Null ? left.sql : foldedColumn(left);
            const QString rhs = pattern.type == Expr::Type::Null ? pattern.sql : foldedOther(pattern);
            Expr result = logical(lhs + notWord + QStringLiteral(" LIKE ") + rhs + QStringLiteral(" ESCAPE ") + escape);
            refuseChain();
            return result;
        }
        if (peek().is("between")) {
            next();
            // The bounds are read one level below the comparisons: expression() would swallow the
            // AND between them as a logical operator.
            const Expr low = additive();
            expect("and");
            const Expr high = additive();
            if (isText(left))
                return logical(foldedColumn(left) + notWord + QStringLiteral(" BETWEEN ") + foldedOther(low) +
                               QStringLiteral(" AND ") + foldedOther(high));
            if (isText(low) || isText(high))
                refuse(QStringLiteral("a text column as a bound of BETWEEN"));
            return logical(operand(left) + notWord + QStringLiteral(" BETWEEN ") + operand(low) +
                           QStringLiteral(" AND ") + operand(high));
        }
        if (negated)
            refuse(QStringLiteral("unexpected NOT"));
        return left;
    }

    // SQLite reads a < b < c from the left and compares the 1 or 0 of the first comparison with c;
    // the server does not accept such a chain.
    void refuseChain() const
    {
        static const char* const operators[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
        for (const char* op : operators)
            if (peek().isSymbol(op))
                refuse(QStringLiteral("a chain of comparisons"));
    }

    // Folds in the program by the same rule as the server's function: plus 32 for A to Z, Qt's
    // case folding from U+0080 on. The two must agree, or an ESCAPE character would no longer
    // match the one in the folded pattern.
    static QString foldedChar(const QString& c)
    {
        QString out;
        for (const char32_t cp : c.toStdU32String()) {
            const char32_t f = cp < 0x80 ? ((cp >= 'A' && cp <= 'Z') ? cp + 32 : cp) : QChar::toCaseFolded(cp);
            out += QString::fromUcs4(&f, 1);
        }
        return out;
    }

    // The result has type Other even when a text column is part of it, so title || 'x' is compared
    // unfolded unless a COLLATE INVNOCASE was written on one of the operands.
    Expr additive()
    {
        Expr left = multiplicative();
        while (peek().isSymbol("+") || peek().isSymbol("-") || peek().isSymbol("||") || peek().isSymbol("&") ||
               peek().isSymbol("|") || peek().isSymbol("<<") || peek().isSymbol(">>")) {
            const QString op = next().text;
            if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("||"))
                refuse(QStringLiteral("the bit operator %1").arg(op));
            const Expr right = multiplicative();
            Expr e;
            e.sql = operand(left) + QLatin1Char(' ') + op + QLatin1Char(' ') + operand(right);
            e.compound = true;
            e.folded = left.folded || right.folded; // as SQLite carries an explicit COLLATE up
            left = e;
        }
        return left;
    }

    Expr multiplicative()
    {
        Expr left = unary();
        while (peek().isSymbol("*") || peek().isSymbol("/") || peek().isSymbol("%")) {
            const QString op = next().text;
            const Expr right = unary();
            Expr e;
            e.sql = operand(left) + QLatin1Char(' ') + op + QLatin1Char(' ') + operand(right);
            e.compound = true;
            e.folded = left.folded || right.folded; // as SQLite carries an explicit COLLATE up
            left = e;
        }
        return left;
    }

    Expr unary()
    {
        if (peek().isSymbol("-") || peek().isSymbol("+")) {
            const QString op = next().text;
            Expr inner = unary();
            // Sign and digits become one Number. The check for a negative LIMIT and the
            // whole-number test in foldedOther() both look at this text.
            if (inner.type == Expr::Type::Number && !inner.sql.startsWith(u'-') && !inner.sql.startsWith(u'+')) {
                inner.sql = op + inner.sql;
                return inner;
            }
            Expr e;
            e.sql = op + operand(inner);
            e.compound = true;
            return e;
        }
        if (peek().isSymbol("~"))
            refuse(QStringLiteral("the bit operator ~"));
        return postfix();
    }

    // Loops because suffixes can follow each other, as in a cast with a COLLATE behind it.
    Expr postfix()
    {
        Expr e = primary();
        for (;;) {
            if (peek().is("collate")) {
                next();
                const Token& c = next();
                if (c.text.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0) {
                    // Byte for byte: the server's "C" collation, no folding.
                    e.sql = operand(e) + QStringLiteral(" COLLATE \"C\"");
                    // The stored copy holds folded text, while this comparison has to see the
                    // original. With the type reset as well, comparison() leaves both sides
                    // unfolded.
                    e.copy.clear();
                    e.type = Expr::Type::Other;
                    e.folded = false;
                    e.exact = true;
                    e.compound = false;
                    continue;
                }
                if (c.text.compare(QLatin1String("INVNOCASE"), Qt::CaseInsensitive) != 0)
                    refuse(QStringLiteral("the collation %1").arg(c.text));
                // Nothing is added to the text, as the server knows no such collation; the flag
                // makes whoever compares or orders this expression fold it.
                e.folded = true;
                continue;
            }
            if (peek().isSymbol("::")) {
                next();
                e.sql = operand(e) + QStringLiteral("::") + typeName();
                // The cast's result is no longer the column, so neither the column's copy nor its
                // type may stand for it.
                e.copy.clear();
                e.type = Expr::Type::Other;
                e.compound = false;
                continue;
            }
            return e;
        }
    }

    // Takes words up to a symbol, a clause word, AND or OR, so that a type of two words such as
    // double precision is read whole.
    QString typeName()
    {
        QStringList words;
        while (peek().kind == Token::Kind::Word && !isClauseWord(peek()) && !peek().is("and") && !peek().is("or"))
            words << next().text;
        if (words.isEmpty())
            refuse(QStringLiteral("a type expected"));
        return words.join(u' ');
    }

    Expr primary()
    {
        // This reference is still used after next() has moved on, which is fine because the token
        // list itself does not change.
        const Token& t = peek();
        Expr e;
        switch (t.kind) {
        case Token::Kind::Number:
            e.sql = next().text;
            e.type = Expr::Type::Number;
            return e;
        case Token::Kind::String:
            e.sql = next().text;
            e.type = Expr::Type::String;
            return e;
        case Token::Kind::Parameter:
            e.sql = next().text;
            e.type = Expr::Type::Parameter;
            return e;
        case Token::Kind::Symbol:
            if (t.isSymbol("(")) {
                next();
                if (peek().is("select")) {
                    e.sql = QLatin1Char('(') + select() + QLatin1Char(')');
                    expectSymbol(")");
                    return e;
                }
                Expr inner = expression();
                if (peek().isSymbol(","))
                    refuse(QStringLiteral("a row value"));
                expectSymbol(")");
                // Type and flags of the inner expression stay, so (title) = ? is still folded like
                // title = ?. With its own parentheses it needs no further ones as an operand.
                inner.sql = QLatin1Char('(') + inner.sql + QLatin1Char(')');
                inner.compound = false;
                return inner;
            }
            refuse(QStringLiteral("unexpected %1").arg(t.text));
        case Token::Kind::End:
            refuse(QStringLiteral("an expression expected at the end"));
        case Token::Kind::Word:
        case Token::Kind::QuotedName:
            break;
        }
        if (t.kind == Token::Kind::Word) {
            if (t.is("null")) {
                e.sql = next().text;
                e.type = Expr::Type::Null;
                return e;
            }
            if (t.is("true") || t.is("false"))
                refuse(QStringLiteral("TRUE and FALSE are numbers to SQLite"));
            if (t.is("current_date") || t.is("current_time") || t.is("current_timestamp"))
                refuse(QStringLiteral("%1 is text to SQLite").arg(t.text.toUpper()));
            if (t.is("exists")) {
                next();
                expectSymbol("(");
                e = logical(QStringLiteral("exists (") + select() + QLatin1Char(')'));
                expectSymbol(")");
                e.compound = false;
                return e;
            }
            if (t.is("not") && peek(1).is("exists")) {
                next();
                next();
                expectSymbol("(");
                e = logical(QStringLiteral("not exists (") + select() + QLatin1Char(')'));
                expectSymbol(")");
                // Stays compound, unlike EXISTS above: with NOT in front it needs parentheses when
                // it becomes an operand.
                return e;
            }
            if (t.is("case"))
                return caseExpression();
            if (t.is("cast")) {
                next();
                expectSymbol("(");
                const Expr inner = expression();
                expect("as");
                const QString type = typeName();
                expectSymbol(")");
                e.sql = QStringLiteral("cast(%1 as %2)").arg(inner.sql, type);
                return e;
            }
            if (t.is("raise") || t.is("select"))
                refuse(QStringLiteral("unexpected %1").arg(t.text));
            // Tested after the words with a syntax of their own, since CAST and EXISTS are
            // followed by a parenthesis too.
            if (peek(1).isSymbol("("))
                return functionCall();
        }
        // A column, qualified or not.
        QString qualifier;
        QString column = name();
        if (peek().isSymbol(".")) {
            next();
            qualifier = column;
            column = name();
        }
        const Expr::Type type = resolve(qualifier, column);
        // A real column with one of these names wins: it would have a type other than Other.
        if (isRowid(column) && type == Expr::Type::Other) {
            // SQLite's rowid is the key column of each of the program's tables; the server's own tables (its
            // catalogues' oid) keep theirs.
            const Source* source = soleSource(qualifier);
            if (source && source->table) {
                // A rowid read from security_tbl becomes user_id, the first column of its
                // definition. As a KeyColumn it also counts as the key in an ORDER BY.
                column = source->table->columns.first().toLower();
                e.sql = qualifier.isEmpty() ? column : qualifier + QLatin1Char('.') + column;
                e.type = Expr::Type::KeyColumn;
                return e;
            }
            // With several sources an unqualified rowid could belong to any of them. The refusal
            // applies only where one of the program's tables is involved.
            if (!source && anyProgramTableInScope())
                refuse(QStringLiteral("the rowid of which table"));
        }
        e.sql = qualifier.isEmpty() ? column : qualifier + QLatin1Char('.') + column;
        e.type = type;
        if (type == Expr::Type::TextColumn && m_foldedCopies)
            e.copy = foldedCopyOf(qualifier, column);
        return e;
    }

    // The stored folded copy of a text column, qualified by its table, where the column surely belongs to a table
    // that has one: named by its table or alias, or unqualified with the nearest sources all the program's tables
    // and only one of them holding it. Empty otherwise: the column is then folded as it is read.
    QString foldedCopyOf(const QString& qualifier, const QString& column) const
    {
        auto copyIn = [&](const Source& s) {
            if (!s.table || s.name.isEmpty() ||
                !foldedCopyColumns(s.table->name).contains(column, Qt::CaseInsensitive))
                return QString();
            return s.name + QLatin1Char('.') + foldedCopyName(column);
        };
        auto holds = [&](const Source& s) { return s.table && s.table->columns.contains(column, Qt::CaseInsensitive); };
        // Goes from the innermost statement outwards. A scope in which nothing holds the column
        // passes the search on, as a subquery may use a column of the statement around it.
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
            if (!qualifier.isEmpty()) {
                for (const Source& s : *scope)
                    if (s.name == qualifier)
                        return copyIn(s);
                continue;
            }
            // A subquery's or a function's rows, or another program's table, may have a column of that name too.
            if (std::any_of(scope->begin(), scope->end(),
                            [&](const Source& s) { return !s.table && !lacksColumn(s, column); }))
                return QString();
            const auto holders = std::count_if(scope->begin(), scope->end(), holds);
            // With two holders the column is ambiguous, and choosing either copy would hide that
            // from the server.
            if (holders > 1)
                return QString();
            if (holders == 1)
                return copyIn(*std::find_if(scope->begin(), scope->end(), holds));
        }
        return QString();
    }

    // The columns of the table of stored date keys, which the Out-Going list joins to the stock rows, as on the file;
    // the server's copy of the row's category follows them (data/schema.h).
    static const QStringList& dateKeyColumns()
    {
        static const QStringList columns = {QStringLiteral("product_id"), QStringLiteral("date_text"),
                                            QStringLiteral("date_format"), QStringLiteral("date_key")};
        return columns;
    }

    // Whether a source that is not one of the definitions' tables surely lacks a column: the table of stored date
    // keys has columns of its own only.
    static bool lacksColumn(const Source& s, const QString& column)
    {
        return s.tableName == DateKeyTable && !dateKeyColumns().contains(column, Qt::CaseInsensitive) &&
               column.compare(QLatin1String("category_fold"), Qt::CaseInsensitive) != 0;
    }

    // The columns `*` stands for over the sources of this SELECT: a table with folded copies, and the table of date
    // keys, by the program's own columns, so a row reads as on the file; any other source by itself.
    QString allColumns(const std::vector<const Source*>& sources) const
    {
        QStringList columns;
        for (const Source* s : sources) {
            if (s->table && !foldedCopyColumns(s->table->name).isEmpty()) {
                for (const QString& column : s->table->columns)
                    columns << s->name + QLatin1Char('.') + column.toLower();
            } else if (s->tableName == DateKeyTable && !s->name.isEmpty()) {
                for (const QString& column : dateKeyColumns())
                    columns << s->name + QLatin1Char('.') + column;
            } else if (!s->name.isEmpty()) {
                columns << s->name + QStringLiteral(".*");
            } else {
                // A list that mixes named columns with the rest needs a qualifier for each star,
                // and a subquery without an alias offers none.
                refuse(QStringLiteral("* over a source without a name"));
            }
        }
        return columns.join(QStringLiteral(", "));
    }

    static bool isRowid(const QString& column)
    {
        // Compares with lower-case text only, because name() has already folded both quoted and
        // unquoted names.
        return column == QLatin1String("rowid") || column == QLatin1String("_rowid_") || column == QLatin1String("oid");
    }

    // Finds the source a rowid belongs to. With a qualifier it is the nearest source of that name.
    // Without one, the nearest scope that has any sources decides: its only source, or null when
    // there are several. An empty scope, that of a SELECT without FROM, is passed over.
    const Source* soleSource(const QString& qualifier) const
    {
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
            if (qualifier.isEmpty()) {
                if (scope->size() == 1)
                    return &scope->front();
                if (!scope->empty())
                    return nullptr;
                continue;
            }
            for (const Source& s : *scope)
                if (s.name == qualifier)
                    return &s;
        }
        return nullptr;
    }

    // Looks a column up in the definitions, from the innermost statement outwards: the first
    // column of a table is its key, the others are text. Other means that no known table has it.
    Expr::Type resolve(const QString& qualifier, const QString& column) const
    {
        auto typeIn = [&](const Source& s) {
            if (!s.table)
                return Expr::Type::Other;
            for (qsizetype i = 0; i < s.table->columns.size(); ++i)
                if (s.table->columns[i].compare(column, Qt::CaseInsensitive) == 0)
                    return i == 0 ? Expr::Type::KeyColumn : Expr::Type::TextColumn;
            return Expr::Type::Other;
        };
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
            for (const Source& s : *scope) {
                if (!qualifier.isEmpty()) {
                    // The real table name is accepted next to the alias. The first source that
                    // matches settles the matter, even when it lacks the column.
                    if (s.name == qualifier || s.tableName == qualifier)
                        return typeIn(s);
                    continue;
                }
                const Expr::Type type = typeIn(s);
                if (type != Expr::Type::Other)
                    return type;
            }
        }
        return Expr::Type::Other;
    }

    Expr functionCall()
    {
        const QString function = next().text;
        // Checked before the arguments are read, so the message names the function rather than
        // something inside its parentheses.
        if (isSqliteOnlyFunction(function))
            refuse(QStringLiteral("the function %1 is SQLite's own").arg(function));
        expectSymbol("(");
        QStringList args;
        std::vector<Expr> values;
        bool distinct = false;
        if (peek().isSymbol("*")) {
            next();
            args << QStringLiteral("*");
        } else if (!peek().isSymbol(")")) {
            if (accept("distinct")) {
                distinct = true;
            }
            do {
                values.push_back(expression());
                args << values.back().sql;
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        if (peek().is("filter") || peek().is("over"))
            refuse(QStringLiteral("a window or filtered aggregate"));
        const QString lower = function.toLower();
        Expr e;
        QString sqlName = function;
        if (lower == QLatin1String("min") || lower == QLatin1String("max")) {
            // With several values min and max are ordinary functions to SQLite that pick one of
            // them; the server has them as aggregates of a single value only.
            if (values.size() > 1)
                refuse(QStringLiteral("%1 of several values").arg(lower));
            if (!values.empty() && isText(values.front()))
                refuse(QStringLiteral("%1 of a text column orders by letter case on the server").arg(lower));
        } else if (lower == QLatin1String("ifnull")) {
            // ifnull(a, b) becomes coalesce(a, b), which likewise returns the first value that is
            // not NULL.
            sqlName = QStringLiteral("coalesce");
        } else if (lower == QLatin1String("lower") || lower == QLatin1String("upper")) {
            // SQLite changes only ASCII letters; the server does the same under its "C" collation.
            if (values.size() != 1)
                refuse(QStringLiteral("%1 of other than one value").arg(lower));
            args[0] = operand(values.front()) + QStringLiteral(" COLLATE \"C\"");
        }
        if (distinct) {
            for (const Expr& v : values)
                if (isText(v))
                    refuse(QStringLiteral("DISTINCT over text columns tells letter case apart on the server"));
            // accept() dropped the word, so it is put back before the first argument. That
            // argument exists, since at least one expression was read after DISTINCT.
            args[0] = QStringLiteral("distinct ") + args[0];
        }
        e.sql = sqlName + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        return e;
    }

    Expr caseExpression()
    {
        QStringList out;
        out << next().text;
        // Present in the form CASE x WHEN y, which compares x with each y and so needs the folding
        // of an equality. Without it each WHEN is a condition that expression() has already
        // translated.
        std::optional<Expr> base;
        if (!peek().is("when")) {
            base = expression();
            out << (isText(*base) ? foldedColumn(*base) : base->sql);
        }
        while (peek().is("when")) {
            out << next().text;
            const Expr when = expression();
            // For a text column title, WHEN 'Stone' becomes WHEN the fold of 'Stone', to match the
            // folded base written above.
            if (base && isText(*base))
                out << foldedOther(when);
            else if (base && isText(when))
                refuse(QStringLiteral("a text column as a CASE's choice"));
            else
                out << when.sql;
            out << expect("then") << expression().sql;
        }
        if (peek().is("else"))
            out << next().text << expression().sql;
        out << expect("end");
        Expr e;
        e.sql = out.join(u' ');
        return e;
    }

    // Kept whole for the messages of refuse() and for definition(), which copies stretches of it
    // by token position.
    QString m_statement;
    std::vector<Token> m_tokens;
    // The next token to read. It mostly moves forward; select() alone sets it back, to read the
    // FROM list first.
    size_t m_pos = 0;
    // The statements being read, the innermost last. Each holds the sources read so far, so a name
    // is looked up from the back.
    std::vector<Scope> m_scopes;
    bool m_orderedByKey = false;   // the ORDER BY being read names the key column
    bool m_lastDescending = false; // and its last term goes down
    std::vector<std::pair<QString, Expr>> m_aliases;
    bool m_foldedCopies = false;
};

} // namespace

// Throws a DatabaseError where the statement cannot be translated. The parameters of the result
// are numbered in the order of the question marks, so values are bound in the same order for both
// engines.
QString serverStatement(const QString& statement, bool foldedCopies)
{
    return Translator(statement, foldedCopies).run();
}

const QString& serverFoldFunctionBody()
{
    // Built on the first call and kept, as the loops below go through all of Unicode. In UTF-8 the
    // text Abc has 3 bytes and 3 characters, so both lists are repeated 0 times and lower() alone
    // does the work. Äb has 3 bytes but 2 characters, and both lists are used in full.
    static const QString body = [] {
        // The server folds ASCII letters by lower() under its "C" collation, which changes nothing else. Any other
        // text goes through translate(), which looks each character up from the start of its list, and a character
        // it lacks costs a walk through all of it: the ASCII characters come first, the most frequent first, then
        // every letter of Latin-1, Latin Extended-A and the basic Greek and Cyrillic alphabets (folding or not),
        // then the other code points that fold.
        QString from = QStringLiteral(" eaoinrtslcudmphgbfyvkwxzjq0123456789-.,/&()'_#:;+*\"!?%@<=>[]\\^`{|}~$");
        // The ASCII characters stand for themselves: lower() has run before translate(), which is
        // also why no capital letter is in the list.
        QString to = from;
        // Adds one character to each list, which keeps them in step: translate() replaces a
        // character by the one at the same position in the second list, so a single extra entry
        // would shift all that follow.
        auto add = [&](char32_t cp) {
            const char32_t folded = QChar::toCaseFolded(cp);
            from += QString::fromUcs4(&cp, 1);
            to += QString::fromUcs4(&folded, 1);
        };
        // True for the letters of those alphabets alone. The multiplication sign U+00D7 lies
        // within the first range but is no letter, so it is left out.
        auto frequentLetter = [](char32_t cp) {
            return ((cp >= 0xC0 && cp <= 0x17F) || (cp >= 0x386 && cp <= 0x3CE) || (cp >= 0x400 && cp <= 0x45F)) &&
                   QChar::isLetter(cp);
        };
        for (char32_t cp = 0xC0; cp <= 0x45F; ++cp)
            if (frequentLetter(cp))
                add(cp);
        // Surrogates are no characters of their own and are skipped, and so are the letters the
        // first loop added, which would only lengthen the list. The micro sign U+00B5 is added
        // here: it lies below U+00C0 and folds to the Greek letter U+03BC.
        for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp)
            if ((cp < 0xD800 || cp > 0xDFFF) && !frequentLetter(cp) && QChar::toCaseFolded(cp) != cp)
                add(cp);
        // The character list contains a quote itself, which has to be doubled within an SQL
        // literal. The copy is needed because replace() changes the string it is called on.
        auto literal = [](const QString& s) {
            return QLatin1Char('\'') + QString(s).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
        };
        // No CASE: a strict function's body must itself be strict for the planner to inline it, so the choice of
        // path is a repeat count of 0 or 1 (a text is ASCII when it has as many bytes as characters).
        return QStringLiteral("select translate(lower($1 collate \"C\"), repeat(%1, (octet_length($1) > "
                              "length($1))::integer), repeat(%2, (octet_length($1) > length($1))::integer))")
            .arg(literal(from), literal(to));
    }();
    return body;
}

QString serverFoldFunctionStatement()
{
    QString quotedBody = serverFoldFunctionBody();
    // The body becomes a literal in its turn, so its quotes are doubled once more: the quote in
    // the character list, already written twice, ends up as four.
    quotedBody.replace(u'\'', QStringLiteral("''"));
    // IMMUTABLE is what lets the server accept the function in an index, and STRICT makes it
    // return NULL for NULL. OR REPLACE allows running this again, but indexes already built keep
    // the texts folded by the former body, so a change to the folding rule calls for rebuilding
    // them.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL "
                          "SAFE AS '%2'")
        .arg(ServerFoldFunction, quotedBody);
}

#include "platform/tablequery.h"

#include "data/databaseerror.h"

#include <QRegularExpression>
#include <sqlite3.h>

TableQuery TableQuery::parse(const QString& statement)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*select\s+\*\s+from\s+("?)(\w+)\1(\s.*)?$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(statement);
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("A fill reads \"select * from\" one table: %1").arg(statement),
                            SQLITE_MISUSE);
    return {match.captured(2), match.captured(3)};
}

QString TableQuery::selecting(const QString& columns) const
{
    return QStringLiteral("select %1 from \"%2\"%3").arg(columns, table, rest);
}

QString TableQuery::selectingKeys() const
{
    // Equal rows come in the order they were stored, not in that of whichever index SQLite picks: every index
    // ends in the rowid, so this adds no sort where the ORDER BY has an index of its own.
    static const QRegularExpression ordered(QStringLiteral(R"(\border\s+by\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return selecting(QStringLiteral("rowid")) +
           (ordered.match(rest).hasMatch() ? QStringLiteral(", rowid") : QString());
}

TableQuery::SoleOrder TableQuery::soleOrder() const
{
    static const QRegularExpression sole(QStringLiteral(R"re(^\s*order\s+by\s+"?(\w+)"?(?:\s+(asc|desc))?\s*$)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sole.match(rest);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0};
}

bool TableQuery::narrows() const
{
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"), QRegularExpression::CaseInsensitiveOption);
    return where.match(rest).hasMatch();
}

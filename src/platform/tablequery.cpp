#include "platform/tablequery.h"

#include "data/databaseerror.h"
#include "data/schema.h"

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

QString TableQuery::keyColumn() const
{
    const QString key = keyColumnOf(table);
    if (key.isEmpty())
        throw DatabaseError(QStringLiteral("A fill reads one of the program's tables: %1").arg(table), SQLITE_MISUSE);
    return QLatin1Char('"') + key + QLatin1Char('"');
}

QString TableQuery::selectingKeys() const
{
    // Equal rows come in the order they were stored, on either engine, and not in that of whichever index is read.
    // On the file every index ends in the key, so this adds no sort where the ORDER BY has an index of its own.
    static const QRegularExpression ordered(QStringLiteral(R"(\border\s+by\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString key = keyColumn();
    if (!ordered.match(rest).hasMatch())
        return selecting(key);
    // An ORDER BY that already ends in the key needs it no second time.
    const QRegularExpression endsInKey(QStringLiteral(R"((?:\bby|,)\s*"?%1"?(?:\s+(?:asc|desc))?\s*$)")
                                           .arg(QRegularExpression::escape(keyColumnOf(table))),
                                       QRegularExpression::CaseInsensitiveOption);
    return selecting(key) + (endsInKey.match(rest).hasMatch() ? QString() : QStringLiteral(", ") + key);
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

bool TableQuery::orderedByKeyOnly() const
{
    const SoleOrder order = soleOrder();
    return !order.column.isEmpty() && order.column.compare(keyColumnOf(table), Qt::CaseInsensitive) == 0;
}

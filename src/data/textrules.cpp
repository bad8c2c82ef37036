// Letter case is ignored for every alphabet: SQLite's own NOCASE and LIKE fold only ASCII.
// Folding is by code point and independent of the regional settings, so an index's order never changes.
#include "data/textrules.h"

#include "data/schema.h"
#include "data/values.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <QChar>
#include <QTimeZone>
#include <sqlite3.h>

namespace {

// Decodes one UTF-8 sequence at text[i] and moves i past it; a malformed byte stands for itself.
char32_t decode(const unsigned char* text, int length, int& i)
{
    const unsigned char b = text[i];
    int extra = 0;
    char32_t cp = b;
    if (b >= 0xF0 && b < 0xF8) {
        extra = 3;
        cp = b & 0x07;
    } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
        cp = b & 0x0F;
    } else if (b >= 0xC0 && b < 0xE0) {
        extra = 1;
        cp = b & 0x1F;
    }
    if (extra == 0) {
        ++i;
        return b;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= length || (text[i + k] & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    i += extra + 1;
    return cp;
}

inline char32_t fold(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(cp);
}

int compareNoCase(void*, int length1, const void* data1, int length2, const void* data2)
{
    const auto* a = static_cast<const unsigned char*>(data1);
    const auto* b = static_cast<const unsigned char*>(data2);
    int i = 0, j = 0;
    // Byte-wise while both sides are ASCII; decode only past the first other character.
    while (i < length1 && j < length2 && a[i] < 0x80 && b[j] < 0x80) {
        const char32_t x = fold(a[i]), y = fold(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    while (i < length1 && j < length2) {
        const char32_t x = fold(decode(a, length1, i));
        const char32_t y = fold(decode(b, length2, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < length1)
        return 1;
    if (j < length2)
        return -1;
    return 0;
}

std::u32string foldedCodePoints(const unsigned char* text, int length)
{
    std::u32string out;
    out.reserve(size_t(length));
    for (int i = 0; i < length;)
        out.push_back(fold(decode(text, length, i)));
    return out;
}

bool likeMatch(const std::u32string& pattern, size_t p, const std::u32string& text, size_t t, char32_t escape)
{
    while (p < pattern.size()) {
        char32_t c = pattern[p];
        if (c == escape && escape != 0) {
            if (++p >= pattern.size())
                return false;
            if (t >= text.size() || text[t] != pattern[p])
                return false;
            ++p;
            ++t;
            continue;
        }
        if (c == U'%') {
            while (p < pattern.size() && pattern[p] == U'%')
                ++p;
            if (p == pattern.size())
                return true;
            for (size_t k = t; k <= text.size(); ++k)
                if (likeMatch(pattern, p, text, k, escape))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        if (c != U'_' && c != text[t])
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

// like(pattern, text [, escape]): SQLite calls it for "text LIKE pattern".
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    const auto* pattern = sqlite3_value_text(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int textLength = sqlite3_value_bytes(argv[1]);
    char32_t escape = 0;
    if (argc == 3) {
        const auto* esc = sqlite3_value_text(argv[2]);
        const std::u32string folded = foldedCodePoints(esc, sqlite3_value_bytes(argv[2]));
        if (folded.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = folded[0];
    }
    const bool matched =
        likeMatch(foldedCodePoints(pattern, patternLength), 0, foldedCodePoints(text, textLength), 0, escape);
    sqlite3_result_int(context, matched ? 1 : 0);
}

// datekey(text): days and milliseconds of a date text as one number; NULL when the text is no date.
void dateKeyFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::optional<qint64> key = dateKey(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    if (!key) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, *key);
}

// The smallest code point above c whose folded form is above c too, or 0 when there is none.
char32_t foldedSuccessor(char32_t c)
{
    for (char32_t d = c + 1; d <= 0x10FFFF; ++d) {
        if (d >= 0xD800 && d <= 0xDFFF)
            continue;
        if (fold(d) > c)
            return d;
    }
    return 0;
}

} // namespace

QString foldedText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::u32string folded =
        foldedCodePoints(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    return QString::fromUcs4(folded.data(), qsizetype(folded.size()));
}

PrefixCondition beginsWith(const QString& column, const QString& prefix)
{
    QString pattern;
    for (const QChar c : prefix) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';

    // Every text whose folded form begins with the folded prefix lies at or above the prefix and below the folded
    // prefix with its last code point raised; a prefix that cannot be raised leaves the range open above.
    const QString folded = foldedText(prefix);
    std::u32string bound(folded.toStdU32String());
    while (!bound.empty()) {
        const char32_t next = foldedSuccessor(bound.back());
        if (next) {
            bound.back() = next;
            break;
        }
        bound.pop_back();
    }

    PrefixCondition condition;
    if (bound.empty()) {
        condition.sql = QStringLiteral("(%1 >= ? AND %1 LIKE ? ESCAPE '\\')").arg(column);
        condition.params = {prefix, pattern};
    } else {
        condition.sql = QStringLiteral("(%1 >= ? AND %1 < ? AND %1 LIKE ? ESCAPE '\\')").arg(column);
        condition.params = {prefix, QString::fromStdU32String(bound), pattern};
    }
    return condition;
}

void registerTextRules(sqlite3* db)
{
    sqlite3_create_collation_v2(db, TextCollation.toUtf8().constData(), SQLITE_UTF8, nullptr, compareNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    // Not deterministic: the key follows the regional settings of the moment.
    sqlite3_create_function_v2(db, DateKeyFunction.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                               dateKeyFunction, nullptr, nullptr, nullptr);
}

std::optional<qint64> dateKey(const QString& text)
{
    const QDateTime value = parseDateText(text);
    if (!value.isValid())
        return std::nullopt;
    return value.date().toJulianDay() * 86'400'000 + value.time().msecsSinceStartOfDay();
}

QString dateKeySetting()
{
    const QLocale locale;
    return QStringLiteral("%1|%2|%3|%4|Qt %5")
        .arg(locale.name(), shortDateFormat(locale), locale.timeFormat(QLocale::LongFormat),
             QString::fromUtf8(QTimeZone::systemTimeZoneId()), QString::fromLatin1(qVersion()));
}

namespace {

// A stock row's stored key, joined where it counts: the same ID, the same date text byte for byte, the same setting;
// read through the named index, or as the engine chooses.
QString storedKeyJoin(const QString& index = QString())
{
    return QStringLiteral("left join %1%2 on product_id = ID and date_text = DatenTime COLLATE BINARY "
                          "and date_format = ?")
        .arg(DateKeyTable, index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + index);
}

// Rows written or read per statement while storing keys.
constexpr int KeysPerStep = 200;
constexpr int RowsPerRead = 20000;

QString repeated(const QString& item, int times)
{
    QStringList items;
    for (int i = 0; i < times; ++i)
        items << item;
    return items.join(QStringLiteral(", "));
}

} // namespace

QString productsByDate(DatabaseConnection& db, const QString& condition)
{
    // SQLite would look each key up by row ID, the cheapest look-up by its reckoning; with 100,000 rows of a million
    // that read most of the table of keys page by page, in no order, and took three times as long as this. The server's
    // planner chooses for itself (the dialect drops the hint); a file without the index joins by row ID as before.
    const bool byText = db.engine() == DatabaseConnection::Engine::File && hasDateKeyIndex(db);
    return QStringLiteral("select * from product_table %1 where %2 order by coalesce(date_key, %3(DatenTime)), ID")
        .arg(storedKeyJoin(byText ? DateKeyIndex : QString()), condition, DateKeyFunction);
}

bool readProductsByDate(DatabaseConnection& db, const QString& category, const std::function<void(qint64)>& onKey)
{
    if (!hasDateKeyCategories(db))
        return false;
    // Three reads of one table each, so that no plan of a join can go astray on statistics that lag behind a large
    // change: the category's rows, then its keys (each read from an index alone), then the date texts of the rows
    // without a key. Each read sees what the one before saw or later: a key read counts for its row's text then.
    struct Row
    {
        std::optional<qint64> key;
        qint64 id;
        bool operator<(const Row& other) const { return key != other.key ? key < other.key : id < other.id; }
    };
    std::vector<Row> rows;
    db.readRows(QStringLiteral("select ID from product_table where Category = ? order by ID"), {category},
                [&](const RowReader& row) { rows.push_back({std::nullopt, row.integer(0)}); });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    std::vector<std::pair<qint64, std::optional<qint64>>> keys; // ID, key
    db.readRows(QStringLiteral("select product_id, date_key from %1 where category_fold = ? COLLATE BINARY and "
                               "date_format = ? COLLATE BINARY order by product_id")
                    .arg(DateKeyTable),
                {foldedText(category), dateKeySetting()}, [&](const RowReader& row) {
                    keys.emplace_back(row.integer(0),
                                      row.isNull(1) ? std::nullopt : std::optional<qint64>(row.integer(1)));
                });
    std::sort(keys.begin(), keys.end());
    std::vector<size_t> unkeyed; // places in rows
    auto key = keys.begin();
    for (size_t i = 0; i < rows.size(); ++i) {
        while (key != keys.end() && key->first < rows[i].id)
            ++key;
        if (key != keys.end() && key->first == rows[i].id)
            rows[i].key = key->second;
        else
            unkeyed.push_back(i);
    }
    constexpr size_t TextsPerRead = 500;
    for (size_t first = 0; first < unkeyed.size(); first += TextsPerRead) {
        const size_t count = std::min(TextsPerRead, unkeyed.size() - first);
        SqlParams ids;
        std::unordered_map<qint64, size_t> placeOf;
        for (size_t i = first; i < first + count; ++i) {
            ids.emplace_back(rows[unkeyed[i]].id);
            placeOf.emplace(rows[unkeyed[i]].id, unkeyed[i]);
        }
        db.readRows(QStringLiteral("select ID, DatenTime from product_table where ID in (%1)")
                        .arg(repeated(QStringLiteral("?"), int(count))),
                    ids, [&](const RowReader& row) {
                        // A row deleted meanwhile is listed as one without a date, as the list shows such a row
                        // empty.
                        if (!row.isNull(1))
                            rows[placeOf.at(row.integer(0))].key = dateKey(row.text(1));
                    });
    }
    // No date first, as the file orders NULL; ties by ID.
    std::sort(rows.begin(), rows.end());
    for (const Row& row : rows)
        onKey(row.id);
    return true;
}

qint64 storeDateKeys(DatabaseConnection& db, const QString& condition, const SqlParams& params)
{
    const QString setting = dateKeySetting();
    const QString read =
        QStringLiteral("select ID, DatenTime from product_table %1 where product_id is null and DatenTime is not null "
                       "and ID > ?%2 order by ID limit %3")
            .arg(storedKeyJoin(), condition.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(condition))
            .arg(RowsPerRead);
    qint64 stored = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        struct Row
        {
            qint64 id;
            QByteArray text;
        };
        std::vector<Row> rows;
        SqlParams readParams{setting, after};
        readParams.insert(readParams.end(), params.begin(), params.end());
        // Read first, then write: a server's connection streams one statement's rows at a time.
        db.readRows(read, readParams, [&](const RowReader& row) {
            rows.push_back({row.integer(0), row.utf8(1).toByteArray()});
        });
        for (size_t first = 0; first < rows.size(); first += KeysPerStep) {
            const int count = int(std::min<size_t>(KeysPerStep, rows.size() - first));
            SqlParams ids, values;
            for (int i = 0; i < count; ++i) {
                const Row& row = rows[first + size_t(i)];
                const std::optional<qint64> key = dateKey(QString::fromUtf8(row.text));
                ids.emplace_back(row.id);
                values.emplace_back(row.id);
                values.push_back(SqlParam::stored(row.text));
                values.emplace_back(setting);
                values.push_back(key ? SqlParam(*key) : SqlParam::null());
            }
            // A key stored under another setting or for another text gives way.
            db.Execute(QStringLiteral("delete from %1 where product_id in (%2)")
                           .arg(DateKeyTable, repeated(QStringLiteral("?"), count)),
                       ids);
            db.Execute(QStringLiteral("insert into %1 (product_id, date_text, date_format, date_key) values %2")
                           .arg(DateKeyTable, repeated(QStringLiteral("(?, ?, ?, ?)"), count)),
                       values);
        }
        stored += qint64(rows.size());
        if (rows.size() < size_t(RowsPerRead))
            return stored;
        after = rows.back().id;
    }
}

qint64 rowsWithoutDateKey(DatabaseConnection& db)
{
    qint64 missing = 0;
    db.readRows(
        QStringLiteral("select count(*) from product_table %1 where product_id is null and DatenTime is not null")
            .arg(storedKeyJoin()),
        {dateKeySetting()}, [&](const RowReader& row) { missing = row.integer(0); });
    return missing;
}

qint64 dropOrphanDateKeys(DatabaseConnection& db)
{
    db.Execute(QStringLiteral("delete from %1 where not exists (select 1 from product_table where ID = product_id)")
                   .arg(DateKeyTable));
    return db.changes();
}

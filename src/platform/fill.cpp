#include "platform/fill.h"

#include "platform/listview.h"
#include "platform/widgets.h"

#include <QComboBox>

namespace {
int resolve(const ResultSet& result, const ColumnRef& column)
{
    if (column.position == -2 || column.isFixedText())
        return column.position;
    const int index = column.position >= 0 ? column.position : result.columnIndex(column.name);
    if (index < 0 || index >= result.columnCount())
        throw DatabaseError(QStringLiteral("Item cannot be found in the collection: %1")
                                .arg(column.position >= 0 ? QString::number(column.position) : column.name),
                            -1);
    return index;
}
} // namespace

std::vector<QString> resultCells(const ResultSet& result, const std::vector<ColumnRef>& columns)
{
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const ColumnRef& column : columns)
        indexes.push_back(resolve(result, column));
    std::vector<QString> cells;
    cells.reserve(size_t(result.rowCount()) * indexes.size());
    for (int row = 0; row < result.rowCount(); ++row) {
        for (size_t c = 0; c < indexes.size(); ++c) {
            const int index = indexes[c];
            if (index < 0) {
                cells.push_back(columns[c].isFixedText() ? columns[c].name : QString());
                continue;
            }
            int length = 0;
            const char* bytes = result.utf8(row, index, &length);
            cells.push_back(bytes ? QString::fromUtf8(bytes, length) : QString());
        }
    }
    return cells;
}

void fillListView(ListView* list, DatabaseConnection& db, const QString& statement,
                  const std::vector<ColumnRef>& columns, const SqlParams& params)
{
    list->clear();
    db.Query(statement, params);
    list->setRows(resultCells(db.result(), columns));
}

QStringList resultEntries(const ResultSet& result, const ColumnRef& column)
{
    const int index = resolve(result, column);
    QStringList entries;
    entries.reserve(result.rowCount());
    for (int row = 0; row < result.rowCount(); ++row) {
        int length = 0;
        const char* bytes = result.utf8(row, index, &length);
        if (bytes)
            entries << QString::fromUtf8(bytes, length);
    }
    return entries;
}

void fillComboEntries(QComboBox* box, DatabaseConnection& db, const QString& statement, const ColumnRef& column,
                      const SqlParams& params, ComboText text)
{
    setComboEntries(box, {}, text);
    db.Query(statement, params);
    setComboEntries(box, resultEntries(db.result(), column), text);
}

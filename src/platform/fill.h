#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/databaseconnection.h"
#include "platform/widgets.h"

class ListView;
class QComboBox;

// A column of a result set, by name (letter case ignored) or by position.
struct ColumnRef
{
    ColumnRef(const char* columnName) : name(QString::fromUtf8(columnName)) {}
    ColumnRef(const QString& columnName) : name(columnName) {}
    ColumnRef(int columnPosition) : position(columnPosition) {}
    // Leaves the cell empty whatever the row holds.
    static ColumnRef blank() { return ColumnRef(-2); }
    // Shows the same text on every row, whatever the row holds (and reads nothing for it).
    static ColumnRef fixedText(const QString& text)
    {
        ColumnRef column(-3);
        column.name = text;
        return column;
    }
    bool isFixedText() const { return position == -3; }

    QString name;
    int position = -1;
};

// The cells of every row of the current result set for the given columns, row by row (NULL as empty text).
std::vector<QString> resultCells(const ResultSet& result, const std::vector<ColumnRef>& columns);

// Empties the list, runs the query and shows one row per result row with the given columns.
void fillListView(ListView* list, DatabaseConnection& db, const QString& statement,
                  const std::vector<ColumnRef>& columns, const SqlParams& params = {});

// The values of one column of the current result set, in order; NULL adds no entry.
QStringList resultEntries(const ResultSet& result, const ColumnRef& column);

// Empties the box (entries, and text unless kept), runs the query and adds the column of every row as an entry.
void fillComboEntries(QComboBox* box, DatabaseConnection& db, const QString& statement, const ColumnRef& column,
                      const SqlParams& params = {}, ComboText text = ComboText::Empty);

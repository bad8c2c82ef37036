#pragma once

#include "data/databaseconnection.h"
#include "platform/columnref.h"
#include "platform/pagedrowsmodel.h"

#include <QStringList>
#include <QTableView>
#include <vector>

class QAction;

// A list in report mode: text rows under column headers, whole-row selection, no sorting, one line per row.
// Its rows come from a query through a PagedRowsModel, so opening and refilling it costs what the screen shows
// plus one read of the rows' keys, whatever the size of the table; over a whole table the keys past the first
// screen are read in steps after the fill (see PagedRowsModel), and what needs them all here reads the rest first.
//
// rowClicked is emitted for a click on a row, for Enter on the current row, and when the keyboard (arrows,
// Page Up/Down, Home, End) moves the current row: the fields follow the highlighted row. Giving the list the
// focus, and a window highlighting a row (showKey), do not emit it.
//
// Every list offers Copy (Ctrl+C: the highlighted row as tab-separated text) and Export to CSV (the whole list)
// on its context menu. A right click opens that menu and leaves the highlighted row, and so the fields, as
// they were; the menu key and Shift+F10 open it under the highlighted row.
//
// Each fill widens the columns to their header and the rows in view (never narrower, up to a limit), so that
// dates and names show whole; a column whose width the user (or the window) set keeps it for the life of the
// list. Nothing is kept between runs of the program.
class ListView : public QTableView
{
    Q_OBJECT
public:
    explicit ListView(const QStringList& headers, QWidget* parent = nullptr);

    // Replaces the rows with those of a "select * from TABLE ..." query, in its order, showing the given
    // columns (one per header). Throws DatabaseError and keeps the rows it showed when the read fails. A key reader
    // (PagedRowsModel::fill) may read the same keys a faster way.
    void fill(DatabaseConnection& db, const QString& statement, const std::vector<ColumnRef>& columns,
              const SqlParams& params = {}, const KeyReader& readKeys = {});
    void clear();

    // Every row, the keys still being read read first.
    int rowCount() const;
    int columnCount() const;
    // Whether keys are still being read after the fill; finishKeys reads the rest now (false when that read failed).
    bool readingKeys() const;
    bool finishKeys();
    // The cells of the last row (empty for an empty list), without reading every key first where the list's
    // order gives its last key by itself.
    std::vector<QString> lastRow() const;
    // A cell as stored (NULL as empty text); empty outside the rows and columns.
    QString text(int row, int column) const;
    // The key (the table's key column, its ID) of a row, or -1.
    qint64 key(int row) const;
    // Makes the row of a key current, selected and visible, without acting as a click; false, and no row
    // current, when the list does not show the key.
    bool showKey(qint64 key);
    // Clicks row programmatically, as a user's click would (tests, keyboard activation).
    void clickRow(int row);

    // The selected rows as Copy puts them on the clipboard; empty when no row is selected.
    QString selectedRowsText() const;
    void copySelectedRows();
    // Writes the whole list to path as CSV, with a progress dialog for a long list; a failure is shown in a
    // message box. True when the file was written.
    bool exportToCsv(const QString& path);
    // Asks for a file, then exports to it (the context menu's Export to CSV).
    void chooseAndExportToCsv();

signals:
    void rowClicked(int row);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Type-to-find would read every row of the list; a report list finds through its window's FIND.
    void keyboardSearch(const QString&) override {}

private:
    // Widens the columns not sized from outside to show their header and the rows in view.
    void fitColumns();

    PagedRowsModel* m_model;
    QAction* m_copy;
    QAction* m_export;
    std::vector<bool> m_sizedFromOutside; // per column: a width the user or the window set
    bool m_sizing = false;                // the list itself is setting widths
    bool m_stepsAfterPaint = false;       // the keys past the first screen are read once it has been painted
};

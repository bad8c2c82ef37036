#pragma once

#include <QString>

#include "data/databaseconnection.h"
#include "platform/columnref.h"
#include "platform/widgets.h"

#include <vector>

class ListView;
class QComboBox;

// The fills of lists and drop-down boxes. Both take a query of the form "select * from TABLE ..." (WHERE and
// ORDER BY as the window needs; see TableQuery) and read only what they need: the keys of a list's rows, the one
// column of a box's entries. Rows come in no order but the ORDER BY's: a box or list in the order the rows were
// stored says "order by ID". Each fill reads the database afresh on the window's own
// connection and keeps no statement open afterwards.

// Replaces the list's rows with the rows of the query, in its order, showing the given columns (one per
// header). Throws DatabaseError and leaves the list as it was when the read fails. See PagedRowsModel.
void fillListView(ListView* list, DatabaseConnection& db, const QString& statement,
                  const std::vector<ColumnRef>& columns, const SqlParams& params = {});

// Replaces the box's entries with the column of every row of the query, in its order: duplicates stay, a NULL
// adds no entry. The box's text is emptied (reported once, as a user's edit would be) or kept. The first fill
// sets an EntryListModel on the box; fill the box only through here (QComboBox::addItem and clear do nothing
// on that model). A failed read leaves the box without entries and throws DatabaseError.
void fillComboEntries(QComboBox* box, DatabaseConnection& db, const QString& statement, const QString& column,
                      const SqlParams& params = {}, ComboText text = ComboText::Empty);

// The same fill, its read left until the box has been painted: a window over a large table shows itself and its
// list first. The text is emptied or kept at once, as above. Then, one box to a turn of the event loop once each
// box has been painted, every waiting box reads its entries afresh in a read of its own and gets them as a fill
// gives them, keeping whatever text, cursor and selection it shows by then. Anything that looks at the entries
// before (count, findText, the pop-up, a test) reads them on the spot. A failed read leaves the box without entries,
// as an ignored failure of fillComboEntries does. The connection must outlive the wait: a window's destructor calls
// dropEntryFills before its connection goes.
void fillComboEntriesAfterPaint(QComboBox* box, DatabaseConnection& db, const QString& statement, const QString& column,
                                const SqlParams& params = {}, ComboText text = ComboText::Empty);
// Runs now the waiting fills of the boxes inside a window, as the event loop would.
void finishEntryFills(QWidget* window);
// Forgets the waiting fills of the boxes inside a window.
void dropEntryFills(QWidget* window);

// Whether the record behind a list row is still in the table, read by the row's key: a row another program
// deleted since the list was filled shows empty cells, or the cells it had, that must not reach a window's
// fields. Throws DatabaseError.
bool listRowStored(ListView* list, DatabaseConnection& db, const QString& table, int row);

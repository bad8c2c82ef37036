#include "platform/fill.h"

#include "data/schema.h"
#include "platform/entrylistmodel.h"
#include "platform/listview.h"

#include <QComboBox>
#include <QSignalBlocker>

void fillListView(ListView* list, DatabaseConnection& db, const QString& statement,
                  const std::vector<ColumnRef>& columns, const SqlParams& params)
{
    list->fill(db, statement, columns, params);
}

namespace {
EntryListModel* entryModel(QComboBox* box)
{
    if (auto* model = qobject_cast<EntryListModel*>(box->model()))
        return model;
    auto* model = new EntryListModel(box);
    box->setModel(model);
    return model;
}

// Sets the text without reporting a change, and with no entry current.
void putText(QComboBox* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
} // namespace

void fillComboEntries(QComboBox* box, DatabaseConnection& db, const QString& statement, const QString& column,
                      const SqlParams& params, ComboText text)
{
    const QString before = box->currentText();
    {
        const QSignalBlocker blocker(box);
        entryModel(box)->clear();
    }
    putText(box, text == ComboText::Keep ? before : QString());
    if (text == ComboText::Empty && !before.isEmpty())
        emit box->editTextChanged(QString());

    const QString shown = box->currentText();
    {
        const QSignalBlocker blocker(box);
        entryModel(box)->fill(db, statement, column, params);
    }
    putText(box, shown);
}

bool listRowStored(ListView* list, DatabaseConnection& db, const QString& table, int row)
{
    bool stored = false;
    db.readRows(QStringLiteral("select 1 from %1 where %2 = ?").arg(table, keyColumnOf(table)),
                {SqlParam(list->key(row))}, [&](const RowReader&) { stored = true; });
    return stored;
}

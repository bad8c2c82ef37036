#pragma once

#include "data/databaseconnection.h"
#include "platform/childwindow.h"
#include "platform/fill.h"

#include <QString>
#include <QStringList>
#include <vector>

class ListView;
class QLabel;
class QLineEdit;
class QPushButton;

// The shared behaviour of the stock journals: each SAVE appends a journal row, a picked row can only be
// deleted, and the working year in lblyear goes into every new row. Four flags set the buttons (no EDIT);
// the member window supplies its fields, its list and its SAVE through the hooks below.
class JournalWindow : public ChildWindow
{
    Q_OBJECT
public:
    enum class State
    {
        Idle,
        Adding,
        Picked
    };
    enum class Command
    {
        Add,
        Delete,
        Save,
        Cancel,
        Close
    };
    struct Button
    {
        Command command;
        QString objectName;
        QString caption;
    };

    struct Setup
    {
        QString table;               // the journal, whose rows DELETE removes by TXTID
        std::vector<Button> buttons; // left to right
        QString listQuery;
        std::vector<ColumnRef> listColumns; // one per list column; position 0 is the row's ID
    };

    void Load() override;

    // The commands, as their buttons run them.
    void add();
    virtual void save() = 0;
    void remove();
    void cancel();
    void close();
    void listRowClicked(int row);

    void SetButtonStates(bool add, bool del, bool save, bool cancel);
    void SetFieldStates(const std::vector<bool>& flags);
    void ClearFields();
    virtual void FillList();

protected:
    JournalWindow(const QString& caption, const QStringList& listHeaders, QWidget* parent = nullptr);

    // Lays out the window: the entry block over the list, an optional panel at their right, the buttons below.
    void setUp(const Setup& setup, QWidget* entryBlock, QWidget* sidePanel = nullptr);
    DatabaseConnection& db() { return m_db; }

    void setState(State state);
    // Back to idle after CANCEL and CLOSE: the current year, idle states, empty fields, fresh lists.
    void reset();
    // Replaces a list's rows with the given columns of a query's rows (fillListView).
    void fillRows(ListView* list, const QString& statement, const std::vector<ColumnRef>& columns,
                  const SqlParams& params = {});

    // The controls SetFieldStates sets, in its parameter order, and their flags per state.
    virtual std::vector<QWidget*> stateFields() const = 0;
    virtual std::vector<bool> fieldStates(State state) const = 0;
    // The controls ClearFields empties, in order.
    virtual std::vector<QWidget*> clearedFields() const = 0;
    // The window's own load steps after the list (each in ignore-errors mode), and its refills after CANCEL and
    // CLOSE.
    virtual void loadFills() {}
    virtual void ownRefills() {}
    virtual QWidget* addFocusField() const { return nullptr; }
    // Copies a clicked journal row into the fields; TXTID already holds its ID. Steps ignore errors.
    virtual void showListRow(int row) = 0;
    // After a SAVE that committed: the window is idle, and ADD starts the next entry.
    void focusAfterSave();

    ListView* ListView1;
    QLineEdit* TXTID;
    QLabel* lblyear;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmddelete = nullptr;
    QPushButton* cmdsave = nullptr;
    QPushButton* CMDCANCEL = nullptr;
    QPushButton* CMDCLOSE = nullptr;

private:
    DatabaseConnection m_db;
    Setup m_setup;
};

#pragma once

#include "data/databaseconnection.h"
#include "platform/childwindow.h"
#include "platform/fill.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

class ListView;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A column that SAVE writes and FIND shows, with the control that holds its text.
struct RecordField
{
    QString column;
    QWidget* widget;
};

// The shared behaviour of the windows that keep the rows of one table: seven buttons, a block of
// entry fields, a list of every row, and the states idle, adding, editing, found and selected.
// A member window describes its table, fields and list in a RecordWindowSetup and overrides the
// hooks where it differs.
class RecordMaintenanceWindow : public ChildWindow
{
    Q_OBJECT
public:
    enum class State
    {
        Loaded,
        Idle,
        Adding,
        Editing,
        Found,
        Selected
    };

    struct Setup
    {
        QString table;
        QString idColumn = QStringLiteral("ID");
        QLineEdit* idBox = nullptr;
        std::vector<RecordField> fields; // in the window's field order: SAVE writes them in this order
        QWidget* searchField = nullptr;
        QString searchColumn;
        QString listQuery;
        std::vector<ColumnRef> listColumns;                         // one per list column; position 0 is the row's ID
        std::vector<std::pair<QString, QString>> fixedInsertValues; // columns an insert sets to fixed texts

        QString insertMessage = QStringLiteral("New Record has been saved");
        QString updateTitle = QStringLiteral("Confirmation");
        bool editRefillsList = false;
        bool refillsAfterDeleteNo = true;
        // FIND, CANCEL and CLOSE stand apart at the right of the button row.
        bool buttonRowSplitBeforeFind = false;
    };

    void Load() override;
    int editMode() const { return EditMode; }

    // The commands, as their buttons run them.
    void add();
    void edit();
    // A window narrows these where it does less (one that only reads writes nothing).
    virtual void save();
    virtual void remove();
    virtual void find();
    void cancel();
    void close();
    void listRowClicked(int row);

    void SetButtonStates(bool add, bool edit, bool del, bool save, bool cancel);
    void SetFieldStates(const std::vector<bool>& flags);
    virtual void ClearFields();
    virtual void FillList();

protected:
    RecordMaintenanceWindow(const QString& caption, const QStringList& listHeaders, QWidget* parent = nullptr);

    // Lays out the window: the entry block on top, the list, then the button row.
    void setUp(const Setup& setup, QWidget* entryBlock);
    const Setup& setup() const { return m_setup; }
    DatabaseConnection& db() { return m_db; }

    // The controls whose enabled state SetFieldStates sets, in order, and their states per window state.
    virtual std::vector<QWidget*> stateFields() const;
    virtual std::vector<bool> fieldStates(State state) const;
    // The window's own fills at load, and its refills after SAVE and DELETE.
    virtual void loadFills() {}
    virtual void ownRefills() {}
    virtual QWidget* addFocusField() const { return m_setup.searchField; }
    // Shows the current row of the window's result set (FIND with a match).
    virtual void showFoundRow();
    // Copies a clicked list row into the fields.
    virtual void showListRow(int row);
    // The value a list row shows for a column; nothing when the list has no such column.
    std::optional<QString> listValue(int row, const QString& column) const;

    static QString fieldText(QWidget* field);
    static void setFieldText(QWidget* field, const QString& text);

    ListView* ListView1;
    QPushButton* cmdadd;
    QPushButton* CMDEDIT;
    QPushButton* cmddelete;
    QPushButton* cmdsave;
    QPushButton* cmdfind;
    QPushButton* CMDCANCEL;
    QPushButton* CMDCLOSE;
    int EditMode = 0;

private:
    void setState(State state);
    void reset();
    void insertRow();
    void updateRow();

    DatabaseConnection m_db;
    Setup m_setup;
    QVBoxLayout* m_layout;
};

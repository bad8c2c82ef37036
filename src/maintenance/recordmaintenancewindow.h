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
    // The box only ever holds what the user types: FIND and a list click empty it instead of showing the stored value.
    bool writeOnly = false;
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
    State state() const { return m_state; }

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
    // The value SAVE writes for a field: its text (or, for an edit of a field still showing the value read, that
    // value's own bytes), unless a window writes the column otherwise (a password as its
    // hash, say). Nothing leaves the column out of the statement. May throw; SAVE then reports it and writes nothing.
    virtual std::optional<SqlParam> savedValue(const RecordField& field, bool inserting) const;
    // Runs inside DELETE's transaction, before the row of the ID box is deleted: a text refuses the delete and is
    // shown as a warning, and nothing is deleted.
    virtual std::optional<QString> deleteRefusal(const SqlParam&) { return std::nullopt; }
    // For a window's own showListRow: the clicked row can no longer be read, as another program deleted it since the
    // list was filled. The click changes nothing in the window; the list is filled again and the status bar says why.
    void listRowGone();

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

    // After a SAVE that committed: the window is idle, and ADD starts the next record.
    void focusAfterSave();

private:
    enum class UpdateOutcome
    {
        Saved,
        Gone,
        Changed
    };
    void setState(State state);
    void reset();
    void insertRow();
    UpdateOutcome updateRow(std::vector<StoredValue>& current);
    // The row was deleted by someone else: say so and refresh.
    void recordGone();

    DatabaseConnection m_db;
    Setup m_setup;
    QVBoxLayout* m_layout;
    State m_state = State::Loaded;
    // The row shown, one value per field in the fields' order, as stored when a list click, FIND or a refused SAVE
    // copied it into the fields; nothing where that is not known (the read failed, or the list showed an older
    // text). EDIT's SAVE writes only while the row still holds these.
    std::vector<std::optional<StoredValue>> m_shownRow;
    bool m_clickedRowGone = false;
    const std::optional<StoredValue>* shownValue(const RecordField& field) const;
    void setShownRow(const std::vector<StoredValue>& stored);
};

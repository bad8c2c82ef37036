/*
 * Runs the add, edit, delete, save and find cycle for a window bound to one table. A derived
 * constructor passes a Setup to setUp, and Load then opens the connection, sets the first state
 * and fills the list. FIND and a list click copy a row into the fields and keep its stored values
 * in m_shownRow, which updateRow compares with the locked row before an edit is written. EditMode
 * decides whether save inserts or updates, while setState decides which buttons and fields are
 * enabled. Most finished commands end in reset, which returns to Idle, empties the fields and
 * refills the list.
 */
#include "maintenance/recordmaintenancewindow.h"

#include "data/schema.h"
#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/multilinetext.h"
#include "platform/statusnotice.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Creates only the controls common to the windows and leaves them without a layout until setUp. A
// derived constructor can therefore use ListView1 and the buttons at once, for its tab order for
// example. The connections to save, remove and find go through virtual methods, so a click runs
// the derived window's override.
RecordMaintenanceWindow::RecordMaintenanceWindow(const QString& caption, const QStringList& listHeaders,
                                                 QWidget* parent)
    : ChildWindow(parent), m_layout(new QVBoxLayout(this))
{
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    ListView1 = new ListView(listHeaders, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    cmdadd = makeButton(QStringLiteral("cmdadd"), QStringLiteral("&ADD"), this);
    CMDEDIT = makeButton(QStringLiteral("CMDEDIT"), QStringLiteral("&EDIT"), this);
    cmddelete = makeButton(QStringLiteral("cmddelete"), QStringLiteral("&DELETE"), this);
    cmdsave = makeButton(QStringLiteral("cmdsave"), QStringLiteral("&SAVE"), this);
    cmdfind = makeButton(QStringLiteral("cmdfind"), QStringLiteral("&FIND"), this);
    CMDCANCEL = makeButton(QStringLiteral("CMDCANCEL"), QStringLiteral("&CANCEL"), this);
    CMDCLOSE = makeButton(QStringLiteral("CMDCLOSE"), QStringLiteral("&CLOSE"), this);

    connect(cmdadd, &QPushButton::clicked, this, &RecordMaintenanceWindow::add);
    connect(CMDEDIT, &QPushButton::clicked, this, &RecordMaintenanceWindow::edit);
    connect(cmddelete, &QPushButton::clicked, this, &RecordMaintenanceWindow::remove);
    connect(cmdsave, &QPushButton::clicked, this, &RecordMaintenanceWindow::save);
    connect(cmdfind, &QPushButton::clicked, this, &RecordMaintenanceWindow::find);
    connect(CMDCANCEL, &QPushButton::clicked, this, &RecordMaintenanceWindow::cancel);
    connect(CMDCLOSE, &QPushButton::clicked, this, &RecordMaintenanceWindow::close);
    connect(ListView1, &ListView::rowClicked, this, &RecordMaintenanceWindow::listRowClicked);
}

// Must run after the derived window has created its boxes, because Setup holds plain pointers to
// them and the other methods use these without a check.
void RecordMaintenanceWindow::setUp(const Setup& setup, QWidget* entryBlock)
{
    m_setup = setup;
    setFieldArea(entryBlock);
    m_layout->setContentsMargins(16, 12, 16, 12);
    m_layout->setSpacing(12);
    m_layout->addWidget(entryBlock);

    auto* listFrame = new QFrame(this);
    listFrame->setFrameShape(QFrame::Box);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->addWidget(ListView1);
    m_layout->addWidget(listFrame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The stretch takes the spare width. With the split set the row reads ADD, EDIT, DELETE, SAVE,
    // gap, FIND, CANCEL, CLOSE; without it the seven buttons stand together at the left.
    for (QPushButton* button : {cmdadd, CMDEDIT, cmddelete, cmdsave, cmdfind, CMDCANCEL, CMDCLOSE}) {
        if (button == cmdfind && setup.buttonRowSplitBeforeFind)
            buttons->addStretch(1);
        button->setMinimumWidth(96);
        buttons->addWidget(button);
    }
    if (!setup.buttonRowSplitBeforeFind)
        buttons->addStretch(1);
    m_layout->addLayout(buttons);
}

// Each step has its own ignoreErrors, so a failed Open still leaves a window with its button
// states set and its fields empty. Opening comes first because FillList and loadFills read through
// the same connection.
void RecordMaintenanceWindow::Load()
{
    const IgnoreErrorsCommand command;
    ignoreErrors([&] { m_db.Open(); });
    ignoreErrors([&] { setState(State::Loaded); });
    ignoreErrors([&] { ClearFields(); });
    ignoreErrors([&] { FillList(); });
    ignoreErrors([&] { loadFills(); });
}

// FIND and CLOSE are not touched here, so no change of state disables them.
void RecordMaintenanceWindow::SetButtonStates(bool add, bool edit, bool del, bool save, bool cancel)
{
    cmdadd->setEnabled(add);
    CMDEDIT->setEnabled(edit);
    cmddelete->setEnabled(del);
    cmdsave->setEnabled(save);
    CMDCANCEL->setEnabled(cancel);
}

void RecordMaintenanceWindow::SetFieldStates(const std::vector<bool>& flags)
{
    setEnabledStates(stateFields(), flags);
}

std::vector<QWidget*> RecordMaintenanceWindow::stateFields() const
{
    std::vector<QWidget*> widgets;
    for (const RecordField& field : m_setup.fields)
        widgets.push_back(field.widget);
    return widgets;
}

// Gives one flag per widget of stateFields, in the same order. The search field stays enabled in
// every state, as FIND reads its text even when the window is idle; the others open only for
// adding and editing.
std::vector<bool> RecordMaintenanceWindow::fieldStates(State state) const
{
    const bool open = state == State::Adding || state == State::Editing;
    std::vector<bool> flags;
    for (QWidget* widget : stateFields())
        flags.push_back(open || widget == m_setup.searchField);
    return flags;
}

void RecordMaintenanceWindow::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Loaded:
    case State::Idle:
        SetButtonStates(true, false, false, false, false);
        break;
    case State::Adding:
    case State::Editing:
        SetButtonStates(false, false, false, true, true);
        break;
    // Found differs from Selected only in CANCEL: after FIND it is disabled, after a list click it
    // is enabled.
    case State::Found:
        SetButtonStates(false, true, true, false, false);
        break;
    case State::Selected:
        SetButtonStates(false, true, true, false, true);
        break;
    }
    SetFieldStates(fieldStates(state));
}

void RecordMaintenanceWindow::ClearFields()
{
    for (const RecordField& field : m_setup.fields)
        setFieldText(field.widget, QString());
}

void RecordMaintenanceWindow::FillList()
{
    fillListView(ListView1, m_db, m_setup.listQuery, m_setup.listColumns);
}

// State and fields are reset before the list is read, so a failing refill is reported over a
// window that is already idle. m_shownRow keeps its old values; the next FIND or list click
// replaces them before EDIT is enabled again.
void RecordMaintenanceWindow::reset()
{
    setState(State::Idle);
    ClearFields();
    runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
}

void RecordMaintenanceWindow::add()
{
    // Zero makes the next save insert a row; edit sets 1, which makes it update the row of the ID
    // box.
    EditMode = 0;
    // Comes before the focus call, since a disabled widget cannot take the focus and an override
    // of addFocusField may name a field that only this state enables.
    setState(State::Adding);
    if (QWidget* focus = addFocusField())
        focus->setFocus();
    ClearFields();
}

// Leaves the fields and m_shownRow as they are: the values read by FIND or the list click are the
// ones updateRow checks at SAVE.
void RecordMaintenanceWindow::edit()
{
    EditMode = 1;
    setState(State::Editing);
    if (m_setup.editRefillsList)
        runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
}

namespace {
// A stored null and a stored empty text both come out as text that compares equal to an empty
// string, so the shown text alone cannot tell them apart.
QString decoded(const StoredValue& value)
{
    return value ? QString::fromUtf8(*value) : QString();
}
} // namespace

// Has two kinds of "not known": a null pointer when no row value belongs to the field, and a
// pointer to an empty optional when the row was shown but this value could not be confirmed.
// Callers must test both before reading the value.
const std::optional<StoredValue>* RecordMaintenanceWindow::shownValue(const RecordField& field) const
{
    for (size_t i = 0; i < m_setup.fields.size() && i < m_shownRow.size(); ++i)
        if (m_setup.fields[i].widget == field.widget)
            return &m_shownRow[i];
    return nullptr;
}

void RecordMaintenanceWindow::setShownRow(const std::vector<StoredValue>& stored)
{
    m_shownRow.assign(stored.begin(), stored.end());
}

// An insert passes the text as typed. For an edit, a null column shows as empty; if the box is
// still empty, the null is handed back through SqlParam::stored instead of an empty text.
std::optional<SqlParam> RecordMaintenanceWindow::savedValue(const RecordField& field, bool inserting) const
{
    const QString text = fieldText(field.widget);
    if (!inserting) {
        // A text another program stored in another encoding shows with replacement marks: a field the user left as
        // it was shown writes back the stored bytes, not the marks.
        const std::optional<StoredValue>* shown = shownValue(field);
        if (shown && *shown && text == decoded(**shown))
            return SqlParam::stored(**shown);
    }
    return SqlParam(text);
}

// Columns and parameters grow in step, so the nth mark binds the nth column. With the supplier
// window's five fields and no fixed values this gives "insert into supplier_table (supplier_name,
// product_line, address, contact_person, contact_number) values (?, ?, ?, ?, ?)". A field without
// a saved value adds neither column nor parameter, which leaves the column to the table's default.
void RecordMaintenanceWindow::insertRow()
{
    QStringList columns, marks;
    SqlParams params;
    for (const RecordField& field : m_setup.fields) {
        if (std::optional<SqlParam> value = savedValue(field, true)) {
            columns << field.column;
            params.push_back(*value);
        }
    }
    for (const auto& [column, value] : m_setup.fixedInsertValues) {
        columns << column;
        params.push_back(value);
    }
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    m_db.Execute(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(m_setup.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params);
}

// Locks and rereads the row, compares it with m_shownRow and writes only if the guarded values
// agree. On Changed, current holds the row as it is now, one value per field, for save to show. On
// Gone it is not filled.
RecordMaintenanceWindow::UpdateOutcome RecordMaintenanceWindow::updateRow(std::vector<StoredValue>& current)
{
    QStringList columns, assignments;
    SqlParams params;
    // The guard compares what the window shows and what this SAVE writes: a password hash rewritten meanwhile (the
    // window never shows it) refuses only a SAVE that writes a new password.
    std::vector<bool> guarded;
    for (const RecordField& field : m_setup.fields) {
        columns << field.column;
        const std::optional<SqlParam> value = savedValue(field, false);
        if (value) {
            assignments << field.column + QStringLiteral(" = ?");
            params.push_back(*value);
        }
        // A write-only field left out of this statement is not compared; every other field is,
        // even one for which savedValue gives nothing.
        guarded.push_back(!field.writeOnly || value.has_value());
    }
    // The ID goes last because its mark stands in the where clause, after those of the
    // assignments.
    const SqlParam id = SqlParam::recordId(m_setup.idBox->text());
    params.push_back(id);

    UpdateOutcome outcome = UpdateOutcome::Saved;
    m_db.transaction([&] {
        // The row as it is now, compared with what was copied into the fields: inside the transaction and locked
        // until its end, so no other save, of this desk or another, can come between the comparison and the update.
        m_db.Query(QStringLiteral("select %1 from %2 where %3 = ? for update")
                       .arg(columns.join(QStringLiteral(", ")), m_setup.table, m_setup.idColumn),
                   {id});
        // No row under this ID means it was deleted after it was shown, so the update is not
        // attempted.
        if (m_db.AtEnd()) {
            outcome = UpdateOutcome::Gone;
            return;
        }
        current.clear();
        for (const QString& column : std::as_const(columns))
            current.push_back(m_db.FieldValue(column));
        m_db.CloseResult();
        // Stored bytes, not their decoded text: two texts that decode alike may differ in the file.
        bool changed = false;
        // Wrapping current[i] keeps "not known" apart from a stored null. An entry of m_shownRow
        // without a value differs from whatever the row holds, null included, so a guarded field
        // whose stored value was not confirmed refuses the save.
        for (size_t i = 0; i < m_shownRow.size() && i < current.size(); ++i)
            changed = changed || (guarded[i] && m_shownRow[i] != std::optional<StoredValue>(current[i]));
        if (changed) {
            outcome = UpdateOutcome::Changed;
            return;
        }
        // With no assignments the statement would read "set where", which is not valid SQL; the
        // outcome then stays Saved without a write.
        if (!assignments.isEmpty())
            m_db.Execute(QStringLiteral("update %1 set %2 where %3 = ?")
                             .arg(m_setup.table, assignments.join(QStringLiteral(", ")), m_setup.idColumn),
                         params);
    });
    return outcome;
}

// Only the database work runs inside runReported. The message boxes come after updateRow has ended
// its transaction, so the row is not kept locked while a message waits for the user.
void RecordMaintenanceWindow::save()
{
    const bool inserting = EditMode == 0;
    UpdateOutcome outcome = UpdateOutcome::Saved;
    std::vector<StoredValue> current;
    const bool ran =
        runReported(inserting ? QStringLiteral("Saving the new record") : QStringLiteral("Saving the record"), [&] {
            if (inserting)
                insertRow();
            else
                outcome = updateRow(current);
        });
    if (!ran)
        return; // the window keeps its state and what was typed
    if (outcome == UpdateOutcome::Gone) {
        recordGone();
        return;
    }
    if (outcome == UpdateOutcome::Changed) {
        MessageBox::warning(RecordChangedMessage);
        // The user's edits give way to the values now stored. Taking them into m_shownRow as well
        // lets a second EDIT and SAVE pass the comparison, provided the row has not changed again.
        for (size_t i = 0; i < current.size(); ++i) {
            const RecordField& field = m_setup.fields[i];
            ignoreErrors([&] { setFieldText(field.widget, field.writeOnly ? QString() : decoded(current[i])); });
        }
        setShownRow(current);
        // Selected rather than Editing: the user must press EDIT again after seeing the new
        // values.
        setState(State::Selected);
        runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
        return;
    }
    if (inserting)
        MessageBox::show(m_setup.insertMessage, QStringLiteral("Confirmation"), MessageBox::Icon::Information);
    else
        MessageBox::show(QStringLiteral("Existing Record has been updated"), m_setup.updateTitle,
                         MessageBox::Icon::Information);
    // Has to run before focusAfterSave, because ADD is disabled while adding or editing and a
    // disabled button does not take the focus.
    reset();
    runRefreshReported(QStringLiteral("Refreshing the window"), [&] { ownRefills(); });
    focusAfterSave();
}

void RecordMaintenanceWindow::focusAfterSave()
{
    cmdadd->setFocus(Qt::OtherFocusReason);
}

void RecordMaintenanceWindow::recordGone()
{
    MessageBox::warning(RecordGoneMessage);
    reset();
    runRefreshReported(QStringLiteral("Refreshing the window"), [&] { ownRefills(); });
}

// The question is asked before the transaction starts, and its result is carried out in refusal
// and gone so that the messages also appear after it has ended. A failure or a refusal leaves
// fields and state alone; a deleted or already missing row resets the window.
void RecordMaintenanceWindow::remove()
{
    if (!MessageBox::askYesNo(QStringLiteral("Are you sure you want to delete this/these item(s)?"),
                              QStringLiteral("Confirmation"), MessageBox::Icon::Critical)) {
        if (m_setup.refillsAfterDeleteNo)
            runRefreshReported(QStringLiteral("Refreshing the window"), [&] { ownRefills(); });
        return;
    }
    std::optional<QString> refusal;
    bool gone = false;
    const bool deleted = runReported(QStringLiteral("Deleting the record"), [&] {
        const SqlParam id = SqlParam::recordId(m_setup.idBox->text());
        m_db.transaction([&] {
            // Shares the transaction with the delete, so what the hook checks and what is deleted
            // belong to one unit of work.
            refusal = deleteRefusal(id);
            if (refusal)
                return;
            m_db.Execute(QStringLiteral("delete from %1 where %2 = ?").arg(m_setup.table, m_setup.idColumn), {id});
            // No affected row means the record had already been deleted, which is told to the user
            // as such and not as a successful delete.
            gone = m_db.changes() == 0;
        });
    });
    if (!deleted)
        return;
    if (refusal) {
        MessageBox::warning(*refusal);
        return;
    }
    if (gone) {
        recordGone();
        return;
    }
    MessageBox::warning(QStringLiteral("Existing Record has been deleted!"));
    reset();
    runRefreshReported(QStringLiteral("Refreshing the window"), [&] { ownRefills(); });
}

// Looks for an exact match of the search column. A failed query leaves the window as it was, while
// a search without a match resets it and so empties the search field too.
void RecordMaintenanceWindow::find()
{
    bool found = false;
    const bool ran = runReported(QStringLiteral("Finding the record"), [&] {
        // Of several equal rows the first stored, whichever index the search runs through.
        m_db.Query(QStringLiteral("select * from %1 where %2 = ? order by %3")
                       .arg(m_setup.table, m_setup.searchColumn, keyColumnOf(m_setup.table)),
                   {fieldText(m_setup.searchField)});
        found = !m_db.AtEnd();
        if (found) {
            // Every column SAVE writes, as stored now, whichever of them the window shows.
            std::vector<StoredValue> values;
            for (const RecordField& field : m_setup.fields)
                values.push_back(m_db.FieldValue(field.column));
            // The raw values are kept before showFoundRow touches the fields, because filling a
            // box can start a lookup on the same connection and the result set would no longer be
            // this row.
            setShownRow(values);
            showFoundRow();
        }
    });
    if (!ran)
        return;
    if (!found) {
        MessageBox::warning(QStringLiteral("No Record Found"));
        reset();
        return;
    }
    setState(State::Found);
    ListView1->showKey(m_setup.idBox->text().trimmed().toLongLong()); // the found row, highlighted
}

void RecordMaintenanceWindow::showFoundRow()
{
    // Read the whole row first: setting a box's text may run a lookup that replaces the result set.
    const QString id = m_db.FieldText(m_setup.idColumn);
    std::vector<QString> values;
    for (const RecordField& field : m_setup.fields)
        values.push_back(m_db.FieldText(field.column));
    m_setup.idBox->setText(id);
    for (size_t i = 0; i < values.size(); ++i)
        setFieldText(m_setup.fields[i].widget, m_setup.fields[i].writeOnly ? QString() : values[i]);
}

// Finds the list column that shows a table column. Position 0 stands for the ID column, and a
// negative position means the column is matched by name, ignoring case. Fixed texts and positions
// above 0 never match, so for them the caller falls back on the stored value.
std::optional<QString> RecordMaintenanceWindow::listValue(int row, const QString& column) const
{
    for (size_t c = 0; c < m_setup.listColumns.size(); ++c) {
        const ColumnRef& ref = m_setup.listColumns[c];
        const bool isId = ref.position == 0 && column.compare(m_setup.idColumn, Qt::CaseInsensitive) == 0;
        if (isId || (ref.position < 0 && !ref.isFixedText() && ref.name.compare(column, Qt::CaseInsensitive) == 0))
            return ListView1->text(row, int(c));
    }
    return std::nullopt;
}

// Works in three steps: read the stored row, choose text and known value for each field, then fill
// the fields. Filling comes last because it may run lookups on the same connection.
void RecordMaintenanceWindow::showListRow(int row)
{
    // The row as stored now, found by the list's own key: the list may be older than the file, and a row another
    // program deleted since it was filled shows empty cells that must not reach the fields.
    const size_t count = m_setup.fields.size();
    std::vector<std::optional<StoredValue>> stored(count);
    QString id;
    bool exists = false;
    const bool read = ignoreErrors([&] {
        m_db.Query(QStringLiteral("select * from %1 where %2 = ?").arg(m_setup.table, keyColumnOf(m_setup.table)),
                   {SqlParam(ListView1->key(row))});
        exists = !m_db.AtEnd();
        if (!exists)
            return;
        id = m_db.FieldText(m_setup.idColumn);
        // Each column is read on its own, so one unreadable column stays "not known" without
        // losing the rest of the row.
        for (size_t i = 0; i < count; ++i)
            ignoreErrors([&] { stored[i] = m_db.FieldValue(m_setup.fields[i].column); });
        m_db.CloseResult();
    });
    // Only a query that succeeded and found nothing proves the row is gone. A failed query must
    // not take this path, as the row may still exist.
    if (read && !exists) {
        listRowGone();
        return;
    }
    if (!read) // another program's lock, say: the fields show the list row, and SAVE checks it against the file
        id = listValue(row, m_setup.idColumn).value_or(QString());
    ignoreErrors([&] { m_setup.idBox->setText(id); });

    // The list's text where it has the column, else the stored one. A list text older than the file is shown but
    // not taken for the stored value, so EDIT's SAVE refuses and shows the row anew.
    std::vector<QString> values(count);
    m_shownRow.assign(count, std::nullopt);
    for (size_t i = 0; i < count; ++i) {
        const std::optional<QString> listed = listValue(row, m_setup.fields[i].column);
        const std::optional<StoredValue>& value = stored[i];
        values[i] = listed ? *listed : value ? decoded(*value) : QString();
        // If the list says "Old St" and the row now holds "New St", the field shows "Old St" and
        // m_shownRow[i] stays without a value, so updateRow answers Changed. If both agree, or the
        // list lacks the column, the stored value is recorded.
        if (value && (!listed || *listed == decoded(*value)))
            m_shownRow[i] = *value;
    }
    for (size_t i = 0; i < count; ++i) {
        const RecordField& field = m_setup.fields[i];
        ignoreErrors([&] { setFieldText(field.widget, field.writeOnly ? QString() : values[i]); });
    }
}

void RecordMaintenanceWindow::listRowGone()
{
    m_clickedRowGone = true;
    ignoreErrors([&] { FillList(); });
    showStatusNotice(this, rowGoneNotice());
}

// showListRow reports a missing row through m_clickedRowGone, which is therefore cleared first.
// Any other failure inside it is swallowed and the window still goes to Selected, whatever the
// fields then show.
void RecordMaintenanceWindow::listRowClicked(int row)
{
    // One command in ignore-errors mode, with the lookups that filling the fields sets off.
    const IgnoreErrorsCommand command;
    m_clickedRowGone = false;
    ignoreErrors([&] { showListRow(row); });
    if (!m_clickedRowGone)
        ignoreErrors([&] { setState(State::Selected); });
}

void RecordMaintenanceWindow::cancel()
{
    reset();
}

// Hides first, then discards what was typed, so the window is idle and empty when it is shown
// again.
void RecordMaintenanceWindow::close()
{
    hideWindow();
    reset();
}

// Turns a control into the text that is saved or searched for. A null pointer or a control of
// another type gives an empty text, so a new kind of entry control needs a branch both here and in
// setFieldText.
QString RecordMaintenanceWindow::fieldText(QWidget* field)
{
    if (auto* picker = qobject_cast<DatePicker*>(field))
        return picker->valueText();
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return multiLineText(plain);
    if (auto* label = qobject_cast<QLabel*>(field))
        return label->text();
    return QString();
}

// The counterpart of fieldText; a control of another type is skipped without an error. Setting a
// text can emit change signals, and slots connected to them may query the window's connection
// before this returns.
void RecordMaintenanceWindow::setFieldText(QWidget* field, const QString& text)
{
    if (auto* picker = qobject_cast<DatePicker*>(field))
        picker->setValueText(text);
    else if (auto* box = qobject_cast<QComboBox*>(field))
        setComboText(box, text);
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        setMultiLineText(plain, text);
    else if (auto* label = qobject_cast<QLabel*>(field))
        label->setText(text);
}

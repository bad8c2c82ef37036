#include "maintenance/recordmaintenancewindow.h"

#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/multilinetext.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

void RecordMaintenanceWindow::Load()
{
    ignoreErrors([&] { m_db.Open(); });
    ignoreErrors([&] { setState(State::Loaded); });
    ignoreErrors([&] { ClearFields(); });
    ignoreErrors([&] { FillList(); });
    ignoreErrors([&] { loadFills(); });
}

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

void RecordMaintenanceWindow::reset()
{
    setState(State::Idle);
    ClearFields();
    runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
}

void RecordMaintenanceWindow::add()
{
    EditMode = 0;
    setState(State::Adding);
    if (QWidget* focus = addFocusField())
        focus->setFocus();
    ClearFields();
}

void RecordMaintenanceWindow::edit()
{
    EditMode = 1;
    setState(State::Editing);
    if (m_setup.editRefillsList)
        runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
}

std::optional<SqlParam> RecordMaintenanceWindow::savedValue(const RecordField& field, bool) const
{
    return SqlParam(fieldText(field.widget));
}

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

RecordMaintenanceWindow::UpdateOutcome RecordMaintenanceWindow::updateRow(std::vector<QString>& current)
{
    QStringList columns, assignments;
    SqlParams params;
    for (const RecordField& field : m_setup.fields) {
        columns << field.column;
        if (std::optional<SqlParam> value = savedValue(field, false)) {
            assignments << field.column + QStringLiteral(" = ?");
            params.push_back(*value);
        }
    }
    const SqlParam id = SqlParam::recordId(m_setup.idBox->text());
    params.push_back(id);

    UpdateOutcome outcome = UpdateOutcome::Saved;
    m_db.transaction([&] {
        // The row as it is now, compared with what was copied into the fields: inside the transaction, so no other
        // save can come between the comparison and the update.
        m_db.Query(QStringLiteral("select %1 from %2 where %3 = ?")
                       .arg(columns.join(QStringLiteral(", ")), m_setup.table, m_setup.idColumn),
                   {id});
        if (m_db.AtEnd()) {
            outcome = UpdateOutcome::Gone;
            return;
        }
        current.clear();
        for (qsizetype i = 0; i < columns.size(); ++i)
            current.push_back(m_db.FieldText(int(i)));
        m_db.CloseResult();
        if (!m_shownRow.empty() && current != m_shownRow) {
            outcome = UpdateOutcome::Changed;
            return;
        }
        if (!assignments.isEmpty())
            m_db.Execute(QStringLiteral("update %1 set %2 where %3 = ?")
                             .arg(m_setup.table, assignments.join(QStringLiteral(", ")), m_setup.idColumn),
                         params);
    });
    return outcome;
}

void RecordMaintenanceWindow::save()
{
    const bool inserting = EditMode == 0;
    UpdateOutcome outcome = UpdateOutcome::Saved;
    std::vector<QString> current;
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
        for (size_t i = 0; i < current.size(); ++i) {
            const RecordField& field = m_setup.fields[i];
            ignoreErrors([&] { setFieldText(field.widget, field.writeOnly ? QString() : current[i]); });
        }
        rememberShownRow(current);
        setState(State::Selected);
        runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
        return;
    }
    if (inserting)
        MessageBox::show(m_setup.insertMessage, QStringLiteral("Confirmation"), MessageBox::Icon::Information);
    else
        MessageBox::show(QStringLiteral("Existing Record has been updated"), m_setup.updateTitle,
                         MessageBox::Icon::Information);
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
            refusal = deleteRefusal(id);
            if (refusal)
                return;
            m_db.Execute(QStringLiteral("delete from %1 where %2 = ?").arg(m_setup.table, m_setup.idColumn), {id});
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

void RecordMaintenanceWindow::find()
{
    bool found = false;
    const bool ran = runReported(QStringLiteral("Finding the record"), [&] {
        // Of several equal rows the first stored, whichever index the search runs through.
        m_db.Query(
            QStringLiteral("select * from %1 where %2 = ? order by rowid").arg(m_setup.table, m_setup.searchColumn),
            {fieldText(m_setup.searchField)});
        found = !m_db.AtEnd();
        if (found) {
            // Every column SAVE writes, as stored now, whichever of them the window shows.
            std::vector<QString> values;
            for (const RecordField& field : m_setup.fields)
                values.push_back(m_db.FieldText(field.column));
            rememberShownRow(std::move(values));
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

void RecordMaintenanceWindow::showListRow(int row)
{
    const QString id = listValue(row, m_setup.idColumn).value_or(QString());
    ignoreErrors([&] { m_setup.idBox->setText(id); });

    // Columns the list does not show come from the stored row.
    std::vector<QString> stored(m_setup.fields.size());
    bool needStored = false;
    for (const RecordField& field : m_setup.fields)
        needStored = needStored || !listValue(row, field.column);
    if (needStored) {
        ignoreErrors([&] {
            m_db.Query(QStringLiteral("select * from %1 where %2 = ?").arg(m_setup.table, m_setup.idColumn),
                       {SqlParam::recordId(id)});
            for (size_t i = 0; i < m_setup.fields.size(); ++i)
                ignoreErrors([&] { stored[i] = m_db.FieldText(m_setup.fields[i].column); });
        });
    }
    // What the fields were given is what the row must still hold when EDIT's SAVE writes: the list may be older
    // than the stored row.
    std::vector<QString> values;
    for (size_t i = 0; i < m_setup.fields.size(); ++i)
        values.push_back(listValue(row, m_setup.fields[i].column).value_or(stored[i]));
    for (size_t i = 0; i < m_setup.fields.size(); ++i) {
        const RecordField& field = m_setup.fields[i];
        ignoreErrors([&] { setFieldText(field.widget, field.writeOnly ? QString() : values[i]); });
    }
    rememberShownRow(std::move(values));
}

void RecordMaintenanceWindow::listRowClicked(int row)
{
    ignoreErrors([&] { showListRow(row); });
    ignoreErrors([&] { setState(State::Selected); });
}

void RecordMaintenanceWindow::cancel()
{
    reset();
}

void RecordMaintenanceWindow::close()
{
    hideWindow();
    reset();
}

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

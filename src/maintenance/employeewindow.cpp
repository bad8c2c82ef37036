#include "maintenance/employeewindow.h"

#include "maintenance/choicelist.h"
#include "platform/databaseerrorreport.h"
#include "platform/datepicker.h"
#include "platform/entrychoice.h"
#include "platform/fill.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
ChoiceListConfig positionChoices()
{
    ChoiceListConfig c;
    c.table = QStringLiteral("position_table");
    c.column = QStringLiteral("position");
    c.fillQuery = QStringLiteral("select * from POSITION_TABLE ORDER BY POSITION, ID");
    c.removeFillQuery = QStringLiteral("select * from position_table ORDER BY position, ID");
    c.boxName = QStringLiteral("cboposition");
    c.idBoxName = QStringLiteral("txtidclass");
    c.addName = QStringLiteral("cmdaddchoices");
    c.removeName = QStringLiteral("cmdremovechoice");
    c.emptyAddFocuses = true;
    c.emptyAddRefills = true;
    return c;
}

ChoiceListConfig departmentChoices()
{
    ChoiceListConfig c;
    c.table = QStringLiteral("department_table");
    c.column = QStringLiteral("department");
    c.fillQuery = QStringLiteral("select * from DEPARTMENT_TABLE ORDER BY DEPARTMENT, ID");
    c.boxName = QStringLiteral("txtdepartment");
    c.idBoxName = QStringLiteral("txtdepid");
    c.addName = QStringLiteral("cmdadddep");
    c.removeName = QStringLiteral("cmddeldep");
    return c;
}
} // namespace

EmployeeWindow::EmployeeWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Employee Maintenance"),
                              {QStringLiteral("ID"), QStringLiteral("Employee_Name"), QStringLiteral("Position"),
                               QStringLiteral("Department"), QStringLiteral("Date_Started")},
                              parent)
{
    setObjectName(QStringLiteral("frmemployeesmaintenance"));
    auto* block = new FieldBlock(2, this); // the fields in the left half, top to bottom

    txtid = makeLineEdit(QStringLiteral("txtid"), block);
    txtid->setEnabled(false);
    txtemployeename = makeEditableCombo(QStringLiteral("txtemployeename"), block);
    positions = new ChoiceList(positionChoices(), db(), block);
    cboposition = positions->box();
    departments = new ChoiceList(departmentChoices(), db(), block);
    txtdepartment = departments->box();
    // A start date is a day; a stored text that is no date shows as none and is kept unless a date is picked.
    dtstarted = new DatePicker(QStringLiteral("dtstarted"), block, DatePicker::Mode::DateOnly);
    dtstarted->setAllowsNoDate(true);

    block->addField(0, QStringLiteral("ID"), txtid);
    block->addField(0, QStringLiteral("Employees Name"), txtemployeename);
    block->addField(0, QStringLiteral("Position"), positions);
    block->addField(0, QStringLiteral("Department"), departments);
    block->addField(0, QStringLiteral("Date Started"), dtstarted);

    Setup s;
    s.table = QStringLiteral("employees_table");
    s.idBox = txtid;
    s.fields = {{QStringLiteral("employees_name"), txtemployeename},
                {QStringLiteral("position"), cboposition},
                {QStringLiteral("department"), txtdepartment},
                {QStringLiteral("date_started"), dtstarted}};
    s.searchField = txtemployeename;
    s.searchColumn = QStringLiteral("employees_name");
    s.listQuery = QStringLiteral("SELECT * from employees_table ORDER BY employees_NAME, ID");
    s.listColumns = {0, "employees_name", "position", "department", "date_started"};
    s.updateTitle = QString();
    s.editRefillsList = true;
    setUp(s, block);
    setTabChain({txtemployeename, cboposition, positions->addButton(), positions->removeButton(), txtdepartment,
                 departments->addButton(), departments->removeButton(), dtstarted, ListView1, cmdadd, CMDEDIT,
                 cmddelete, cmdsave, cmdfind, CMDCANCEL, CMDCLOSE});

    // As in the supplier window: typing (and a list click setting the name) looks up silently, a box per keystroke
    // would help nobody; choosing an entry reports a failing lookup.
    connect(txtemployeename, &QComboBox::editTextChanged, this, [this] { ignoreErrors([&] { nameLookup(); }); });
    connect(EntryChoice::of(txtemployeename), &EntryChoice::chosen, this,
            [this] { runReported(QStringLiteral("Looking up the employee"), [&] { nameLookup(); }); });
    cmdfind->setMouseTracking(true);
    cmdfind->installEventFilter(this);
}

void EmployeeWindow::ClearFields()
{
    // The start date stays: the next new employee starts with the date last shown.
    for (QComboBox* box : {txtemployeename, cboposition, txtdepartment})
        setFieldText(box, QString());
}

void EmployeeWindow::fillNameEntries()
{
    fillComboEntries(txtemployeename, db(), QStringLiteral("select * from employees_table ORDER BY EMPLOYEES_NAME, ID"),
                     QStringLiteral("employees_name"));
}

void EmployeeWindow::loadFills()
{
    ignoreErrors([&] { fillNameEntries(); });
    ignoreErrors([&] { positions->FillChoices(); });
    ignoreErrors([&] { departments->FillChoices(); });
}

void EmployeeWindow::ownRefills()
{
    fillNameEntries();
}

std::optional<SqlParam> EmployeeWindow::savedValue(const RecordField& field, bool inserting) const
{
    // A new employee saved while the picker shows no date gets no date, not the text of the employee shown before.
    if (field.widget == dtstarted && inserting && dtstarted->showsNoDate())
        return SqlParam(QString());
    return RecordMaintenanceWindow::savedValue(field, inserting);
}

std::optional<QString> EmployeeWindow::employeeValue(const QString& column)
{
    return lookupValue(
        db(), QStringLiteral("select %1 from employees_table where employees_name = ? order by ID limit 1").arg(column),
        {txtemployeename->currentText()});
}

void EmployeeWindow::nameLookup()
{
    if (const std::optional<QString> position = employeeValue(QStringLiteral("position")))
        setComboText(cboposition, *position);
}

void EmployeeWindow::pointerLookup()
{
    // Only while nothing is being typed or picked: in the adding and editing states the date is the user's, and in
    // the selected state it is the clicked row's, which may not be the first employee of its name.
    const State now = state();
    if (now != State::Loaded && now != State::Idle && now != State::Found)
        return;
    ignoreErrors([&] {
        if (const std::optional<QString> started = employeeValue(QStringLiteral("date_started")))
            dtstarted->setValueText(*started);
    });
}

bool EmployeeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdfind && event->type() == QEvent::MouseMove)
        pointerLookup();
    return RecordMaintenanceWindow::eventFilter(watched, event);
}

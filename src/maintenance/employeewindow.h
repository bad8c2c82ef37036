#pragma once

#include "maintenance/recordmaintenancewindow.h"

class ChoiceList;
class DatePicker;
class QComboBox;
class QLineEdit;

// The employees: name, position, department and start date. Position and department are choice lists of their own
// tables; the names fill the "Checked By" boxes of the stock windows.
class EmployeeWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit EmployeeWindow(QWidget* parent = nullptr);

    void ClearFields() override;

    QLineEdit* txtid;
    QComboBox* txtemployeename;
    ChoiceList* positions; // cboposition, cmdaddchoices, cmdremovechoice, txtidclass
    QComboBox* cboposition;
    ChoiceList* departments; // txtdepartment, cmdadddep, cmddeldep, txtdepid
    QComboBox* txtdepartment;
    DatePicker* dtstarted;

protected:
    void loadFills() override;
    void ownRefills() override;
    std::optional<SqlParam> savedValue(const RecordField& field, bool inserting) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillNameEntries();
    // The first stored employee of the name in the name box: one of its columns, or nothing.
    std::optional<QString> employeeValue(const QString& column);
    void nameLookup();
    void pointerLookup();
};

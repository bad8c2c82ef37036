#pragma once

#include "maintenance/recordmaintenancewindow.h"

class QComboBox;
class QLineEdit;

// The user accounts the login accepts: user name, password and position. A password is stored only as its hash,
// and no stored password ever reaches a box or the list.
class AccountWindow : public RecordMaintenanceWindow
{
    Q_OBJECT
public:
    explicit AccountWindow(QWidget* parent = nullptr);

    QLineEdit* txtuserid;
    QLineEdit* txtusername;
    QLineEdit* txtpassword;
    QComboBox* cboposition;

protected:
    std::optional<SqlParam> savedValue(const RecordField& field, bool inserting) const override;
    std::optional<QString> deleteRefusal(const SqlParam& id) override;
};

// The warning when DELETE would remove the last account anyone can log in with.
extern const QString LastAccountMessage;

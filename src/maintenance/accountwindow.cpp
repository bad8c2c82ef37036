#include "maintenance/accountwindow.h"

#include "data/passwords.h"
#include "platform/fill.h"
#include "platform/listview.h"
#include "platform/widgets.h"
#include <QPushButton>

#include <QComboBox>
#include <QLineEdit>

const QString LastAccountMessage =
    QStringLiteral("This is the last account that can log in. Without it nobody could log in to the program, "
                   "so it has not been deleted.");

AccountWindow::AccountWindow(QWidget* parent)
    : RecordMaintenanceWindow(QStringLiteral("Security Maintenance"),
                              {QStringLiteral("User ID"), QStringLiteral("User Name"), QStringLiteral("Password"),
                               QStringLiteral("Position")},
                              parent)
{
    setObjectName(QStringLiteral("frmsecuritymaintenance"));
    QPalette orange = palette();
    orange.setColor(QPalette::Window, QColor(0xff, 0xe0, 0xc0));
    setPalette(orange);
    auto* block = new FieldBlock(2, this); // the fields in the left half, top to bottom

    txtuserid = makeLineEdit(QStringLiteral("txtuserid"), block);
    txtuserid->setEnabled(false);
    txtusername = makeLineEdit(QStringLiteral("txtusername"), block);
    txtpassword = makeLineEdit(QStringLiteral("txtpassword"), block);
    // Every character shows as "*", whatever the style's own mask character is; a password box offers no copy.
    txtpassword->setEchoMode(QLineEdit::Password);
    txtpassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cboposition = makeEditableCombo(QStringLiteral("cboposition"), block);
    cboposition->addItems({QStringLiteral("Administrator"), QStringLiteral("Staff")});
    cboposition->setCurrentIndex(-1);

    block->addField(0, QStringLiteral("User ID"), txtuserid);
    block->addField(0, QStringLiteral("User Name"), txtusername);
    block->addField(0, QStringLiteral("Password"), txtpassword);
    block->addField(0, QStringLiteral("Position"), cboposition);

    Setup s;
    s.table = QStringLiteral("security_tbl");
    s.idColumn = QStringLiteral("user_id");
    s.idBox = txtuserid;
    s.fields = {{QStringLiteral("user_name"), txtusername},
                {QStringLiteral("password"), txtpassword, true},
                {QStringLiteral("position"), cboposition}};
    s.searchField = txtusername;
    s.searchColumn = QStringLiteral("user_name");
    s.listQuery = QStringLiteral("SELECT * from security_tbl ORDER BY user_name, user_id");
    s.listColumns = {0, "user_name", ColumnRef::fixedText(QStringLiteral("********")), "position"};
    s.insertMessage = QStringLiteral("Existing Record has been saved");
    s.refillsAfterDeleteNo = false;
    setUp(s, block);
    setTabChain({txtusername, txtpassword, cboposition, ListView1, cmdadd, CMDEDIT, cmddelete, cmdsave, cmdfind,
                 CMDCANCEL, CMDCLOSE});
}

std::optional<SqlParam> AccountWindow::savedValue(const RecordField& field, bool inserting) const
{
    if (field.widget != txtpassword)
        return RecordMaintenanceWindow::savedValue(field, inserting);
    // A new account always gets a hash, of the empty password too; an edit with an empty box keeps the stored one.
    if (!inserting && txtpassword->text().isEmpty())
        return std::nullopt;
    return SqlParam(HashPassword(txtpassword->text()));
}

std::optional<QString> AccountWindow::deleteRefusal(const SqlParam& id)
{
    // Counted inside the delete's transaction, so no other save can come between the count and the delete. An
    // account with no password can never log in and does not count.
    db().Query(QStringLiteral("select count(*) from security_tbl where user_id <> ? and password is not null"), {id});
    const bool othersCanLogIn = db().FieldText(0).toLongLong() > 0;
    db().CloseResult();
    if (othersCanLogIn)
        return std::nullopt;
    db().Query(QStringLiteral("select user_id from security_tbl where user_id = ?"), {id});
    const bool exists = !db().AtEnd();
    db().CloseResult();
    return exists ? std::optional<QString>(LastAccountMessage) : std::nullopt;
}

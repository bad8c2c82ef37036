/*
 * Asks for a user name and password, looks them up in security_tbl and, on a match, creates the
 * main window and hides itself. Load must open the connection before the OK button can query it.
 * The database work and the handover run as separate reported steps, so a failed lookup is told
 * apart from a refused login. This window owns the main window and passes its programEnd signal
 * on, so whoever runs the program needs to listen to the login window only.
 */
#include "app/loginwindow.h"

#include "app/mainwindow.h"
#include "app/shellart.h"
#include "data/passwords.h"
#include "platform/databaseerrorreport.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <optional>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginWindow::LoginWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmsecurity"));
    setWindowTitle(QStringLiteral("Security"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    const QFont boxFont = uiFont(QStringLiteral("Verdana"), 11.25, true);
    txtusername = makeLineEdit(QStringLiteral("txtusername"), this);
    txtusername->setFont(boxFont);
    txtusername->setMinimumWidth(240);
    applyShadow(txtusername);
    txtpassword = makeLineEdit(QStringLiteral("txtpassword"), this);
    txtpassword->setFont(boxFont);
    // Every character shows as "*", whatever the style's own mask character is.
    txtpassword->setEchoMode(QLineEdit::Password);
    txtpassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    applyShadow(txtpassword);

    cmdok = makeButton(QStringLiteral("cmdok"), QStringLiteral("&OK"), this);
    cmdcancel = makeButton(QStringLiteral("cmdcancel"), QStringLiteral("&Cancel"), this);
    for (QPushButton* button : {cmdok, cmdcancel}) {
        button->setDefault(false);
        button->setMinimumWidth(110);
    }
    connect(cmdok, &QPushButton::clicked, this, &LoginWindow::cmdok_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &LoginWindow::cmdcancel_Click);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    auto* userLabel = makeLabel(QStringLiteral("User Name"), this);
    auto* passwordLabel = makeLabel(QStringLiteral("Password"), this);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(txtusername, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(txtpassword, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdok);
    buttons->addSpacing(12);
    buttons->addWidget(cmdcancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(20);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The calls form one chain, each starting where the last ended: name, password, OK, Cancel.
    setTabOrder(txtusername, txtpassword);
    setTabOrder(txtpassword, cmdok);
    setTabOrder(cmdok, cmdcancel);
    // The size has to be settled before centring, which depends on it.
    adjustSize();
    centreOnScreen(this);
}

// Defined here because the header only forward-declares MainWindow, and destroying the unique_ptr
// needs the complete type.
LoginWindow::~LoginWindow() = default;

// Handlers are tried in order, so bad_alloc, which derives from std::exception, has to be caught
// before it for failureReason to receive the more specific type. Every handled failure ends in the
// false at the bottom.
bool LoginWindow::Load()
{
    try {
        m_db.Open();
        return true;
    } catch (const DatabaseError& error) {
        MessageBox::show(failureReason(error), failureTitle(error), MessageBox::Icon::Critical);
    } catch (const std::bad_alloc& error) {
        MessageBox::show(failureReason(error), failureTitle(error), MessageBox::Icon::Critical);
    } catch (const std::exception& error) {
        MessageBox::show(failureReason(error), failureTitle(error), MessageBox::Icon::Critical);
    }
    return false;
}

// Several accounts may share a user name, so the rows are tried in turn until one accepts the
// password. For example, if the first row has a null password and the second matches, the second
// account logs in.
void LoginWindow::cmdok_Click()
{
    const QString typedName = txtusername->text();
    const QString typedPassword = txtpassword->text();

    // Copies of the matching row's fields, which outlive the query result. The rewrite flag is the
    // password check's request to store the password anew.
    struct Account
    {
        QString userId;
        QString userName;
        QString position;
        bool rewrite;
    };
    std::optional<Account> account;
    const bool checked = runReported(tr("Logging in"), [&] {
        // Starts each run of the step with no account, so nothing found by an earlier run could be
        // carried over.
        account.reset();
        // user_id order is the order the accounts were made in: the first matching account wins.
        m_db.Query(QStringLiteral("SELECT user_id, user_name, password, position FROM security_tbl "
                                  "WHERE user_name = ? ORDER BY user_id"),
                   {typedName});
        bool verifiedHash = false;
        for (; !m_db.AtEnd(); m_db.MoveNext()) {
            // An account with a null password can never be logged in to.
            if (m_db.FieldIsNull(QStringLiteral("password")))
                continue;
            const QString stored = m_db.FieldText(QStringLiteral("password"));
            // Stays true once any row tried so far held a hash, even if a later row does not.
            verifiedHash = verifiedHash || isPasswordHash(stored);
            const PasswordCheck check = VerifyPassword(typedPassword, stored);
            if (check.right) {
                account =
                    Account{m_db.FieldText(QStringLiteral("user_id")), m_db.FieldText(QStringLiteral("user_name")),
                            m_db.FieldText(QStringLiteral("position")), check.rewrite};
                break;
            }
        }
        // The loop may stop with rows still unread, so the result is closed before the same
        // connection is used for the update.
        m_db.CloseResult();
        // Reached when no row tried held a hash: the name is unknown, its passwords are null, or
        // they are stored in another form. It runs even if such a password matched.
        if (!verifiedHash)
            VerifyAgainstNoAccount(typedPassword);
        // The typed password has just been proved right, so it can be hashed and stored in place
        // of the old value. The row is addressed by user_id because the name may not be unique.
        // The update belongs to the reported step, so if it throws, the login does not go on.
        if (account && account->rewrite)
            m_db.Execute(QStringLiteral("UPDATE security_tbl SET password = ? WHERE user_id = ?"),
                         {HashPassword(typedPassword), SqlParam::recordId(account->userId)});
    });
    if (!checked)
        return; // reported; the entries stay for another try

    if (!account) {
        // An unknown name and a wrong password get the same message, and both entries are cleared.
        MessageBox::show(QStringLiteral("Access Denied"), QStringLiteral("Confirmation"), MessageBox::Icon::Critical);
        txtusername->clear();
        txtpassword->clear();
        txtusername->setFocus();
        return;
    }
    runReported(tr("Opening the main window"), [&] { enterMainWindow(account->userName, account->position); });
}

void LoginWindow::enterMainWindow(const QString& userName, const QString& position)
{
    // Constructed before anything here changes: if that throws, the login is still visible with
    // its entries, and m_main is untouched.
    auto main = std::make_unique<MainWindow>();
    // The login stays hidden for the rest of the run; it keeps no password.
    txtpassword->clear();
    hide();
    m_main = std::move(main);
    // Connected before Load and showing, so no end signal from the visible window is missed.
    connect(m_main.get(), &MainWindow::programEnd, this, &LoginWindow::programEnd);
    m_main->Load();
    m_main->showMaximized();
    m_main->statusPanel(3)->setText(QStringLiteral("Currently Login: ") + userName);
    // Comes after Load because deciding on the Security command may query the connection that Load
    // opens.
    m_main->setAccount(userName, position);
}

// Does not close or hide the window itself; ending the program is left to the receiver of
// programEnd.
void LoginWindow::cmdcancel_Click()
{
    txtusername->clear();
    txtpassword->clear();
    emit programEnd();
}

// Reached by closing the window, not by the hide() after a successful login, so handing over does
// not end the program.
void LoginWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit programEnd();
}

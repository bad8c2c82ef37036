/*
 * Exercises the account maintenance window from the click to the stored row: commands are run,
 * then button states, message boxes, list cells and security_tbl are compared with what is
 * expected. A test starts from a fresh database holding boss with a clear-text password and clerk
 * with a hashed one, and calls open() when its accounts are ready. Several tests change the table
 * behind the open window to see how SAVE and DELETE treat a record that is out of date.
 * Throughout, a newly saved password must verify against its hash, and a stored one must not
 * appear in the window.
 */
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "data/passwords.h"
#include "maintenance/accountwindow.h"
#include "memorylimit.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "recordcommands.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <memory>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

namespace {
// The user_id is not among the inserted columns, so the database numbers the accounts: boss gets
// 1, clerk 2 and the next one 3. Many tests use these ids directly.
const QStringList Account = {"user_name", "password", "position"};

// The order of these names is the order of the letters in the enabledFlags strings: for Buttons,
// TFFFF means that cmdadd alone is enabled, and FFFTT that only SAVE and CANCEL are.
const QStringList Buttons = {"cmdadd", "CMDEDIT", "cmddelete", "cmdsave", "CMDCANCEL"};
const QStringList Fields = {"txtusername", "txtpassword", "cboposition"};

// A clear-text password from older data, and the password of a hashed account.
const QString BossPassword = QStringLiteral("Boss'pw");
const QString ClerkPassword = QStringLiteral("clerk pw");

// Turns each recorded box into one text|title|icon string, in the order shown, so that a whole
// dialogue is compared at once, for example "No Record Found|Confirmation|warning".
QStringList described(const MessageRecorder& messages)
{
    QStringList out;
    for (const MessageBox::Shown& box : messages.shown())
        out << box.text + '|' + box.title + '|' + iconName(box.icon);
    return out;
}
} // namespace

class TestAccountWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> t;
    // Declared after the database so that it is destroyed before it, the same order that cleanup()
    // keeps.
    std::unique_ptr<AccountWindow> w;
    // Filled by the first init() and reused afterwards, because an Argon2 hash is costly by design
    // and init() runs before each test and data row.
    QString clerkHash;

    // Kept apart from init() so that a test can add or delete accounts before the window reads
    // them.
    void open()
    {
        w = std::make_unique<AccountWindow>();
        w->Load();
        w->show();
    }
    ListView* list() { return control<ListView>(w.get(), "ListView1"); }
    // Reads the column straight from the table, since the window shows only a mask.
    QString stored(int id)
    {
        return t->value("select password from security_tbl where user_id = ?", {SqlParam(qint64(id))});
    }
    // Adds an account through the window: ADD, the three boxes, SAVE.
    void addAccount(MessageRecorder& messages, const QString& name, const QString& password, const QString& position)
    {
        click(w.get(), "cmdadd");
        w->txtusername->setText(name);
        w->txtpassword->setText(password);
        w->cboposition->setEditText(position);
        // The box appears while the click is being handled, so it has to be announced to the
        // recorder beforehand.
        messages.expect();
        click(w.get(), "cmdsave");
    }
    // No stored password, hash or clear text, shows in a box, a list cell or its tooltip.
    void verifyNoStoredPasswordShown()
    {
        // Accounts with a NULL password are skipped, as they have nothing that could leak.
        const QList<QStringList> all = t->rows("select password from security_tbl where password is not null");
        QStringList shown;
        // A masked box returns asterisks from displayText() but the real characters from text(),
        // so both are collected: a stored password sitting behind the mask counts as shown.
        for (auto* edit : w->findChildren<QLineEdit*>())
            shown << edit->text() << edit->displayText();
        for (auto* box : w->findChildren<QComboBox*>())
            shown << box->currentText();
        const QAbstractItemModel* model = list()->model();
        // The cells are read through several roles, because a password could be masked in the cell
        // and still turn up in a tooltip or an editor.
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole, Qt::WhatsThisRole, Qt::EditRole})
                    shown << model->data(model->index(r, c), role).toString();
        // Every string contains the empty string, so an empty stored password has to be passed
        // over or it would match everywhere. A failing QVERIFY2 leaves only this helper; the
        // calling test runs on but is recorded as failed.
        for (const QStringList& row : all)
            for (const QString& text : shown)
                QVERIFY2(row[0].isEmpty() || !text.contains(row[0]), qPrintable("shown: " + row[0]));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so ids start again at 1 and
    // no row sees another's changes.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        if (clerkHash.isEmpty())
            clerkHash = HashPassword(ClerkPassword);
        t->insert("security_tbl", Account, {"boss", BossPassword, "Administrator"});
        t->insert("security_tbl", Account, {"clerk", clerkHash, "Staff"});
    }
    // The window goes first, while the database it works on still exists.
    void cleanup()
    {
        w.reset();
        t.reset();
    }

    void loadShowsIdleStateAndMaskedList()
    {
        t->insert("security_tbl", Account, {"ghost", QString(), "Staff"}); // NULL password
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Security Maintenance"));
        // In the idle state only ADD can be clicked, and the user name box stays enabled because
        // FIND reads it.
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("TFFFF"));
        QCOMPARE(enabledFlags(w.get(), Fields), QStringLiteral("TFF"));
        // The ghost account has no password but shows the same eight asterisks, so the mask tells
        // neither the length of a password nor whether there is one.
        QCOMPARE(listRows(list()),
                 (QStringList{"1|boss|********|Administrator", "2|clerk|********|Staff", "3|ghost|********|Staff"}));
        QCOMPARE(list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("User ID"));
        QCOMPARE(comboEntries(w.get(), "cboposition"), (QStringList{"Administrator", "Staff"}));
        QCOMPARE(textOf(w.get(), "cboposition"), QString());
        QCOMPARE(w->txtpassword->echoMode(), QLineEdit::Password);
        // The password box is disabled while the window is idle, so ADD comes first. The five
        // characters typed must show as five asterisks.
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtpassword", "abc'd");
        QCOMPARE(w->txtpassword->displayText(), QStringLiteral("*****"));
        verifyNoStoredPasswordShown();
    }

    // ADD EDIT DELETE SAVE CANCEL; user name, password, position.
    void stateTable_data()
    {
        // Each row lists the steps for runRecordCommands and the flags expected after the last
        // one. A find step carries the name to type, and find! marks a search that is meant to
        // miss and so brings up a box.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("fields");
        QTest::newRow("ADD") << QStringList{"add"} << "FFFTT"
                             << "TTT";
        QTest::newRow("ADD SAVE") << QStringList{"add", "save"} << "TFFFF"
                                  << "TFF";
        QTest::newRow("FIND hit") << QStringList{"find CLERK"} << "FTTFF"
                                  << "TFF";
        QTest::newRow("FIND miss") << QStringList{"find! nobody"} << "TFFFF"
                                   << "TFF";
        QTest::newRow("FIND EDIT") << QStringList{"find clerk", "edit"} << "FFFTT"
                                   << "TTT";
        // A list click enables CANCEL along with EDIT and DELETE, whereas a FIND hit leaves CANCEL
        // disabled. Answering No to DELETE must come back to exactly this state.
        QTest::newRow("click") << QStringList{"click"} << "FTTFT"
                               << "TFF";
        QTest::newRow("click DELETE No") << QStringList{"click", "delete no"} << "FTTFT"
                                         << "TFF";
        QTest::newRow("click DELETE Yes") << QStringList{"click", "delete yes"} << "TFFFF"
                                          << "TFF";
        // The flags can still be read after CLOSE because the test class owns the window; closing
        // in the middle of an edit must leave it idle.
        QTest::newRow("EDIT CLOSE") << QStringList{"click", "edit", "close"} << "TFFFF"
                                    << "TFF";
    }
    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QString, fields);
        open();
        MessageRecorder messages;
        runRecordCommands(w.get(), messages, steps, "txtusername");
        QVERIFY(messages.allAnswered());
        QCOMPARE(enabledFlags(w.get(), Buttons), buttons);
        QCOMPARE(enabledFlags(w.get(), Fields), fields);
    }

    void messages_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("insert") << QStringList{"add", "save"}
                                << QStringList{"Existing Record has been saved|Confirmation|information"};
        QTest::newRow("update") << QStringList{"click", "edit", "save"}
                                << QStringList{"Existing Record has been updated|Confirmation|information"};
        // Two boxes in a fixed order: the question first, and the confirmation only after Yes.
        QTest::newRow("delete") << QStringList{"click", "delete yes"}
                                << QStringList{
                                       "Are you sure you want to delete this/these item(s)?|Confirmation|critical",
                                       "Existing Record has been deleted!|Confirmation|warning"};
        QTest::newRow("find miss") << QStringList{"find! nobody"}
                                   << QStringList{"No Record Found|Confirmation|warning"};
    }
    void messages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        open();
        MessageRecorder recorder;
        runRecordCommands(w.get(), recorder, steps, "txtusername");
        QCOMPARE(described(recorder), boxes);
    }

    // A password saved here logs in through the login window, stored only as its hash; MAINTENANCE > Security then
    // follows the account's position.
    void savedPasswordLogsIn_data()
    {
        // bossStays tells whether the seeded administrator is still there at login, and
        // securityEnabled whether the Security menu item must then be usable.
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("bossStays");
        QTest::addColumn<bool>("securityEnabled");
        QTest::newRow("administrator") << "Administrator" << true << true;
        QTest::newRow("staff") << "Staff" << true << false;
        QTest::newRow("position typed by hand") << "Night shift" << true << false;
        // With boss deleted no administrator remains, and the menu item is then open to Staff as
        // well; otherwise nobody could reach the account window to appoint one.
        QTest::newRow("staff, no administrator left") << "Staff" << false << true;
    }
    void savedPasswordLogsIn()
    {
        QFETCH(QString, position);
        QFETCH(bool, bossStays);
        QFETCH(bool, securityEnabled);
        open();
        MessageRecorder messages;
        addAccount(messages, "Maria", "s3cret pw", position);
        // Two accounts are seeded, so the one just added has id 3.
        const QString hash = stored(3);
        QVERIFY2(hash.startsWith("$argon2id$"), qPrintable(hash));
        QVERIFY(!hash.contains("s3cret"));
        // value(2) returns an empty string when there is no third row, so a missing account fails
        // the comparison instead of stopping the program on an index out of range.
        QCOMPARE(listRows(list()).value(2), "3|Maria|********|" + position);
        // Done before the login, as the menu item is judged by the accounts that exist then.
        if (!bossStays)
            t->db().Execute("delete from security_tbl where user_name = 'boss'");

        LoginWindow login;
        QVERIFY(login.Load());
        login.show();
        // The name is typed in lower case, while the status panel must show it as stored, Maria.
        typeInto(&login, "txtusername", "maria");
        typeInto(&login, "txtpassword", "s3cret pw");
        click(&login, "cmdok");
        MainWindow* main = login.mainWindow();
        QVERIFY(main);
        QCOMPARE(main->statusPanel(3)->text(), QStringLiteral("Currently Login: Maria"));
        QCOMPARE(main->mnusecurity->isEnabled(), securityEnabled);
        // The item is triggered even when disabled, and in that case no child window may open, so
        // titles has to stay empty.
        main->mnusecurity->trigger();
        QStringList titles;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            titles << sub->widget()->windowTitle();
        QCOMPARE(titles, securityEnabled ? QStringList{"Security Maintenance"} : QStringList{});
        QCOMPARE(stored(3), hash); // a current hash is not rewritten at login
    }

    // EDIT with an empty password box keeps the stored value byte for byte; a typed one replaces it with its hash.
    void editKeepsOrReplacesThePassword_data()
    {
        // Id 1 is boss with the clear-text password and id 2 is clerk with the hash, so both
        // stored forms are tried with an empty and with a typed password.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::newRow("clear text kept") << 1 << "";
        QTest::newRow("hash kept") << 2 << "";
        QTest::newRow("clear text replaced") << 1 << "new one";
        QTest::newRow("hash replaced") << 2 << "new one";
    }
    void editKeepsOrReplacesThePassword()
    {
        QFETCH(int, id);
        QFETCH(QString, typed);
        const QString before = stored(id);
        const QString oldPassword = id == 1 ? BossPassword : ClerkPassword;
        open();
        MessageRecorder messages;
        // The list is in id order and its rows count from 0, so id 2 is row 1.
        list()->clickRow(id - 1);
        click(w.get(), "CMDEDIT");
        QCOMPARE(textOf(w.get(), "txtpassword"), QString());
        // Changing the position as well gives SAVE something to write when the password box is
        // empty, and proves below that the update really took place.
        w->cboposition->setEditText("Supervisor");
        typeInto(w.get(), "txtpassword", typed);
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(t->value("select position from security_tbl where user_id = ?", {SqlParam(qint64(id))}),
                 QStringLiteral("Supervisor"));
        const QString after = stored(id);
        if (typed.isEmpty()) {
            QCOMPARE(after.toUtf8(), before.toUtf8());
            // VerifyPassword has to accept both stored forms here: boss's value is still clear
            // text and clerk's is still a hash.
            QVERIFY(VerifyPassword(oldPassword, after).right);
        } else {
            QVERIFY(after.startsWith("$argon2id$"));
            QVERIFY(VerifyPassword(typed, after).right);
            // The old password must stop working, not merely be joined by the new one.
            QVERIFY(!VerifyPassword(oldPassword, after).right);
        }
    }

    // What empties the password box, and the failed SAVE that keeps it.
    void passwordBoxEmptied_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("left");
        QTest::newRow("SAVE") << "save"
                              << "";
        QTest::newRow("CANCEL") << "cancel"
                                << "";
        QTest::newRow("CLOSE") << "close"
                               << "";
        QTest::newRow("FIND") << "find clerk"
                              << "";
        QTest::newRow("FIND without match") << "find! nobody"
                                            << "";
        QTest::newRow("list click") << "click"
                                    << "";
        // This step is played by the test body itself, not by runRecordCommands, because the table
        // has to be taken away around the click.
        QTest::newRow("failed SAVE") << "failed save"
                                     << "typed secret";
    }
    void passwordBoxEmptied()
    {
        QFETCH(QString, then);
        QFETCH(QString, left);
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        // The name clerk already exists, yet SAVE adds another account with it: the count below
        // goes from 2 to 3, so user names need not be unique.
        typeInto(w.get(), "txtusername", "clerk");
        typeInto(w.get(), "txtpassword", "typed secret");
        if (then == "failed save") {
            // With the table renamed the insert fails. It gets its name back right after the
            // click, because the checks at the end read security_tbl.
            t->db().Execute("ALTER TABLE security_tbl RENAME TO security_gone");
            messages.expect();
            click(w.get(), "cmdsave");
            t->db().Execute("ALTER TABLE security_gone RENAME TO security_tbl");
            QCOMPARE(messages.shown().value(0).title, QStringLiteral("Database Error"));
            // SAVE and CANCEL are still enabled, so the window is still adding and the user can
            // try again.
            QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));
        } else {
            runRecordCommands(w.get(), messages, {then}, "txtusername");
        }
        QCOMPARE(textOf(w.get(), "txtpassword"), left);
        QCOMPARE(t->count("security_tbl"), then == "save" ? 3 : 2);
        verifyNoStoredPasswordShown();
    }

    // Neither FIND, a list click nor EDIT brings a stored password into view, and none can be copied.
    void storedPasswordsNeverShown()
    {
        open();
        MessageRecorder messages;
        // One name for each stored form: boss leads to clear text and CLERK to a hash, found in
        // spite of the letter case.
        for (const QString& name : {QStringLiteral("boss"), QStringLiteral("CLERK")}) {
            typeInto(w.get(), "txtusername", name);
            click(w.get(), "cmdfind");
            verifyNoStoredPasswordShown();
            click(w.get(), "CMDEDIT");
            verifyNoStoredPasswordShown();
            click(w.get(), "CMDCANCEL");
        }
        for (int row = 0; row < 2; ++row) {
            list()->clickRow(row);
            verifyNoStoredPasswordShown();
        }

        // A known text is put on the clipboard first, so a copy that does nothing would leave
        // "before" and fail the comparison.
        QGuiApplication::clipboard()->setText("before");
        list()->setFocus();
        // Column 2 is the password, so the copy starts from the very cell that must not give
        // anything away.
        list()->setCurrentIndex(list()->model()->index(0, 2));
        QTest::keySequence(list(), QKeySequence::Copy);
        // The row as the list shows it, the password column included.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\tboss\t********\tAdministrator"));
        // Export to CSV writes the list as shown, too.
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("accounts.csv"));
        QVERIFY(list()->exportToCsv(csv));
        QFile exported(csv);
        // Opened without the Text flag, so that the CRLF line ends reach the comparison unchanged
        // on all platforms.
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The first three bytes are the UTF-8 byte order mark. A hex escape in C++ runs on for as
        // long as hex digits follow; here it ends because the U of User is not one.
        QCOMPARE(exported.readAll(), QByteArray("\xEF\xBB\xBFUser ID,User Name,Password,Position\r\n"
                                                "1,boss,********,Administrator\r\n2,clerk,********,Staff\r\n"));

        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtpassword", "typed secret");
        // Both ways of copying are tried, the call and the key. QLineEdit refuses to copy unless
        // its echo mode is Normal, so the typed password must not reach the clipboard.
        w->txtpassword->selectAll();
        w->txtpassword->copy();
        QTest::keySequence(w->txtpassword, QKeySequence::Copy);
        QVERIFY(QGuiApplication::clipboard()->text() != "typed secret");
    }

    // Deleting the last account anyone can log in with is refused; otherwise DELETE works as usual.
    void lastAccountDelete_data()
    {
        QTest::addColumn<QStringList>("remove"); // accounts deleted before the window opens
        QTest::addColumn<QString>("extra");      // "null": another account without a password
        QTest::addColumn<bool>("refused");
        QTest::newRow("two accounts") << QStringList{} << "" << false;
        QTest::newRow("last account") << QStringList{"clerk"} << "" << true;
        // The second account has a NULL password and cannot log in, so it does not count and boss
        // is still the last usable one.
        QTest::newRow("other account cannot log in") << QStringList{"clerk"} << "null" << true;
        QTest::newRow("deleted meanwhile") << QStringList{} << "gone" << false;
        // A record that is already gone is reported as gone, even where the last-account rule
        // would otherwise have refused the delete.
        QTest::newRow("last account, deleted meanwhile") << QStringList{"clerk"} << "gone" << false;
    }
    void lastAccountDelete()
    {
        QFETCH(QStringList, remove);
        QFETCH(QString, extra);
        QFETCH(bool, refused);
        for (const QString& name : remove)
            t->db().Execute("delete from security_tbl where user_name = ?", {name});
        if (extra == "null")
            t->insert("security_tbl", Account, {"nopass", QString(), "Staff"});
        // Counted after the accounts are prepared and before boss may be removed, so in the gone
        // case the expected before - 1 comes from the test's own delete, not from the window.
        const int before = t->count("security_tbl");
        open();
        MessageRecorder messages;
        typeInto(w.get(), "txtusername", "boss");
        click(w.get(), "cmdfind");
        // Boss is removed after FIND has shown him, so the window holds a record that no longer
        // exists when DELETE is clicked.
        if (extra == "gone")
            t->db().Execute("delete from security_tbl where user_name = 'boss'");
        // Two boxes are expected in this order: the question, answered Yes, then the outcome,
        // which the checks read as value(1).
        messages.expectYes();
        messages.expect();
        click(w.get(), "cmddelete");
        if (extra == "gone") {
            QCOMPARE(messages.shown().value(1).text, RecordGoneMessage);
            QCOMPARE(t->count("security_tbl"), before - 1);
        } else if (refused) {
            QCOMPARE(described(messages).value(1),
                     "This is the last account that can log in. Without it nobody could log in to the program, so "
                     "it has not been deleted.|Confirmation|warning");
            QCOMPARE(t->count("security_tbl"), before);
            // A refused delete leaves the window as it was after the FIND hit, with boss still
            // shown and EDIT and DELETE enabled.
            QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FTTFF"));
            QCOMPARE(textOf(w.get(), "txtusername"), QStringLiteral("boss"));
        } else {
            QCOMPARE(described(messages).value(1),
                     QStringLiteral("Existing Record has been deleted!|Confirmation|warning"));
            QCOMPARE(t->count("security_tbl"), before - 1);
        }
    }

    // Awkward user names through the name box: stored, listed and found (in other letter case) exactly.
    void awkwardNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("findAs");
        QTest::newRow("apostrophe") << "O'Brien's"
                                    << "o'brien's";
        QTest::newRow("injection") << "'; DROP TABLE security_tbl; --"
                                   << "'; drop table SECURITY_TBL; --";
        // SQLite's own case folding covers ASCII letters only, so this row fails unless the search
        // folds Danish and Cyrillic letters too.
        QTest::newRow("non-ascii, other case") << "Ærøskøbing Ђорђе"
                                               << "æRØSKØBING ђОРЂЕ";
        QTest::newRow("long") << QString(10000, 'n') << QString(10000, 'N');
        // The blank must survive: trimming the name on SAVE or on FIND would make it the same as
        // the empty name in the next row.
        QTest::newRow("lone blank") << " "
                                    << " ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void awkwardNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, findAs);
        open();
        MessageRecorder messages;
        addAccount(messages, name, "", "");
        QCOMPARE(t->value("select user_name from security_tbl where user_id = 3"), name);
        QVERIFY(VerifyPassword("", stored(3)).right); // the empty password, hashed like any other
        QCOMPARE(list()->rowCount(), 3);
        w->txtusername->setText(findAs);
        click(w.get(), "cmdfind");
        // Id 3 shows that the search found the new account and not one of the two seeded ones.
        QCOMPARE(textOf(w.get(), "txtuserid"), QStringLiteral("3"));
        QCOMPARE(textOf(w.get(), "txtusername"), name);
        QCOMPARE(t->count("security_tbl"), 3);
    }

    // Passwords are hashed exactly as typed: long ones, accents composed or not (two passwords), hash-like text.
    void awkwardPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("other"); // a password that must not log in
        // The other password is one character shorter, so hashing just a leading part of a long
        // password would let it in and fail the test.
        QTest::newRow("long") << QString(10000, 'p') << QString(9999, 'p');
        // Both texts look the same on screen, but one holds a single code point for the accented
        // letter and the other an e followed by a combining accent. Normalizing them before
        // hashing would make them equal.
        QTest::newRow("composed accent") << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301");
        QTest::newRow("decomposed accent") << QStringLiteral("cafe\u0301") << QStringLiteral("caf\u00e9");
        // Text that already has the form of a hash must be hashed again. Stored as it is, it would
        // let ClerkPassword log in to this account.
        QTest::newRow("looks like a stored hash") << HashPassword(ClerkPassword) << ClerkPassword;
        QTest::newRow("apostrophes and injection") << "'; DROP TABLE security_tbl; --"
                                                   << "";
    }
    void awkwardPasswords()
    {
        QFETCH(QString, password);
        QFETCH(QString, other);
        open();
        MessageRecorder messages;
        addAccount(messages, "Pat", password, "Staff");
        const QString hash = stored(3);
        QVERIFY(hash.startsWith("$argon2id$"));
        // Needed for the hash-like row, where the typed text starts with $argon2id$ too and would
        // pass the check above even if stored unhashed.
        QVERIFY(hash != password);
        QVERIFY(VerifyPassword(password, hash).right);
        QVERIFY(!VerifyPassword(other, hash).right);
        QCOMPARE(t->count("security_tbl"), 3);
    }

    // A hash that cannot be made (no memory for it) is reported; nothing is written and what was typed stays.
    void hashFailureWritesNothing_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("ADD") << true;
        QTest::newRow("EDIT") << false;
    }
    void hashFailureWritesNothing()
    {
        QFETCH(bool, inserting);
        open();
        MessageRecorder messages;
        if (inserting) {
            click(w.get(), "cmdadd");
            typeInto(w.get(), "txtusername", "Kept");
        } else {
            list()->clickRow(1); // clerk
            click(w.get(), "CMDEDIT");
            w->cboposition->setEditText("Supervisor");
        }
        typeInto(w.get(), "txtpassword", "kept pw");
        // The whole table is kept, so a changed position would show up as well as a changed
        // password.
        const QList<QStringList> before = t->rows("select * from security_tbl");
        messages.expect();
        {
            // 16 << 20 is 16777216 bytes, or 16 MiB, too little for the hash. The limit applies to
            // this block alone, so the checks and the second SAVE run without it.
            MemoryLimit limit(16 << 20);
            click(w.get(), "cmdsave");
        }
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Error")); // the hash failed, not the database
        QCOMPARE(messages.shown()[0].icon, MessageBox::Icon::Critical);
        QVERIFY2(messages.shown()[0].text.contains("Nothing was changed"), qPrintable(messages.shown()[0].text));
        QCOMPARE(t->rows("select * from security_tbl"), before);
        QCOMPARE(textOf(w.get(), "txtpassword"), QStringLiteral("kept pw"));
        // The window is still adding or editing, which lets the second SAVE below succeed with
        // what was typed.
        QCOMPARE(enabledFlags(w.get(), Buttons), QStringLiteral("FFFTT"));

        messages.expect();
        click(w.get(), "cmdsave");
        // The retry writes to id 3 when adding and to clerk's id 2 when editing.
        QVERIFY(VerifyPassword("kept pw", stored(inserting ? 3 : 2)).right);
    }

    // An account changed by someone else after it was shown: nothing is written, and the fields show the stored
    // account without its password.
    void changedMeanwhileShowsNoPassword()
    {
        open();
        MessageRecorder messages;
        list()->clickRow(0); // boss
        click(w.get(), "CMDEDIT");
        typeInto(w.get(), "txtpassword", "mine");
        // Runs after EDIT, so the window still goes by the account as it was when it was shown.
        t->db().Execute("update security_tbl set password = 'Changed pw' where user_name = 'boss'");
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.shown().value(0).text, RecordChangedMessage);
        QCOMPARE(stored(1), QStringLiteral("Changed pw"));
        // The box must be empty: it may hold neither the typed "mine" nor the stored "Changed pw".
        QCOMPARE(textOf(w.get(), "txtpassword"), QString());
        verifyNoStoredPasswordShown();
    }

    // The login rewrote the stored password's form (a clear text or weaker hash becomes today's hash) after the
    // account was shown. The window never shows the hash: an EDIT that leaves the password alone saves, over the
    // new hash; one that writes a new password is refused, as the password it replaces is not the one shown.
    void passwordRewrittenMeanwhile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("password left alone") << ""
                                             << "Existing Record has been updated";
        QTest::newRow("new password typed") << "new one" << RecordChangedMessage;
    }
    void passwordRewrittenMeanwhile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        MessageRecorder messages;
        list()->clickRow(0); // boss, with a clear-text password
        click(w.get(), "CMDEDIT");
        w->cboposition->setEditText("Supervisor");
        typeInto(w.get(), "txtpassword", typed);
        // A new hash of the same password: boss could still log in with it, but the stored text is
        // no longer what the window read.
        const QString rewritten = HashPassword(BossPassword);
        t->db().Execute("update security_tbl set password = ? where user_id = 1", {rewritten});
        messages.expect();
        click(w.get(), "cmdsave");
        QCOMPARE(messages.texts(), QStringList{message});
        // This holds in both rows. The accepted save must leave the password column alone instead
        // of putting the old clear text back, and the refused one writes nothing.
        QCOMPARE(stored(1), rewritten);
        // A refusal covers the whole record, so the position stays Administrator although only the
        // password was in conflict.
        QCOMPARE(t->value("select position from security_tbl where user_id = 1"),
                 typed.isEmpty() ? QStringLiteral("Supervisor") : QStringLiteral("Administrator"));
    }

    void databaseLockedKeepsInput()
    {
        open();
        MessageRecorder messages;
        click(w.get(), "cmdadd");
        typeInto(w.get(), "txtusername", "Kept");
        typeInto(w.get(), "txtpassword", "kept pw");
        // Holds a lock through the test's own connection, so the window's SAVE cannot write until
        // the transaction ends.
        t->db().Execute("BEGIN EXCLUSIVE");
        // On the server a transaction locks only what it touches; a schema change holds the whole table until it
        // ends, as the file's exclusive transaction holds the file.
        if (t->onServer())
            t->db().Execute("ALTER TABLE security_tbl ADD COLUMN held integer");
        messages.expect();
        click(w.get(), "cmdsave"); // waits out the busy timeout
        // Ends the lock before the counts are read, and on the server also takes back the added
        // column.
        t->db().Execute("ROLLBACK");
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Database Error"));
        QCOMPARE(t->count("security_tbl"), 2);
        QCOMPARE(textOf(w.get(), "txtusername"), QStringLiteral("Kept"));
        QCOMPARE(textOf(w.get(), "txtpassword"), QStringLiteral("kept pw"));
        // With the lock gone, the same input is saved by a second click without typing anything
        // again.
        messages.expect();
        click(w.get(), "cmdsave");
        QVERIFY(VerifyPassword("kept pw", stored(3)).right);
    }
};

INVENTORY_TEST_MAIN(TestAccountWindow)
#include "tst_accountwindow.moc"

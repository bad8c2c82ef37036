/*
 * Drives the login window by typing and clicking, then checks what the user sees and what the
 * accounts table holds afterwards. A typical test seeds accounts into a TestDatabase, loads and
 * shows a LoginWindow, calls logIn() and ends in expectRefused() or expectLoggedIn(). Message
 * boxes go to a MessageRecorder, which has to be told with expect() before the step that brings
 * one up. Two tests go further and start the whole program through runProgram().
 */
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "data/passwords.h"
#include "data/programdirectory.h"
#include "memorylimit.h"
#include "messagerecorder.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QLabel>
#include <QTimer>

namespace {

// Accounts as (user_name, stored password, position) triples; "#hash:x" stands for HashPassword("x"),
// "<NULL>" for a NULL password.
void seedAccounts(TestDatabase& t, const QStringList& accounts)
{
    // Steps by whole triples; the bound i + 2 drops an incomplete one at the end instead of
    // reading past the list.
    for (int i = 0; i + 2 < accounts.size(); i += 3) {
        const QString& stored = accounts[i + 1];
        // mid(6) cuts off the six characters of "#hash:", so "#hash:" alone stores the hash of an
        // empty password, while "" stores an empty clear-text one.
        const SqlParam password = stored == QLatin1String("<NULL>")            ? SqlParam::null()
                                  : stored.startsWith(QLatin1String("#hash:")) ? SqlParam(HashPassword(stored.mid(6)))
                                                                               : SqlParam(stored);
        t.db().Execute("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, ?)",
                       {accounts[i], password, accounts[i + 2]});
    }
}

void enter(QLineEdit* box, const QString& text)
{
    // typeInto() finds its box by window and object name, so both are taken from the box itself.
    typeInto(box->window(), box->objectName(), text);
}

void logIn(LoginWindow& w, const QString& name, const QString& password)
{
    // Only performs the steps. Whether the login succeeded is for the caller to check, and an
    // expected box must be announced before the call.
    enter(w.txtusername, name);
    enter(w.txtpassword, password);
    click(&w, "cmdok");
}

void expectRefused(LoginWindow& w, const MessageRecorder& boxes)
{
    // Counts every box recorded so far, so it fits only a recorder that held nothing before this
    // login.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("Access Denied"));
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Confirmation"));
    QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
    QCOMPARE(boxes.shown().first().buttons, MessageBox::Buttons::Ok);
    QVERIFY(w.txtusername->text().isEmpty());
    QVERIFY(w.txtpassword->text().isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(!w.mainWindow());
}

void expectLoggedIn(LoginWindow& w, const QString& userName, const QString& position)
{
    // After a login the window is hidden but still exists, and the main window is reached through
    // it.
    QVERIFY(w.isHidden());
    MainWindow* main = w.mainWindow();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(main->windowState() & Qt::WindowMaximized);
    // userName is the name as stored, which may differ in case from what was typed.
    QCOMPARE(main->statusPanel(3)->text(), "Currently Login: " + userName);
    QCOMPARE(main->userName(), userName);
    QCOMPARE(main->position(), position);
}

QByteArray fileContents(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one;
    // startWithoutUsableDatabase() uses the same text for "no file".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void looks()
    {
        TestDatabase t;
        LoginWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Security"));
        QCOMPARE(w.cmdok->text(), QStringLiteral("&OK"));
        QCOMPARE(w.cmdcancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        typeInto(&w, "txtpassword", "abc'd");
        // Five characters typed, five asterisks shown. displayText() gives what is on screen, so
        // this also checks the mask character, which otherwise depends on the style.
        QCOMPARE(w.txtpassword->displayText(), QStringLiteral("*****"));
    }

    void login_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QString>("userName"); // as stored, shown after "Currently Login: "
        QTest::addColumn<QString>("position");
        // Shared by most rows, so that a wrong match would have a second account to fall on. Rows
        // that are not admitted leave the last two columns empty, since login() does not compare
        // them.
        const QStringList two = {"Maria", "#hash:s3cret", "Administrator", "Tom", "#hash:tom pw", "Staff"};
        QTest::newRow("right password") << two << "Maria"
                                        << "s3cret" << true << "Maria"
                                        << "Administrator";
        QTest::newRow("wrong password") << two << "Maria"
                                        << "secret" << false << ""
                                        << "";
        // The password is right for Tom, so this fails if passwords are compared without regard to
        // the name.
        QTest::newRow("another account's password") << two << "Maria"
                                                    << "tom pw" << false << ""
                                                    << "";
        QTest::newRow("name in other case") << two << "mARIA"
                                            << "s3cret" << true << "Maria"
                                            << "Administrator";
        QTest::newRow("password in other case") << two << "Maria"
                                                << "S3CRET" << false << ""
                                                << "";
        QTest::newRow("unknown name") << two << "Nobody"
                                      << "s3cret" << false << ""
                                      << "";
        // Both names match "sam" when case is ignored, so the password has to decide: "first"
        // gives the Staff account, "second" the Administrator.
        const QStringList sameName = {"Sam", "#hash:first", "Staff", "SAM", "#hash:second", "Administrator"};
        QTest::newRow("same name, first account") << sameName << "sam"
                                                  << "first" << true << "Sam"
                                                  << "Staff";
        QTest::newRow("same name, second account") << sameName << "sam"
                                                   << "second" << true << "SAM"
                                                   << "Administrator";
        // An empty entry must not count as equal to NULL.
        QTest::newRow("NULL password never right") << QStringList{"Nul", "<NULL>", "Staff"} << "Nul"
                                                   << "" << false << ""
                                                   << "";
        // The first Dup has no password, and the search has to go on to the second instead of
        // stopping there.
        QTest::newRow("NULL password skipped")
            << QStringList{"Dup", "<NULL>", "Staff", "Dup", "#hash:pw", "Clerk"} << "Dup"
            << "pw" << true << "Dup"
            << "Clerk";
        // An empty name is an account name like any other: with such an account the login
        // succeeds, and the third of these rows shows that it is refused without one.
        QTest::newRow("empty name, hashed empty password") << (QStringList{"", "#hash:", "Staff"} + two) << ""
                                                           << "" << true << ""
                                                           << "Staff";
        QTest::newRow("empty name, clear empty password") << (QStringList{"", "", "Staff"} + two) << ""
                                                          << "" << true << ""
                                                          << "Staff";
        QTest::newRow("empty name without such account") << two << ""
                                                         << "" << false << ""
                                                         << "";
        QTest::newRow("apostrophes") << QStringList{"O'Brien", "#hash:it's mine", "Staff"} << "o'brien"
                                     << "it's mine" << true << "O'Brien"
                                     << "Staff";
        QTest::newRow("injection text as password") << two << "Maria"
                                                    << "' OR '1'='1" << false << ""
                                                    << "";
        QTest::newRow("injection text as name") << two << "' OR '1'='1"
                                                << "x" << false << ""
                                                << "";
        // The name is plain data: it is found, even with "or" for "OR", and shown as stored.
        QTest::newRow("account named like injection")
            << (QStringList{"' OR '1'='1", "#hash:x", "Staff"} + two) << "' or '1'='1"
            << "x" << true << "' OR '1'='1"
            << "Staff";
        // SQLite's built-in NOCASE folds only ASCII letters, so these rows need a comparison that
        // also knows the case of Å and of Cyrillic letters.
        const QStringList foreign = {"Ångström", "#hash:pässwört", "Staff", "Ольга", "#hash:пароль", "Clerk"};
        QTest::newRow("accented name in other case") << foreign << "ÅNGSTRÖM"
                                                     << "pässwört" << true << "Ångström"
                                                     << "Staff";
        QTest::newRow("cyrillic name in other case") << foreign << "ОЛЬГА"
                                                     << "пароль" << true << "Ольга"
                                                     << "Clerk";
        QTest::newRow("cyrillic password in other case") << foreign << "Ольга"
                                                         << "ПАРОЛЬ" << false << ""
                                                         << "";
        QTest::newRow("markup in name stays text") << QStringList{"<b>Bo</b>", "#hash:pw", "Staff"} << "<b>Bo</b>"
                                                   << "pw" << true << "<b>Bo</b>"
                                                   << "Staff";
    }
    void login()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, admitted);
        QFETCH(QString, userName);
        QFETCH(QString, position);
        TestDatabase t;
        seedAccounts(t, accounts);
        // Taken before the login, with the ids of the accounts whose password has to stay as it
        // is. Clear-text passwords are left out because a successful login replaces them with a
        // hash.
        const auto before =
            t.rows("SELECT user_id, password FROM security_tbl WHERE password IS NULL OR password LIKE '$argon2id$%'");
        MessageRecorder boxes;
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        // Announced before the click, because the box comes up while logIn() is still running.
        if (!admitted)
            boxes.expect();
        logIn(w, name, password);
        if (admitted) {
            expectLoggedIn(w, userName, position);
            QVERIFY(boxes.shown().isEmpty());
            QVERIFY(w.txtpassword->text().isEmpty());
            // As plain text the panel shows the tags of "<b>Bo</b>" instead of a bold name.
            QCOMPARE(w.mainWindow()->statusPanel(3)->textFormat(), Qt::PlainText);
        } else {
            expectRefused(w, boxes);
        }
        // Hash-form and NULL passwords are never rewritten.
        for (const QStringList& row : before)
            QCOMPARE(t.value("SELECT password FROM security_tbl WHERE user_id = ?", {SqlParam::recordId(row[0])}),
                     row[1]);
    }

    // A login whose password hashing or verification fails (here for lack of memory) is reported, not read as a
    // wrong password, and writes nothing. An unknown user name costs a verification too: it fails the same way.
    void passwordFailuresAreReportedNotDenied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("hashed password") << "Maria"
                                         << "s3cret";
        QTest::newRow("clear-text password to rewrite") << "Tom"
                                                        << "plain pw";
        QTest::newRow("unknown user name") << "Nobody"
                                           << "s3cret";
        QTest::newRow("account without a password") << "Nil"
                                                    << "";
        // Matches nothing, but answers no sooner than an unknown name: it spends the same verification.
        QTest::newRow("hash that cannot be read") << "Dora"
                                                  << "s3cret";
    }
    void passwordFailuresAreReportedNotDenied()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        TestDatabase t;
        // One account for each way a password can be stored: Maria hashed, Tom in clear text, Nil
        // with NULL, Dora with a damaged hash.
        seedAccounts(t, {"Maria", "#hash:s3cret", "Administrator", "Tom", "plain pw", "Staff", "Nil", "<NULL>", "Staff",
                         "Dora", "$argon2id$v=19$m=65536,t=2,p=1$damaged$", "Staff"});
        const QList<QStringList> before = t.rows("SELECT user_id, password FROM security_tbl");
        MessageRecorder boxes;
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        boxes.expect();
        logIn(w, "Nobody", "first"); // makes the stand-in hash of no account while memory allows
        // Drops the refusal of the login above, so the count below covers only the login under the
        // limit.
        boxes.clear();

        boxes.expect();
        {
            // 16 << 20 is 16777216. The limit ends with the block, so the checks below run with
            // normal memory.
            MemoryLimit limit(16 << 20);
            logIn(w, name, password);
        }
        QCOMPARE(boxes.shown().size(), 1);
        // A failure of the database itself has the title "Database Error", as
        // databaseErrorDuringOkIsReported() checks.
        QCOMPARE(boxes.shown()[0].title, QStringLiteral("Error")); // the database did not fail
        QCOMPARE(boxes.shown()[0].text,
                 QStringLiteral("Logging in failed. Nothing was changed.\n\nThere is not enough memory to do this."));
        QVERIFY(w.isVisible());
        QVERIFY(!w.mainWindow());
        QCOMPARE(w.txtusername->text(), name); // kept for another try
        // For Tom this means that his clear-text password is still there: a hash that could not be
        // made must not replace it.
        QCOMPARE(t.rows("SELECT user_id, password FROM security_tbl"), before);
    }

    void triesWithoutLimit()
    {
        TestDatabase t;
        seedAccounts(t, {"Maria", "#hash:s3cret", "Staff"});
        MessageRecorder boxes;
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        // Each refusal empties both boxes, so every round types name and password again.
        for (int i = 0; i < 4; ++i) {
            boxes.expect();
            logIn(w, "Maria", "guess" + QString::number(i));
        }
        QCOMPARE(boxes.shown().size(), 4);
        // Four wrong guesses neither lock the account nor keep the right password out.
        logIn(w, "Maria", "s3cret");
        expectLoggedIn(w, "Maria", "Staff");
    }

    void clearTextPasswordIsRewritten()
    {
        TestDatabase t;
        // Both have the same password, so Bob's row shows whether the rewrite went by account or
        // by password text.
        seedAccounts(t, {"Ann", "Plain pw", "Staff", "Bob", "Plain pw", "Staff"});
        {
            LoginWindow w;
            QVERIFY(w.Load());
            w.show();
            // The name is typed in another case than it is stored, and the rewrite still has to
            // reach Ann's row.
            logIn(w, "ANN", "Plain pw");
            expectLoggedIn(w, "Ann", "Staff");
        }
        const QString stored = t.value("SELECT password FROM security_tbl WHERE user_name = 'Ann'");
        QVERIFY(isPasswordHash(stored));
        QVERIFY(VerifyPassword("Plain pw", stored).right);
        // Bob has not logged in, so his password stays in clear text.
        QCOMPARE(t.value("SELECT password FROM security_tbl WHERE user_name = 'Bob'"), QStringLiteral("Plain pw"));

        // A second login now has to verify against the hash written by the first.
        LoginWindow again;
        QVERIFY(again.Load());
        again.show();
        logIn(again, "Ann", "Plain pw");
        expectLoggedIn(again, "Ann", "Staff");
        // The very same text, not just a hash that fits: hashing again with a new salt would give
        // a different one.
        QCOMPARE(t.value("SELECT password FROM security_tbl WHERE user_name = 'Ann'"), stored);
    }

    void databaseErrorDuringOkIsReported()
    {
        TestDatabase t;
        seedAccounts(t, {"Maria", "#hash:s3cret", "Staff"});
        MessageRecorder boxes;
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        // Dropped only after Load() has succeeded, so that the error arises in the click on OK.
        t.db().Execute("DROP TABLE security_tbl");
        boxes.expect();
        logIn(w, "Maria", "s3cret");
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Database Error"));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
        // The engine's own words for the missing table.
        const QString missing = t.onServer() ? "relation \"security_tbl\" does not exist" : "no such table";
        QVERIFY2(boxes.shown().first().text.contains(missing), qPrintable(boxes.shown().first().text));
        // The report quotes the database, and the password just typed must not appear in it.
        QVERIFY(!boxes.shown().first().text.contains("s3cret"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.mainWindow());
        // The name stays in its box, unlike after a refusal, which empties both.
        QCOMPARE(w.txtusername->text(), QStringLiteral("Maria"));
    }

    void keysDoOnlyWhatTheButtonsSay()
    {
        TestDatabase t;
        seedAccounts(t, {"Maria", "#hash:s3cret", "Staff"});
        MessageRecorder boxes; // Enter and Esc bring up nothing
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        // Key presses with Alt reach a button's access key only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy ended(&w, &LoginWindow::programEnd);
        // Name and password are right, so a key that wrongly pressed OK would log in and be
        // noticed below.
        typeInto(&w, "txtusername", "Maria");
        typeInto(&w, "txtpassword", "s3cret");
        // Qt has two keys here: Key_Return on the main keyboard and Key_Enter on the keypad.
        QTest::keyClick(w.txtpassword, Qt::Key_Return);
        QTest::keyClick(w.txtpassword, Qt::Key_Enter);
        QTest::keyClick(w.txtpassword, Qt::Key_Escape);
        QVERIFY(!w.mainWindow());
        QVERIFY(w.isVisible());
        QCOMPARE(ended.size(), 0);
        // Alt+O is the access key of "&OK".
        QTest::keyClick(w.txtpassword, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(w.mainWindow()); // an access key presses its button as a click does, with the button's animation
        expectLoggedIn(w, "Maria", "Staff");
    }

    void cancelAndCloseBoxEndWithoutWriting_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxEndWithoutWriting()
    {
        QFETCH(bool, closeBox);
        TestDatabase t;
        seedAccounts(t, {"Ann", "clear pw", "Staff"});
        MessageRecorder boxes;
        LoginWindow w;
        QVERIFY(w.Load());
        w.show();
        QSignalSpy ended(&w, &LoginWindow::programEnd);
        // A valid login is typed in, so going on with it by mistake would open the main window and
        // replace the clear-text password with a hash.
        typeInto(&w, "txtusername", "Ann");
        typeInto(&w, "txtpassword", "clear pw");
        if (closeBox) {
            // close() returns false if the window refuses to close.
            QVERIFY(w.close());
        } else {
            click(&w, "cmdcancel");
            QVERIFY(w.txtusername->text().isEmpty());
            QVERIFY(w.txtpassword->text().isEmpty());
        }
        // Exactly one signal, whichever way the window was ended.
        QCOMPARE(ended.size(), 1);
        QVERIFY(!w.mainWindow());
        QCOMPARE(t.rows("SELECT user_name, password, position FROM security_tbl"),
                 (QList<QStringList>{{"Ann", "clear pw", "Staff"}}));
    }

    void startWithoutUsableDatabase_data()
    {
        QTest::addColumn<QByteArray>("contents"); // "<missing>" for no file
        QTest::addColumn<QString>("driverText");
        QTest::newRow("missing") << QByteArray("<missing>") << "unable to open database file";
        QTest::newRow("not a database") << QByteArray("Dear customer, this letter is not a database at all.......")
                                        << "file is not a database";
        // SQLite itself opens a file of no length as a new, empty database, so this row needs a
        // refusal of the program's own, with the same words as for a foreign file.
        QTest::newRow("empty file") << QByteArray() << "file is not a database";
    }
    void startWithoutUsableDatabase()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, driverText);
        QTemporaryDir dir;
        // Points the program at a folder that holds only what this test puts there.
        setProgramDirectoryOverride(dir.path());
        const QString path = dir.path() + "/inventory.mdb";
        if (contents != "<missing>") {
            // The file object ends with this block, which closes the file and writes its contents
            // out before the program opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        MessageRecorder boxes;
        boxes.expect();
        {
            // The window is gone at the end of the block, so it cannot count among the top-level
            // widgets checked below.
            LoginWindow w;
            QVERIFY(!w.Load());
        }
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.shown().first().text.contains(driverText), qPrintable(boxes.shown().first().text));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);

        boxes.expect();
        // The same failure through the whole program: it has to end with an exit code other than
        // 0.
        QVERIFY(runProgram(*qApp) != 0);
        // One box from Load() and one from runProgram(), as the recorder was not cleared in
        // between.
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        // A failed start must not change the file. For "<missing>" this also means that it has not
        // created one.
        QCOMPARE(fileContents(path), contents);
        // Taken back because the temporary folder is deleted when the test ends.
        setProgramDirectoryOverride({});
    }

    void programEnds_data()
    {
        QTest::addColumn<QString>("ending");
        // Also says what becomes of Ann's clear-text password: replaced with a hash after a login,
        // untouched otherwise.
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("login close box") << "login close box" << false;
        QTest::newRow("LOG-OFF Yes") << "log off" << true;
        QTest::newRow("main window close box") << "main close box" << true;
    }
    void programEnds()
    {
        QFETCH(QString, ending);
        QFETCH(bool, loggedIn);
        TestDatabase t;
        seedAccounts(t, {"Ann", "clear pw", "Staff"});
        MessageRecorder boxes;
        QTimer safetyNet; // ends a run that a failed step left waiting, so the failure shows
        safetyNet.setSingleShot(true);
        // A QVERIFY that fails inside the lambda below leaves only the lambda, and runProgram()
        // would wait on. After 30 seconds this ends it with 99, which the comparison with 0 then
        // reports.
        connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        safetyNet.start(30000);
        // runProgram() does not return until the program ends, so the user's steps are queued
        // first and run once its event loop turns.
        QTimer::singleShot(0, [&] {
            // runProgram() makes its own login window, which can only be found among the top-level
            // widgets.
            LoginWindow* login = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<LoginWindow*>(top))
                    login = found;
            QVERIFY(login && login->isVisible());
            if (ending == "login close box") {
                login->close();
                return;
            }
            typeInto(login, "txtusername", "Ann");
            typeInto(login, "txtpassword", "clear pw");
            if (ending == "cancel") {
                click(login, "cmdcancel");
                return;
            }
            click(login, "cmdok");
            QVERIFY(login->mainWindow());
            login->mainWindow()->mnusysteminformation->trigger(); // a top-level dialog left open
            if (ending == "log off") {
                // LOG-OFF asks first, so the Yes has to be ready before the menu entry is
                // triggered.
                boxes.expectYes();
                login->mainWindow()->mnuexit->trigger();
            } else {
                login->mainWindow()->close();
            }
        });
        QCOMPARE(runProgram(*qApp), 0);
        // Nothing may outlive the program, including the dialog that was left open.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        // The table holds a single account, so the query needs no condition.
        QCOMPARE(isPasswordHash(t.value("SELECT password FROM security_tbl")), loggedIn);
    }
};

INVENTORY_TEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"

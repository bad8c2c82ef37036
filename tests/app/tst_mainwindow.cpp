/*
 * Runs a MainWindow through its menu entries, status bar and log-off, and checks what opens, what
 * is enabled and what is reported. Menu commands go through choose(), which reaches an action by
 * its object name, so tests depend on those names and not on captions. Tests about window handling
 * pass in a factory from FakeCatalog, which records the kinds asked for and the number of loads;
 * the others use the program's own windows, mostly over a TestDatabase. Catalogs and databases are
 * declared before the window that uses them, so the window is destroyed first. Rows from a _data
 * function feed the test of the same name.
 */
#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "data/databaseerror.h"
#include "data/programdirectory.h"
#include "memorylimit.h"
#include "messagerecorder.h"
#include "platform/childwindow.h"
#include "platform/statusnotice.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

namespace {

// Stands in for a real child window: counts its loads and can fail them.
class FakeChild : public ChildWindow
{
public:
    // The counter belongs to the caller and is shared by the children of one catalog, so it has to
    // outlive them.
    FakeChild(int* loads, bool failLoad) : m_loads(loads), m_failLoad(failLoad) {}
    void Load() override
    {
        // Counted before the throw, so that a failed load counts too; failingLoad tells a second
        // attempt from a kept window by this number.
        ++*m_loads;
        if (m_failLoad)
            throw DatabaseError(QStringLiteral("disk I/O error"), 10);
    }
    // Gives the tests a way to hide the window from inside, as distinct from closing the frame
    // around it, which destroys the child.
    void pressClose() { hideWindow(); }

private:
    int* m_loads;
    bool m_failLoad;
};

// Source of fake windows and the record of what was asked of it. Declare it before the MainWindow:
// both the factory and the children point back into it.
struct FakeCatalog
{
    QStringList made; // the kinds asked for, in order
    // Looked up when a child is made, so kinds can be added up to the moment the command is
    // chosen.
    QSet<QString> failing;
    int loads = 0;

    ChildWindowFactory factory()
    {
        // Captures the catalog itself, not a copy, so the counts show up in the test's own object;
        // the catalog must neither move nor go away while the factory is in use. The new child has
        // no parent here and is left to the caller.
        return [this](const QString& kind) {
            made << kind;
            return new FakeChild(&loads, failing.contains(kind));
        };
    }
};

// Finds an action anywhere below the window, hidden ones included. A missing name ends the whole
// test program, because the callers use the result at once and a QVERIFY cannot return from a
// function that gives back a value.
QAction* entry(MainWindow& w, const QString& name)
{
    auto* action = w.findChild<QAction*>(name);
    if (!action)
        qFatal("no menu entry %s", qPrintable(name));
    return action;
}

// Chooses a menu entry as the user does; PRODUCT is a title whose opening is the command.
void choose(MainWindow& w, const QString& name)
{
    // The signal is emitted by hand, so the command runs without a popup menu opening and waiting
    // for input. The other entries are triggered directly, which also reaches entries that are not
    // shown, such as mnusupplierdelivery.
    if (name == QLatin1String("mnuProd"))
        emit w.mnuProd->aboutToShow();
    else
        entry(w, name)->trigger();
}

// Objects given to deleteLater stay alive until control is back in an event loop, and a test
// function does not return to one between its steps. Sending the deferred deletions here, for all
// objects, lets the next line check that a closed window is gone.
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every entry of a menu, depth first: "under>name|caption|shown".
void describe(const QList<QAction*>& actions, const QString& under, bool parentShown, QStringList& out)
{
    // Each line is written before its submenu is entered, so a title comes directly ahead of its
    // own entries in the list.
    for (QAction* action : actions) {
        // An entry under a hidden title counts as hidden whatever its own flag says, because the
        // user cannot reach it.
        const bool shown = parentShown && action->isVisible();
        out << QStringLiteral("%1>%2|%3|%4")
                   .arg(under, action->objectName(), action->text(),
                        shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (QMenu* menu = action->menu()) {
            // Nested lines take their prefix from the menu's name, so it has to equal the action's
            // name for the list to read as one tree. A mismatch fails the test but returns from
            // this level only.
            QVERIFY2(menu->objectName() == action->objectName(), qPrintable(action->objectName()));
            describe(menu->actions(), menu->objectName(), shown, out);
        }
    }
}

} // namespace

// Every test builds its own MainWindow, so no window state passes from one test or row to the
// next.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Works on a window that has not been loaded, so menus, captions and visibility must all be in
    // place after construction.
    void menuBarAsSpecified()
    {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Main Menu"));
        QStringList actual;
        describe(w.menuBar()->actions(), QStringLiteral("bar"), true, actual);
        // The spaces before the second bar belong to the captions and are compared too:
        // "&TRANSACTION" is followed by ten of them. Order counts as well, so moving, adding or
        // dropping an entry means changing this list.
        const QStringList expected = {
            "bar>mnutransaction|&TRANSACTION          |shown",
            "mnutransaction>mnuOutGoing|&Out-Going|shown",
            "mnutransaction>mnuInComing|In-Coming|shown",
            "mnutransaction>mnusuppliercategory|Supp&lier|hidden",
            "mnusuppliercategory>mnusupplierdelivery|Suppli&er Deliveries|hidden",
            "mnutransaction>mnucustomercategory|Cus&tomer|hidden",
            "mnucustomercategory>mnucustomerdelivery|Incoming Deliveries|hidden",
            "mnucustomercategory>mnucustomerreturn|Customer Return|hidden",
            "bar>mnuinquiry|&INQUIRY         |shown",
            "mnuinquiry>mnustockonhand|Stock on Hand|shown",
            "bar>mnuProd|PRODUCT         |shown",
            "mnuProd>mnuImport|Import|shown",
            "bar>mnumaintenance|&MAINTENANCE      |shown",
            "mnumaintenance>mnucustomer|C&ustomer|shown",
            "mnumaintenance>mnuProduct|&Product|hidden",
            "mnumaintenance>mnusupplier|&Supplier|hidden",
            "mnumaintenance>mnuemployee|&Employee|shown",
            "mnumaintenance>mnusecurity|&Security|shown",
            "bar>mnureport|&REPORT      |shown",
            "mnureport>mnucustomerreport|C&ustomer|shown",
            "mnureport>mnuproductreport|&Product|shown",
            "bar>mnuabout|&ABOUT        |shown",
            "mnuabout>mnusysteminformation|Sy&stem Information|shown",
            "bar>mnuexit|&LOG-OFF|shown",
        };
        QCOMPARE(actual, expected);
        QVERIFY(!w.mnuexit->menu()); // a command on the bar itself, no drop-down
    }

    // The entry is expected on in two cases: the account's position is administrator in any case
    // of letters, or no stored account has that position. Staff is therefore refused beside
    // "Administrator" or "ADMINISTRATOR", but admitted when the table holds just Staff and Clerk,
    // or nothing.
    void securityEntry_data()
    {
        QTest::addColumn<QStringList>("positions"); // of the accounts in security_tbl
        QTest::addColumn<QString>("position");      // of the account that logs in
        QTest::addColumn<bool>("enabled");
        const QStringList withAdmin = {"Administrator", "Staff"};
        QTest::newRow("administrator") << withAdmin << "Administrator" << true;
        QTest::newRow("administrator, other case") << withAdmin << "aDMINISTRATOR" << true;
        QTest::newRow("staff, administrator exists") << withAdmin << "Staff" << false;
        QTest::newRow("staff, administrator stored in capitals")
            << QStringList{"ADMINISTRATOR", "Staff"} << "Staff" << false;
        QTest::newRow("empty position, administrator exists") << withAdmin << "" << false;
        // The position has to match as a whole; a longer word that merely begins with it does not
        // count.
        QTest::newRow("near miss is not administrator") << withAdmin << "Administrators" << false;
        QTest::newRow("staff, no administrator") << QStringList{"Staff", "Clerk"} << "Staff" << true;
        QTest::newRow("staff, no accounts") << QStringList{} << "Staff" << true;
    }
    void securityEntry()
    {
        QFETCH(QStringList, positions);
        QFETCH(QString, position);
        QFETCH(bool, enabled);
        TestDatabase t;
        // One account for each position. Names and passwords repeat, as the positions are what the
        // rule looks at.
        for (const QString& p : positions)
            t.insert("security_tbl", {"user_name", "password", "position"}, {"u", "p", p});
        MainWindow w;
        // Before an account is set the entry is off, so an enabled entry further down is the work
        // of the calls that follow.
        QVERIFY(!w.mnusecurity->isEnabled());
        w.Load();
        w.setAccount("someone", position);
        QCOMPARE(w.mnusecurity->isEnabled(), enabled);
    }

    // Accounts that cannot be read are not treated like an empty table: staff stays shut out here,
    // while the "staff, no accounts" row of securityEntry lets staff in. An administrator gets in
    // either way.
    void securityEntryWhenAccountsCannotBeRead_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("administrator") << "Administrator" << true;
        QTest::newRow("staff") << "Staff" << false;
    }
    void securityEntryWhenAccountsCannotBeRead()
    {
        QFETCH(QString, position);
        QFETCH(bool, enabled);
        QTemporaryDir empty; // no inventory.mdb: the load's open fails silently
        // The override holds for the whole process, so it is set before the window is made and
        // loaded, and taken back at the end.
        setProgramDirectoryOverride(empty.path());
        MainWindow w;
        w.Load();
        w.setAccount("someone", position);
        QCOMPARE(w.mnusecurity->isEnabled(), enabled);
        // The failed open must not leave a new database file behind in the directory.
        QVERIFY(!QFile::exists(empty.path() + "/inventory.mdb"));
        setProgramDirectoryOverride({});
    }

    void statusPanelsAfterLoad()
    {
        TestDatabase t;
        MainWindow w;
        QCOMPARE(w.statusBar()->objectName(), QStringLiteral("StatusBar1"));
        w.Load();
        // The leading colons pick the free function; without them the name would mean this class's
        // own test slot dateCaption.
        QCOMPARE(w.statusPanel(1)->text(), ::dateCaption(QDate::currentDate()));
        // The load fills in the date but leaves the clock panel empty; its text arrives with the
        // first tick of Timer1, a second later.
        QVERIFY(w.statusPanel(2)->text().isEmpty());
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 1000);
        // Runs the tick directly, so the test need not wait out the interval.
        w.Timer1_Timer();
        // Hours run from 01 to 12, so 00 and 13 would both fail the pattern. The exact time is
        // left open because it depends on when the test runs.
        QVERIFY2(QRegularExpression("^Time: (0[1-9]|1[0-2]):[0-5]\\d:[0-5]\\d (AM|PM)$")
                     .match(w.statusPanel(2)->text())
                     .hasMatch(),
                 qPrintable(w.statusPanel(2)->text()));
        // Widths mean something only after the window has a size and has been laid out, so both
        // come before the comparisons.
        w.resize(900, 600);
        w.show();
        QVERIFY(w.statusPanel(2)->width() > w.statusPanel(1)->width());
        QVERIFY(w.statusPanel(2)->width() > w.statusPanel(3)->width());
    }

    // A notice given from a window of its own above the main window (a report's preview has its own status bar)
    // shows in the main window's status bar, where the panels leave it room, and the panels fill the bar again
    // when it goes.
    void noticeShowsInTheMainWindowsStatusBar()
    {
        TestDatabase t;
        MainWindow w;
        w.Load();
        w.setAccount("someone", "Administrator");
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A child of the main window by ownership but a top-level window by its flag, so the
        // notice has to go past the preview's own status bar. Being declared after w, it is
        // destroyed first and takes itself off w's list of children.
        QMainWindow preview(&w, Qt::Window);
        preview.statusBar()->showMessage("Page 1 of 2");
        auto* inside = new QWidget(&preview);
        preview.setCentralWidget(inside);
        preview.show();

        const QString text = savedNotice(2, "/home/user/Documents/Product Report.pdf");
        // Called with a widget inside the preview, not with the preview itself, so the way to the
        // main window has to be found from a nested widget.
        showStatusNotice(inside, text);
        QCOMPARE(w.statusBar()->currentMessage(), text);
        QCOMPARE(preview.statusBar()->currentMessage(), QStringLiteral("Page 1 of 2"));
        QCoreApplication::processEvents();
        // Forces the pending layout through now; otherwise the geometry read next could still be
        // that from before the message.
        w.statusBar()->layout()->activate();
        // The message is drawn at the left of the bar, so the left edge of the first panel is the
        // width it has.
        const int room = w.statusPanel(1)->geometry().left();
        // A long text need not fit whole: a third of the bar is enough. In a bar 900 px wide, a
        // message of 500 px needs 300 px of room, and one of 200 px needs 200.
        const int needed = std::min(w.statusBar()->fontMetrics().horizontalAdvance(text), w.statusBar()->width() / 3);
        QVERIFY2(room >= needed, qPrintable(QStringLiteral("%1 px for a message of %2 px").arg(room).arg(needed)));
        for (int panel = 1; panel <= 3; ++panel)
            QVERIFY(w.statusPanel(panel)->isVisible());
        // The panels still show their texts whole, the clock's too as it ticks.
        QVERIFY(w.statusPanel(1)->contentsRect().width() >=
                w.statusPanel(1)->fontMetrics().horizontalAdvance(w.statusPanel(1)->text()));
        // Measured with a fixed time rather than the panel's present text, so the result does not
        // depend on the moment the test runs.
        QVERIFY(w.statusPanel(2)->contentsRect().width() >=
                w.statusPanel(2)->fontMetrics().horizontalAdvance(::clockCaption(QTime(12, 58, 58))));

        w.statusBar()->clearMessage();
        QCoreApplication::processEvents();
        w.statusBar()->layout()->activate();
        // With the message gone the first panel has to start at the left edge again, give or take
        // a small margin below 20 px.
        QVERIFY(w.statusPanel(1)->geometry().left() < 20);
        QVERIFY(w.statusPanel(2)->width() > w.statusPanel(1)->width());
    }

    // The day is padded to two digits and the month written out in the locale's language, so 5
    // March 2017 gives "March-05-2017". The locale is passed in to keep the rows independent of
    // the machine's settings.
    void dateCaption_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("caption");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("day in two digits") << QDate(2017, 3, 5) << us << "Date: March-05-2017";
        QTest::newRow("last day of year") << QDate(2024, 12, 31) << us << "Date: December-31-2024";
        QTest::newRow("month name of the locale") << QDate(2017, 3, 16) << QLocale(QLocale::German, QLocale::Germany)
                                                  << QString::fromUtf8("Date: März-16-2017");
        // The month on its own, not the form a date uses inside a sentence ("5 марта").
        QTest::newRow("stand-alone month name") << QDate(2017, 3, 5) << QLocale(QLocale::Russian, QLocale::Russia)
                                                << QString::fromUtf8("Date: март-05-2017");
    }
    void dateCaption()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, locale);
        QFETCH(QString, caption);
        QCOMPARE(::dateCaption(date, locale), caption);
    }

    // The hour is on the twelve-hour clock with two digits: 14 becomes 02 PM, 0 becomes 12 AM and
    // 12 stays 12 PM. Midnight and noon have rows of their own because a plain remainder by twelve
    // would give 00 for both.
    void clockCaption_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("caption");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("afternoon") << QTime(14, 5, 9) << us << "Time: 02:05:09 PM";
        QTest::newRow("after midnight") << QTime(0, 30, 0) << us << "Time: 12:30:00 AM";
        QTest::newRow("midnight") << QTime(0, 0, 0) << us << "Time: 12:00:00 AM";
        QTest::newRow("noon") << QTime(12, 0, 0) << us << "Time: 12:00:00 PM";
        QTest::newRow("morning") << QTime(9, 7, 3) << us << "Time: 09:07:03 AM";
        QTest::newRow("last second") << QTime(23, 59, 59) << us << "Time: 11:59:59 PM";
        // The Spanish designator has a no-break space between its two parts; an ordinary space in
        // the expected text would not match.
        QTest::newRow("designator of the locale") << QTime(15, 0, 1) << QLocale(QLocale::Spanish, QLocale::Spain)
                                                  << QString::fromUtf8("Time: 03:00:01 p.\u00A0m.");
    }
    void clockCaption()
    {
        QFETCH(QTime, time);
        QFETCH(QLocale, locale);
        QFETCH(QString, caption);
        QCOMPARE(::clockCaption(time, locale), caption);
    }

    // Follows one kind through both ways of going away: hidden by its own button, where the
    // instance is kept, and closed by its frame, where it is destroyed. The running totals in the
    // catalog tell the two apart.
    void childWindowLifecycle()
    {
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        choose(w, "mnucustomer");
        QCOMPARE(catalog.made, QStringList{"customer"});
        QCOMPARE(catalog.loads, 1);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // A guarded pointer, which turns null when the frame is deleted, so the check after
        // closing does not touch a dead object.
        QPointer<QMdiSubWindow> frame = w.mdiArea()->subWindowList().first();
        QVERIFY(frame->isVisible());
        QVERIFY(frame->isMaximized());
        QVERIFY(frame->testAttribute(Qt::WA_DeleteOnClose));

        // CLOSE hides; the next command shows the same instance without loading it again.
        static_cast<FakeChild*>(frame->widget())->pressClose();
        QVERIFY(!frame->isVisible());
        choose(w, "mnucustomer");
        QVERIFY(frame->isVisible());
        // Showing a hidden window again has to bring it back maximized, not just visible.
        QVERIFY(frame->isMaximized());
        QCOMPARE(catalog.loads, 1);
        QCOMPARE(catalog.made.size(), 1);

        // The close box destroys it; the next command makes and loads a new one.
        frame->close();
        // The frame deletes itself on close, but by a deferred deletion, which has to be carried
        // out before the pointer can be null.
        deleteClosedWindows();
        QVERIFY(frame.isNull());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        choose(w, "mnucustomer");
        // The catalog's record adds up over the whole test, so two entries here and two loads
        // below mean one new window since the first.
        QCOMPARE(catalog.made, (QStringList{"customer", "customer"}));
        QCOMPARE(catalog.loads, 2);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(w.mdiArea()->subWindowList().first()->isVisible());
    }

    // A window opens with the keyboard focus in its first field that takes it, also when shown again after CLOSE.
    void windowOpensWithTheFocusInItsFirstField_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::newRow("Customer") << "mnucustomer"
                                  << "txtcustomername";
        QTest::newRow("In-Coming, its code off until ADD") << "mnuInComing"
                                                           << "txtProdName";
        QTest::newRow("Out-Going") << "mnuOutGoing"
                                   << "dtdate";
        QTest::newRow("Stock on Hand") << "mnustockonhand"
                                       << "cboclass";
    }
    void windowOpensWithTheFocusInItsFirstField()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        TestDatabase t;
        MainWindow w;
        w.show();
        // Qt reports a focus widget only while one of the program's windows is active, so the test
        // activates the window and waits for it before looking.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The first round creates the window, and the second shows the instance that CMDCLOSE hid
        // at the end of the first.
        for (int round = 0; round < 2; ++round) {
            choose(w, command);
            QWidget* child = w.mdiArea()->activeSubWindow()->widget();
            QWidget* expected = control<QWidget>(child, field);
            QWidget* focus = QApplication::focusWidget();
            // The focus may sit on a widget inside the named field, such as the line edit within a
            // combo box, so a descendant is accepted as well.
            QVERIFY2(focus && (focus == expected || expected->isAncestorOf(focus)),
                     qPrintable(focus ? focus->objectName() + " " + focus->metaObject()->className() : "none"));
            // Moves the focus off the field before hiding; otherwise the second round could pass
            // merely because the focus had stayed where it was.
            control<QWidget>(child, "CMDCLOSE")->setFocus();
            click(child, "CMDCLOSE");
        }
    }

    // Alt and a letter press the active window's button, before the menu title of the same letter (&ABOUT);
    // two enabled buttons of one letter (&CANCEL, &CLOSE) keep Qt's moving of the focus between them.
    void altLetterPressesTheActiveWindowsButton()
    {
        TestDatabase t;
        MainWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose(w, "mnucustomer");
        QWidget* child = w.mdiArea()->activeSubWindow()->widget();
        // Keys go to the widget that has the focus, as real typing would, and to the main window
        // when no widget has it.
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, key, Qt::AltModifier);
        };
        press(Qt::Key_A);
        QVERIFY(isEnabled(child, "cmdsave")); // ADD was pressed: adding
        // Had the menu title taken Alt+A, its drop-down would be open now.
        QVERIFY(!w.mnuabout->isVisible());
        QVERIFY(w.isActiveWindow());

        press(Qt::Key_C);
        QWidget* first = QApplication::focusWidget();
        press(Qt::Key_C);
        QWidget* second = QApplication::focusWidget();
        const QSet<QWidget*> cancelAndClose = {control<QWidget>(child, "CMDCANCEL"),
                                               control<QWidget>(child, "CMDCLOSE")};
        // Compared as a set, since it does not matter which of the two buttons gets the focus
        // first, only that two presses reach both.
        QCOMPARE((QSet<QWidget*>{first, second}), cancelAndClose);
        QVERIFY(child->isVisible());
        QVERIFY(isEnabled(child, "cmdsave")); // neither was pressed

        click(child, "CMDCANCEL"); // idle: ADD and CANCEL off, CLOSE alone has C
        // With CANCEL disabled the letter belongs to one button, so the same key now presses it
        // and the window hides.
        press(Qt::Key_C);
        QVERIFY(!child->isVisible());
    }

    // A load that runs out of memory does not leave a silently empty window: it is reported and no window stays.
    void loadOutOfMemoryIsReported()
    {
        TestDatabase t;
        // The load reads every customer name for the name box's entries (the list reads only the rows in view):
        // 20 MB of them, in names each small enough for the server's index on the names.
        const QString name(160000, u'x');
        t.db().transaction([&] {
            // The number in front makes the names differ. 125 names of 160000 letters come to 20
            // million characters, well over the 10 MB limit set further down, so the load cannot
            // finish within it.
            for (int i = 0; i < 125; ++i)
                t.db().Execute("INSERT INTO customer_table (customer_name) VALUES (?)", {QString::number(i) + name});
        });
        MainWindow w;
        w.show();
        MessageRecorder messages;
        messages.expect();
        {
            // The limit holds for this block alone and starts after the rows and the main window
            // exist, so the failure falls in the command, and the checks afterwards have memory to
            // work with.
            MemoryLimit limit(10 << 20);
            choose(w, "mnucustomer");
        }
        QCOMPARE(
            messages.texts(),
            QStringList{"Opening the window failed. Nothing was changed.\n\nThere is not enough memory to do this."});
        // Clears away a window whose deletion is still pending, so that the list below shows what
        // really stays.
        deleteClosedWindows();
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());

        choose(w, "mnucustomer"); // with memory enough, the next command opens it
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    }

    void existingWindowComesToFront()
    {
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        choose(w, "mnucustomer");
        QMdiSubWindow* customer = w.mdiArea()->activeSubWindow();
        choose(w, "mnuemployee");
        QVERIFY(w.mdiArea()->activeSubWindow() != customer);
        choose(w, "mnucustomer");
        QCOMPARE(w.mdiArea()->activeSubWindow(), customer);
        // One load for each of the two kinds; going back to the customer window added none.
        QCOMPARE(catalog.loads, 2);
    }

    // Pairs each command with the kind it must ask the factory for. The names do not map one to
    // one: mnuProduct asks for "incoming", while "product" belongs to the PRODUCT title, and
    // mnusupplierdelivery asks for "outgoing".
    void commandKinds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Out-Going") << "mnuOutGoing"
                                   << "outgoing";
        QTest::newRow("In-Coming") << "mnuInComing"
                                   << "incoming";
        QTest::newRow("Supplier Deliveries") << "mnusupplierdelivery"
                                             << "outgoing";
        QTest::newRow("Incoming Deliveries") << "mnucustomerdelivery"
                                             << "customerdelivery";
        QTest::newRow("Customer Return") << "mnucustomerreturn"
                                         << "customerreturn";
        QTest::newRow("Stock on Hand") << "mnustockonhand"
                                       << "stockonhand";
        QTest::newRow("PRODUCT title") << "mnuProd"
                                       << "product";
        QTest::newRow("Customer") << "mnucustomer"
                                  << "customer";
        QTest::newRow("Product (maintenance)") << "mnuProduct"
                                               << "incoming";
        QTest::newRow("Supplier") << "mnusupplier"
                                  << "supplier";
        QTest::newRow("Employee") << "mnuemployee"
                                  << "employee";
        QTest::newRow("Security") << "mnusecurity"
                                  << "security";
    }
    void commandKinds()
    {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        // The security entry starts out disabled, so its row needs an administrator's account set
        // before the command is chosen.
        w.setAccount("boss", "Administrator");
        w.show();
        choose(w, command);
        QCOMPARE(catalog.made, QStringList{kind});
        QCOMPARE(w.mdiArea()->activeSubWindow()->isMaximized(), true);
    }

    void entriesShareOneWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("Out-Going and Supplier Deliveries") << "mnuOutGoing"
                                                           << "mnusupplierdelivery";
        QTest::newRow("In-Coming and MAINTENANCE Product") << "mnuInComing"
                                                           << "mnuProduct";
    }
    // Goes there, across and back again; a window kept per menu entry instead of per kind would
    // show up as a second one made.
    void entriesShareOneWindow()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        choose(w, first);
        choose(w, second);
        choose(w, first);
        QCOMPARE(catalog.made.size(), 1);
        QCOMPARE(catalog.loads, 1);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    }

    void commandsDoNothingElse_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Import") << "mnuImport";
    }
    void commandsDoNothingElse()
    {
        QFETCH(QString, command);
        // Present so that an unexpected message box is recorded and can be checked for, here and
        // in the tests below.
        MessageRecorder boxes;
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        choose(w, command);
        QVERIFY(catalog.made.isEmpty());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(boxes.shown().isEmpty());
    }

    void reportsOpenInWindowsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("customer report") << "mnucustomerreport"
                                         << "Customer Information Report";
        QTest::newRow("product report") << "mnuproductreport"
                                        << "Product Report";
    }
    // A report must not pass through the child window factory or land in the MDI area; it has to
    // be a visible top-level window that leaves the rest of the program usable.
    void reportsOpenInWindowsOfTheirOwn()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        TestDatabase t;
        MessageRecorder boxes;
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.Load();
        w.show();
        choose(w, command);
        QVERIFY(catalog.made.isEmpty());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QWidget* report = nullptr;
        // The test holds no pointer to the report, so it looks through the program's top-level
        // windows. Visibility is checked too, so that a hidden window of the same title does not
        // count.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == caption)
                report = window;
        QVERIFY(report);
        QVERIFY(!report->isModal());
        QVERIFY(boxes.shown().isEmpty());
    }

    void programCatalogShowsTheBuiltWindows()
    {
        TestDatabase t;
        MessageRecorder boxes;
        MainWindow w; // the program's own catalog
        w.setAccount("boss", "Administrator");
        w.show();
        // Windows not built yet show nothing; the others open once each, shared between their entries.
        for (const char* command : {"mnuOutGoing", "mnusupplierdelivery", "mnuInComing", "mnuProduct", "mnustockonhand",
                                    "mnuProd", "mnucustomer", "mnusupplier", "mnuemployee", "mnusecurity"})
            choose(w, command);
        // Ten commands give eight titles, because mnuOutGoing shares its window with
        // mnusupplierdelivery, and mnuInComing with mnuProduct.
        QStringList titles;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            titles << sub->widget()->windowTitle();
        // Sorted so that the comparison does not depend on the order in which the MDI area lists
        // its windows.
        titles.sort();
        QCOMPARE(titles,
                 (QStringList{"Component Maintenance", "Customer Maintenance", "Employee Maintenance", "Out-Going",
                              "Product Maintenance", "Security Maintenance", "Stock on Hand", "Supplier Maintenance"}));
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(w.isVisible());
    }

    // The same load error is treated in two ways depending on the command: mnucustomer keeps the
    // window and says nothing, while mnuInComing shows an error box and keeps no window.
    void failingLoad_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("reported");
        QTest::newRow("ignore-errors command shows what it can") << "mnucustomer" << false;
        QTest::newRow("other command reports and shows nothing") << "mnuInComing" << true;
    }
    void failingLoad()
    {
        QFETCH(QString, command);
        QFETCH(bool, reported);
        MessageRecorder boxes;
        FakeCatalog catalog;
        // Both kinds fail in both rows, so the difference in outcome comes from the command alone.
        catalog.failing << "customer"
                        << "incoming";
        MainWindow w(catalog.factory());
        w.show();
        // The box appears while the command is still running, so it has to be announced
        // beforehand, and once more before the second attempt.
        if (reported)
            boxes.expect();
        choose(w, command);
        QCOMPARE(boxes.shown().size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(boxes.shown().first().title, QStringLiteral("Database Error"));
            QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
            QVERIFY(boxes.shown().first().text.contains("disk I/O error"));
            QVERIFY(w.mdiArea()->subWindowList().isEmpty());
            boxes.expect();
            choose(w, command); // tries again
            // Since no window was kept, choosing again makes a new one and runs its load: one
            // failed load before, two now.
            QCOMPARE(catalog.loads, 2);
        } else {
            QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
            QVERIFY(w.mdiArea()->activeSubWindow()->isVisible());
            choose(w, command); // loaded once, even though the load failed
            QCOMPARE(catalog.loads, 1);
        }
    }

    // The box is owned by the main window, which is how findChild reaches it, yet it is a window
    // in its own right and stays out of the MDI area.
    void systemInformationIsOneTopLevelDialog()
    {
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        choose(w, "mnusysteminformation");
        auto* about = w.findChild<AboutBox*>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(about->isWindow());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());

        choose(w, "mnusysteminformation");
        QCOMPARE(w.findChildren<AboutBox*>().size(), 1);
        // Choosing the entry again must bring back the same instance, not swap it for a new one.
        QCOMPARE(w.findChild<AboutBox*>(), about);

        QPointer<AboutBox> closed = about;
        about->close();
        // The closed box has to be really gone before the entry is chosen again; otherwise
        // findChild could still return the old one.
        deleteClosedWindows();
        QVERIFY(closed.isNull());
        choose(w, "mnusysteminformation");
        QVERIFY(w.findChild<AboutBox*>());
        QVERIFY(w.findChild<AboutBox*>()->isVisible());
    }

    void logOff_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps everything") << false;
        QTest::newRow("Yes ends the program") << true;
    }
    void logOff()
    {
        QFETCH(bool, yes);
        MessageRecorder boxes;
        FakeCatalog catalog;
        MainWindow w(catalog.factory());
        w.show();
        // Opens a child first, so that the No row can show that open windows survive the question.
        choose(w, "mnucustomer");
        QSignalSpy ended(&w, &MainWindow::programEnd);
        // The answer is set up before the command, because the question is asked and answered
        // within choose().
        boxes.expect(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        choose(w, "mnuexit");
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().text, QStringLiteral("Log out from the system?"));
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Log Out"));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Information);
        QCOMPARE(boxes.shown().first().buttons, MessageBox::Buttons::YesNo);
        // The end of the program is announced by one programEnd signal, and by none when the
        // answer is No.
        QCOMPARE(ended.size(), yes ? 1 : 0);
        if (!yes) {
            QVERIFY(w.isVisible());
            QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        }
    }

    // Closing the main window itself skips the question that mnuexit asks, yet gives the same
    // single programEnd signal.
    void closeBoxEndsWithoutQuestion()
    {
        MessageRecorder boxes; // any box would fail the test
        MainWindow w;
        w.show();
        QSignalSpy ended(&w, &MainWindow::programEnd);
        // True means the window accepted the close.
        QVERIFY(w.close());
        QCOMPARE(ended.size(), 1);
    }
};

INVENTORY_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

/*
 * Opens windows through the main window's menu entries and compares each window's objectName and
 * class with a table, so that an entry that leads elsewhere fails a test. A row goes through
 * shown(), which reads the entry's visibility, then choose(), which runs it, and then the MDI
 * area's active child window is examined. Child windows without an entry are made straight from
 * createChildWindow(), and the login and the about box are checked on their own because they are
 * not child windows.
 */
#include "app/aboutbox.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/windowcatalog.h"
#include "messagerecorder.h"
#include "platform/childwindow.h"
#include "testdatabase.h"
#include "testmain.h"

#include <memory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

// Which menu entry opens which window, by the window's objectName and class: the map a newcomer reads in
// docs/ARCHITECTURE.md, pinned against the running main window.
class TestWindowMenu : public QObject
{
    Q_OBJECT

    static void choose(MainWindow& w, const QString& entry)
    {
        // This entry is a menu and not an action in one, so it has nothing to trigger; emitting
        // the signal by hand runs its command without a popup on the screen.
        if (entry == QLatin1String("mnuProd")) {
            emit w.mnuProd->aboutToShow(); // PRODUCT is a title whose opening is the command
            return;
        }
        auto* action = w.findChild<QAction*>(entry);
        // On failure this leaves choose() alone and the caller goes on, to fail at its own check
        // of the window.
        QVERIFY2(action, qPrintable(entry));
        // Works for hidden entries too, which the rows with entryShown false depend on.
        action->trigger();
    }

    // An entry is shown when it and every menu above it are.
    static bool shown(MainWindow& w, const QString& entry)
    {
        // The entry has to exist, because the action is used without a check.
        QAction* action = entry == QLatin1String("mnuProd") ? w.mnuProd->menuAction() : w.findChild<QAction*>(entry);
        if (!action->isVisible())
            return false;
        // Climbs from the menu that holds the action to the menu holding that one, and stops at
        // the first parent that is not a QMenu. An entry visible in itself is thus still reported
        // as hidden when a menu above it is.
        for (auto* menu = qobject_cast<QMenu*>(action->parent()); menu; menu = qobject_cast<QMenu*>(menu->parent()))
            if (!menu->menuAction()->isVisible())
                return false;
        return true;
    }

private slots:
    void entryOpensWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("entryShown");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("className");
        // The entry's name is also the row's name, so each entry can have one row here.
        const auto row = [](const char* entry, bool entryShown, const char* objectName, const char* className) {
            QTest::newRow(entry) << entry << entryShown << objectName << className;
        };
        // The names alone mislead: "frmsupplierdelivery" is an OutGoingWindow, and two entries
        // lead to it. That is why the object name and the class are both compared.
        row("mnuOutGoing", true, "frmsupplierdelivery", "OutGoingWindow");
        row("mnuInComing", true, "frmproductmaintenance", "InComingWindow");
        row("mnusupplierdelivery", false, "frmsupplierdelivery", "OutGoingWindow");
        row("mnucustomerdelivery", false, "frmincomingdeliveries", "CustomerDeliveryJournal");
        row("mnucustomerreturn", false, "frmcustomerreturn", "CustomerReturnJournal");
        row("mnustockonhand", true, "frmstockonhand", "StockOnHandWindow");
        row("mnuProd", true, "frmProduct", "ProductInquiryWindow");
        row("mnucustomer", true, "frmcustomermaintenance", "CustomerWindow");
        row("mnuProduct", false, "frmproductmaintenance", "InComingWindow");
        row("mnusupplier", false, "frmsuppliermaintenance", "SupplierWindow");
        row("mnuemployee", true, "frmemployeesmaintenance", "EmployeeWindow");
        row("mnusecurity", true, "frmsecuritymaintenance", "AccountWindow");
    }
    void entryOpensWindow()
    {
        QFETCH(QString, entry);
        QFETCH(bool, entryShown);
        QFETCH(QString, objectName);
        QFETCH(QString, className);
        TestDatabase t;
        MessageRecorder boxes;
        MainWindow w;
        w.setAccount("boss", "Administrator");
        w.show();
        QCOMPARE(shown(w, entry), entryShown);
        choose(w, entry);
        // The main window is new in each row, so the active child window can only come from the
        // entry just chosen.
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QCOMPARE(sub->widget()->objectName(), objectName);
        QCOMPARE(QString::fromLatin1(sub->widget()->metaObject()->className()), className);
    }

    // The child windows no menu entry opens.
    void windowsWithoutAnEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("className");
        QTest::newRow("supplier deliveries") << WindowKind::supplierDelivery << "frmsupplierdelivery1"
                                             << "SupplierDeliveryJournal";
        QTest::newRow("older product") << WindowKind::olderProduct << "frmproductmaintenance1"
                                       << "OlderProductWindow";
    }
    void windowsWithoutAnEntry()
    {
        QFETCH(QString, kind);
        QFETCH(QString, objectName);
        QFETCH(QString, className);
        // Made without a parent, so the test owns the window and the pointer deletes it.
        std::unique_ptr<ChildWindow> window(createChildWindow(kind));
        QVERIFY(window);
        QCOMPARE(window->objectName(), objectName);
        QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
    }

    void loginAndAboutBox()
    {
        TestDatabase t;
        MessageRecorder boxes;
        LoginWindow login;
        QCOMPARE(login.objectName(), QStringLiteral("frmsecurity"));
        MainWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("mdimainmenu"));
        w.show();
        QVERIFY(shown(w, "mnusysteminformation"));
        choose(w, "mnusysteminformation");
        auto* about = w.findChild<AboutBox*>();
        // The pointer is tested first, so that a box that was not made fails here and is not
        // dereferenced.
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->objectName(), QStringLiteral("frmsysteminformation"));
        QVERIFY(w.mdiArea()->subWindowList().isEmpty()); // a dialog of its own, not a child window
    }
};

INVENTORY_TEST_MAIN(TestWindowMenu)
#include "tst_windowmenu.moc"
